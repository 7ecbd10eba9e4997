// What stands in for an ADO recordset: its fields as ADO describes them, the current row's
// values and the forward moves; and a rowset held in memory (the schema rowsets).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Tallowin {

/// One field of a recordset: ADO's Name, Type (an ADO data type code), DefinedSize, Precision and
/// NumericScale.
struct TAdoFieldInfo
{
    QString Name;
    int Type = 0;
    int DefinedSize = 0;
    int Precision = 0;
    int NumericScale = 0;
};

/// A recordset. EOF is true when no row is current; BOF only for an empty result. Value raises
/// while no row is current. Shared by its data-access wrappers; main thread only.
class TAdoRecordset
{
public:
    virtual ~TAdoRecordset() = default;

    virtual const std::vector<TAdoFieldInfo> &Fields() const = 0;
    int FieldCount() const { return int(Fields().size()); }
    /// The first field of that name, compared ignoring case; -1 when none.
    int FieldIndex(const QString &name) const;
    /// The current row's value of the field at index.
    virtual QVariant Value(int index) const = 0;
    /// The value of the named field; an invalid QVariant when the recordset has no such field.
    QVariant Value(const QString &name) const;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
    virtual void MoveFirst() = 0;
    /// Raises at the end.
    virtual void MoveNext() = 0;

protected:
    [[noreturn]] static void RaiseNoCurrentRecord();
};

/// Rows held in memory; a schema rowset, or one a caller builds.
class TAdoRowset : public TAdoRecordset
{
public:
    TAdoRowset() = default;
    /// Fields of these names with no type.
    explicit TAdoRowset(const QStringList &fieldNames);
    explicit TAdoRowset(std::vector<TAdoFieldInfo> fields) : FFields(std::move(fields)) {}

    /// Appends a row, one value per field (missing values are NULL).
    void AppendRow(std::vector<QVariant> values);
    int RowCount() const { return int(FRows.size()); }

    const std::vector<TAdoFieldInfo> &Fields() const override { return FFields; }
    using TAdoRecordset::Value;
    QVariant Value(int index) const override;
    bool Bof() const override { return FRows.empty(); }
    bool Eof() const override { return FPosition >= FRows.size(); }
    void MoveFirst() override { FPosition = 0; }
    void MoveNext() override;

private:
    std::vector<TAdoFieldInfo> FFields;
    std::vector<std::vector<QVariant>> FRows;
    size_t FPosition = 0;
};

} // namespace Tallowin
