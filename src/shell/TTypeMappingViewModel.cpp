/*
 * Sets up the two rows in which one TDLTypeMappingExt object is edited: a declared type, and a
 * drop-down list of data types that FillDataTypePickList fills during construction. The
 * registration function passes the class's meta-object to the object editor's registry.
 */
#include "shell/TTypeMappingViewModel.h"

#include "datasets/TDLBufferedData.h"
#include "objecteditor/TPickListProperty.h"
#include "objecteditor/TProperty.h"
#include "ui/Localization.h"
#include "values/TDLTypeMappingExt.h"
#include "values/TDLTypeMappings.h"

#include <mutex>

namespace Tallowin {

namespace {

// One caption serves as both column title and row label. It goes in unquoted between
// comma-separated items, so a translated caption must not hold a comma.
QString ColumnAttributes(const QString &caption)
{
    return QStringLiteral("ColumnTitle=") + caption + QStringLiteral(",Label=") + caption;
}

} // namespace

TTypeMappingViewModel::TTypeMappingViewModel(QObject *parent) : TObjectViewModel(parent)
{
    SetTitle(Localize(QStringLiteral("Type mapping")));
    SetShowApplyButton(false);
    Add<TProperty>(QStringLiteral("DeclaredType"), ColumnAttributes(Localize(QStringLiteral("Declared type"))));
    auto *dataType =
        Add<TPickListProperty>(QStringLiteral("DisplayType"), ColumnAttributes(Localize(QStringLiteral("Data type"))));
    dataType->SetEditorType(TPickListProperty::TPickListEditorType::plDropDownList);
    QStringList items;
    FillDataTypePickList(items);
    dataType->SetItems(items);
}

const QMetaObject &TTypeMappingViewModel::SourceClassType() const
{
    return TDLTypeMappingExt::staticMetaObject;
}

void FillDataTypePickList(QStringList &items)
{
    items.clear();
    for (const TFieldType type : TDLBufferedData::StoredTypes())
        items.append(FieldTypeDisplayName(type));
    // Sorting follows the display names, so an item's index says nothing about its place in
    // StoredTypes.
    items.sort();
}

void RegisterTypeMappingViewModel()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterObjectViewModel(TTypeMappingViewModel::staticMetaObject); });
}

} // namespace Tallowin
