// Helpers of the schema comparison and migration tests: two file databases built from inline
// SQL with their live schema models, and the check that runs a migration script on the right
// file the way the compare window runs it and then compares the result with the left.
#pragma once

#include "compare/SchemaComparison.h"
#include "compare/SchemaMigration.h"
#include "schema/LiveSchemaTestSupport.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TSQLiteTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sqlite/IRecordSet.h"

#include <QMap>
#include <QTest>

#include <memory>

namespace Tallowin::Test {

/// One database file with its schema model read from it.
struct TModelOnFile
{
    TModelOnFile(const QString &fileName, const QString &setup)
        : Database(OpenFileDatabase(fileName, setup)), Model(std::make_unique<TDLSQLiteMetadata>())
    {
        Connect();
    }

    /// A fresh model over the file as it is now.
    void Reload()
    {
        Model = std::make_unique<TDLSQLiteMetadata>();
        Connect();
    }

    std::unique_ptr<TDLSQLiteDatabase> Database;
    std::unique_ptr<TDLSQLiteMetadata> Model;

private:
    void Connect()
    {
        Model->SetDatabase(Database.get());
        Model->DatabaseAfterConnect(Database.get());
    }
};

struct TSchemaPair
{
    TSchemaPair(const QString &leftSQL, const QString &rightSQL)
        : Left(Files.NewFile(), leftSQL), Right(Files.NewFile(), rightSQL)
    {}

    TDatabaseFiles Files;
    TModelOnFile Left;
    TModelOnFile Right;
};

/// "kind presence structure data leftName/rightName note" per object, one line each.
inline QString KindName(TCompareObjectKind kind)
{
    switch (kind) {
    case TCompareObjectKind::cokTable:
        return QStringLiteral("table");
    case TCompareObjectKind::cokView:
        return QStringLiteral("view");
    case TCompareObjectKind::cokVirtualTable:
        return QStringLiteral("vtable");
    case TCompareObjectKind::cokTrigger:
        return QStringLiteral("trigger");
    }
    return QString();
}

inline QStringList DescribeObjects(const TComparison &comparison)
{
    static const QStringList presences{QStringLiteral("both"), QStringLiteral("left"), QStringLiteral("right")};
    static const QStringList verdicts{QStringLiteral("-"), QStringLiteral("same"), QStringLiteral("differs")};
    QStringList lines;
    for (const auto &object : comparison.Objects()) {
        QString line = QStringLiteral("%1 %2/%3 %4 %5")
                           .arg(KindName(object->Kind()), object->LeftName(), object->RightName(),
                                presences.at(static_cast<int>(object->Presence())),
                                verdicts.at(static_cast<int>(object->Structure())));
        if (!object->Note().isEmpty())
            line += QStringLiteral(" (") + object->Note() + QLatin1Char(')');
        lines << line;
    }
    return lines;
}

/// "kind category name: left | right" per difference of every object.
inline QStringList DescribeDifferences(const TComparison &comparison)
{
    static const QStringList kinds{QStringLiteral("added"), QStringLiteral("removed"), QStringLiteral("changed")};
    static const QStringList categories{QStringLiteral("column"), QStringLiteral("index"), QStringLiteral("constraint"),
                                        QStringLiteral("option"), QStringLiteral("definition")};
    QStringList lines;
    for (const auto &object : comparison.Objects())
        for (const auto &difference : object->Differences())
            lines << QStringLiteral("%1 %2 %3: %4 | %5")
                         .arg(kinds.at(static_cast<int>(difference->Kind())),
                              categories.at(static_cast<int>(difference->Category())), difference->Name(),
                              difference->LeftText(), difference->RightText());
    return lines;
}

/// The rows of an ordinary table by their id column, each shared column's value as quote() writes it.
inline QMap<QString, QStringList> ReadKeptRows(TDLSQLiteDatabase &database, const QString &table,
                                               const QStringList &columns)
{
    QStringList selected{QStringLiteral("quote(id)")};
    for (const QString &column : columns)
        selected << QStringLiteral("quote(%1)").arg(QuoteIdentifier(column));
    const std::shared_ptr<IRecordSet> records = database.GetRecordSet(
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), QuoteIdentifier(table)));
    QMap<QString, QStringList> rows;
    for (int row = 0; row < records->GetRecordCount(); ++row) {
        QStringList values;
        for (int c = 1; c <= columns.size(); ++c)
            values << records->GetValue(row, c);
        rows.insert(records->GetValue(row, 0), values);
    }
    return rows;
}

/// The stored (not generated) column names of a table, lower-cased.
inline QStringList StoredColumns(TDLSQLiteDatabase &database, const QString &table)
{
    QStringList columns;
    const std::shared_ptr<IRecordSet> records =
        database.GetRecordSet(QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)));
    for (int row = 0; row < records->GetRecordCount(); ++row)
        columns << records->GetValueByName(row, QStringLiteral("name")).toLower();
    return columns;
}

/// Runs the script on the right file with foreign keys off inside one savepoint, then checks
/// that the right now compares equal to the left, that the file is intact and that every row
/// of every ordinary table both sides had kept its id and its shared columns' values.
inline void VerifyMigration(TSchemaPair &pair, const QStringList &script)
{
    TDLSQLiteDatabase &right = *pair.Right.Database;
    struct TKept
    {
        QString Table;
        QStringList Columns;
        QMap<QString, QStringList> Rows;
    };
    QList<TKept> kept;
    for (const TBaseTableInfo *table : *pair.Right.Model->Tables()) {
        const auto *sqliteTable = qobject_cast<const TSQLiteTableInfo *>(table);
        if (table->IsSystemTable() || (sqliteTable && sqliteTable->IsShadow()) ||
            !FindCompareTable(*pair.Left.Model, table->TableName()))
            continue;
        const QStringList rightColumns = StoredColumns(right, table->TableName());
        if (!rightColumns.contains(QStringLiteral("id")))
            continue;
        QStringList shared;
        for (const QString &column : StoredColumns(*pair.Left.Database, table->TableName()))
            if (rightColumns.contains(column) && column != QLatin1StringView("id"))
                shared << column;
        kept << TKept{table->TableName(), shared, ReadKeptRows(right, table->TableName(), shared)};
    }

    right.Execute(QStringLiteral("PRAGMA foreign_keys = OFF;"));
    right.Execute(QStringLiteral("SAVEPOINT tallowin_migration;\r\n") + script.join(QStringLiteral("\r\n")) +
                  QStringLiteral("\r\nRELEASE tallowin_migration;"));
    pair.Right.Reload();

    TComparison after;
    CompareDatabases(*pair.Left.Model, *pair.Right.Model, after);
    QCOMPARE(DescribeDifferences(after).join(QLatin1Char('\n')), QString());
    for (const auto &object : after.Objects())
        QVERIFY2(object->Presence() == TComparePresence::cpBoth && object->Structure() == TCompareVerdict::cvSame,
                 qPrintable(DescribeObjects(after).join(QLatin1Char('\n'))));
    QCOMPARE(right.GetStringValue(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    for (const TKept &table : kept)
        QCOMPARE(ReadKeptRows(right, table.Table, table.Columns), table.Rows);
}

} // namespace Tallowin::Test
