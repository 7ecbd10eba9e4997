// A table of an ADO data source in the engine-neutral schema model: its schema, and its
// columns and indexes loaded from the source's schema rowsets.
#pragma once

#include "schema/TBaseTableInfo.h"

namespace Tallowin {

class TADOMetadata;
class TAdoRecordset;
class TBaseFieldInfo;

/// An index of a data source table; nothing beyond the base.
class TADOIndexInfo : public TBaseIndexInfo
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TADOIndexInfo(QObject *parent = nullptr) : TBaseIndexInfo(parent) {}
};

/// A column in load order: its position and the column, owned until it joins the table.
struct TFieldItem
{
    int Position = 0;
    std::unique_ptr<TBaseFieldInfo> Field;
};

/// A data source table. TableName is the bare name; the schema (owner) the source reported is
/// TableSchema, possibly empty. Owned by its model's table list; main thread only.
class TADOTableInfo : public TBaseTableInfo
{
    Q_OBJECT
    Q_PROPERTY(QString TableSchema READ TableSchema WRITE SetTableSchema)

public:
    Q_INVOKABLE explicit TADOTableInfo(QObject *parent = nullptr) : TBaseTableInfo(parent) {}

    const QString &TableSchema() const { return FTableSchema; }
    void SetTableSchema(const QString &value) { FTableSchema = value; }
    /// The owning model (not owned).
    TADOMetadata *Metadata() const { return FMetadata; }
    void SetMetadata(TADOMetadata *value) { FMetadata = value; }

    std::unique_ptr<TBaseIndexInfo> CreateIndexInfo() const override;

    /// LoadFields, then LoadIndexes.
    void RefreshSchema();
    /// The columns from the source's COLUMNS rowset of this table.
    void LoadFields();
    /// The indexes from the source's INDEXES rowset of this table.
    void LoadIndexes();
    /// The columns from a COLUMNS rowset, read from its current row to its end: declared types
    /// through the model's type mappings (asserted), sizes above 8000 as none, sorted by
    /// ORDINAL_POSITION (rowset order where it is missing). A number beyond 32 bits raises
    /// "Range check error".
    void LoadFieldsFrom(TAdoRecordset &columns);
    /// The indexes from an INDEXES rowset: rows with an empty name are skipped; each row adds its
    /// column to the index of its name (same object name), in row order.
    void LoadIndexesFrom(TAdoRecordset &indexes);

private:
    QString FTableSchema;
    TADOMetadata *FMetadata = nullptr;
};

} // namespace Tallowin
