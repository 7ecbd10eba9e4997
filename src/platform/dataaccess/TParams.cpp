/*
 * Builds and looks up the parameters of a statement and copies them between collections. TParams
 * holds each TParam through a unique_ptr, so a reference from CreateParam or Add outlives later
 * growth of the vector and ends with Clear or Assign. Names may repeat; FindParam returns the
 * first match ignoring case, and ParamByName and AssignValues build on it.
 */
#include "platform/dataaccess/TParams.h"

#include "platform/dataaccess/TDataAccessTypes.h"

namespace Tallowin {

namespace {

// Kinds outside the list give ftUnknown, which lets a later SetValue try again; unsigned 32-bit
// values go to ftLargeint because they may exceed a signed int.
TFieldType FieldTypeOfValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TFieldType::ftInteger;
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return TFieldType::ftFloat;
    case QMetaType::QString:
        return TFieldType::ftWideString;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    default:
        return TFieldType::ftUnknown;
    }
}

} // namespace

TParam::TParam(const QString &name, TFieldType dataType, const QVariant &value) : FName(name), FDataType(dataType)
{
    // An omitted value leaves the parameter unbound, whereas SetValue with an invalid variant
    // marks it bound to null.
    if (value.isValid())
        SetValue(value);
}

void TParam::SetValue(const QVariant &value)
{
    FValue = value;
    if (FDataType == TFieldType::ftUnknown)
        FDataType = FieldTypeOfValue(value);
    FBound = true;
}

void TParam::Clear()
{
    // The type and the bound flag stay, so a bound parameter then counts as bound to null.
    FValue = QVariant();
}

void TParam::Assign(const TParam &source)
{
    FName = source.FName;
    FDataType = source.FDataType;
    FParamType = source.FParamType;
    FSize = source.FSize;
    FValue = source.FValue;
    FBound = source.FBound;
}

TParam &TParams::CreateParam(TFieldType dataType, const QString &name, TParamType paramType)
{
    auto param = std::make_unique<TParam>(name, dataType);
    param->SetParamType(paramType);
    FItems.push_back(std::move(param));
    return *FItems.back();
}

TParam &TParams::Add(const QString &name, const QVariant &value)
{
    FItems.push_back(std::make_unique<TParam>(name, TFieldType::ftUnknown, value));
    return *FItems.back();
}

TParam *TParams::FindParam(const QString &name) const
{
    for (const auto &param : FItems)
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

TParam &TParams::ParamByName(const QString &name) const
{
    TParam *param = FindParam(name);
    if (!param)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *param;
}

void TParams::Assign(const TParams &other)
{
    // The items go before other is read, so other must be a different collection; operator= checks
    // that.
    FItems.clear();
    for (const auto &param : other.FItems) {
        auto copy = std::make_unique<TParam>();
        copy->Assign(*param);
        FItems.push_back(std::move(copy));
    }
}

void TParams::AssignValues(const TParams &other)
{
    for (const auto &source : other.FItems)
        if (TParam *target = FindParam(source->Name())) {
            // Assign also copies the name's spelling, direction, size and bound flag; a type known
            // here survives a source whose type is unknown.
            const TFieldType dataType = target->DataType();
            target->Assign(*source);
            if (source->DataType() == TFieldType::ftUnknown)
                target->SetDataType(dataType);
        }
}

QVariantList TParams::Values() const
{
    QVariantList values;
    for (const auto &param : FItems)
        values.push_back(param->Value());
    return values;
}

} // namespace Tallowin
