// The SQL dataset bound to one table by name: builds its own SELECT from the table, the chosen
// index or sort fields, a master dataset's current row and a row range; empties and drops it.
#pragma once

#include "datasets/TDLSQLDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TParams.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"

#include <QStringList>

#include <vector>

namespace Tallowin {

/// A table by name. A QObject owned by its creator; used on the connection's thread (the main
/// thread). The SELECT is rebuilt whenever the dataset is initialised: on the first open and
/// after every change of table name, index, sort or descending fields, range or master row.
/// Master values reach the SELECT as bound parameters, never as text.
class TDLTable : public TDLSQLDataSet
{
    Q_OBJECT
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString DescFields READ DescFields WRITE SetDescFields)
    Q_PROPERTY(bool DefaultIndex READ DefaultIndex WRITE SetDefaultIndex)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(int Offset READ Offset WRITE SetOffset)
    Q_PROPERTY(int Limit READ Limit WRITE SetLimit)
    Q_PROPERTY(bool ShowRowID READ ShowRowID WRITE SetShowRowID)

public:
    explicit TDLTable(QObject *parent = nullptr);
    ~TDLTable() override;

    const QString &TableName() const { return FTableName; }
    /// The dataset must be closed; clears SQLStr, the index and sort and descending fields.
    void SetTableName(const QString &value);
    QString IndexName() const { return FFieldsIndex ? QString() : FIndexName; }
    void SetIndexName(const QString &value);
    QString IndexFieldNames() const { return FFieldsIndex ? FIndexName : QString(); }
    void SetIndexFieldNames(const QString &value);
    const QString &DescFields() const { return FDescFields; }
    void SetDescFields(const QString &value);
    bool DefaultIndex() const { return FDefaultIndex; }
    void SetDefaultIndex(bool value) { FDefaultIndex = value; }
    QString MasterFields() const { return FMasterLink.FieldNames(); }
    void SetMasterFields(const QString &value);
    TDataSource *MasterSource() const { return FMasterLink.DataSource(); }
    /// "Circular reference" when the source would link the table to itself.
    void SetMasterSource(TDataSource *value);
    int Offset() const { return FOffset; }
    void SetOffset(int value);
    int Limit() const { return FLimit; }
    void SetLimit(int value);
    bool ShowRowID() const { return FShowRowID; }
    void SetShowRowID(bool value);
    bool IsWithoutRowID() const { return FIsWithoutRowID; }
    bool IsStrict() const { return FIsStrict; }
    /// Open, or a connection is set and the table exists.
    bool Exists();
    TIndexDefinitions &IndexDefs() { return FIndexDefs; }
    /// The fields of the primary index as last read by UpdateIndexDefs.
    const QString &PrimaryIndexFields() const { return FPrimaryIndexFields; }

    /// Sets SQLStr (and the current SQL) to the table's SELECT.
    virtual void BuildTableSQL();
    /// The connection reads the table's indexes into IndexDefs.
    void UpdateIndexDefs();
    void GetIndexNames(QStringList &list);
    int IndexFieldCount() const;
    /// "Index field missing" beyond the list.
    TField *IndexFields(int index) const;
    /// The index field at that position takes on the value's value.
    void SetIndexFields(int index, const TField *value);
    /// The dataset must be closed. Creates the table from the field definitions (made from the
    /// persistent fields when there are none) and IndexDefs: the first primary definition gives
    /// the primary key, every other one a CREATE INDEX.
    Q_INVOKABLE void CreateTable();
    /// The dataset must be closed; "DROP TABLE" of the table.
    void DeleteTable();
    /// "DELETE FROM" the table; an open table is open again afterwards.
    void EmptyTable();
    /// The master's link fields and the fields of the detail index that pair with them (the
    /// index named IndexName, else the one whose fields are IndexFieldNames, else the first
    /// primary one). Both lists are cleared first.
    void GetDetailLinkFields(std::vector<TField *> &masterFields, std::vector<TField *> &detailFields);

    void Initialize() override;
    TDataSource *GetDataSource() const override { return FMasterLink.DataSource(); }
    /// Filtered with a filter text that the SELECT carries as a condition; otherwise the filter
    /// is evaluated in memory.
    bool GetServerFilter() const override;

protected:
    const TParams *GetPagerParams() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void AddMissingFields() override;
    /// A new detail record takes the master row's link values into its index fields.
    void DoOnNewRecord() override;

private:
    QStringList IndexFieldList() const;
    QString MasterDetailCondition();
    void MasterChanged();
    void MasterDisabled();
    void RefreshIfOpen();
    bool FirstDefinitionIsRowID();
    QString IndexDefsKey() const;
    static QString PrimaryIndexFieldsOf(const TIndexDefinitions &definitions);

    QString FTableName;
    TIndexDefinitions FIndexDefs;
    bool FFieldsIndex = false;
    QString FIndexName;
    bool FDefaultIndex = true;
    TMasterDataLink FMasterLink; // owned
    QStringList FMasterFieldsList;
    QStringList FDetailFieldsList;
    QString FPrimaryIndexFields;
    QString FIndexDefsReadFor; // the table and schema version FIndexDefs were read for
    int FOffset = 0;
    int FLimit = -1;
    QString FDescFields;
    bool FShowRowID = false;
    bool FIsWithoutRowID = false;
    bool FIsStrict = false;
    TParams FMasterParams; // the master row's values, bound by the pager
};

} // namespace Tallowin
