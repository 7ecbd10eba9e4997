// The view factory of the about box and splash card.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Builds TTallowinHelpAboutView in the registry's form and binds it to the about view model:
/// Selected both ways, Title, Version, the view model's OnExecute to the form's Execute and the
/// view's OnClose to the view model's ViewClose. Registered once at start-up.
class TTallowinHelpAboutViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;
};

} // namespace Tallowin
