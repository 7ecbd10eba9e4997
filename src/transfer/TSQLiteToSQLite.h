// The SQLite-to-SQLite transfer: which objects go across, in which order, in four passes, and one
// overridable step per kind of work. What happens to the statements is left to the descendants
// (executed on a destination database, or written to a script).
#pragma once

#include "transfer/TDataMigrationService.h"

#include <set>

namespace Tallowin {

class TDLDataSet;
class TDLSQLiteDatabase;
class TDLSQLiteMetadata;
class TObjectOptionList;
class TSQLiteTableInfo;
class TSQLiteViewInfo;
class TSQLiteVirtualTableInfo;

/// The run-wide options of a SQLite-to-SQLite transfer and its objects (owned, in transfer
/// order). Owned by its service; main thread.
class TSQLiteToSQLiteOptions : public TDataMigrationOptions
{
    Q_OBJECT
    Q_PROPERTY(bool EmptyDestination READ EmptyDestination WRITE SetEmptyDestination)
    Q_PROPERTY(bool DropDestination READ DropDestination WRITE SetDropDestination)
    Q_PROPERTY(bool HideExceptions READ HideExceptions WRITE SetHideExceptions)
    Q_PROPERTY(bool IncludeDBProperties READ IncludeDBProperties WRITE SetIncludeDBProperties)
    Q_PROPERTY(bool UseTransaction READ UseTransaction WRITE SetUseTransaction)
    Q_PROPERTY(bool PreserveRowID READ PreserveRowID WRITE SetPreserveRowID)

public:
    Q_INVOKABLE explicit TSQLiteToSQLiteOptions(QObject *parent = nullptr);
    ~TSQLiteToSQLiteOptions() override;

    /// Delete the rows of each destination table and virtual table before copying rows.
    bool EmptyDestination() const { return FEmptyDestination; }
    void SetEmptyDestination(bool value) { FEmptyDestination = value; }
    /// Drop each destination object before creating it.
    bool DropDestination() const { return FDropDestination; }
    void SetDropDestination(bool value) { FDropDestination = value; }
    /// After OnTransferError, raise nothing.
    bool HideExceptions() const { return FHideExceptions; }
    void SetHideExceptions(bool value) { FHideExceptions = value; }
    /// Copy auto_vacuum, encoding and page_size.
    bool IncludeDBProperties() const { return FIncludeDBProperties; }
    void SetIncludeDBProperties(bool value) { FIncludeDBProperties = value; }
    /// Run inside the destination frame's savepoint.
    bool UseTransaction() const { return FUseTransaction; }
    void SetUseTransaction(bool value) { FUseTransaction = value; }
    /// Copy row ids with the rows.
    bool PreserveRowID() const { return FPreserveRowID; }
    void SetPreserveRowID(bool value) { FPreserveRowID = value; }
    TObjectOptionList *ObjectOptions() const { return FObjectOptions; }

private:
    bool FEmptyDestination = false;
    bool FDropDestination = false;
    bool FHideExceptions = false;
    bool FIncludeDBProperties = false;
    bool FUseTransaction = false;
    bool FPreserveRowID = true;
    // Owned (QObject child).
    TObjectOptionList *FObjectOptions = nullptr;
};

/// The transfer algorithm over a source schema model; abstract destination. The source model and
/// its connection are not owned and only read. Main thread.
class TSQLiteToSQLite : public TDataMigrationService
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TSQLiteToSQLite(QObject *parent = nullptr);
    ~TSQLiteToSQLite() override;

    const QMetaObject *GetOptionsClass() const override;
    const QMetaObject *SourceClass() const override;
    /// The typed view of the service's options.
    TSQLiteToSQLiteOptions *Options() const;

    TDLSQLiteMetadata *SourceMetadata() const { return FSourceMetadata; }
    /// Also sets Source to the model's connection.
    void SetSourceMetadata(TDLSQLiteMetadata *value);

    /// The defaults of a run started from the wizard.
    void InitGlobalOptions() override;
    /// One option per user table, then per virtual table, then per view, in model order.
    void InitDetailOptions() override;

    // --- the steps; each receives the destination clone of its object ---
    /// Consumes one statement.
    virtual void ExecuteSQL(const QString &sql) { Q_UNUSED(sql) }
    /// Stores the current row of the source dataset into the destination table.
    virtual void InsertRecord(TDLDataSet &dataSet, const QString &tableName)
    {
        Q_UNUSED(dataSet)
        Q_UNUSED(tableName)
    }
    virtual void WriteDatabaseProperties();
    virtual void EmptyTable(const TSQLiteTableInfo &table);
    virtual void DropTable(const TSQLiteTableInfo &table);
    virtual void CreateTable(const TSQLiteTableInfo &table, bool columnsOnly);
    virtual void CreateTableTriggers(const TSQLiteTableInfo &table);
    virtual void DropView(const TSQLiteViewInfo &view);
    virtual void CreateView(const TSQLiteViewInfo &view);
    virtual void CreateViewTriggers(const TSQLiteViewInfo &view);
    virtual void EmptyVirtualTable(const TSQLiteVirtualTableInfo &table);
    virtual void DropVirtualTable(const TSQLiteVirtualTableInfo &table);
    virtual void CreateVirtualTable(const TSQLiteVirtualTableInfo &table);
    virtual void CopyTableData(const QString &sourceTableName, const QString &destTableName);

protected:
    /// Sorts the object options by the dependencies of their source items; true when settled.
    bool SortObjectOptions();
    /// The four passes; settled says whether the order needs no columns-only pass first.
    void TransferObjects(bool settled);
    /// The connection of the source model.
    TDLSQLiteDatabase *SourceDatabase() const;

private:
    // Runs one unit of work on the option at index inside BeginObject/EndObject; an error goes
    // through HandleObjectError. False when the object failed and was skipped.
    bool RunObjectWork(int index, const std::function<void()> &work);

    // Not owned.
    TDLSQLiteMetadata *FSourceMetadata = nullptr;
};

} // namespace Tallowin
