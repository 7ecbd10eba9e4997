// The in-house data-access interfaces: a column's description, a field of the current row and a
// forward-reading dataset. Rows of other data sources reach the SQLite connection through them.
#pragma once

#include "values/TFieldType.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace Tallowin {

/// What a column is: its type, name, size, precision, scale and whether it is required.
class IQeltColumn
{
public:
    virtual ~IQeltColumn() = default;
    virtual TFieldType GetDataType() const = 0;
    virtual QString GetFieldName() const = 0;
    virtual int GetSize() const = 0;
    virtual int GetPrecision() const = 0;
    virtual int GetScale() const = 0;
    virtual bool GetRequired() const = 0;
};

/// A column with its value in the dataset's current row.
class IQeltField : public IQeltColumn
{
public:
    /// The current row's value; an invalid QVariant for NULL.
    virtual QVariant GetAsVariant() const = 0;
};

/// A dataset read row by row. Fields are shared with their holders and follow the current row.
class IQeltDataSet
{
public:
    virtual ~IQeltDataSet() = default;
    /// The first field of that name, compared ignoring case; null when there is none.
    virtual std::shared_ptr<IQeltField> FieldByName(const QString &name) = 0;
    /// The field at index; null outside 0 .. GetFieldCount() - 1.
    virtual std::shared_ptr<IQeltField> GetFields(int index) = 0;
    virtual int GetFieldCount() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Bof() const = 0;
    virtual bool Eof() const = 0;
};

} // namespace Tallowin
