/*
 * Holds one declared type with its field type and announces changes by property name. The display
 * name is not stored but derived from the field type, so setting it goes through SetDataType.
 */
#include "values/TDLTypeMappingExt.h"

#include "values/TDLTypeMappings.h"

namespace Tallowin {

TDLTypeMappingExt::TDLTypeMappingExt(QObject *parent) : TNotifyPropertyChanged(parent) {}

TDLTypeMappingExt::TDLTypeMappingExt(const QString &declaredType, TFieldType dataType, QObject *parent)
    : TNotifyPropertyChanged(parent), FDeclaredType(declaredType), FDataType(dataType)
{}

void TDLTypeMappingExt::SetDeclaredType(const QString &value)
{
    // An equal value returns early, so listeners hear of real changes only.
    if (FDeclaredType == value)
        return;
    FDeclaredType = value;
    NotifyPropertyChanged(QStringLiteral("DeclaredType"));
}

void TDLTypeMappingExt::SetDataType(TFieldType value)
{
    if (FDataType == value)
        return;
    FDataType = value;
    NotifyPropertyChanged(QStringLiteral("DataType"));
}

QString TDLTypeMappingExt::DisplayType() const
{
    return FieldTypeDisplayName(FDataType);
}

void TDLTypeMappingExt::SetDisplayType(const QString &value)
{
    const TFieldType dataType = DisplayNameToFieldType(value);
    if (dataType == FDataType)
        return;
    // The field type is already changed when "DataType" is announced, so a listener that reads
    // DisplayType at that point gets the new name.
    SetDataType(dataType);
    NotifyPropertyChanged(QStringLiteral("DisplayType"));
}

} // namespace Tallowin
