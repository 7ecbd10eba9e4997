// Helpers of the table-editor tests: a schema model over a file database with its table t as
// source and a clone of it as destination, the script as compact text, and the checks that run
// a script on the database and compare the result with the destination.
#pragma once

#include "foundation/TRtti.h"
#include "schema/LiveSchemaTestSupport.h"
#include "schema/SchemaTestSupport.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableEditor.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sqlite/IRecordSet.h"

#include <QMap>
#include <QTest>

#include <functional>

namespace Tallowin::Test {

/// The table every exact script is pinned on, one column per line.
inline QString MainTableSQL()
{
    return QStringLiteral("CREATE TABLE t(\r\n  id INTEGER PRIMARY KEY,\r\n  a TEXT,\r\n  b TEXT\r\n)");
}

/// Rows with row ids that differ from their positions, so that a lost row id shows.
inline QString MainTableRows()
{
    return QStringLiteral("INSERT INTO t(id, a, b) VALUES (3, 'a3', 'b3'), (7, 'a7', 'b7'), (11, 'a11', 'b11');");
}

/// A schema model over a file database, its table as source and a clone as destination.
struct TEditorFixture
{
    TEditorFixture(const QString &fileName, const QString &setup, const QString &tableName = QStringLiteral("t"),
                   TSQLite3Driver &driver = LoadedDriver())
        : Database(OpenFileDatabase(fileName, setup, driver))
    {
        Model.SetDatabase(Database.get());
        Model.DatabaseAfterConnect(Database.get());
        if (!tableName.isEmpty()) {
            Source = qobject_cast<TSQLiteTableInfo *>(Model.FindTable(tableName));
            if (Source) {
                Dest = CloneObject(*Source);
                Editor.SetSourceTableInfo(Source);
            }
        }
        if (!Dest) {
            Dest = std::make_unique<TSQLiteTableInfo>();
            Dest->SetTableName(tableName.isEmpty() ? QStringLiteral("n") : tableName);
        }
        Editor.SetDestTableInfo(Dest.get());
    }

    QStringList Script()
    {
        QStringList sql;
        Editor.GetSQL(sql);
        return sql;
    }

    std::unique_ptr<TDLSQLiteDatabase> Database;
    TDLSQLiteMetadata Model;
    TSQLiteTableInfo *Source = nullptr;
    std::unique_ptr<TSQLiteTableInfo> Dest;
    TSQLiteTableEditor Editor;
};

/// The entries without their ";" CRLF, joined by " | ".
inline QString Compact(const QStringList &script)
{
    QStringList entries;
    for (const QString &entry : script)
        entries << (entry.endsWith(QStringLiteral(";\r\n")) ? entry.chopped(3) : entry);
    return entries.join(QStringLiteral(" | "));
}

/// Every entry is one statement text followed by ";" CRLF.
inline bool EntriesAreStatements(const QStringList &script)
{
    for (const QString &entry : script)
        if (!entry.endsWith(QStringLiteral(";\r\n")))
            return false;
    return true;
}

/// The defaults the pinned scripts are written with.
inline void ApplyDefaultStyle()
{
    TSQLBuilder::SetKeywordCase(TSQLCase::Upper);
    SetIdentifierQuotePair(TQuoteChars::qcBrackets);
    SetTableRestructureMode(TRestructureMode::trmAlterTable);
    SetRestoreQuotingStyle(false);
}

/// What PRAGMA reads back for a Boolean setting given as "on" or "off".
inline QString PragmaNumber(const QString &value)
{
    return value == QLatin1String("on") ? QStringLiteral("1") : QStringLiteral("0");
}

using TRows = QMap<QString, QMap<QString, QString>>;

/// Every row of the table by its key (the row id, or column id for a table without one), each
/// column's value as quote() writes it.
inline TRows ReadRows(TDLSQLiteDatabase &database, const QString &table, bool byRowID)
{
    QStringList columns;
    database.GetColumnValues(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)), columns, 1);
    QStringList selected{byRowID ? QStringLiteral("rowid") : QStringLiteral("id")};
    for (const QString &column : columns)
        selected << QStringLiteral("quote(%1)").arg(QuoteIdentifier(column));
    const std::shared_ptr<IRecordSet> records = database.GetRecordSet(
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), QuoteIdentifier(table)));
    TRows rows;
    for (int row = 0; row < records->GetRecordCount(); ++row)
        for (int c = 0; c < columns.size(); ++c)
            rows[records->GetValue(row, 0)][columns[c].toLower()] = records->GetValue(row, c + 1);
    return rows;
}

/// The columns as the engine reports them: "name type notnull pk" each.
inline QStringList EngineColumns(TDLSQLiteDatabase &database, const QString &table)
{
    const std::shared_ptr<IRecordSet> records =
        database.GetRecordSet(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)));
    QStringList columns;
    for (int row = 0; row < records->GetRecordCount(); ++row)
        columns << QStringLiteral("%1 %2 %3 %4")
                       .arg(records->GetValueByName(row, QStringLiteral("name")),
                            records->GetValueByName(row, QStringLiteral("type")).toUpper(),
                            records->GetValueByName(row, QStringLiteral("notnull")),
                            records->GetValueByName(row, QStringLiteral("pk")) == QLatin1StringView("0")
                                ? QStringLiteral("0")
                                : QStringLiteral("key"));
    return columns;
}

/// The same description from the destination (generated columns are not in table_info).
inline QStringList DesignColumns(const TSQLiteTableInfo &table)
{
    QStringList columns;
    for (const TBaseFieldInfo *column : *table.Fields()) {
        const auto *field = qobject_cast<const TSQLiteFieldInfo *>(column);
        if (field && !field->GeneratedExpr().isEmpty())
            continue;
        bool key = false;
        for (const TSQLiteIndexFieldInfo *keyColumn : *table.PrimaryKeyColumns())
            key = key || keyColumn->FieldName().compare(column->FieldName().Value, Qt::CaseInsensitive) == 0;
        columns << QStringLiteral("%1 %2 %3 %4")
                       .arg(column->FieldName().Value, column->FullSQLType().toUpper(),
                            // The key of a WITHOUT ROWID table is NOT NULL whatever it declares.
                            column->NotNull() || (key && table.WithoutRowID()) ? QStringLiteral("1")
                                                                               : QStringLiteral("0"),
                            key ? QStringLiteral("key") : QStringLiteral("0"));
    }
    return columns;
}

inline QStringList SortedNames(TDLSQLiteDatabase &database, const QString &sql)
{
    QStringList names;
    database.GetValues(sql, names);
    names.sort(Qt::CaseInsensitive);
    return names;
}

/// The indexes made by CREATE INDEX, as index_list reports them.
inline QStringList CreatedIndexNames(TDLSQLiteDatabase &database, const QString &table)
{
    const std::shared_ptr<IRecordSet> records =
        database.GetRecordSet(QStringLiteral("PRAGMA index_list(%1)").arg(QuoteIdentifier(table)));
    QStringList names;
    for (int row = 0; row < records->GetRecordCount(); ++row)
        if (records->GetValueByName(row, QStringLiteral("origin")) == QLatin1StringView("c"))
            names << records->GetValueByName(row, QStringLiteral("name"));
    names.sort(Qt::CaseInsensitive);
    return names;
}

inline QStringList DesignIndexNames(const TSQLiteTableInfo &table)
{
    QStringList names;
    for (const TBaseIndexInfo *index : *table.Indexes())
        names << index->IndexName().Value;
    names.sort(Qt::CaseInsensitive);
    return names;
}

inline QStringList DesignTriggerNames(const TSQLiteTableInfo &table)
{
    QStringList names;
    for (const TBaseTriggerInfo *trigger : *table.Triggers())
        names << trigger->TriggerName().Value;
    names.sort(Qt::CaseInsensitive);
    return names;
}

/// Runs the script on the fixture's database and checks the result against the destination:
/// columns, keys, indexes and triggers read back from the engine, the rows with their keys and
/// the values the mapping carries, and an intact database.
inline void VerifyAppliedScript(TEditorFixture &fixture, const QStringList &script)
{
    TDLSQLiteDatabase &database = *fixture.Database;
    const TSQLiteTableInfo &dest = *fixture.Dest;
    const TSQLiteTableInfo *source = fixture.Source;
    const bool byRowID = source && !source->WithoutRowID() && !dest.WithoutRowID();
    TRows before;
    if (source)
        before = ReadRows(database, source->TableName(), byRowID);

    database.Execute(script.join(QString()));

    const QString name = dest.TableName();
    QCOMPARE(EngineColumns(database, name), DesignColumns(dest));
    QCOMPARE(CreatedIndexNames(database, name), DesignIndexNames(dest));
    QCOMPARE(SortedNames(database, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                                                  "tbl_name = %1")
                                       .arg(SQLStringLiteral(name))),
             DesignTriggerNames(dest));
    QCOMPARE(database.GetStringValue(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    if (!source)
        return;

    const TRows after = ReadRows(database, name, byRowID);
    QCOMPARE(after.keys(), before.keys());
    for (const TColumnMapping *mapping : fixture.Editor.ColumnMapping()) {
        const auto *field = qobject_cast<const TSQLiteFieldInfo *>(dest.FieldByName(mapping->DestField()));
        if (mapping->IsRowID() || !field || !field->GeneratedExpr().isEmpty())
            continue;
        for (const QString &key : before.keys())
            QCOMPARE(after[key].value(mapping->DestField().toLower()),
                     before[key].value(mapping->SourceField().toLower()));
    }
}

} // namespace Tallowin::Test
