/*
 * Decides whether a query result can be written back, and finds the table and key fields for doing
 * so. AddRowIDAliases can extend the statement with a hidden row-id column and notes its position
 * in the table record; DecideEditability later takes that column as the key, so the aliases have
 * to be added before the decision if they are to count. ReadEditabilityFacts puts the schema
 * questions to the connection, while DecideEditability works only from the values passed in. Both
 * rely on ResultTableName, whose empty result means there is no single table.
 */
#include "datasets/SQLEditability.h"

#include "sql/SQLQuoting.h"
#include "sql/TSQLiteParser.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TDLSQLiteSchemaQueries.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QStringList>

#include <sqlite3.h>

namespace Tallowin {

QString CannotModifyMultipleTables()
{
    return QStringLiteral("The result draws on more than one table, so there is no single row to update.");
}

QString CannotModifyNoKey()
{
    return QStringLiteral("The rows cannot be told apart, so there is no way to say which one to update.");
}

QString CannotModifySystemTable()
{
    return QStringLiteral("This is a table SQLite maintains itself.");
}

namespace {

// Drops blanks, quotes and punctuation, so "my table" becomes "mytable". Different names can end
// up equal; the number in the alias keeps them apart within a statement.
QString AliasPart(const QString &name)
{
    QString result;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            result.append(c);
    }
    return result;
}

QString QualifiedTableName(const TTableInfoRec &table)
{
    return QuoteObjectName(table.DatabaseName, table.TableName);
}

} // namespace

QString RowIDAliasName(const QString &schemaName, const QString &tableName, int index)
{
    // AliasPart has removed any "%" by now, so a table named "a%3" cannot bring in a marker that
    // the second arg() would fill. Schema main, table "my table" and index 0 give
    // tallowin.main_mytable_rowid_0.
    return QStringLiteral("tallowin.%1_%2_rowid_%3").arg(AliasPart(schemaName), AliasPart(tableName)).arg(index);
}

QString ResultTableName(const TFieldInfoRecs &fields, const TTableInfoRecs &tables)
{
    if (tables.size() != 1 || fields.isEmpty())
        return QString();
    const TTableInfoRec &table = tables.front();
    // Names are dequoted before quoting, so a name written with needless quotes gives the same
    // result as the bare one.
    return QuoteObjectNameIfNeeded(DequoteIdentifier(table.DatabaseName), DequoteIdentifier(table.TableName));
}

TEditability DecideEditability(const TFieldInfoRecs &fields, const TTableInfoRecs &tables,
                               const TEditabilityFacts &facts)
{
    TEditability decision;
    decision.InternalTableName = ResultTableName(fields, tables);
    if (!decision.InternalTableName.isEmpty()) {
        const TTableInfoRec &table = tables.front();
        if (facts.IsTable) {
            // An index of -1 or one outside the fields means the result has no row-id column, and
            // the table's own key is used.
            if (table.RowIDIndex >= 0 && table.RowIDIndex < fields.size()) {
                const TFieldInfoRec &rowID = fields[table.RowIDIndex];
                // The two names differ for a hidden row id: FinalName is the alias in the result,
                // FieldName the column in the table.
                decision.KeyFieldNames = rowID.FinalName;
                decision.OriginKeyFieldNames = rowID.FieldName;
            } else {
                decision.KeyFieldNames = table.KeyFieldNames;
                decision.OriginKeyFieldNames = table.OriginKeyFieldNames;
            }
        } else if (facts.IsView) {
            QStringList names;
            // A view has no key of its own, so all its columns together identify a row, and a
            // single column that is not plain rules the whole key out.
            bool plain = facts.ViewColumnsArePlain;
            for (const TFieldInfoRec &record : fields) {
                // Without an alias, the written name has to match the original one and carry no
                // table prefix. Aliased columns pass this test and are judged by
                // ViewColumnsArePlain.
                if (record.FieldAlias.isEmpty() &&
                    (record.FieldName != record.OriginalFieldName || HasTableQualifier(record.FieldName)))
                    plain = false;
                names.append(QuoteIdentifier(record.FinalName));
            }
            if (plain) {
                decision.KeyFieldNames = names.join(QLatin1Char(';'));
                // Plain columns have the same names in the result and in the view, so one list
                // serves for both.
                decision.OriginKeyFieldNames = decision.KeyFieldNames;
            }
        }
    }
    // A table the engine maintains is named as such before its key is looked at: the schema
    // questions find no row-id name for it, and "cannot be told apart" would mislead.
    if (decision.InternalTableName.isEmpty())
        decision.CannotModifyReason = CannotModifyMultipleTables();
    else if (!facts.CanModifyTable)
        decision.CannotModifyReason = CannotModifySystemTable();
    else if (decision.KeyFieldNames.isEmpty())
        decision.CannotModifyReason = CannotModifyNoKey();
    return decision;
}

TEditabilityFacts ReadEditabilityFacts(TDLSQLiteDatabase &db, const TFieldInfoRecs &fields,
                                       const TTableInfoRecs &tables, const QString &sql)
{
    TEditabilityFacts facts;
    const QString tableName = ResultTableName(fields, tables);
    // With no single table all facts stay false; the test also guards the tables.front() below.
    if (tableName.isEmpty())
        return facts;
    TDLSQLiteSchemaQueries &schema = db.SchemaQueries();
    const QString qualified = QualifiedTableName(tables.front());
    facts.IsTable = schema.TableExists(qualified);
    facts.IsView = !facts.IsTable && schema.ViewExists(qualified);
    // The statement is compiled only for a view, as a table's key does not depend on this fact.
    facts.ViewColumnsArePlain = facts.IsView && ViewColumnsArePlain(db, sql);
    facts.CanModifyTable = schema.CanModifyTable(tableName);
    return facts;
}

bool ViewColumnsArePlain(TDLSQLiteDatabase &db, const QString &sql)
{
    TSQLite3Driver *driver = db.SQLite3Driver();
    // The origin function can be absent from a library. The answer is then true, which leaves only
    // the name test in DecideEditability.
    if (!driver || !driver->sqlite3_column_origin_name || !db.Handle())
        return true;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = driver->sqlite3_prepare_v2(db.Handle(), text.constData(), -1, &stmt, nullptr);
    const TStatementGuard guard(*driver, stmt);
    // Blank text prepares without an error but yields no statement, so both results are tested.
    if (rc != SQLITE_OK || !stmt)
        return false;
    const int count = driver->sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char *origin = driver->sqlite3_column_origin_name(stmt, i);
        const char *name = driver->sqlite3_column_name(stmt, i);
        // SQLite traces the origin through views to the table column. If a view defines id as x,
        // selecting x gives origin id and name x, hence false; a computed column has no origin at
        // all. Names differing only in case match.
        if (!origin || !name || QString::fromUtf8(origin).compare(QString::fromUtf8(name), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool KeyIsRowID(TDLSQLiteSchemaQueries &schema, const QString &tableName, const QString &originKeyFieldNames)
{
    // A row id is a single column, so a key of several fields cannot be one.
    if (tableName.isEmpty() || originKeyFieldNames.contains(QLatin1Char(';')))
        return false;
    const QString key = DequoteIdentifier(originKeyFieldNames);
    return !key.isEmpty() &&
           (schema.IsRowIDField(tableName, key) || SameColumnName(schema.GetRowIDAliasColumn(tableName), key));
}

QString AddRowIDAliases(TDLSQLiteDatabase &db, const QString &sql, TFieldInfoRecs &fields, TTableInfoRecs &tables)
{
    const QString s = sql.trimmed();
    if (tables.size() != 1 || db.SchemaQueries().ViewExists(QualifiedTableName(tables.front())))
        return s;
    QString selectClause;
    QString tail;
    // Only the tail is reused; the column list is built anew from the field records below.
    TSQLiteParser::GetParser(s)->SplitSelectStatement(selectClause, tail);
    if (tail.isEmpty())
        return s;
    // Numbers the aliases actually added, not the tables looked at; it also shows afterwards
    // whether anything was added.
    int k = 0;
    for (int t = 0; t < tables.size(); ++t) {
        TTableInfoRec &table = tables[t];
        if (table.RowIDIndex >= 0 || table.RowIDField.isEmpty())
            continue;
        // A table without a stated schema is named under main in its alias, so table t gets
        // tallowin.main_t_rowid_0.
        const QString schemaName = table.DatabaseName.isEmpty() ? QStringLiteral("main") : table.DatabaseName;
        const QString alias = RowIDAliasName(DequoteIdentifier(schemaName), DequoteIdentifier(table.TableName), k++);
        TFieldInfoRec record;
        record.TableIndex = t;
        record.FieldName = table.RowIDField;
        record.FieldAlias = alias;
        record.FinalName = alias;
        record.DeclaredType = QStringLiteral("INTEGER");
        record.DataType = TFieldType::ftLargeint;
        record.Hidden = true;
        record.Generated = false;
        fields.append(record);
        // Points at the record just appended; DecideEditability uses this index to find the key.
        table.RowIDIndex = static_cast<int>(fields.size()) - 1;
    }
    if (k == 0)
        return s;
    QStringList columns;
    for (const TFieldInfoRec &record : fields) {
        QString reference;
        if (record.TableIndex >= 0 && record.TableIndex < tables.size()) {
            const TTableInfoRec &table = tables[record.TableIndex];
            // Once a table has an alias, SQLite no longer accepts its real name as a qualifier, so
            // the alias has to be used.
            reference = table.TableAlias.isEmpty()
                            ? QuoteFullColumnName(table.DatabaseName, table.TableName, record.FieldName)
                            : QuoteColumnName(table.TableAlias, record.FieldName);
        } else {
            // A column that belongs to no listed table is repeated by its field text, without a
            // qualifier.
            reference = record.FieldName;
        }
        // Each column is given its FinalName explicitly, so the rewritten statement returns the
        // names the field records expect, in the same order.
        columns.append(reference + QLatin1Char(' ') + QuoteIdentifier(record.FinalName));
    }
    const QString rebuilt = QStringLiteral("select ") + columns.join(QStringLiteral(", ")) + QLatin1Char(' ') + tail;
    return db.IsValidSQL(rebuilt) ? rebuilt : s;
}

} // namespace Tallowin
