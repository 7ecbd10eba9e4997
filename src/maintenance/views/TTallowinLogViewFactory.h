// The view factory of the SQL log tab.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Builds TTallowinLogView in the tab's container and binds it: Title to the container's
/// Caption; Selected both ways; DataSet to the view's data source; the settings' ShowCellHints
/// to the view; the view's OnClear to Clear.
class TTallowinLogViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;
};

/// Registers TTallowinLogViewFactory (called from main at start-up).
void RegisterLogView();

} // namespace Tallowin
