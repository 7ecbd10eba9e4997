// One editable, observable type mapping of the settings' list: declared type, field type and
// the field type's display name.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "values/TFieldType.h"

#include <QString>

namespace Tallowin {

/// An item of the settings' editable type-mapping list, written to and read from the settings
/// file through its published properties. Owned by its TDLTypeMappingsExt; main thread.
class TDLTypeMappingExt : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString DeclaredType READ DeclaredType WRITE SetDeclaredType)
    Q_PROPERTY(Tallowin::FieldTypes::TFieldType DataType READ DataType WRITE SetDataType)
    Q_PROPERTY(QString DisplayType READ DisplayType WRITE SetDisplayType)
public:
    Q_INVOKABLE explicit TDLTypeMappingExt(QObject *parent = nullptr);
    TDLTypeMappingExt(const QString &declaredType, TFieldType dataType, QObject *parent = nullptr);

    QString DeclaredType() const { return FDeclaredType; }
    /// Stores the text as given (no upper-casing) and notifies "DeclaredType" on a change.
    void SetDeclaredType(const QString &value);

    TFieldType DataType() const { return FDataType; }
    /// Notifies "DataType" on a change.
    void SetDataType(TFieldType value);

    /// FieldTypeDisplayName(DataType): "WideString" for ftWideString.
    QString DisplayType() const;
    /// Converts with DisplayNameToFieldType; on a different type sets DataType (which notifies
    /// "DataType") and then notifies "DisplayType". An unknown name gives ftUnknown.
    void SetDisplayType(const QString &value);

private:
    QString FDeclaredType;
    TFieldType FDataType = TFieldType::ftUnknown;
};

} // namespace Tallowin
