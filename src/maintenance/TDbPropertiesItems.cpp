/*
 * Supplies the column models for the database-properties grids. Each constructor hands
 * `AddColumns` pairs of property name and caption, and `RegisterDbPropertiesViewModels` makes the
 * four classes known to the object editor's registry.
 */
#include "maintenance/TDbPropertiesItems.h"

#include "objecteditor/TProperty.h"
#include "ui/Localization.h"

#include <initializer_list>
#include <mutex>
#include <utility>

namespace Tallowin {

namespace {

/// One row per column: the property and its localized caption.
void AddColumns(TObjectViewModel &model, std::initializer_list<std::pair<const char *, const char *>> columns)
{
    // The caption is localized when the model is constructed. If `Localize` returns "File Name"
    // unchanged, the `FileName` row gets "ColumnTitle=File Name".
    for (const auto &[name, caption] : columns)
        model.Add<TProperty>(QString::fromLatin1(name),
                             QStringLiteral("ColumnTitle=") + Localize(QString::fromLatin1(caption)));
}

} // namespace

namespace DbProperties {

TDbItemViewModel::TDbItemViewModel(QObject *parent) : TObjectViewModel(parent)
{
    // The first text of each pair matches a `Q_PROPERTY` name of `TDbItem`; rename both together.
    // Only the second text is localized.
    AddColumns(*this, {{"Database", "Database"},
                       {"Status", "Status"},
                       {"FileName", "File Name"},
                       {"FileSize", "File Size"},
                       {"Tables", "Tables"},
                       {"Views", "Views"},
                       {"Indexes", "Indexes"},
                       {"Triggers", "Triggers"}});
}

} // namespace DbProperties

TPragmaPropertyViewModel::TPragmaPropertyViewModel(QObject *parent) : TObjectViewModel(parent)
{
    AddColumns(*this, {{"Name", "Name"}, {"Value", "Value"}, {"Modified", "Modified"}});
}

TSQLiteRoutineItemViewModel::TSQLiteRoutineItemViewModel(QObject *parent) : TObjectViewModel(parent)
{
    // Captions may differ from the property names: `Kind` is shown as "Type" and `Arguments` as
    // "Args".
    AddColumns(*this, {{"Kind", "Type"},
                       {"Name", "Name"},
                       {"Arguments", "Args"},
                       {"Encoding", "Encoding"},
                       {"BuiltIn", "Built in"},
                       {"Deterministic", "Deterministic"},
                       {"DirectOnly", "Direct only"}});
}

TSQLiteNameItemViewModel::TSQLiteNameItemViewModel(QObject *parent) : TObjectViewModel(parent)
{
    AddColumns(*this, {{"Name", "Name"}});
}

void RegisterDbPropertiesViewModels()
{
    static std::once_flag once;
    // Later calls do nothing, and simultaneous callers wait for the first. If a registration
    // throws, the flag stays unset and the next call runs the whole list again.
    std::call_once(once, [] {
        for (const QMetaObject *model :
             {&DbProperties::TDbItemViewModel::staticMetaObject, &TPragmaPropertyViewModel::staticMetaObject,
              &TSQLiteRoutineItemViewModel::staticMetaObject, &TSQLiteNameItemViewModel::staticMetaObject})
            RegisterObjectViewModel(*model);
    });
}

} // namespace Tallowin
