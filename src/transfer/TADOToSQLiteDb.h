// The import of tables of an ADO data source (ODBC here) into an open SQLite database: each
// chosen table optionally dropped, created from the source's schema model with its indexes,
// optionally emptied, and its rows copied.
#pragma once

#include "transfer/TDataMigrationService.h"

#include <memory>

namespace Tallowin {

class TADODatabase;
class TADOMetadata;
class TADOTableInfo;
class TDLSQLiteDatabase;
class TObjectOptionList;
class TRepeatedStatement;

/// The run-wide options and the tables (owned, in transfer order). Owned by its service; main
/// thread.
class TADOToSQLiteDbOptions : public TDataMigrationOptions
{
    Q_OBJECT
    Q_PROPERTY(bool EmptyDestination READ EmptyDestination WRITE SetEmptyDestination)
    Q_PROPERTY(bool DropDestination READ DropDestination WRITE SetDropDestination)
    Q_PROPERTY(bool HideExceptions READ HideExceptions WRITE SetHideExceptions)
    Q_PROPERTY(bool UseTransaction READ UseTransaction WRITE SetUseTransaction)
    Q_PROPERTY(bool RemoveDBOPrefix READ RemoveDBOPrefix WRITE SetRemoveDBOPrefix)
    Q_PROPERTY(bool PrefixIndexName READ PrefixIndexName WRITE SetPrefixIndexName)
    Q_PROPERTY(bool IncludeConstraints READ IncludeConstraints WRITE SetIncludeConstraints)

public:
    Q_INVOKABLE explicit TADOToSQLiteDbOptions(QObject *parent = nullptr);
    ~TADOToSQLiteDbOptions() override;

    /// Delete every row of the destination table before copying.
    bool EmptyDestination() const { return FEmptyDestination; }
    void SetEmptyDestination(bool value) { FEmptyDestination = value; }
    /// Drop the destination table before creating it.
    bool DropDestination() const { return FDropDestination; }
    void SetDropDestination(bool value) { FDropDestination = value; }
    /// After OnTransferError, raise nothing.
    bool HideExceptions() const { return FHideExceptions; }
    void SetHideExceptions(bool value) { FHideExceptions = value; }
    /// Run inside the destination frame's savepoint.
    bool UseTransaction() const { return FUseTransaction; }
    void SetUseTransaction(bool value) { FUseTransaction = value; }
    /// Strip a leading "DBO." from destination table names.
    bool RemoveDBOPrefix() const { return FRemoveDBOPrefix; }
    void SetRemoveDBOPrefix(bool value) { FRemoveDBOPrefix = value; }
    /// Name each created index table name + "_" + index name.
    bool PrefixIndexName() const { return FPrefixIndexName; }
    void SetPrefixIndexName(bool value) { FPrefixIndexName = value; }
    /// Write NOT NULL and the primary key into CREATE TABLE.
    bool IncludeConstraints() const { return FIncludeConstraints; }
    void SetIncludeConstraints(bool value) { FIncludeConstraints = value; }
    TObjectOptionList *ObjectOptions() const { return FObjectOptions; }

private:
    bool FEmptyDestination = false;
    bool FDropDestination = false;
    bool FHideExceptions = false;
    bool FUseTransaction = false;
    bool FRemoveDBOPrefix = false;
    bool FPrefixIndexName = false;
    bool FIncludeConstraints = false;
    // Owned (QObject child).
    TObjectOptionList *FObjectOptions = nullptr;
};

/// The service. The source model, its database and the destination connection are not owned.
/// Rows stream from one recordset per table into one insert per row, kept compiled while the
/// table stays the same. Main thread; the window stays responsive only through the handlers.
class TADOToSQLiteDb : public TDataMigrationService
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit TADOToSQLiteDb(QObject *parent = nullptr);
    ~TADOToSQLiteDb() override;

    const QMetaObject *GetOptionsClass() const override;
    const QMetaObject *SourceClass() const override;
    const QMetaObject *DestClass() const override;
    TADOToSQLiteDbOptions *Options() const;

    TADOMetadata *SourceMetadata() const { return FSourceMetadata; }
    /// Also sets Source to the model's database.
    void SetSourceMetadata(TADOMetadata *value);
    TADODatabase *SourceDatabase() const;
    TDLSQLiteDatabase *DestDatabase() const;
    void SetDestDatabase(TDLSQLiteDatabase *value);

    /// Savepoint "tallowin_object" around each table with ContinueOnError.
    void BeginObject() override;
    void EndObject(bool failed) override;
    /// The defaults of a run started from the wizard.
    void InitGlobalOptions() override;
    /// One option per table of the model, in model order; asserts the model.
    void InitDetailOptions() override;
    /// TransferTables inside the destination frame, then the skipped summary and
    /// OnTransferComplete.
    void Execute() override;

    /// Runs one statement on the destination.
    virtual void ExecuteSQL(const QString &sql);
    /// CREATE TABLE, then CREATE INDEX for each index but the key's (when constraints are written).
    virtual void CreateTable(TADOTableInfo &table, bool noConstraints);
    /// Every row of the source table (read under its schema) into the destination table.
    virtual void CopyTableData(const QString &sourceSchema, const QString &sourceTableName,
                               const QString &destTableName);

    /// The name without "DBO." (with RemoveDBOPrefix), quoted as configured.
    QString GetDestTableName(const QString &name) const;
    /// Both names dequoted, joined by "_".
    static QString JoinIndexName(const QString &tableName, const QString &indexName);

protected:
    void TransferTables();

private:
    TADOMetadata *FSourceMetadata = nullptr; // not owned
    // The row insert of the current run.
    std::unique_ptr<TRepeatedStatement> FInsert;
};

} // namespace Tallowin
