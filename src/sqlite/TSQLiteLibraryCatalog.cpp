#include "sqlite/TSQLiteLibraryCatalog.h"

#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/ISQLiteQueryConnection.h"
#include "sqlite/TSQLite3Driver.h"

#include <QHash>

#include <algorithm>

namespace Tallowin {

namespace {

bool LessIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

QString PragmaText(const QString &pragma, const QString &databaseName)
{
    if (databaseName.isEmpty())
        return QStringLiteral("pragma ") + pragma;
    return QStringLiteral("pragma %1.%2").arg(QuoteIdentifier(databaseName), pragma);
}

// Looks at the column names and not at the rows, so a listing without rows still counts as having
// the column.
bool HasColumn(const IRecordSet &rows, const char *name)
{
    return rows.GetFieldNames().contains(QLatin1String(name), Qt::CaseInsensitive);
}

int IntegerOrZero(const QString &text)
{
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    return isNumber ? value : 0;
}

/// Appends the names sorted ignoring case; with unique, a name equal (ignoring case) to one in the
/// list or read before is dropped.
void AppendSorted(QStringList names, QStringList &list, bool unique)
{
    // Only the new names are sorted; entries the caller already had keep their place in front.
    // With unique, a list of b, A and the names c, a, B end as b, A, c.
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    for (const QString &name : names) {
        if (unique && list.contains(name, Qt::CaseInsensitive))
            continue;
        list.append(name);
    }
}

} // namespace

// --- TSQLiteLibraryCatalog -------------------------------------------------------------------

TSQLiteLibraryCatalog::TSQLiteLibraryCatalog(ISQLiteQueryConnection &database) : FDatabase(database) {}

void TSQLiteLibraryCatalog::DetectCapabilities()
{
    // Cleared first, so that leaving early on a closed connection keeps the set unknown and the
    // next GetCapabilities probes again.
    FCapabilities = {};
    FCapabilitiesKnown = false;
    const TSQLite3Driver *driver = FDatabase.SQLite3Driver();
    if (driver != nullptr) {
        if (driver->sqlite3_set_authorizer != nullptr)
            FCapabilities.Include(TSQLiteLibraryCapability::lcAuthorizer);
        if (driver->sqlite3drv_supports_table_list())
            FCapabilities.Include(TSQLiteLibraryCapability::lcTableList);
    }
    if (!FDatabase.GetConnected())
        return;

    // The engine answers a pragma it does not know with no columns at all.
    const std::shared_ptr<IRecordSet> functions = FDatabase.GetRecordSet(QStringLiteral("pragma function_list"));
    if (!functions->GetFieldNames().isEmpty()) {
        // The column capabilities are added only in this branch, so none of them is ever set
        // without lcFunctionList.
        FCapabilities.Include(TSQLiteLibraryCapability::lcFunctionList);
        const std::pair<const char *, TSQLiteLibraryCapability> columns[] = {
            {"builtin", TSQLiteLibraryCapability::lcFunctionListBuiltin},
            {"type", TSQLiteLibraryCapability::lcFunctionListKind},
            {"enc", TSQLiteLibraryCapability::lcFunctionListEncoding},
            {"narg", TSQLiteLibraryCapability::lcFunctionListArgCount},
            {"flags", TSQLiteLibraryCapability::lcFunctionListFlags},
        };
        for (const auto &[column, capability] : columns) {
            if (HasColumn(*functions, column))
                FCapabilities.Include(capability);
        }
    }
    const std::pair<const char *, TSQLiteLibraryCapability> lists[] = {
        {"pragma collation_list", TSQLiteLibraryCapability::lcCollationList},
        {"pragma module_list", TSQLiteLibraryCapability::lcModuleList},
        {"pragma pragma_list", TSQLiteLibraryCapability::lcPragmaList},
    };
    for (const auto &[pragma, capability] : lists) {
        if (!FDatabase.GetRecordSet(QLatin1String(pragma))->GetFieldNames().isEmpty())
            FCapabilities.Include(capability);
    }
    FCapabilitiesGeneration = driver != nullptr ? driver->LoadGeneration() : 0;
    FCapabilitiesKnown = true;
}

TSQLiteLibraryCapabilities TSQLiteLibraryCatalog::GetCapabilities()
{
    const TSQLite3Driver *driver = FDatabase.SQLite3Driver();
    // A missing driver counts as generation 0 here and in DetectCapabilities, so the two agree. A
    // set probed at generation 3 is dropped as soon as the driver reports 4.
    const int generation = driver != nullptr ? driver->LoadGeneration() : 0;
    if (!FCapabilitiesKnown || generation != FCapabilitiesGeneration)
        DetectCapabilities();
    return FCapabilities;
}

bool TSQLiteLibraryCatalog::HasCapability(TSQLiteLibraryCapability capability)
{
    return GetCapabilities().Contains(capability);
}

bool TSQLiteLibraryCatalog::GetSupportsTableList()
{
    // -1 means not asked yet, 0 no and 1 yes. Once SetSupportsTableList has stored 0, the driver
    // is not asked again until ResetSupportsTableList.
    if (FSupportsTableList < 0) {
        const TSQLite3Driver *driver = FDatabase.SQLite3Driver();
        FSupportsTableList = driver != nullptr && driver->sqlite3drv_supports_table_list() ? 1 : 0;
    }
    return FSupportsTableList > 0;
}

QStringList TSQLiteLibraryCatalog::ReadNames(const QString &pragma, const QString &databaseName)
{
    const std::shared_ptr<IRecordSet> rows = FDatabase.GetRecordSet(PragmaText(pragma, databaseName));
    QStringList names;
    if (!HasColumn(*rows, "name"))
        return names;
    for (int row = 0; row < rows->GetRecordCount(); ++row)
        names.append(rows->GetValueByName(row, QStringLiteral("name")));
    return names;
}

void TSQLiteLibraryCatalog::GetCollationNames(const QString &databaseName, QStringList &list)
{
    AppendSorted(ReadNames(QStringLiteral("collation_list"), databaseName), list, false);
}

void TSQLiteLibraryCatalog::GetFunctionNames(const QString &databaseName, QStringList &list)
{
    // function_list can hold several rows for one name, such as substr with two and with three
    // arguments; unique reduces them to one entry.
    AppendSorted(ReadNames(QStringLiteral("function_list"), databaseName), list, true);
}

void TSQLiteLibraryCatalog::GetModuleNames(const QString &databaseName, QStringList &list)
{
    QStringList names = ReadNames(QStringLiteral("module_list"), databaseName);
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1String("pragma_"), Qt::CaseInsensitive); });
    AppendSorted(names, list, false);
}

void TSQLiteLibraryCatalog::GetPragmaNames(const QString &databaseName, QStringList &list)
{
    AppendSorted(ReadNames(QStringLiteral("pragma_list"), databaseName), list, true);
}

void TSQLiteLibraryCatalog::GetRoutines(const QString &databaseName, TSQLiteRoutineList &list)
{
    using enum TSQLiteLibraryCapability;
    const TSQLiteLibraryCapabilities caps = GetCapabilities();
    // Covers the routines made in this call only; those already in the caller's list are not
    // looked up and not merged with.
    QHash<QString, TSQLiteRoutine *> index;
    const auto routineOf = [&](const QString &name, TSQLiteRoutineKind kind) {
        // The kind is part of the key: scalar substr with 2 and with 3 arguments shares one
        // routine, while max as scalar and max as window function become two.
        const QString key = name.toLower() + QLatin1Char('/') + QString::number(static_cast<int>(kind));
        // A new key starts with a null pointer, and the reference lets the code below fill that
        // slot. The list owns the routine; the index only borrows it.
        TSQLiteRoutine *&routine = index[key];
        if (routine == nullptr) {
            list.push_back(std::make_unique<TSQLiteRoutine>(name, kind));
            routine = list.back().get();
        }
        return routine;
    };

    if (caps.Contains(lcFunctionList)) {
        const std::shared_ptr<IRecordSet> functions =
            FDatabase.GetRecordSet(PragmaText(QStringLiteral("function_list"), databaseName));
        const IRecordSet &rows = *functions;
        for (int row = 0; row < rows.GetRecordCount(); ++row) {
            // Stays rkUnknown without a "type" column or for a letter not handled below; such rows
            // of one name then share a routine.
            TSQLiteRoutineKind kind = TSQLiteRoutineKind::rkUnknown;
            if (caps.Contains(lcFunctionListKind)) {
                const QString type = rows.GetValueByName(row, QStringLiteral("type")).toLower();
                if (type == QLatin1String("s"))
                    kind = TSQLiteRoutineKind::rkScalar;
                else if (type == QLatin1String("a"))
                    kind = TSQLiteRoutineKind::rkAggregate;
                else if (type == QLatin1String("w"))
                    kind = TSQLiteRoutineKind::rkWindow;
            }
            TSQLiteRoutine *routine = routineOf(rows.GetValueByName(row, QStringLiteral("name")), kind);
            // When a routine has several rows, BuiltIn and Encoding end up as in the last one,
            // while argument counts and flags are gathered from each.
            if (caps.Contains(lcFunctionListBuiltin))
                routine->BuiltIn = rows.GetValueByName(row, QStringLiteral("builtin")) == QLatin1String("1");
            if (caps.Contains(lcFunctionListEncoding))
                routine->Encoding = rows.GetValueByName(row, QStringLiteral("enc"));
            if (caps.Contains(lcFunctionListArgCount))
                routine->AddArgCount(IntegerOrZero(rows.GetValueByName(row, QStringLiteral("narg"))));
            if (caps.Contains(lcFunctionListFlags)) {
                // Rows with flags 1 and 4 leave 5. FlagsKnown tells a real 0 from a library that
                // has no "flags" column.
                routine->Flags |= IntegerOrZero(rows.GetValueByName(row, QStringLiteral("flags")));
                routine->FlagsKnown = true;
            }
        }
    }
    if (caps.Contains(lcCollationList)) {
        QStringList names;
        GetCollationNames(databaseName, names);
        // GetCollationNames does not drop duplicates; names that differ only in case meet in one
        // routine here.
        for (const QString &name : names)
            routineOf(name, TSQLiteRoutineKind::rkCollation)->BuiltIn = true;
    }
    if (caps.Contains(lcModuleList)) {
        QStringList names;
        GetModuleNames(databaseName, names);
        for (const QString &name : names)
            routineOf(name, TSQLiteRoutineKind::rkModule)->BuiltIn = true;
    }
}

} // namespace Tallowin
