// The row kind of enumerations and of texts picked from a known list.
#pragma once

#include "objecteditor/TBaseListProperty.h"

namespace Tallowin {

/// A pick-list row: radio group, free-text combo or list-only combo. Claims enumerations other
/// than bool. Owned as TProperty.
class TPickListProperty : public TBaseListProperty
{
    Q_OBJECT
    Q_PROPERTY(TPickListEditorType EditorType READ EditorType WRITE SetEditorType)
public:
    enum class TPickListEditorType { plRadioGroup, plDropDown, plDropDownList };
    Q_ENUM(TPickListEditorType)

    Q_INVOKABLE explicit TPickListProperty(QObject *parent = nullptr) : TBaseListProperty(parent) {}

    TPickListEditorType EditorType() const { return FEditorType; }
    void SetEditorType(TPickListEditorType value) { FEditorType = value; }

    static bool HandlesProperty(const QMetaProperty &propInfo);
    /// The base initialization, then Items := the enumeration's names in ordinal order, each with
    /// its ordinal, and DisplayValues := a copy. Raises an assertion failure for an enumeration
    /// whose lowest value is not 0.
    void Initialize(const QMetaProperty &propInfo) override;

private:
    TPickListEditorType FEditorType = TPickListEditorType::plRadioGroup;
};

} // namespace Tallowin
