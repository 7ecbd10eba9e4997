#include "sqlite/TDLSQLiteSchemaQueries.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/ISQLiteQueryConnection.h"
#include "sqlite/RowInsertStatement.h"
#include "sqlite/SQLiteText.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSchemaDDLFacts.h"
#include "sqlite/TStatementGuards.h"
#include "values/TDLTypeMappings.h"

#include <algorithm>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// Starts with "and", so it can be appended only to a statement that already has a where clause.
// The escape makes the underscore literal: without it a user table named sqlitex1 would match the
// pattern and be hidden as well.
const char *const NoSystemNames = " and not (substr(lower(name),1,7) like 'sqlite|_%' escape '|')";

// An empty schema counts as main, so an unqualified name and one written with main are treated
// alike.
bool IsMainSchema(const QString &schema)
{
    return schema.isEmpty() || SameIdentifier(schema, QStringLiteral("main"));
}

// An empty schema is not temp. Callers that must also look into temp for an unqualified name do so
// themselves, as ObjectExists does.
bool IsTempSchema(const QString &schema)
{
    return SameIdentifier(schema, QStringLiteral("temp"));
}

// Both sides are case-folded before the locale compares them, so names that differ only in case
// are equal here and std::sort may leave them in either order.
bool LocaleLessIgnoringCase(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
}

bool HasField(const IRecordSet &rows, const char *name)
{
    return rows.GetFieldNames().contains(QLatin1String(name), Qt::CaseInsensitive);
}

// A missing column and an empty value give the same result. Where the difference matters, as with
// "origin" in IsPrimaryKeyIndex, HasField has to be asked first.
QString ValueOrEmpty(const IRecordSet &rows, int row, const char *name)
{
    return HasField(rows, name) ? rows.GetValueByName(row, QLatin1String(name)) : QString();
}

// Objects of main get no prefix even when qualify is true; a prefix appears only for temp and
// attached databases.
QString QualifyName(const QString &databaseName, const QString &name, bool qualify)
{
    if (!qualify || IsMainSchema(databaseName))
        return QuoteObjectNameIfNeeded(QString(), name);
    return QuoteObjectNameIfNeeded(databaseName, name);
}

// Order used for views and triggers, while tables and indexes are sorted with
// LocaleLessIgnoringCase.
bool DequotedLess(const QString &a, const QString &b)
{
    return CompareDequotedNames(a, b) < 0;
}

/// The names in the first column of the rows, qualified as asked, sorted by the order given.
QStringList SortedQualifiedNames(const IRecordSet &rows, const QString &databaseName, bool qualify,
                                 bool (*less)(const QString &, const QString &))
{
    QStringList names;
    for (int row = 0; row < rows.GetRecordCount(); ++row)
        names.append(QualifyName(databaseName, rows.GetValue(row, 0), qualify));
    // The finished texts are sorted, so a schema prefix and any quotes added by QualifyName are
    // part of what the order function sees.
    std::sort(names.begin(), names.end(), less);
    return names;
}

QString PragmaPrefix(const QString &schema)
{
    return QStringLiteral("pragma ") + QuoteIdentifier(SchemaNameOrMain(schema)) + QLatin1Char('.');
}

} // namespace

// Turns a wide text parameter into ftString when the mappings don't support its wide type. Null
// parameters and other types stay as they are. Both the insert and the update path pass their
// field values through here.
void FitParamType(TParam &param, const TDLTypeMappings &mappings)
{
    const TFieldType type = param.DataType();
    // The type first: only wide texts can need it, and the mappings are searched one by one.
    if ((type == TFieldType::ftWideString || type == TFieldType::ftWideMemo) && !param.IsNull() &&
        !mappings.SupportsDataType(type)) {
        // The text is read while the parameter still has its wide type, then set again once the
        // type is ftString.
        const QString text = param.AsString();
        param.SetDataType(TFieldType::ftString);
        param.SetValue(text);
    }
}

namespace {

/// What the index readers of a table start from: the schema prefix of its pragmas ("main".),
/// its table_info and its index_list.
struct TTableIndexSources
{
    QString Prefix;
    std::shared_ptr<IRecordSet> TableInfo;
    std::shared_ptr<IRecordSet> IndexList;
};

TTableIndexSources ReadTableIndexSources(ISQLiteQueryConnection &connection, const TObjectName &table)
{
    TTableIndexSources sources;
    sources.Prefix = QuoteIdentifier(SchemaNameOrMain(table.Schema)) + QLatin1Char('.');
    const QString quotedName = QuoteIdentifier(table.Name);
    sources.TableInfo = connection.GetRecordSet(QStringLiteral("pragma ") + sources.Prefix +
                                                QStringLiteral("table_info(") + quotedName + ')');
    sources.IndexList = connection.GetRecordSet(QStringLiteral("pragma ") + sources.Prefix +
                                                QStringLiteral("index_list(") + quotedName + ')');
    return sources;
}

/// Calls each with the name of every database of the connection, in the connection's order.
template <typename TEach> void ForEveryDatabase(ISQLiteQueryConnection &connection, TEach &&each)
{
    // The names are collected before the first callback, so the callbacks' own queries don't
    // disturb the loop.
    QStringList databases;
    connection.GetDatabaseNames(databases);
    for (const QString &database : databases)
        each(database);
}

} // namespace

// Runs no query, so the object can be built before the connection is open. The methods test the
// connection when they are called.
TDLSQLiteSchemaQueries::TDLSQLiteSchemaQueries(ISQLiteQueryConnection &database) : FDatabase(database) {}

TDLSQLiteSchemaQueries::~TDLSQLiteSchemaQueries() = default;

// --- helpers ---------------------------------------------------------------------------------

std::shared_ptr<IRecordSet> TDLSQLiteSchemaQueries::Query(const QString &sql, const QStringList &values)
{
    // Runs one statement with text values for its ? marks and returns all rows as text. The
    // connection is checked first because the driver and the handle are used directly below.
    FDatabase.CheckConnected();
    const TSQLite3Driver &driver = *FDatabase.SQLite3Driver();
    sqlite3 *handle = FDatabase.Handle();
    // The guard holds the compiled statement, so none of the exits below finalizes it by hand.
    TStatementGuard guard(driver);
    // The length of -1 makes SQLite read up to the terminating zero. The last argument is null, so
    // anything after the first statement is dropped without notice.
    int code = driver.sqlite3_prepare16_v2(handle, sql.utf16(), -1, guard.Receive(), nullptr);
    driver.sqlite3drv_check_error_msg(handle, code);
    std::shared_ptr<IRecordSet> rows = CreateRecordSet();
    sqlite3_stmt *statement = guard.Get();
    // Blank text or a lone comment compiles without error but gives no statement. The result then
    // has neither fields nor rows, which is why FirstValue tests for both.
    if (statement == nullptr)
        return rows;
    for (int i = 0; i < values.size(); ++i) {
        const QString &value = values.at(i);
        // Parameters are numbered from 1, and the length is in bytes: "abc" is three UTF-16 units
        // and so 6 bytes. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        code = driver.sqlite3_bind_text16(statement, i + 1, value.utf16(), static_cast<int>(value.size() * 2),
                                          SQLITE_TRANSIENT);
        driver.sqlite3drv_check_error_msg(handle, code);
    }
    const int columns = driver.sqlite3_column_count(statement);
    // The fields are added before the first step, so a result without rows still carries its
    // column names.
    for (int column = 0; column < columns; ++column)
        rows->AddField(Utf16Text(driver.sqlite3_column_name16(statement, column)));
    while ((code = driver.sqlite3_step(statement)) == SQLITE_ROW) {
        rows->Append();
        const int row = rows->GetRecordCount() - 1;
        // Numbers are read as text too; callers convert them back where needed, as ObjectExists
        // does with toInt.
        for (int column = 0; column < columns; ++column)
            rows->SetValue(row, column, Utf16Text(driver.sqlite3_column_text16(statement, column)));
    }
    // The loop ends on the first code that isn't a row. Only SQLITE_DONE means the result is
    // complete; without this check a failure halfway would pass for a shorter list.
    if (code != SQLITE_DONE)
        driver.sqlite3drv_check_error_msg(handle, code);
    return rows;
}

// No row and an empty first value both give an empty string, so a caller can't tell them apart.
// The whole query is run even though one value is kept.
QString TDLSQLiteSchemaQueries::FirstValue(const QString &sql, const QStringList &values)
{
    const std::shared_ptr<IRecordSet> rows = Query(sql, values);
    if (rows->GetRecordCount() == 0 || rows->GetFieldNames().isEmpty())
        return {};
    return rows->GetValue(0, 0);
}

// The temp schema has its own master table name; the others are reached as sqlite_master qualified
// with the schema.
QString TDLSQLiteSchemaQueries::MasterTable(const QString &schema) const
{
    if (IsTempSchema(schema))
        return QStringLiteral("sqlite_temp_master");
    return QuoteObjectName(schema, QStringLiteral("sqlite_master"));
}

// The owner is passed as empty, so the schema has to be part of the name itself. The text comes
// from the cache when it is there, but it is parsed anew on each call; keep the result when
// several facts are needed.
TSchemaDDLFacts TDLSQLiteSchemaQueries::DDLFacts(const QString &name)
{
    return TSchemaDDLFacts::Analyze(GetObjectDDL(QString(), name));
}

// --- name lists ------------------------------------------------------------------------------

void TDLSQLiteSchemaQueries::GetTableNames(const QString &databaseName, QStringList &tableNames, bool systemTables,
                                           bool shadowTables, bool qualifyTableNames)
{
    // Without a connection, or for a database that isn't attached, the list is left as it was.
    // Names are appended and the list isn't cleared, which is what lets the overload below collect
    // several databases into one list.
    if (!FDatabase.GetConnected() || !FDatabase.IsAttachedDatabase(databaseName))
        return;
    QString sql = QStringLiteral("select name from %1 where [type] like 'table' ").arg(MasterTable(databaseName));
    if (!systemTables)
        sql += QLatin1String(NoSystemNames);
    const std::shared_ptr<IRecordSet> rows = Query(sql);
    // The master tables have no rows about themselves, so they are added by hand, unqualified and
    // ahead of the sorted names.
    if (systemTables && !IsTempSchema(databaseName)) {
        tableNames.append(QStringLiteral("sqlite_master"));
        tableNames.append(QStringLiteral("sqlite_temp_master"));
    }

    QStringList shadowNames;
    const bool hasTableList = GetShadowTableNames(databaseName, shadowNames);
    const auto isShadow = [&](const QString &name) {
        if (hasTableList)
            return shadowNames.contains(name, Qt::CaseInsensitive);
        // Qualified with the database, so that the suffix test looks for the owning virtual table
        // in the same database as the candidate.
        const QString qualified = QuoteObjectName(databaseName, name);
        return IsShadowBySuffix(qualified, true) || IsShadowBySuffix(qualified, false);
    };

    struct TEntry
    {
        QString Name;
        // Set for virtual and shadow tables, which are listed after the ordinary ones.
        bool Last = false;
    };
    std::vector<TEntry> entries;
    for (int row = 0; row < rows->GetRecordCount(); ++row) {
        const QString name = rows->GetValue(row, 0);
        const bool shadow = isShadow(name);
        // Shadow tables are dropped before the virtual table test, which may have to fetch and
        // parse the table's CREATE text.
        if (shadow && !shadowTables)
            continue;
        const QString qualified = QualifyName(databaseName, name, qualifyTableNames);
        const bool last = IsVirtualTable(QuoteObjectName(databaseName, name)) || (shadowTables && shadow);
        entries.push_back({qualified, last});
    }
    // Groups first, names second. With a virtual table docs and a plain table zeta the flags
    // differ, so zeta comes first although d sorts before z; within a group the names decide.
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) {
        if (a.Last != b.Last)
            return b.Last;
        return LocaleLessIgnoringCase(a.Name, b.Name);
    });
    for (const TEntry &entry : entries)
        tableNames.append(entry.Name);
}

// Covers the databases one after another, so names are sorted within a database and not over the
// whole list. Shadow tables are left out and names outside main carry their schema.
void TDLSQLiteSchemaQueries::GetTableNames(QStringList &list, bool systemTables)
{
    ForEveryDatabase(FDatabase,
                     [&](const QString &database) { GetTableNames(database, list, systemTables, false, true); });
}

void TDLSQLiteSchemaQueries::GetViewNames(const QString &databaseName, QStringList &viewNames, bool qualifyViewNames)
{
    // Views have no system name filter. As with tables, the result is appended, and a missing
    // connection or unknown database leaves the list alone.
    if (!FDatabase.GetConnected() || !FDatabase.IsAttachedDatabase(databaseName))
        return;
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral("select name from %1 where [type] like 'view' ").arg(MasterTable(databaseName)));
    viewNames.append(SortedQualifiedNames(*rows, databaseName, qualifyViewNames, DequotedLess));
}

void TDLSQLiteSchemaQueries::GetViewNames(QStringList &list)
{
    ForEveryDatabase(FDatabase, [&](const QString &database) { GetViewNames(database, list, true); });
}

// With systemIndexes off, the sqlite_autoindex_ entries that SQLite makes for UNIQUE and PRIMARY
// KEY constraints are filtered out by NoSystemNames.
void TDLSQLiteSchemaQueries::GetIndexNames(const QString &databaseName, QStringList &indexNames, bool systemIndexes,
                                           bool qualifyIndexNames)
{
    if (!FDatabase.GetConnected() || !FDatabase.IsAttachedDatabase(databaseName))
        return;
    QString sql = QStringLiteral("select name from %1 where [type] like 'index' ").arg(MasterTable(databaseName));
    if (!systemIndexes)
        sql += QLatin1String(NoSystemNames);
    const std::shared_ptr<IRecordSet> rows = Query(sql);
    indexNames.append(SortedQualifiedNames(*rows, databaseName, qualifyIndexNames, LocaleLessIgnoringCase));
}

void TDLSQLiteSchemaQueries::GetIndexNames(QStringList &list, bool systemIndexes)
{
    ForEveryDatabase(FDatabase, [&](const QString &database) { GetIndexNames(database, list, systemIndexes, true); });
}

// Unlike the lists by database, this raises without a connection, returns bare names in the order
// the query gives them, and includes automatic indexes. The nocase collation is needed because
// SQLite keeps tbl_name in the case it was created with.
void TDLSQLiteSchemaQueries::GetIndexNames(const QString &tableName, QStringList &indexNames)
{
    FDatabase.CheckConnected();
    const TObjectName table = SplitObjectName(tableName);
    if (!FDatabase.IsAttachedDatabase(table.Schema))
        return;
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral("select name from %1 where tbl_name = ? collate nocase and [type] like 'index'")
                  .arg(MasterTable(table.Schema)),
              {table.Name});
    for (int row = 0; row < rows->GetRecordCount(); ++row)
        indexNames.append(rows->GetValue(row, 0));
}

void TDLSQLiteSchemaQueries::GetTriggerNames(const QString &databaseName, QStringList &triggerNames,
                                             bool qualifyTriggerNames)
{
    // Reads the triggers stored in this database's own master table. A temp trigger on one of its
    // tables is stored in temp and is found through GetTemporaryTriggerNames.
    if (!FDatabase.GetConnected() || !FDatabase.IsAttachedDatabase(databaseName))
        return;
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral("select name from %1 where [type] like 'trigger'").arg(MasterTable(databaseName)));
    triggerNames.append(SortedQualifiedNames(*rows, databaseName, qualifyTriggerNames, DequotedLess));
}

void TDLSQLiteSchemaQueries::GetTriggerNames(QStringList &list)
{
    ForEveryDatabase(FDatabase, [&](const QString &database) { GetTriggerNames(database, list, true); });
}

void TDLSQLiteSchemaQueries::GetTriggerNames(const QString &tableName, QStringList &triggerNames)
{
    FDatabase.CheckConnected();
    const TObjectName table = SplitObjectName(tableName);
    // For a temp table the triggers are all in sqlite_temp_master, so the list is left to
    // GetTemporaryTriggerNames.
    if (IsTempSchema(table.Schema) || !FDatabase.IsAttachedDatabase(table.Schema))
        return;
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral("select name from %1 where tbl_name = ? collate nocase and [type] like 'trigger'")
                  .arg(MasterTable(table.Schema)),
              {table.Name});
    for (int row = 0; row < rows->GetRecordCount(); ++row)
        triggerNames.append(rows->GetValue(row, 0));
}

// Finds triggers stored in temp that belong to the given table, whichever database that table is
// in. The master table records just the table's name, so for tables outside temp the schema has to
// be read from the trigger's text.
void TDLSQLiteSchemaQueries::GetTemporaryTriggerNames(const QString &tableName, QStringList &triggerNames)
{
    FDatabase.CheckConnected();
    const TObjectName table = SplitObjectName(tableName);
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral(
                  "select name from sqlite_temp_master where tbl_name = ? collate nocase and [type] like 'trigger'"),
              {table.Name});
    for (int row = 0; row < rows->GetRecordCount(); ++row) {
        const QString name = rows->GetValue(row, 0);
        // For a table in temp the match by name is taken as enough, without reading the trigger's
        // text.
        if (IsTempSchema(table.Schema)) {
            triggerNames.append(name);
            continue;
        }
        // A temp trigger may sit on a table of any schema of that name: its CREATE TRIGGER tells which.
        const QString ddl = FirstValue(
            QStringLiteral(
                "select sql from sqlite_temp_master where name = ? collate nocase and [type] like 'trigger'"),
            {name});
        const TSchemaDDLFacts facts = TSchemaDDLFacts::Analyze(ddl);
        // Asked for aux.orders, a temp trigger written "on main.orders" passes the tbl_name filter
        // but fails here, because main is not aux. Text that doesn't parse as CREATE TRIGGER is
        // skipped too.
        if (facts.Command == TSQLCommand::scCreateTrigger && SameIdentifier(facts.TriggerTableSchema, table.Schema))
            triggerNames.append(name);
    }
}

// --- existence and kind ----------------------------------------------------------------------

bool TDLSQLiteSchemaQueries::TableExists(const QString &tableName)
{
    // Answers false instead of raising when there is no connection or no name.
    if (!FDatabase.GetConnected() || tableName.isEmpty())
        return false;
    const TObjectName table = SplitObjectName(tableName);
    // These two have no row in any master table, so the query below would not find them.
    if (IsMainSchema(table.Schema) && (SameIdentifier(tableName, QStringLiteral("sqlite_master")) ||
                                       SameIdentifier(tableName, QStringLiteral("sqlite_temp_master"))))
        return true;
    // Must come before the query: naming a database that isn't attached would make the statement
    // fail instead of answering false.
    if (!FDatabase.IsAttachedDatabase(table.Schema))
        return false;
    return Query(QStringLiteral("select name from %1 where [type] like 'table' and name = ? collate nocase ")
                     .arg(MasterTable(table.Schema)),
                 {table.Name})
               ->GetRecordCount() > 0;
}

bool TDLSQLiteSchemaQueries::ViewExists(const QString &viewName)
{
    // Like TableExists this answers false without a connection. CheckRowFound relies on it to tell
    // a view from a row that is gone.
    if (!FDatabase.GetConnected())
        return false;
    const TObjectName view = SplitObjectName(viewName);
    if (!FDatabase.IsAttachedDatabase(view.Schema))
        return false;
    return Query(QStringLiteral("select name from %1 where [type] like 'view' and name = ? collate nocase ")
                     .arg(MasterTable(view.Schema)),
                 {view.Name})
               ->GetRecordCount() > 0;
}

bool TDLSQLiteSchemaQueries::ObjectExists(const QString &objectName)
{
    // Finds an object of any type, and unlike TableExists raises when there is no connection.
    FDatabase.CheckConnected();
    const TObjectName object = SplitObjectName(objectName);
    if (!FDatabase.IsAttachedDatabase(object.Schema))
        return false;
    const QString sql = QStringLiteral("select count(*) from %1 where name = ? collate nocase");
    if (FirstValue(sql.arg(MasterTable(object.Schema)), {object.Name}).toInt() > 0)
        return true;
    // An unqualified name may also belong to a temp object, so temp is asked second. With a schema
    // given, that schema alone counts.
    return object.Schema.isEmpty() &&
           FirstValue(sql.arg(QStringLiteral("sqlite_temp_master")), {object.Name}).toInt() > 0;
}

// The name is bound as it stands: pass it bare and in its stored case, since it is neither split
// nor compared with nocase.
bool TDLSQLiteSchemaQueries::IsTempTrigger(const QString &triggerName)
{
    return Query(QStringLiteral("select name from sqlite_temp_master where [type] like 'trigger' and name = ?"),
                 {triggerName})
               ->GetRecordCount() > 0;
}

// Judged from the written schema alone, with no lookup. An unqualified name gives false wherever
// the table is.
bool TDLSQLiteSchemaQueries::IsTemporaryTable(const QString &tableName)
{
    return IsTempSchema(SplitObjectName(tableName).Schema);
}

bool TDLSQLiteSchemaQueries::IsTemporaryView(const QString &viewName)
{
    return IsTempSchema(SplitObjectName(viewName).Schema);
}

bool TDLSQLiteSchemaQueries::IsVirtualTable(const QString &tableName)
{
    QString moduleName;
    return IsVirtualTable(tableName, moduleName);
}

// The module name is cleared first, so it is empty whenever the answer is false.
bool TDLSQLiteSchemaQueries::IsVirtualTable(const QString &tableName, QString &moduleName)
{
    moduleName.clear();
    const QString ddl = GetObjectDDL(QString(), tableName);
    const QString upper = ddl.toUpper();
    // A cheap test that spares most tables the parser, since CREATE VIRTUAL TABLE needs both
    // words. It can let through a plain table that has them in a column name or comment; the
    // parsed command decides.
    if (!upper.contains(QLatin1String("USING")) || !upper.contains(QLatin1String("VIRTUAL")))
        return false;
    const TSchemaDDLFacts facts = TSchemaDDLFacts::Analyze(ddl);
    if (facts.Command != TSQLCommand::scCreateVirtualTable)
        return false;
    moduleName = facts.ModuleName;
    return true;
}

bool TDLSQLiteSchemaQueries::IsFtsVirtualTable(const QString &tableName)
{
    QString moduleName;
    if (!IsVirtualTable(tableName, moduleName))
        return false;
    // Lowered because the module name is taken as written in the CREATE text, where FTS5 and fts5
    // mean the same.
    const QString module = moduleName.toLower();
    return module == QLatin1String("fts3") || module == QLatin1String("fts4") || module == QLatin1String("fts5");
}

// False for views, and for virtual tables too, because those parse to a command of their own.
bool TDLSQLiteSchemaQueries::IsTableObject(const QString &name)
{
    return DDLFacts(name).Command == TSQLCommand::scCreateTable;
}

bool TDLSQLiteSchemaQueries::IsWithoutRowID(const QString &tableName)
{
    return DDLFacts(tableName).WithoutRowID;
}

bool TDLSQLiteSchemaQueries::IsStrict(const QString &tableName)
{
    return DDLFacts(tableName).Strict;
}

// Expects the bare name. With a schema in front the first seven characters would be the wrong
// ones, so CanModifyTable splits the name first.
bool TDLSQLiteSchemaQueries::IsSystemTable(const QString &tableName)
{
    return tableName.left(7).toLower() == QLatin1String("sqlite_");
}

// Recognizes a shadow table by its name when table_list isn't available. For docs_content the
// suffix _content is cut off, and docs must be a virtual table whose module is fts3, fts4 or fts5.
// An ordinary table that happens to end in _content is therefore not reported.
bool TDLSQLiteSchemaQueries::IsShadowBySuffix(const QString &tableName, bool fts)
{
    struct TSuffixRule
    {
        const char *Suffix;
        // Modules that create a table with this suffix. The base table has to use one of them;
        // being virtual isn't enough.
        QStringList Modules;
    };
    static const std::vector<TSuffixRule> ftsRules = {
        {"_content", {QStringLiteral("fts3"), QStringLiteral("fts4"), QStringLiteral("fts5")}},
        {"_segdir", {QStringLiteral("fts3"), QStringLiteral("fts4")}},
        {"_segments", {QStringLiteral("fts3"), QStringLiteral("fts4")}},
        {"_stat", {QStringLiteral("fts4")}},
        {"_docsize", {QStringLiteral("fts4"), QStringLiteral("fts5")}},
        {"_config", {QStringLiteral("fts5")}},
        {"_data", {QStringLiteral("fts5")}},
        {"_idx", {QStringLiteral("fts5")}},
    };
    static const std::vector<TSuffixRule> rtreeRules = {
        {"_node", {QStringLiteral("rtree"), QStringLiteral("rtree_i32")}},
        {"_rowid", {QStringLiteral("rtree"), QStringLiteral("rtree_i32")}},
        {"_parent", {QStringLiteral("rtree"), QStringLiteral("rtree_i32")}},
    };
    const TObjectName table = SplitObjectName(tableName);
    for (const TSuffixRule &rule : fts ? ftsRules : rtreeRules) {
        const QLatin1String suffix(rule.Suffix);
        // The base name must not be empty, so a table called just _data is no candidate.
        if (table.Name.size() <= suffix.size() || !table.Name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        const QString base = table.Name.left(table.Name.size() - suffix.size());
        QString moduleName;
        // Returns on the first suffix that fits. No suffix in either list is the ending of
        // another, so no later rule could match.
        return IsVirtualTable(QuoteObjectName(table.Schema, base), moduleName) &&
               rule.Modules.contains(moduleName, Qt::CaseInsensitive);
    }
    return false;
}

bool TDLSQLiteSchemaQueries::IsFtsShadowTable(const QString &tableName)
{
    return IsShadowBySuffix(tableName, true);
}

bool TDLSQLiteSchemaQueries::IsRtreeShadowTable(const QString &tableName)
{
    return IsShadowBySuffix(tableName, false);
}

// The return value tells whether the library could answer, not whether shadow tables were found:
// true with nothing added means there are none, false means the caller has to use another test.
bool TDLSQLiteSchemaQueries::GetShadowTableNames(const QString &databaseName, QStringList &list)
{
    if (!FDatabase.GetSupportsTableList())
        return false;
    const std::shared_ptr<IRecordSet> rows = FDatabase.GetRecordSet(
        QStringLiteral("pragma ") + QuoteIdentifier(SchemaNameOrMain(databaseName)) + QStringLiteral(".table_list"));
    for (int row = 0; row < rows->GetRecordCount(); ++row) {
        if (ValueOrEmpty(*rows, row, "type").compare(QLatin1String("shadow"), Qt::CaseInsensitive) == 0)
            list.append(ValueOrEmpty(*rows, row, "name"));
    }
    return true;
}

bool TDLSQLiteSchemaQueries::IsShadowTable(const QString &tableName)
{
    // Older libraries lack table_list, so the names are judged by suffix instead.
    if (!FDatabase.GetSupportsTableList())
        return IsFtsShadowTable(tableName) || IsRtreeShadowTable(tableName);
    const TObjectName table = SplitObjectName(tableName);
    const std::shared_ptr<IRecordSet> rows =
        FDatabase.GetRecordSet(QStringLiteral("pragma ") + QuoteIdentifier(SchemaNameOrMain(table.Schema)) +
                               QStringLiteral(".table_list(") + QuoteIdentifier(table.Name) + QLatin1Char(')'));
    // A table that doesn't exist gives no row and counts as not shadow.
    return rows->GetRecordCount() > 0 &&
           ValueOrEmpty(*rows, 0, "type").compare(QLatin1String("shadow"), Qt::CaseInsensitive) == 0;
}

// Both kinds belong to SQLite or to a virtual table's module. The system test gets the bare name,
// the shadow test the full one, because it needs the schema.
bool TDLSQLiteSchemaQueries::CanModifyTable(const QString &tableName)
{
    return !IsSystemTable(SplitObjectName(tableName).Name) && !IsShadowTable(tableName);
}

// --- DDL and columns -------------------------------------------------------------------------

QString TDLSQLiteSchemaQueries::GetObjectDDL(const QString &ownerName, const QString &objectName)
{
    // Returns the CREATE text of any object, or an empty string. Most facts about a table start
    // here, so the texts are cached.
    FDatabase.CheckConnected();
    TObjectName object = SplitObjectName(objectName);
    // An owner given separately wins over a schema written in the name.
    if (!ownerName.isEmpty())
        object.Schema = ownerName;
    // Each part is quoted on its own before joining, so a bar inside a name can't make two
    // different objects share one key.
    const QString key = QuoteIdentifier(object.Schema) + QLatin1Char('|') + QuoteIdentifier(object.Name);
    const auto cached = FDDLCache.constFind(key);
    if (cached != FDDLCache.constEnd())
        return *cached;
    const QString ddl =
        FirstValue(QStringLiteral("select SQL from %1 where name = ? collate nocase").arg(MasterTable(object.Schema)),
                   {object.Name});
    // An empty answer is kept as well. An object created later under this name is seen only after
    // the cache has been cleared, which CheckForChanges does when the schema version moves.
    FDDLCache.insert(key, ddl);
    return ddl;
}

QString TDLSQLiteSchemaQueries::GetTriggerDDL(const QString &ownerName, const QString &objectName, bool isTemporary)
{
    // Reads the text afresh each time and leaves FDDLCache alone, since a trigger may be looked up
    // in temp under a name that also exists elsewhere.
    FDatabase.CheckConnected();
    TObjectName object = SplitObjectName(objectName);
    if (!ownerName.isEmpty())
        object.Schema = ownerName;
    // The temporary flag beats the schema, so the trigger of a main table can be fetched from temp
    // by its plain name.
    const QString master =
        isTemporary || IsTempSchema(object.Schema) ? QStringLiteral("sqlite_temp_master") : MasterTable(object.Schema);
    return FirstValue(
        QStringLiteral("select SQL from %1 where name = ? collate nocase and [type] like 'trigger'").arg(master),
        {object.Name});
}

void TDLSQLiteSchemaQueries::GetFieldNamesFromSQL(const QString &sql, QStringList &list)
{
    // Takes the names from the compiled statement without stepping it, so no rows are read and
    // even a slow query answers quickly. The list is replaced here, not appended to.
    list.clear();
    FDatabase.CheckConnected();
    const TSQLite3Driver &driver = *FDatabase.SQLite3Driver();
    sqlite3 *handle = FDatabase.Handle();
    TStatementGuard guard(driver);
    const int code = driver.sqlite3_prepare16_v2(handle, sql.utf16(), -1, guard.Receive(), nullptr);
    driver.sqlite3drv_check_error_msg(handle, code);
    sqlite3_stmt *statement = guard.Get();
    // Blank text compiles to no statement, and the list stays empty.
    if (statement == nullptr)
        return;
    const int columns = driver.sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column)
        list.append(Utf16Text(driver.sqlite3_column_name16(statement, column)));
}

void TDLSQLiteSchemaQueries::GetFieldNamesFromTable(const QString &tableName, QStringList &list)
{
    // Gives the columns that "select *" shows, and works for views and virtual tables as well. It
    // raises if the table can't be selected from.
    GetFieldNamesFromSQL(QStringLiteral("select * from ") + QuoteQualifiedName(tableName), list);
}

void TDLSQLiteSchemaQueries::GetDataFieldNamesFromTable(const QString &databaseName, const QString &tableName,
                                                        QStringList &list)
{
    const QString sql =
        databaseName.isEmpty()
            ? QStringLiteral("pragma table_info(%1)").arg(QuoteIdentifier(tableName))
            : QStringLiteral("pragma %1.table_info(%2)").arg(QuoteIdentifier(databaseName), QuoteIdentifier(tableName));
    const std::shared_ptr<IRecordSet> rows = FDatabase.GetRecordSet(sql);
    // Appends, so the caller clears the list if it wants these names alone.
    for (int row = 0; row < rows->GetRecordCount(); ++row)
        list.append(ValueOrEmpty(*rows, row, "name"));
}

void TDLSQLiteSchemaQueries::GetDataFieldNamesFromTable(const QString &tableName, QStringList &list)
{
    const TObjectName table = SplitObjectName(tableName);
    GetDataFieldNamesFromTable(table.Schema, table.Name, list);
}

void TDLSQLiteSchemaQueries::GetFields(const QString &tableName, TFieldRecordArray &fieldRecs)
{
    // Builds one record per row of table_info, in column order. A table that isn't found leaves
    // the array empty.
    fieldRecs.clear();
    const TObjectName table = SplitObjectName(tableName);
    const std::shared_ptr<IRecordSet> rows = FDatabase.GetRecordSet(
        PragmaPrefix(table.Schema) + QStringLiteral("table_info(") + QuoteIdentifier(table.Name) + QLatin1Char(')'));
    const TDLTypeMappings &mappings = FDatabase.TypeMappings();
    for (int row = 0; row < rows->GetRecordCount(); ++row) {
        TFieldRecord record;
        record.FieldName = ValueOrEmpty(*rows, row, "name");
        record.FullSQLType = ValueOrEmpty(*rows, row, "type");
        int size = 0;
        int scale = 0;
        // Two readings of one declared type. This call goes through the connection's mappings for
        // the data type and the numeric size and scale; the static call below supplies just the
        // bare type name, and its size texts are dropped.
        mappings.SQLStrToDataType(record.FullSQLType, record.DataType, size, scale);
        record.Size = size;
        record.Scale = scale;
        QString sizeText;
        QString scaleText;
        TDLTypeMappings::SQLStrToDataType(record.FullSQLType, record.SQLType, sizeText, scaleText);
        record.Required = ValueOrEmpty(*rows, row, "notnull") != QLatin1String("0");
        // SQLite reports the default as SQL text, so a string default still has its quotes, as in
        // 'abc'. No default gives an empty string.
        record.DefaultValue = ValueOrEmpty(*rows, row, "dflt_value");
        fieldRecs.push_back(record);
    }
}

// --- row ids and keys ------------------------------------------------------------------------

void TDLSQLiteSchemaQueries::GetRowIDFields(const QString &tableName, QStringList &list)
{
    const TSchemaDDLFacts facts = DDLFacts(tableName);
    // Views, virtual tables and WITHOUT ROWID tables get no names here. An empty list tells
    // callers to find another key.
    if (facts.Command != TSQLCommand::scCreateTable || facts.WithoutRowID)
        return;
    QStringList columns;
    GetFieldNamesFromTable(tableName, columns);
    // A real column with one of these names hides the alias. A table with a column called rowid
    // yields _rowid_ and oid, and one that uses all three yields nothing.
    for (const char *alias : {"rowid", "_rowid_", "oid"}) {
        if (!columns.contains(QLatin1String(alias), Qt::CaseInsensitive))
            list.append(QLatin1String(alias));
    }
}

// The first alias not hidden by a column, so normally rowid. Empty when the table has none to
// offer.
QString TDLSQLiteSchemaQueries::GetRowIDFieldName(const QString &tableName)
{
    QStringList aliases;
    GetRowIDFields(tableName, aliases);
    return aliases.isEmpty() ? QString() : aliases.first();
}

// An alias hidden by a real column is not a row id field, because GetRowIDFields has already left
// it out.
bool TDLSQLiteSchemaQueries::IsRowIDField(const QString &tableName, const QString &fieldName)
{
    QStringList aliases;
    GetRowIDFields(tableName, aliases);
    return std::any_of(aliases.cbegin(), aliases.cend(), [&](const QString &alias) {
        return QString::localeAwareCompare(alias.toCaseFolded(), fieldName.toCaseFolded()) == 0;
    });
}

QString TDLSQLiteSchemaQueries::GetRowIDAliasColumn(const QString &tableName)
{
    const TSchemaDDLFacts facts = DDLFacts(tableName);
    // The declared column that stands for the row id itself, as an INTEGER PRIMARY KEY does. Other
    // kinds of object give an empty name.
    return facts.Command == TSQLCommand::scCreateTable ? facts.RowIDAliasColumn : QString();
}

QString TDLSQLiteSchemaQueries::GetKeyFieldNames(const QString &tableName)
{
    // The row id is preferred even when a primary key is declared. The declared columns serve when
    // no alias is usable, mainly for WITHOUT ROWID tables.
    const QString rowID = GetRowIDFieldName(tableName);
    if (!rowID.isEmpty())
        return rowID;
    const TSchemaDDLFacts facts = DDLFacts(tableName);
    if (facts.Command != TSQLCommand::scCreateTable)
        return {};
    // Joined with the separator that GetKeyWhereClause splits on; the two must stay the same.
    return facts.PrimaryKeyColumns.join(QLatin1Char(';'));
}

// --- indexes ---------------------------------------------------------------------------------

QStringList TDLSQLiteSchemaQueries::ReadPrimaryKeyColumns(const IRecordSet &tableInfo) const
{
    QStringList columns;
    for (int row = 0; row < tableInfo.GetRecordCount(); ++row) {
        // The pk value is the column's place in the key, counted from 1, and 0 for columns outside
        // it.
        const int position = ValueOrEmpty(tableInfo, row, "pk").toInt();
        if (position <= 0)
            continue;
        // Key order can differ from table order. With a at place 2 and b at place 1, a comes first
        // and grows the list to an empty entry and a; b then fills the front, giving b, a.
        while (columns.size() < position)
            columns.append(QString());
        columns[position - 1] = ValueOrEmpty(tableInfo, row, "name");
    }
    return columns;
}

bool TDLSQLiteSchemaQueries::IsPrimaryKeyIndex(const QString &dbPrefix, const IRecordSet &indexList, int row,
                                               const QStringList &pkColumns)
{
    // Without a key no index can be its index. This also keeps the column comparison below from
    // matching an empty list with an empty list.
    if (pkColumns.isEmpty())
        return false;
    if (HasField(indexList, "origin"))
        return ValueOrEmpty(indexList, row, "origin").compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0;
    const std::shared_ptr<IRecordSet> info =
        FDatabase.GetRecordSet(QStringLiteral("pragma ") + dbPrefix + QStringLiteral("index_info(") +
                               QuoteIdentifier(ValueOrEmpty(indexList, row, "name")) + QLatin1Char(')'));
    if (info->GetRecordCount() != pkColumns.size())
        return false;
    for (int i = 0; i < info->GetRecordCount(); ++i) {
        if (ValueOrEmpty(*info, i, "name").compare(pkColumns.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// False for a key that is the row id itself, since SQLite keeps no index for it. Both index
// readers use this to tell such a key from one with an index of its own.
bool TDLSQLiteSchemaQueries::HasPrimaryKeyIndex(const QString &dbPrefix, const IRecordSet &indexList,
                                                const QStringList &pkColumns)
{
    for (int row = 0; row < indexList.GetRecordCount(); ++row) {
        if (IsPrimaryKeyIndex(dbPrefix, indexList, row, pkColumns))
            return true;
    }
    return false;
}

void TDLSQLiteSchemaQueries::GetIndexes(const QString &tableName, QStringList &indexes)
{
    const TObjectName table = SplitObjectName(tableName);
    // Automatic indexes have no SQL text, so this returns just those made by CREATE INDEX. The
    // table name is compared in its stored case.
    const std::shared_ptr<IRecordSet> rows =
        Query(QStringLiteral("select * from %1 where tbl_name = ? and type = 'index' and sql is not null")
                  .arg(MasterTable(table.Schema)),
              {table.Name});
    for (int row = 0; row < rows->GetRecordCount(); ++row)
        indexes.append(ValueOrEmpty(*rows, row, "name"));
}

void TDLSQLiteSchemaQueries::GetIndexes(const QString &tableName, TIndexRecordArray &indexRecs)
{
    // Lists the indexes with the primary key as one of them, even when the key has no index. Such
    // a key appears as a record with an empty name, which GetIndexFields understands.
    indexRecs.clear();
    const TTableIndexSources sources = ReadTableIndexSources(FDatabase, SplitObjectName(tableName));
    const QString &prefix = sources.Prefix;
    const std::shared_ptr<IRecordSet> &tableInfo = sources.TableInfo;
    const std::shared_ptr<IRecordSet> &indexList = sources.IndexList;
    const QStringList pk = ReadPrimaryKeyColumns(*tableInfo);
    bool integerPK = false;
    // Only a single INTEGER column can stand for the row id; a key of two columns always has an
    // index.
    if (pk.size() == 1) {
        for (int row = 0; row < tableInfo->GetRecordCount(); ++row) {
            if (ValueOrEmpty(*tableInfo, row, "pk") == QLatin1String("1"))
                integerPK = ValueOrEmpty(*tableInfo, row, "type").toUpper() == QLatin1String("INTEGER");
        }
    }
    // INTEGER alone isn't proof: in a WITHOUT ROWID table such a key does have an index. The key
    // is taken as the row id only if no key index is listed.
    const bool rowIdPK = integerPK && !HasPrimaryKeyIndex(prefix, *indexList, pk);
    // A placeholder that must be first, as the loop below reaches it through front(). It keeps its
    // empty name if no index turns out to carry the key.
    if (!pk.isEmpty())
        indexRecs.push_back({QString(), TIndexOption::ixPrimary | TIndexOption::ixUnique});
    for (int row = 0; row < indexList->GetRecordCount(); ++row) {
        const QString name = ValueOrEmpty(*indexList, row, "name");
        // Testing pk first guards front(), since the array holds the placeholder only when there
        // is a key. The empty name check lets one index at most take the placeholder; a second
        // match, possible when indexes are compared by columns, is listed as an ordinary one.
        if (!pk.isEmpty() && !rowIdPK && indexRecs.front().IndexName.isEmpty() &&
            IsPrimaryKeyIndex(prefix, *indexList, row, pk)) {
            indexRecs.front().IndexName = name;
            continue;
        }
        TIndexOptions options;
        if (ValueOrEmpty(*indexList, row, "unique") == QLatin1String("1"))
            options |= TIndexOption::ixUnique;
        indexRecs.push_back({name, options});
    }
    if (indexRecs.size() > 1) {
        // The leading digit puts the primary key first: "0sqlite_autoindex_t_1" sorts before
        // "1a_idx", although a comes before s.
        const auto sortKey = [](const TIndexRecord &record) {
            return (record.Options.testFlag(TIndexOption::ixPrimary) ? QStringLiteral("0") : QStringLiteral("1")) +
                   record.IndexName;
        };
        std::sort(indexRecs.begin(), indexRecs.end(), [&](const TIndexRecord &a, const TIndexRecord &b) {
            return LocaleLessIgnoringCase(sortKey(a), sortKey(b));
        });
    }
}

void TDLSQLiteSchemaQueries::GetIndexFields(const QString &tableName, const QString &indexName, QStringList &fields)
{
    const TObjectName table = SplitObjectName(tableName);
    const QString prefix = PragmaPrefix(table.Schema);
    // An empty name asks for the primary key, matching the nameless record of GetIndexes. The key
    // columns come back in key order.
    if (indexName.isEmpty()) {
        const std::shared_ptr<IRecordSet> tableInfo =
            FDatabase.GetRecordSet(prefix + QStringLiteral("table_info(") + QuoteIdentifier(table.Name) + ')');
        const QStringList pk = ReadPrimaryKeyColumns(*tableInfo);
        if (!pk.isEmpty()) {
            fields.append(pk);
            return;
        }
    }
    const std::shared_ptr<IRecordSet> info =
        FDatabase.GetRecordSet(prefix + QStringLiteral("index_info(") + QuoteIdentifier(indexName) + ')');
    for (int row = 0; row < info->GetRecordCount(); ++row)
        fields.append(ValueOrEmpty(*info, row, "name"));
}

void TDLSQLiteSchemaQueries::UpdateIndexDefs(const QString &tableName, TIndexDefinitions &indexDefs)
{
    // Builds definitions with their columns, in the order of index_list and unsorted. Unlike
    // GetIndexes it adds a nameless entry just for a key that is the row id; another key is found
    // through its index and marked as primary there.
    indexDefs.clear();
    const TTableIndexSources sources = ReadTableIndexSources(FDatabase, SplitObjectName(tableName));
    const QString &prefix = sources.Prefix;
    const std::shared_ptr<IRecordSet> &tableInfo = sources.TableInfo;
    const std::shared_ptr<IRecordSet> &indexList = sources.IndexList;
    const QStringList pk = ReadPrimaryKeyColumns(*tableInfo);
    bool namelessAdded = false;
    if (pk.size() == 1 && !HasPrimaryKeyIndex(prefix, *indexList, pk)) {
        for (int row = 0; row < tableInfo->GetRecordCount(); ++row) {
            if (ValueOrEmpty(*tableInfo, row, "pk") == QLatin1String("1") &&
                ValueOrEmpty(*tableInfo, row, "type").toUpper() == QLatin1String("INTEGER")) {
                indexDefs.push_back(
                    {QString(), pk.first(), TIndexOption::ixPrimary | TIndexOption::ixUnique, QString(), QString()});
                namelessAdded = true;
            }
        }
    }
    for (int row = 0; row < indexList->GetRecordCount(); ++row) {
        TIndexDefinition definition;
        definition.Name = ValueOrEmpty(*indexList, row, "name");
        if (ValueOrEmpty(*indexList, row, "unique") == QLatin1String("1"))
            definition.Options |= TIndexOption::ixUnique;
        // Once the nameless entry stands for the key, no listed index may be marked primary too.
        if (!pk.isEmpty() && !namelessAdded && IsPrimaryKeyIndex(prefix, *indexList, row, pk))
            definition.Options |= TIndexOption::ixPrimary;
        // The arg call applies to the last literal alone, so a percent sign in the schema name
        // isn't taken for a place marker.
        const std::shared_ptr<IRecordSet> info =
            FDatabase.GetRecordSet(QStringLiteral("pragma ") + prefix +
                                   QStringLiteral("index_info(%1)").arg(QuoteIdentifier(definition.Name)));
        QStringList columns;
        for (int i = 0; i < info->GetRecordCount(); ++i)
            columns.append(ValueOrEmpty(*info, i, "name"));
        // Same separator as in GetKeyFieldNames. A column name containing a semicolon can't be
        // told apart afterwards.
        definition.Fields = columns.join(QLatin1Char(';'));
        indexDefs.push_back(definition);
    }
}

// --- other -----------------------------------------------------------------------------------

QString TDLSQLiteSchemaQueries::GetUniqueTableName(const QString &databaseName, const QString &prefix)
{
    // Counts up from 1 until a name is free: with t1 and t2 present, the prefix t gives t3. The
    // bare name is returned and nothing is reserved, so the table should be created before asking
    // again. Without a connection TableExists is false and the first name is returned.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!TableExists(QuoteObjectName(databaseName, name)))
            return name;
    }
}

// Turns a semicolon list such as a;b into quoted names separated by commas, ready for SQL text.
QString TDLSQLiteSchemaQueries::FormatFieldsList(const QString &value)
{
    QStringList names = SplitIdentifierList(value, QLatin1Char(';'));
    QuoteIdentifierList(names);
    return names.join(QLatin1String(", "));
}

QString TDLSQLiteSchemaQueries::GetSelectSQL(const QString &tableName, const QStringList &fields)
{
    // Copied because QuoteIdentifierList changes the list it is given.
    QStringList quoted = fields;
    QuoteIdentifierList(quoted);
    QString list = quoted.isEmpty() ? QStringLiteral("*") : quoted.join(QLatin1String(", "));
    // Views have no row id, so it is added for tables alone.
    if (TableExists(tableName)) {
        const QString rowID = GetRowIDFieldName(tableName);
        // The "as" fixes the column's name. Without it SQLite would name the result after an
        // INTEGER PRIMARY KEY column, and nobody could find it as rowid.
        if (!rowID.isEmpty())
            list = QStringLiteral("%1 as %1, ").arg(rowID) + list;
    }
    const QString quotedTable = QuoteQualifiedName(tableName);
    const QString sql = QStringLiteral("select ") + list + QStringLiteral(" from ") + quotedTable;
    if (FDatabase.IsValidSQL(sql))
        return sql;
    // Second choice for a table on which the plain select doesn't compile: a full text query that
    // returns docid. The percent sign in the match isn't followed by a digit, so arg leaves it as
    // it is.
    const QString match = QStringLiteral("select docid from %1 where %2 match '%'")
                              .arg(quotedTable, QuoteIdentifier(SplitObjectName(tableName).Name));
    // If neither compiles, the plain select is returned, so the error the caller then meets is
    // about the statement that was asked for.
    return FDatabase.IsValidSQL(match) ? match : sql;
}

void TDLSQLiteSchemaQueries::DropTable(const QString &tableName)
{
    // Doesn't touch FDDLCache itself; a cached text of the table stays until the connection
    // notices the new schema version.
    FDatabase.Execute(QStringLiteral("drop table %1").arg(QuoteQualifiedName(tableName)), nullptr);
}

void TDLSQLiteSchemaQueries::DropView(const QString &viewName)
{
    FDatabase.Execute(QStringLiteral("drop view %1").arg(QuoteQualifiedName(viewName)), nullptr);
}

// --- row writes ------------------------------------------------------------------------------

QString TDLSQLiteSchemaQueries::GetKeyWhereClause(const TRowWrite &row, TParams &params) const
{
    // Appends the old key values to params and returns the matching where clause. The values may
    // follow others: after two SET values firstKey is 2, and the first key column belongs to
    // params[2].
    const int firstKey = params.Count();
    QList<bool> nulls;
    nulls.reserve(row.OldKeyValues.Count());
    for (int i = 0; i < row.OldKeyValues.Count(); ++i) {
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        param.Assign(row.OldKeyValues[i]);
        param.SetName(QString()); // bound by position
        nulls.append(param.IsNull());
    }
    // No key means no clause, which the callers take as a read-only row. The values have been
    // appended by then, so such params must not be used.
    if (row.OriginKeyFieldNames.isEmpty())
        return {};
    // A row written after a row of the same table has the same clause.
    if (row.OriginKeyFieldNames == FWhereKeyNames && nulls == FWhereNulls)
        return FWhereText;
    const QStringList names = SplitIdentifierList(row.OriginKeyFieldNames, QLatin1Char(';'));
    QString where;
    for (int i = 0; i < names.size(); ++i) {
        where += i == 0 ? QStringLiteral("where ") : QStringLiteral(" and ");
        where += QuoteIdentifier(names.at(i));
        const int index = firstKey + i;
        // In SQL "= null" matches nothing, so a null key value needs "is". Key a;b with old values
        // 5 and null gives: where "a" = ? and "b" is ?.
        const bool isNull = index < params.Count() && params[index].IsNull();
        where += isNull ? QStringLiteral(" is ?") : QStringLiteral(" = ?");
    }
    // The text depends on the key names and on which values are null, and on nothing else, so
    // these two are its whole cache key. Anything new that changes the text has to be added to the
    // comparison above.
    FWhereKeyNames = row.OriginKeyFieldNames;
    FWhereNulls = nulls;
    FWhereText = where;
    return where;
}

QString TDLSQLiteSchemaQueries::GetKeyWhereClause(const TRowWrite &row) const
{
    // For callers that want just the text; the values go into a list that is thrown away.
    TParams params;
    return GetKeyWhereClause(row, params);
}

namespace {

// Needs at least one column, because empty parentheses are not valid SQL; RowInsertColumns sees to
// that. All three parts are passed to one arg call, so a %1 inside a table or column name isn't
// replaced a second time.
QString InsertStatementText(const QString &tableName, const QStringList &columns)
{
    QStringList quoted;
    QStringList values;
    for (const QString &column : columns) {
        quoted.append(QuoteIdentifier(column));
        values.append(QStringLiteral("?"));
    }
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(QuoteQualifiedName(tableName), quoted.join(QLatin1String(", ")), values.join(QLatin1String(", ")));
}

} // namespace

// Appends one parameter per column taken and returns the column names in the same order, so that
// value i belongs to mark i. Pass an empty params: values already in it would shift all the marks.
QStringList RowInsertColumns(const TRowWrite &row, bool insertNulls, const TDLTypeMappings &mappings, TParams &params)
{
    QStringList columns;
    columns.reserve(qsizetype(row.Fields.size()));
    for (const TRowWriteField &field : row.Fields) {
        // A field without data is left out of the statement, which lets the column's default
        // apply. With insertNulls it is named and its value is written explicitly.
        if (!field.HasData && !insertNulls)
            continue;
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        param.Assign(field.Value);
        param.SetName(QString());
        FitParamType(param, mappings);
        columns.append(field.ColumnName);
    }
    if (columns.isEmpty())
        throw ECustomException(QStringLiteral("Could not insert empty record"));
    return columns;
}

QString RowInsertStatement(const TRowWrite &row, const QString &tableName, bool insertNulls,
                           const TDLTypeMappings &mappings, TParams &params)
{
    // Builds the text anew each time; InsertRow goes through TRowInsertText to reuse it.
    return InsertStatementText(tableName, RowInsertColumns(row, insertNulls, mappings, params));
}

// Keeps the last statement texts, most recently used first. The reference returned points into the
// list and may change at the next call, so callers copy it. Column order is part of the match,
// because it fixes which value goes to which mark.
const QString &TRowInsertText::For(const QString &tableName, const QStringList &columns)
{
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].TableName == tableName && FEntries[i].Columns == columns) {
            // Moves the found entry to the front and shifts those before it back by one: from A,
            // B, C with i at 2 the list becomes C, A, B.
            if (i != 0)
                std::rotate(FEntries.begin(), FEntries.begin() + qsizetype(i), FEntries.begin() + qsizetype(i) + 1);
            return FEntries.front().Text;
        }
    }
    // The last entry is the one unused for longest. Dropping it before the insert keeps the list
    // within Capacity.
    if (FEntries.size() >= size_t(Capacity))
        FEntries.pop_back();
    FEntries.insert(FEntries.begin(), {tableName, columns, InsertStatementText(tableName, columns)});
    return FEntries.front().Text;
}

void TDLSQLiteSchemaQueries::InsertRow(const TRowWrite &row, const QString &tableName, bool insertNulls)
{
    TParams params;
    // Fills params and the column list together, and raises for a row with nothing to write before
    // any statement is made.
    const QStringList columns = RowInsertColumns(row, insertNulls, FDatabase.TypeMappings(), params);
    // Rows pasted or imported one after another name the same columns of the same table.
    const QString sql = FInsertText.For(tableName, columns);
    FDatabase.Execute(sql, &params);
}

// Has to follow the write directly, as the next write would replace the change count. The view
// lookup costs a query and runs only when the count is 0.
void TDLSQLiteSchemaQueries::CheckRowFound(const QString &tableName)
{
    // A view changes rows through INSTEAD OF triggers, for which the engine reports no changes.
    if (FDatabase.GetChanges() == 0 && !ViewExists(tableName))
        throw ECustomException(
            QStringLiteral("The row was not found. It may have been changed or deleted by someone else."));
}

void TDLSQLiteSchemaQueries::PerformUpdate(const TRowWrite &row, const QString &tableName)
{
    // Asked for first, so a row without a key is refused before anything else is done, even if no
    // field was modified.
    const QString where = GetKeyWhereClause(row);
    if (where.isEmpty())
        throw ECustomException(QStringLiteral("Cannot update a read-only dataset"));
    TParams params;
    QStringList assignments;
    for (const TRowWriteField &field : row.Fields) {
        if (!field.Modified)
            continue;
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        param.Assign(field.Value);
        param.SetName(QString());
        FitParamType(param, FDatabase.TypeMappings());
        assignments.append(QuoteIdentifier(field.ColumnName) + QStringLiteral(" = ?"));
    }
    // Nothing modified means nothing to run, and no check that the row still exists.
    if (assignments.isEmpty())
        return;
    // Called again for the values, which have to come after the SET values because their marks
    // come later: update t set "a" = ?, "b" = ? where "id" = ? takes a, b, id. The text is the
    // same as the one built above, so it is ignored.
    GetKeyWhereClause(row, params);
    FDatabase.Execute(QStringLiteral("update %1 set ").arg(QuoteQualifiedName(tableName)) +
                          assignments.join(QLatin1String(", ")) + QLatin1Char(' ') + where,
                      &params);
    CheckRowFound(tableName);
}

void TDLSQLiteSchemaQueries::PerformDelete(const TRowWrite &row, const QString &tableName)
{
    TParams params;
    // One call is enough here: there are no values ahead of the key, so the text and the
    // parameters fit together at once.
    const QString where = GetKeyWhereClause(row, params);
    if (where.isEmpty())
        throw ECustomException(QStringLiteral("Cannot update a read-only dataset"));
    FDatabase.Execute(QStringLiteral("delete from %1 %2").arg(QuoteQualifiedName(tableName), where), &params);
    CheckRowFound(tableName);
}

// --- row writes of a dataset's active record ------------------------------------------------

QString TDLSQLiteSchemaQueries::GetFieldOrigin(const TField &field)
{
    // Finds the name of the table column a dataset field stands for. A field without an origin is
    // taken to be named like its column.
    const QString &origin = field.Origin();
    if (origin.isEmpty())
        return field.FieldName();
    // A written-out "table"."column" names the column by its last part; a plain origin is the
    // column name itself, dots and all.
    const QChar first = origin.front();
    // Both tests are needed. A plain origin a.b begins with no quote and stays whole, as the dot
    // is part of the name; a quoted origin is split only if a table part precedes the column.
    if ((first == QLatin1Char('"') || first == QLatin1Char('[') || first == QLatin1Char('`')) &&
        HasTableQualifier(origin))
        return SplitColumnName(origin).Column;
    return origin;
}

} // namespace Tallowin
