// The view factory of the Database tab.
#pragma once

#include "ui/views/TViewFactoryVcl.h"

#include <QString>

#include <vector>

namespace Tallowin {

/// Builds TTallowinDbPropertiesView in the tab's container and binds it, in this order:
///  1. Title to the container's Caption; Selected both ways;
///  2. OnEditDbProperties and OnEditLibProperties to EditDbProperties and EditLibProperties;
///  3. the six datasets to the data sources of the same names;
///  4. OnRoutinePageActivated to RefreshRoutines; the main view model's CurrentMetadata to
///     Metadata; the open-database list's OnChange to MetadataChange;
///  5. the main window's commands to the buttons and menu items, then UpdateButtonAppearance and
///     NotifyActivePage;
///  6. Modified, CanIncrementalVacuum and CanCheckpoint to the Enabled state of their commands;
///  7. each command of CommandMethods() to its method of the view model;
///  8. BeforeRepair and AfterRepair to the main view model's BeforeRepairDatabase and
///     AfterRepairDatabase; the list's AfterExecute to AfterExecuteSQL.
class TTallowinDbPropertiesViewFactory : public TViewFactoryVcl
{
public:
    /// A command and the view-model method it runs.
    struct TCommandMethod
    {
        QString Command;
        QString Method;
    };

    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;

    /// The commands the tab executes, with their methods (binding 7).
    static const std::vector<TCommandMethod> &CommandMethods();
};

} // namespace Tallowin
