// The Data tab's view factory: creates the view in its tab and binds it to its view model, to
// the main view model and to the settings.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

namespace Tallowin {

/// Registered once at start-up (RegisterDataTab); main thread.
class TTallowinDataViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *tabContainer) const override;
};

/// Makes the Data tab the real one: its view model class is what the main view model creates for
/// the tab, its factory is registered, the view model asks the window framework whether the main
/// window is active and whether a cell is being edited, and the Set Cells To Null command writes
/// through SetSelectedCellsToValue. Start-up, once, before the main view model is created.
void RegisterDataTab();

} // namespace Tallowin
