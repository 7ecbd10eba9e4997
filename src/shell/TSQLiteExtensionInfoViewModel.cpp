/*
 * Defines the columns of the grids for extensions, functions and collations. Each constructor
 * hands a table of property names and titles to AddColumns, which adds one property per row, and
 * SourceClassType names the class whose properties are meant. Registration then makes the models
 * available to the object editor.
 */
#include "shell/TSQLiteExtensionInfoViewModel.h"

#include "objecteditor/TProperty.h"
#include "shell/TExtensionOptions.h"
#include "sqlite/TSQLiteExtensionInfo.h"
#include "ui/Localization.h"

#include <mutex>

namespace Tallowin {

namespace {

// Name is the property's identifier and is never translated; Title is the English caption that
// goes through Localize. Both only point to text, which string literals keep alive.
struct TColumn
{
    const char *Name;
    const char *Title;
};

void AddColumns(TObjectViewModel &model, std::initializer_list<TColumn> columns)
{
    // Properties are added in table order, so reordering a table reorders the Add calls.
    for (const TColumn &column : columns)
        model.Add<TProperty>(QLatin1String(column.Name),
                             QStringLiteral("ColumnTitle=") + Localize(QLatin1String(column.Title)));
}

} // namespace

TSQLiteExtensionInfoViewModel::TSQLiteExtensionInfoViewModel(QObject *parent) : TObjectViewModel(parent)
{
    // A caption may differ from its property, as "With database" does for LoadWithDatabase;
    // changing the caption needs no change to the name.
    AddColumns(*this, {{"FileName", "File Name"},
                       {"EntryPoint", "Entry Point"},
                       {"Auto", "Auto"},
                       {"Loaded", "Loaded"},
                       {"LoadWithDatabase", "With database"}});
}

const QMetaObject &TSQLiteExtensionInfoViewModel::SourceClassType() const
{
    return TSQLiteExtensionInfo::staticMetaObject;
}

TSQLiteFunctionViewModel::TSQLiteFunctionViewModel(QObject *parent) : TObjectViewModel(parent)
{
    AddColumns(
        *this,
        {{"Name", "Name"}, {"InstallFunction", "Installer Function"}, {"Encoding", "Encoding"}, {"Args", "Args"}});
}

const QMetaObject &TSQLiteFunctionViewModel::SourceClassType() const
{
    return TSQLiteFunction::staticMetaObject;
}

TSQLiteCollationViewModel::TSQLiteCollationViewModel(QObject *parent) : TObjectViewModel(parent)
{
    AddColumns(*this, {{"Name", "Name"}, {"InstallFunction", "Installer Function"}, {"Encoding", "Encoding"}});
}

const QMetaObject &TSQLiteCollationViewModel::SourceClassType() const
{
    return TSQLiteCollation::staticMetaObject;
}

void RegisterExtensionViewModels()
{
    static std::once_flag once;
    // Repeated calls do nothing after the first. The options model, declared in its own header, is
    // registered here too, so one start-up call covers all four.
    std::call_once(once, [] {
        RegisterObjectViewModel(TSQLiteExtensionInfoViewModel::staticMetaObject);
        RegisterObjectViewModel(TSQLiteFunctionViewModel::staticMetaObject);
        RegisterObjectViewModel(TSQLiteCollationViewModel::staticMetaObject);
        RegisterObjectViewModel(TExtensionOptionsViewModel::staticMetaObject);
    });
}

} // namespace Tallowin
