/*
 * Creates the database page inside its tab container and connects it with its view model, the main
 * view model and the shared command list. Data flows from the model's datasets into the view's
 * data sources, while edits, page changes and executed commands flow back to model methods bound
 * by name. The order of the steps matters: buttons get their commands before their appearance is
 * updated, and the routine-page event is bound before it is first raised. Without a main view
 * model the page still shows its data, but has no commands and no link to the metadata list.
 */
#include "tabs/views/TTallowinDbPropertiesViewFactory.h"

#include "schema/TMetadataList.h"
// The fixed tabs' view models, the Database tab's (of the maintenance subsystem) among them.
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "tabs/views/TTallowinDbPropertiesView.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/views/TQeltButton.h"

namespace Tallowin {

// BindViewModelToView casts its model to this same class, so the two must be changed together.
const QMetaObject &TTallowinDbPropertiesViewFactory::ViewModelClass() const
{
    return TTallowinDbPropertiesViewModel::staticMetaObject;
}

// Pairs a command's name with the model method it runs; both are looked up by name at run time, so
// a misspelling is not caught by the compiler. Seven rows, from acAnalyze to acCheckpointTruncate,
// have no button or menu item in the view. The table is built on the first call and shared
// afterwards.
const std::vector<TTallowinDbPropertiesViewFactory::TCommandMethod> &TTallowinDbPropertiesViewFactory::CommandMethods()
{
    static const std::vector<TCommandMethod> table{
        {QStringLiteral("acAnalyze"), QStringLiteral("Analyze")},
        {QStringLiteral("acOptimize"), QStringLiteral("Optimize")},
        {QStringLiteral("acIncrementalVacuum"), QStringLiteral("IncrementalVacuum")},
        {QStringLiteral("acCheckpointPassive"), QStringLiteral("CheckpointPassive")},
        {QStringLiteral("acCheckpointFull"), QStringLiteral("CheckpointFull")},
        {QStringLiteral("acCheckpointRestart"), QStringLiteral("CheckpointRestart")},
        {QStringLiteral("acCheckpointTruncate"), QStringLiteral("CheckpointTruncate")},
        {QStringLiteral("acIntegrityCheck"), QStringLiteral("IntegrityCheck")},
        {QStringLiteral("acVacuum"), QStringLiteral("Vacuum")},
        {QStringLiteral("acVacuumInto"), QStringLiteral("VacuumInto")},
        {QStringLiteral("acReindexAllTables"), QStringLiteral("Reindex")},
        {QStringLiteral("acRepair"), QStringLiteral("Repair")},
        {QStringLiteral("acRecover"), QStringLiteral("Recover")},
        {QStringLiteral("acBackup"), QStringLiteral("Backup")},
        {QStringLiteral("acDatabaseRefresh"), QStringLiteral("Refresh")},
        {QStringLiteral("acApplyDbProperties"), QStringLiteral("Apply")},
        {QStringLiteral("acCancelDbProperties"), QStringLiteral("Cancel")},
    };
    return table;
}

// The object passed as view is the tab's container; the real view is created inside it. If the
// container is no widget or the model is of another class, the method returns before creating or
// binding anything. A null main view model is accepted.
void TTallowinDbPropertiesViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel,
                                                           QObject *view) const
{
    auto *container = qobject_cast<QWidget *>(view);
    auto *model = qobject_cast<TTallowinDbPropertiesViewModel *>(viewModel);
    if (!container || !model)
        return;
    auto *dbView = new TTallowinDbPropertiesView(container);
    TPropertyBinding &properties = PropertyBinder();
    TActionBinding &actions = ActionBinder();

    // 1.
    properties.Add(model, QStringLiteral("Title"), container, QStringLiteral("Caption"));
    // Two one-way bindings keep Selected equal on both sides: the view reports through
    // OnSelectedChange, and the model's value goes back to the view.
    properties.Add(dbView, QStringLiteral("Selected"), model, QStringLiteral("Selected"),
                   QStringLiteral("OnSelectedChange"));
    properties.Add(model, QStringLiteral("Selected"), dbView, QStringLiteral("Selected"));
    // 2.
    actions.Add(dbView, QStringLiteral("OnEditDbProperties"), model, QStringLiteral("EditDbProperties"));
    actions.Add(dbView, QStringLiteral("OnEditLibProperties"), model, QStringLiteral("EditLibProperties"));
    // 3. The datasets belong to the view model for its whole life.
    dbView->DbDataSource()->SetDataSet(model->DbDataSet());
    dbView->DbPropertiesDataSource()->SetDataSet(model->DbPropertiesDataSet());
    dbView->LibPropertiesDataSource()->SetDataSet(model->LibPropertiesDataSet());
    dbView->FunctionsDataSource()->SetDataSet(model->FunctionsDataSet());
    dbView->CollationsDataSource()->SetDataSet(model->CollationsDataSet());
    dbView->ModulesDataSource()->SetDataSet(model->ModulesDataSet());
    // 4.
    actions.Add(dbView, QStringLiteral("OnRoutinePageActivated"), model, QStringLiteral("RefreshRoutines"));
    // Stays null without a main view model, or when its property does not hold a TMetadataList;
    // both event chains below are then left out.
    TMetadataList *databases = nullptr;
    if (mainViewModel) {
        properties.Add(mainViewModel, QStringLiteral("CurrentMetadata"), model, QStringLiteral("Metadata"));
        databases = qvariant_cast<TMetadataList *>(mainViewModel->property("MetadataList"));
    }
    // The list's events hold one handler each: these are added after what they hold.
    if (databases)
        ChainEventHandler<TMetadataEvent>(databases->OnChange, model,
                                          [model](QObject *sender) { model->MetadataChange(sender); });

    // 5.
    auto *commands = mainViewModel ? qvariant_cast<TQeltActionList *>(mainViewModel->property("Actions")) : nullptr;
    // Gives null when there is no command list. The result is handed to SetAction as it is,
    // whereas the bindings further down test it first.
    const auto command = [commands](const char *name) {
        return commands ? commands->GetItemByName(QLatin1String(name)) : nullptr;
    };
    if (commands) {
        dbView->IntegrityCheckButton()->SetAction(command("acIntegrityCheck"));
        dbView->VacuumButton()->SetAction(command("acVacuum"));
        dbView->VacuumIntoItem()->SetAction(command("acVacuumInto"));
        dbView->ReindexButton()->SetAction(command("acReindexAllTables"));
        dbView->RepairButton()->SetAction(command("acRepair"));
        dbView->RecoverItem()->SetAction(command("acRecover"));
        dbView->BackupButton()->SetAction(command("acBackup"));
        dbView->RefreshButton()->SetAction(command("acDatabaseRefresh"));
        dbView->ApplyButton()->SetAction(command("acApplyDbProperties"));
        dbView->CancelButton()->SetAction(command("acCancelDbProperties"));
    }
    // Has to follow the SetAction calls: it observes the commands the buttons hold now and puts
    // the short captions over the ones those commands brought.
    dbView->UpdateButtonAppearance();
    // Covers a page restored by the view's constructor, before any handler was bound. If Functions
    // was remembered, its routines are refreshed here; on Databases the call does nothing.
    dbView->NotifyActivePage();

    if (commands) {
        // 6.
        const auto enable = [&](const char *flag, std::initializer_list<const char *> names) {
            for (const char *name : names)
                if (TQeltAction *action = command(name))
                    properties.Add(model, QLatin1String(flag), action, QStringLiteral("Enabled"));
        };
        // One flag drives several commands: while Modified is false, Apply and Cancel are disabled
        // together. A name missing from the command list is skipped.
        enable("Modified", {"acApplyDbProperties", "acCancelDbProperties"});
        enable("CanIncrementalVacuum", {"acIncrementalVacuum"});
        enable("CanCheckpoint",
               {"acCheckpointPassive", "acCheckpointFull", "acCheckpointRestart", "acCheckpointTruncate"});
        // The command-state pass reads the same flags, so that it keeps what these bindings set.
        if (auto *main = qobject_cast<TTallowinMainViewModel *>(mainViewModel)) {
            // The sources are read, changed in one member and written back as a whole, so that
            // those set for other parts of the window survive.
            TTallowinMainViewModel::TCommandStateSources sources = main->CommandStateSources();
            // The main view model may outlive this tab's model, so the function holds a QPointer
            // and reports a default state once the model is gone.
            sources.DbProperties = [tab = QPointer<TTallowinDbPropertiesViewModel>(model)]() {
                return tab ? TDbPropertiesState{tab->CanIncrementalVacuum(), tab->CanCheckpoint(), tab->Modified()}
                           : TDbPropertiesState{};
            };
            main->SetCommandStateSources(std::move(sources));
        }
        // 7.
        for (const TCommandMethod &row : CommandMethods())
            if (TQeltAction *action = commands->GetItemByName(row.Command))
                actions.Add(action, QStringLiteral("OnExecute"), model, row.Method);
    }

    // 8.
    if (mainViewModel) {
        // Here the model raises the event and the main view model handles it, the reverse of the
        // command bindings, so the main view model can act before and after a repair.
        actions.Add(model, QStringLiteral("BeforeRepair"), mainViewModel, QStringLiteral("BeforeRepairDatabase"));
        actions.Add(model, QStringLiteral("AfterRepair"), mainViewModel, QStringLiteral("AfterRepairDatabase"));
    }
    // Chained rather than assigned, so a handler already on AfterExecute keeps running; the model
    // is told of each statement the list reports.
    if (databases)
        ChainEventHandler<TMetadataList::TSQLEventHandler>(
            databases->AfterExecute, model,
            [model](QObject *sender, const QString &sql) { model->AfterExecuteSQL(sender, sql); });
}

} // namespace Tallowin
