/*
 * Finds out what a statement depends on by letting SQLite compile it, without running it, and
 * recording what the compiler reports to the authorizer callback. Scan installs the callback for a
 * single prepare; each report goes through Record into FItems, and the getters read it back
 * through the visibility filter. The other scan methods only build probe statements for Scan. A
 * new scan replaces the earlier results unless it appends, so they have to be read before the next
 * one.
 */
#include "schema/TSQLiteDependencyScanner.h"

#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QScopeGuard>

namespace Tallowin {

namespace {

const char *const NoAuthorizerText =
    "This SQLite library was built without sqlite3_set_authorizer, so it cannot say what a statement depends on.";
const char *const ScanRunningText = "A dependency scan is already running on this connection.";
const char *const NotConnectedText = "The database is not connected.";

// SQLite passes null for arguments that an action does not use; they become empty strings here.
QString FromEngineText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The engine calls this from inside sqlite3_prepare: nothing may unwind through its frames, and
// every action is allowed.
extern "C" int RecordingAuthorizer(void *userData, int actionCode, const char *detail1, const char *detail2,
                                   const char *schema, const char *context)
{
    if (!userData)
        return 0;
    try {
        static_cast<TSQLiteDependencyScanner *>(userData)->Record(actionCode, detail1, detail2, schema, context);
    } catch (...) {
        // A lost report is better than an exception inside the engine.
    }
    return 0;
}

// Keeps the order of first appearance and compares case-sensitively, so "t" and "T" both stay.
// Entries the caller already had in the list count as present.
void AddDistinct(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

} // namespace

TSQLiteDependencyKind DependencyKindOf(int actionCode)
{
    switch (actionCode) {
    case 20:
    case 21:
        return TSQLiteDependencyKind::dkRead;
    case 9:
    case 18:
    case 23:
        return TSQLiteDependencyKind::dkWrite;
    case 31:
        return TSQLiteDependencyKind::dkFunction;
    default:
        break;
    }
    // The gaps in the ranges are deliberate: 9 and 18 were returned as writes above, while codes
    // such as 19, 22, 24 and 25 fall through to dkOther.
    if ((actionCode >= 1 && actionCode <= 8) || (actionCode >= 10 && actionCode <= 17) ||
        (actionCode >= 26 && actionCode <= 30))
        return TSQLiteDependencyKind::dkSchema;
    return TSQLiteDependencyKind::dkOther;
}

bool IsInternalDependency(const TSQLiteDependency &dependency)
{
    for (const char *name :
         {"sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema", "sqlite_sequence"})
        if (dependency.Name.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return true;
    // SQLite carries out ALTER TABLE with internal functions of its own. The prefix test covers
    // the whole family, for example sqlite_rename_table and sqlite_rename_column.
    return dependency.Kind == TSQLiteDependencyKind::dkFunction &&
           (dependency.Detail.startsWith(QLatin1StringView("sqlite_rename"), Qt::CaseInsensitive) ||
            dependency.Detail.startsWith(QLatin1StringView("sqlite_drop_column"), Qt::CaseInsensitive));
}

QString DependencyObjectName(const QString &databaseName, const QString &objectName)
{
    return QuoteObjectName(databaseName, objectName);
}

bool TSQLiteDependencyScanner::Available() const
{
    // The driver holds the function as a pointer, which is null when the library does not offer
    // it.
    return FDatabase && FDatabase->SQLite3Driver() && FDatabase->SQLite3Driver()->sqlite3_set_authorizer;
}

void TSQLiteDependencyScanner::Record(int actionCode, const char *detail1, const char *detail2, const char *schema,
                                      const char *context)
{
    // The texts are copied at once, because the engine's pointers need not outlive the callback.
    FItems.push_back({actionCode, DependencyKindOf(actionCode), FromEngineText(detail1), FromEngineText(detail2),
                      FromEngineText(schema), FromEngineText(context)});
}

void TSQLiteDependencyScanner::Clear()
{
    FItems.clear();
    FErrorMessage.clear();
    FSucceeded = false;
}

bool TSQLiteDependencyScanner::Scan(const QString &sql, bool append)
{
    // Clearing before the checks means that a refused scan does not leave the results of an
    // earlier one behind.
    if (!append)
        Clear();
    if (!Available()) {
        FErrorMessage = QString::fromLatin1(NoAuthorizerText);
        return false;
    }
    // A connection has room for one authorizer, so a nested scan would replace the running one's
    // callback and then remove it on leaving.
    if (FScanning) {
        FErrorMessage = QString::fromLatin1(ScanRunningText);
        return false;
    }
    if (!FDatabase->Handle()) {
        FErrorMessage = QString::fromLatin1(NotConnectedText);
        return false;
    }
    // Marks where this probe's reports begin, so that a failure can take back just those.
    const std::size_t reportsBefore = FItems.size();
    TSQLite3Driver &driver = *FDatabase->SQLite3Driver();
    sqlite3 *handle = FDatabase->Handle();
    int resultCode = 0;
    {
        FScanning = true;
        TStatementGuard statement(driver);
        // Runs on every way out, exceptions included. An authorizer left installed would go on
        // recording later statements of the connection, and would hold a pointer to this scanner
        // after its end. Declared after the statement guard, it also runs before that guard is
        // destroyed.
        const auto restore = qScopeGuard([&] {
            driver.sqlite3_set_authorizer(handle, nullptr, nullptr);
            statement.Reset();
            FScanning = false;
        });
        driver.sqlite3_set_authorizer(handle, &RecordingAuthorizer, this);
        // The engine prepares the first statement of the text; the rest is ignored.
        resultCode = driver.sqlite3_prepare16_v2(handle, sql.utf16(), -1, statement.Receive(), nullptr);
    }
    if (resultCode == 0) {
        FSucceeded = true;
        return true;
    }
    // Drops the partial reports of the failed prepare: with 5 held before and 2 added, 5 remain.
    FItems.resize(reportsBefore);
    // In a series of appended probes the first error is the one kept.
    if (FErrorMessage.isEmpty())
        FErrorMessage = driver.sqlite3drv_get_error_msg(handle, resultCode);
    return false;
}

bool TSQLiteDependencyScanner::ScanStatement(const QString &sql)
{
    return Scan(sql, false);
}

bool TSQLiteDependencyScanner::ScanView(const QString &databaseName, const QString &viewName)
{
    // The star makes SQLite resolve every column of the view, and so report what lies beneath
    // them.
    return Scan(QStringLiteral("select * from ") + DependencyObjectName(databaseName, viewName), false);
}

bool TSQLiteDependencyScanner::ScanDrop(const QString &databaseName, const QString &objectName,
                                        const QString &objectType)
{
    // The type goes in unquoted, so it must be a keyword such as table or view; only the name is
    // quoted.
    return Scan(QStringLiteral("drop ") + objectType + u' ' + DependencyObjectName(databaseName, objectName), false);
}

// Compiling a change to a table also compiles the triggers it would fire, so an insert, an update
// and a delete probe together bring out the triggers' actions. The results are cleared once here,
// and each probe then appends.
bool TSQLiteDependencyScanner::ScanTriggersOf(const QString &databaseName, const QString &tableName)
{
    Clear();
    const QString qualified = DependencyObjectName(databaseName, tableName);
    bool anySucceeded = Scan(QStringLiteral("insert into ") + qualified + QStringLiteral(" default values"), true);

    // A trigger declared for certain columns fires only if one of them is assigned, so the probe
    // sets each listed column to itself: columns a and b give "a = a, b = b", with the names
    // quoted.
    QStringList assignments;
    if (Available() && FDatabase->Handle()) {
        const QString pragma = databaseName.isEmpty()
                                   ? QStringLiteral("pragma table_info(%1)").arg(QuoteIdentifier(tableName))
                                   : QStringLiteral("pragma %1.table_info(%2)")
                                         .arg(QuoteIdentifier(databaseName), QuoteIdentifier(tableName));
        const std::shared_ptr<IRecordSet> columns = FDatabase->GetRecordSet(pragma);
        for (int row = 0; row < columns->GetRecordCount(); ++row) {
            const QString column = QuoteIdentifier(columns->GetValueByName(row, QStringLiteral("name")));
            assignments.append(column + QStringLiteral(" = ") + column);
        }
    }
    // Without columns the update would not parse, so it is left out. Scan stands to the left of ||
    // here and below; the other way round, an earlier success would skip the probe.
    if (!assignments.isEmpty())
        anySucceeded = Scan(QStringLiteral("update ") + qualified + QStringLiteral(" set ") +
                                assignments.join(QStringLiteral(", ")),
                            true) ||
                       anySucceeded;
    anySucceeded = Scan(QStringLiteral("delete from ") + qualified, true) || anySucceeded;

    // One compiled probe is enough: if the insert fails and the delete compiles, the result is
    // true and the insert's message is cleared.
    FSucceeded = anySucceeded;
    if (FSucceeded)
        FErrorMessage.clear();
    return FSucceeded;
}

bool TSQLiteDependencyScanner::IsVisible(const TSQLiteDependency &dependency) const
{
    return FIncludeInternals || !IsInternalDependency(dependency);
}

// The pointers lead into FItems, so they hold only until the next scan or Clear changes it.
std::vector<const TSQLiteDependency *> TSQLiteDependencyScanner::VisibleItems() const
{
    std::vector<const TSQLiteDependency *> visible;
    for (const TSQLiteDependency &item : FItems)
        if (IsVisible(item))
            visible.push_back(&item);
    return visible;
}

int TSQLiteDependencyScanner::Count() const
{
    return static_cast<int>(VisibleItems().size());
}

// The index counts visible items only: if the second of three items is hidden, index 1 gives the
// third. The list is rebuilt on each call, and the reference lasts until FItems changes.
const TSQLiteDependency &TSQLiteDependencyScanner::GetItem(int index) const
{
    const std::vector<const TSQLiteDependency *> visible = VisibleItems();
    if (index < 0 || index >= static_cast<int>(visible.size()))
        throw EListError(QStringLiteral("Dependency index out of bounds (%1)").arg(index));
    return *visible[static_cast<std::size_t>(index)];
}

void TSQLiteDependencyScanner::GetTableNames(QStringList &list) const
{
    for (const TSQLiteDependency *item : VisibleItems())
        if (item->Kind == TSQLiteDependencyKind::dkRead || item->Kind == TSQLiteDependencyKind::dkWrite)
            AddDistinct(list, item->Name);
}

void TSQLiteDependencyScanner::GetFunctionNames(QStringList &list) const
{
    // In a function report the function's name is in Detail, not in Name.
    for (const TSQLiteDependency *item : VisibleItems())
        if (item->Kind == TSQLiteDependencyKind::dkFunction)
            AddDistinct(list, item->Detail);
}

void TSQLiteDependencyScanner::GetColumnNames(const QString &tableName, QStringList &list) const
{
    // Narrower than dkRead, and write reports do not count, even when they carry a column.
    for (const TSQLiteDependency *item : VisibleItems())
        if (item->ActionCode == 20 && item->Name.compare(tableName, Qt::CaseInsensitive) == 0)
            AddDistinct(list, item->Detail);
}

void TSQLiteDependencyScanner::GetContextNames(QStringList &list) const
{
    // Reports from the probe statement itself have no context, and AddDistinct leaves them out.
    for (const TSQLiteDependency *item : VisibleItems())
        AddDistinct(list, item->Context);
}

} // namespace Tallowin
