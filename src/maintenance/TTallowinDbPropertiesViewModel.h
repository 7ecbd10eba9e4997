// The view model of the Database tab: the schemas of the open database, the pragmas of the
// selected schema and of the connection with editing and applying their values, and the routines
// the loaded library offers.
#pragma once

#include "foundation/TEvent.h"
#include "foundation/TQeltObjectList.h"
#include "maintenance/TDbPropertiesItems.h"
#include "objecteditor/TDLObjectDataSet.h"
#include "ui/IMessageDialog.h"
#include "ui/TViewModel.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

Q_MOC_INCLUDE("schema/TDLSQLiteMetadata.h")

namespace Tallowin {

class IAsync;
class IMaintenanceUi;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;

/// The model of one database's properties tab, created by the tab's factory, which then sets
/// Metadata, BeforeRepair and AfterRepair. It owns six observable lists and six object datasets
/// over them (the three routine datasets read-only); the schema model is not owned and may go
/// first. Qt Core only; main thread. What it shows in windows goes through MaintenanceUi().
///
/// Reloads:
///  1. The schema list reloads later after Metadata is set, and after a change of this model's
///     schema model or SQL run elsewhere that moved the connection's schema version.
///  2. The pragma lists reload later whenever the schema grid's row moves (opening it counts),
///     and at once after Apply and Cancel; both grids go back to their row numbers while those
///     exist.
///  3. The routine lists reload on RefreshRoutines, and with Refresh or Metadata while one of
///     their datasets is open.
class TTallowinDbPropertiesViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *Metadata READ Metadata WRITE SetMetadata)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *DbDataSet READ DbDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *DbPropertiesDataSet READ DbPropertiesDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *FunctionsDataSet READ FunctionsDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *CollationsDataSet READ CollationsDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *ModulesDataSet READ ModulesDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *LibPropertiesDataSet READ LibPropertiesDataSet)
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
    Q_PROPERTY(bool CanIncrementalVacuum READ CanIncrementalVacuum WRITE SetCanIncrementalVacuum)
    Q_PROPERTY(bool CanCheckpoint READ CanCheckpoint WRITE SetCanCheckpoint)
    Q_PROPERTY(Tallowin::TNotifyEvent BeforeRepair READ BeforeRepair WRITE SetBeforeRepair)
    Q_PROPERTY(Tallowin::TNotifyEvent AfterRepair READ AfterRepair WRITE SetAfterRepair)

public:
    Q_INVOKABLE explicit TTallowinDbPropertiesViewModel(QObject *parent = nullptr);
    ~TTallowinDbPropertiesViewModel() override;

    /// The schema model of the database (not owned); null when none.
    TDLSQLiteMetadata *Metadata() const;
    /// A different model: stores it, notifies "Metadata" and schedules the reloads.
    void SetMetadata(TDLSQLiteMetadata *value);
    TDLObjectDataSet<DbProperties::TDbItem> *DbDataSet() { return &FDbDataSet; }
    TDLObjectDataSet<TPragmaProperty> *DbPropertiesDataSet() { return &FDbPropertiesDataSet; }
    TDLObjectDataSet<TSQLiteRoutineItem> *FunctionsDataSet() { return &FFunctionsDataSet; }
    TDLObjectDataSet<TSQLiteNameItem> *CollationsDataSet() { return &FCollationsDataSet; }
    TDLObjectDataSet<TSQLiteNameItem> *ModulesDataSet() { return &FModulesDataSet; }
    TDLObjectDataSet<TPragmaProperty> *LibPropertiesDataSet() { return &FLibPropertiesDataSet; }
    /// True from the first edited pragma value until Apply succeeds or Cancel.
    bool Modified() const { return FModified; }
    void SetModified(bool value);
    /// The selected schema's auto_vacuum reads "incremental".
    bool CanIncrementalVacuum() const { return FCanIncrementalVacuum; }
    void SetCanIncrementalVacuum(bool value);
    /// The selected schema's journal_mode reads "wal".
    bool CanCheckpoint() const { return FCanCheckpoint; }
    void SetCanCheckpoint(bool value);
    /// Raised before and after an in-place repair or recovery (the tab closes and reopens the
    /// database there).
    const TNotifyEvent &BeforeRepair() const { return FBeforeRepair; }
    void SetBeforeRepair(const TNotifyEvent &value) { FBeforeRepair = value; }
    const TNotifyEvent &AfterRepair() const { return FAfterRepair; }
    void SetAfterRepair(const TNotifyEvent &value) { FAfterRepair = value; }

    // The lists behind the datasets, owned here.
    const TQeltObjectList<DbProperties::TDbItem> &DbItems() const { return FDbItems; }
    const TQeltObjectList<TSQLiteRoutineItem> &FunctionItems() const { return FFunctionItems; }
    const TQeltObjectList<TSQLiteNameItem> &CollationItems() const { return FCollationItems; }
    const TQeltObjectList<TSQLiteNameItem> &ModuleItems() const { return FModuleItems; }
    const TQeltObjectList<TPragmaProperty> &DbPropertyItems() const { return FDbProperties; }
    const TQeltObjectList<TPragmaProperty> &LibPropertyItems() const { return FLibProperties; }

    /// Refreshes the schema model when there is a database, reloads the schema list, and the
    /// routine lists when one of their datasets is open.
    Q_INVOKABLE void Refresh(QObject *sender);
    Q_INVOKABLE void RefreshRoutines(QObject *sender);
    /// Edits the current row of the schema or library pragma grid (only while connected): a
    /// writable pragma through the text input, any other in the text viewer.
    Q_INVOKABLE void EditDbProperties(QObject *sender);
    Q_INVOKABLE void EditLibProperties(QObject *sender);
    /// Writes the modified schema rows, then the library rows, for the selected schema; the first
    /// failure stops it and reaches the application's handler, leaving the rest modified.
    Q_INVOKABLE void Apply(QObject *sender);
    /// Drops the edits: reloads the pragmas.
    Q_INVOKABLE void Cancel(QObject *sender);
    /// The schema model's change event: when sender is this tab's model and the schema version
    /// moved, the schema list reloads later.
    Q_INVOKABLE void MetadataChange(QObject *sender);
    /// After SQL ran elsewhere: an ICU collation load, ATTACH or DETACH in the text reloads the
    /// schema list later when the schema version moved.
    Q_INVOKABLE void AfterExecuteSQL(QObject *sender, const QString &sql);

    // The quick maintenance commands: each runs on the connection under the busy cursor, then
    // refreshes the schema model (also after a failure, which reaches the application's handler
    // and shows no message) and shows its outcome. Without a schema model or connection they do
    // nothing.
    /// "ANALYZE" of the selected schema.
    Q_INVOKABLE void Analyze(QObject *sender);
    /// Lists what "optimize" finds worth analysing, then runs it.
    Q_INVOKABLE void Optimize(QObject *sender);
    /// Returns the selected schema's free pages to the file system.
    Q_INVOKABLE void IncrementalVacuum(QObject *sender);
    Q_INVOKABLE void CheckpointPassive(QObject *sender);
    Q_INVOKABLE void CheckpointFull(QObject *sender);
    Q_INVOKABLE void CheckpointRestart(QObject *sender);
    Q_INVOKABLE void CheckpointTruncate(QObject *sender);

    // The long and window commands: each opens its window modally on the connection; nothing
    // without a schema model or connection, and no question before the window.
    /// The database check window; the schema model is refreshed afterwards.
    Q_INVOKABLE void IntegrityCheck(QObject *sender);
    /// "VACUUM" in the long-operation window; the schema model is refreshed afterwards.
    Q_INVOKABLE void Vacuum(QObject *sender);
    /// Asks for a file and writes a compacted copy of the database to it in the long-operation
    /// window. An existing file is replaced (with its journal and log files) unless it is open
    /// here or locked by another connection, which only shows an error; a copy that did not
    /// finish is deleted. The chosen folder is remembered after the run.
    Q_INVOKABLE void VacuumInto(QObject *sender);
    /// "REINDEX" in the long-operation window; the schema model is refreshed afterwards.
    Q_INVOKABLE void Reindex(QObject *sender);
    /// The repair window, with BeforeRepair and AfterRepair.
    Q_INVOKABLE void Repair(QObject *sender);
    /// The recover window, with BeforeRepair and AfterRepair.
    Q_INVOKABLE void Recover(QObject *sender);
    /// The backup window; the folder of the file it names is remembered when that file exists.
    Q_INVOKABLE void Backup(QObject *sender);

private:
    struct TOutcome
    {
        QString Text;
        TMsgDlgType Type = TMsgDlgType::mtInformation;
    };
    /// The selected schema, "main" when the schema grid has no current row.
    QString CommandSchema() const;
    /// "pragma " + the quoted command schema + "." + pragma.
    QString SchemaPragma(const QString &pragma) const;
    void RunQuickCommand(const std::function<TOutcome(TDLSQLiteDatabase &database)> &command);
    void Checkpoint(const QString &mode);
    /// Runs a window command with the installed dialogs on the connection (nothing without a
    /// schema model, connection or dialogs); a failure reaches the application's handler. With
    /// refreshAfterwards the schema model is refreshed after the window, however it ended.
    void RunWindowCommand(const std::function<void(IMaintenanceUi &ui, TDLSQLiteDatabase &database)> &command,
                          bool refreshAfterwards);
    using TShowRebuildWindow = void (IMaintenanceUi::*)(TDLSQLiteDatabase &database, std::function<void()> before,
                                                        std::function<void()> after);
    /// The repair or recover window, with BeforeRepair and AfterRepair raised by this model.
    void ShowRebuildWindow(TShowRebuildWindow show);

    /// The connection of the schema model; null when there is none.
    TDLSQLiteDatabase *Database() const;
    bool IsConnected() const;
    /// The schema grid's current "Database" value; empty when it has no current row.
    QString SelectedSchema() const;
    bool AnyRoutineDataSetOpen() const;
    /// Whether the connection's combined schema version differs from the one last listed.
    bool SchemaVersionMoved() const;
    void ScheduleDbReload();
    void ScheduleRoutineReload();
    void SchedulePropertiesReload();
    void DelayedDbReload();
    void DelayedRoutineReload();
    void DelayedPropertiesReload();
    void ReloadDatabases();
    void AddDbItem(TDLSQLiteDatabase &database, const QString &name, const QString &fileName);
    void ReloadProperties();
    void ReloadRoutines();
    void EditProperty(TDLObjectDataSet<TPragmaProperty> &dataSet);
    /// Writes the list's modified rows in order, unmarking each; false after the first failure,
    /// which is reported.
    bool ApplyList(TQeltObjectList<TPragmaProperty> &list, const QString &schema);
    void WriteValue(const QString &schema, const TPragmaProperty &row);

    // The six lists; each owns its items.
    TQeltObjectList<DbProperties::TDbItem> FDbItems;
    TQeltObjectList<TSQLiteRoutineItem> FFunctionItems;
    TQeltObjectList<TSQLiteNameItem> FCollationItems;
    TQeltObjectList<TSQLiteNameItem> FModuleItems;
    TQeltObjectList<TPragmaProperty> FDbProperties;
    TQeltObjectList<TPragmaProperty> FLibProperties;
    // Not owned; forgotten when it is destroyed.
    QPointer<TDLSQLiteMetadata> FMetadata;
    // The datasets over the lists above (declared after them, so destroyed before them).
    TDLObjectDataSet<DbProperties::TDbItem> FDbDataSet;
    TDLObjectDataSet<TSQLiteRoutineItem> FFunctionsDataSet;
    TDLObjectDataSet<TSQLiteNameItem> FCollationsDataSet;
    TDLObjectDataSet<TSQLiteNameItem> FModulesDataSet;
    TDLObjectDataSet<TPragmaProperty> FDbPropertiesDataSet;
    TDLObjectDataSet<TPragmaProperty> FLibPropertiesDataSet;
    bool FModified = false;
    TNotifyEvent FBeforeRepair;
    TNotifyEvent FAfterRepair;
    // The combined schema version the schema list was read at.
    QString FSchemaVersion;
    bool FCanIncrementalVacuum = false;
    bool FCanCheckpoint = false;
    // The delayed reloads; switched off when this object goes.
    std::shared_ptr<IAsync> FAsync;
};

} // namespace Tallowin
