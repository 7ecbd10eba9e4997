// Statement parameters: a named, typed value each, in a collection kept in order.
#pragma once

#include "values/TFieldType.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Tallowin {

/// Which way a parameter passes its value.
enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

/// One parameter: the name as written in the SQL (":id", "?1"; empty binds by position), its
/// field type, value and size. Owned by its TParams; used on the owner's thread.
class TParam
{
public:
    TParam() = default;
    TParam(const QString &name, TFieldType dataType = TFieldType::ftUnknown, const QVariant &value = {});

    const QString &Name() const { return FName; }
    void SetName(const QString &name) { FName = name; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType dataType) { FDataType = dataType; }
    TParamType ParamType() const { return FParamType; }
    void SetParamType(TParamType value) { FParamType = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    const QVariant &Value() const { return FValue; }
    /// Stores the value; an unknown data type is taken from the value's kind.
    void SetValue(const QVariant &value);
    bool IsNull() const { return FValue.isNull() || !FValue.isValid(); }
    /// True once a value (also null) was assigned.
    bool Bound() const { return FBound; }
    void SetBound(bool value) { FBound = value; }
    void Clear();
    QString AsString() const { return FValue.toString(); }
    qint64 AsLargeInt() const { return FValue.toLongLong(); }
    double AsFloat() const { return FValue.toDouble(); }
    /// Name, type, value and size of another parameter.
    void Assign(const TParam &source);

private:
    QString FName;
    TFieldType FDataType = TFieldType::ftUnknown;
    TParamType FParamType = TParamType::ptInput;
    int FSize = 0;
    QVariant FValue;
    bool FBound = false;
};

/// The ordered parameters of a statement. Owns its items; names are found ignoring case.
class TParams
{
public:
    TParams() = default;
    TParams(const TParams &other) { Assign(other); }
    TParams &operator=(const TParams &other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    TParam &operator[](int index) const { return *FItems.at(static_cast<size_t>(index)); }
    TParam &Items(int index) const { return (*this)[index]; }
    /// Appends a parameter and returns it.
    TParam &CreateParam(TFieldType dataType, const QString &name, TParamType paramType = TParamType::ptInput);
    TParam &Add(const QString &name, const QVariant &value = {});
    void Clear() { FItems.clear(); }
    /// The first parameter of that name, or null.
    TParam *FindParam(const QString &name) const;
    /// The parameter of that name; EDatabaseError "Parameter '<name>' not found" otherwise.
    TParam &ParamByName(const QString &name) const;
    /// A copy of every parameter of another collection.
    void Assign(const TParams &other);
    /// For each parameter of other, the value goes to the parameter of the same name here.
    void AssignValues(const TParams &other);
    /// The values in order.
    QVariantList Values() const;

private:
    std::vector<std::unique_ptr<TParam>> FItems; // owned
};

} // namespace Tallowin
