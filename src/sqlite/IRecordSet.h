// The small in-memory table of text values that schema, pragma and maintenance reads fill
// from a query, read by row number and column name.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

/// A table of text values with named columns; rows and columns count from 0. Handed out as a
/// shared reference (freed with the last one); used on the thread that filled it, no locking.
/// Misuse (a column added to a filled set, a row, column or name that does not exist) is a
/// programming error raised as EAssertionFailed.
class IRecordSet
{
public:
    virtual ~IRecordSet() = default;

    /// The column names in order.
    virtual const QStringList &GetFieldNames() const = 0;
    /// The rows, each holding exactly one value per column.
    virtual const std::vector<QStringList> &GetRecords() const = 0;
    virtual int GetRecordCount() const = 0;
    /// Removes every column and every row.
    virtual void Clear() = 0;
    /// Appends a column; only while the set has no row.
    virtual void AddField(const QString &name) = 0;
    /// Appends a row with one empty value per column.
    virtual void Append() = 0;
    /// The column is found ignoring case; with two of the same name, the first.
    virtual QString GetValueByName(int recNo, const QString &fieldName) const = 0;
    virtual void SetValueByName(int recNo, const QString &fieldName, const QString &value) = 0;
    virtual QString GetValue(int recNo, int fieldNo) const = 0;
    virtual void SetValue(int recNo, int fieldNo, const QString &value) = 0;
};

/// A new, empty record set.
std::shared_ptr<IRecordSet> CreateRecordSet();

} // namespace Tallowin
