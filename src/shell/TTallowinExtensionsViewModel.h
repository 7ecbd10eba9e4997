// The Extensions tab's view model: the auto-extensions and the extensions of the current
// database with what each registers, and the SQL highlighter's function names that go with them.
#pragma once

#include "objecteditor/TDLObjectDataSet.h"
#include "sqlite/TExtensionInfoList.h"
#include "ui/TViewModel.h"

#include <QPointer>

#include <memory>

Q_MOC_INCLUDE("schema/TDLSQLiteMetadata.h")

namespace Tallowin {

class IAsync;
class TDLSQLiteDatabaseExt;
class TDLSQLiteMetadata;

/// Created by the main view model as a fixed tab; its factory binds Metadata to the open-database
/// list's CurrentMetadata. Owns the information list, the dummy info and the three read-only
/// datasets; neither the schema model nor the current extension is owned, and both are forgotten
/// when they are destroyed. Qt Core only; main thread.
///
/// Refreshes:
///  1. The driver's auto-extension changes, a connect of the current database and an extension
///     loaded into it each ask for one deferred refresh; requests that arrive while one is
///     queued are folded into it.
///  2. A new Metadata and RefreshProfiles refresh at once.
///  3. A refresh empties the list and takes a new inventory of every listed extension. Before
///     the list is emptied, the routine datasets are closed on the dummy's lists, so that no
///     dataset and no CurrentExtension ever points at a freed info.
///  4. Once destruction has begun nothing refreshes.
class TTallowinExtensionsViewModel : public TViewModel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TDLSQLiteMetadata *Metadata READ Metadata WRITE SetMetadata)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *ExtensionsDataSet READ ExtensionsDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *FunctionsDataSet READ FunctionsDataSet)
    Q_PROPERTY(Tallowin::TBaseObjectDataSet *CollationsDataSet READ CollationsDataSet)
    Q_PROPERTY(QObject *CurrentExtension READ CurrentExtension)

public:
    Q_INVOKABLE explicit TTallowinExtensionsViewModel(QObject *parent = nullptr);
    ~TTallowinExtensionsViewModel() override;

    /// The schema model of the current database (not owned); null when none, and while its
    /// connection is closed.
    TDLSQLiteMetadata *Metadata() const;
    /// A different model: moves the connection events over to it, refreshes, notifies "Metadata".
    void SetMetadata(TDLSQLiteMetadata *value);
    TDLObjectDataSet<TSQLiteExtensionInfo> *ExtensionsDataSet() { return &FExtensionsDataSet; }
    TDLObjectDataSet<TSQLiteFunction> *FunctionsDataSet() { return &FFunctionsDataSet; }
    TDLObjectDataSet<TSQLiteCollation> *CollationsDataSet() { return &FCollationsDataSet; }
    /// The info of the extensions grid's current row; null when the list is empty.
    TSQLiteExtensionInfo *CurrentExtension() const { return FCurrentExtension.data(); }
    /// The rows, owned here.
    const TExtensionInfoList &Extensions() const { return FExtensions; }

    /// Event targets: each asks for one deferred refresh.
    Q_INVOKABLE void AutoExtensionsChanged(QObject *sender);
    Q_INVOKABLE void DatabaseAfterConnect(QObject *sender);
    /// The current database going makes Metadata none until that connection connects again (a
    /// reconnect brings it back); any other asks for a deferred refresh.
    Q_INVOKABLE void DatabaseAfterDisconnect(QObject *sender);
    /// Refreshes at once (the "With database" flags follow the remembered profiles).
    Q_INVOKABLE void RefreshProfiles();

    /// The built-in function names the highlighter colours without a database, followed by the
    /// three built-in collations.
    static QStringList BuiltInHighlighterNames();

private:
    void ScheduleRefresh();
    void DelayedRefresh();
    void RefreshExtensions();
    void BindDatabase(TDLSQLiteDatabaseExt *database);
    void UnbindDatabase(TDLSQLiteDatabaseExt *database);
    TDLSQLiteDatabaseExt *CurrentConnection() const;
    /// Step 6: follows the extensions dataset's current row.
    void UpdateCurrentExtension();
    /// Shows the routine lists of info (the dummy's when null) in the two datasets.
    void ShowRoutines(TSQLiteExtensionInfo *info);
    void UpdateHighlighterNames();

    // Not owned; forgotten when it is destroyed, and with it every hook on its connection.
    QPointer<TDLSQLiteMetadata> FMetadata;
    // The connection whose events are hooked (not owned).
    QPointer<TDLSQLiteDatabaseExt> FBoundDatabase;
    // The rows; the list owns its infos.
    TExtensionInfoList FExtensions;
    // The empty info whose lists the routine datasets show when nothing is selected.
    TSQLiteExtensionInfo FDummyExtension;
    // The datasets over the lists above (declared after them, so destroyed before them).
    TDLObjectDataSet<TSQLiteExtensionInfo> FExtensionsDataSet;
    TDLObjectDataSet<TSQLiteFunction> FFunctionsDataSet;
    TDLObjectDataSet<TSQLiteCollation> FCollationsDataSet;
    // An info of FExtensions; cleared by Qt when the list frees it.
    QPointer<TSQLiteExtensionInfo> FCurrentExtension;
    QMetaObject::Connection FDriverConnection;
    std::shared_ptr<IAsync> FAsync;
    // The current database's connection was closed; its hooks stay to see it connect again.
    bool FDisconnected = false;
    bool FDestroying = false;
};

} // namespace Tallowin
