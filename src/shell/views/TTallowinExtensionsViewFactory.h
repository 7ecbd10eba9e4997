// The factory of the Extensions tab's view, and the start-up registration of the tab.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Builds the Extensions tab inside its container and binds it to TTallowinExtensionsViewModel
/// and to the main view model. Registered once; main thread.
class TTallowinExtensionsViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;
};

/// Registers the extension column models, the extension options model and the tab's factory.
/// Idempotent; start-up, before the main view model.
void RegisterExtensionsTab();

} // namespace Tallowin
