// The synchronisation script of TDataComparer: removals, changes and additions, with the tables
// in foreign-key order.

#include "compare/DataCompareSQL_p.h"
#include "compare/DataCompareText.h"
#include "compare/TCompareQuery_p.h"
#include "compare/TDataComparer.h"
#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QScopeGuard>
#include <QSet>

namespace Tallowin {

using namespace DataCompareSQL;

namespace {

/// The table as the script names it: no schema, the configured quoting.
QString ScriptTable(const TTableComparison &table)
{
    // The first argument is the schema. It stays empty because cmp_other exists only on the
    // comparer's own connection, so a script naming it would fail elsewhere.
    return QuoteObjectName(QString(), table.TableName);
}

/// "k is literal" for every key column, the literals read from the query's columns from first.
QString KeyCondition(const QStringList &keys, const TCompareQuery &query, int first)
{
    // "is" rather than "=" lets a NULL in a key column find its row, since "k = null" is never
    // true in SQL. The query must return the key columns side by side in the order of keys: with
    // keys a, b and first 0, a is paired with column 0 and b with column 1.
    QStringList parts;
    for (int i = 0; i < keys.size(); ++i)
        parts.append(Column(keys.at(i)) + QStringLiteral(" is ") + SQLLiteral(query.Text(first + i)));
    return parts.join(QStringLiteral(" and "));
}

} // namespace

// Returns indexes into FTables, parents before the tables that reference them as far as cycles
// permit. SyncScript walks the list forwards for changes and additions and backwards for removals.
// With orders at index 0 referencing customers at index 1, the result is 1, 0. Skipped tables are
// left out.
QList<int> TDataComparer::OrderTablesByForeignKeys()
{
    QList<int> pending;
    QSet<QString> compared;
    for (int i = 0; i < int(FTables.size()); ++i) {
        if (FTables.at(i)->Skipped)
            continue;
        pending.append(i);
        // Lower case on both sides of the lookup, because SQLite table names ignore case and a
        // foreign key may spell its parent differently.
        compared.insert(FTables.at(i)->TableName.toLower());
    }
    QHash<int, QStringList> parents;
    for (const int index : std::as_const(pending)) {
        const QString &name = FTables.at(index)->TableName;
        QStringList list;
        try {
            TCompareQuery query(*FDatabase,
                                TablePragma(QStringLiteral("main"), QStringLiteral("foreign_key_list"), name));
            // id, seq, table, from, to, on_update, on_delete, match
            while (query.Next()) {
                const QString parent = query.Text(2);
                // A table that references itself would wait for itself and never become ready, so
                // it does not count as its own parent. A key over several columns gives one row
                // per column; the repeated parent does no harm to the check below.
                if (!parent.isEmpty() && parent.compare(name, Qt::CaseInsensitive) != 0)
                    list.append(parent.toLower());
            }
        } catch (const ECustomException &) {
            // A table whose keys cannot be read counts as having no parents.
            list.clear();
        }
        parents.insert(index, list);
    }

    QList<int> order;
    QSet<QString> done;
    bool moved = true;
    // A pass that places nothing ends the loop. What is still pending then belongs to a cycle or
    // depends on a table in one.
    while (moved && !pending.isEmpty()) {
        moved = false;
        // From the last pending table to the first.
        for (qsizetype i = pending.size() - 1; i >= 0; --i) {
            const int index = pending.at(i);
            const QStringList &list = parents.value(index);
            const bool ready = std::all_of(list.begin(), list.end(), [&](const QString &parent) {
                return done.contains(parent) || !compared.contains(parent);
            });
            if (!ready)
                continue;
            order.append(index);
            done.insert(FTables.at(index)->TableName.toLower());
            pending.removeAt(i);
            moved = true;
        }
    }
    // Foreign-key cycles, in their remaining order.
    order.append(pending);
    return order;
}

void TDataComparer::WriteDeletes(const TTableComparison &table, QStringList &lines)
{
    // WriteInserts selects all left rows for such a table, so no single rows need to be found
    // here.
    if (table.RewrittenWholesale()) {
        lines.append(QStringLiteral("delete from %1;").arg(ScriptTable(table)));
        return;
    }
    // Without a key no condition can name a single row, so a remark stands in for the statements.
    if (!table.HasKey()) {
        lines.append(QStringLiteral("-- %1 row(s) only in the database on the right; no primary key, so no DELETE can "
                                    "be written.")
                         .arg(table.OnlyInRight));
        return;
    }
    const QString keys = ColumnList(table.KeyColumns, QString(), true);
    // Right keys minus left keys: with 1, 2, 3 on the right and 2, 3, 4 on the left, only key 1 is
    // deleted.
    TCompareQuery query(*FDatabase, QStringLiteral("select ") + keys + QStringLiteral(" from ") + RightTable(table) +
                                        QStringLiteral(" except select ") + keys + QStringLiteral(" from ") +
                                        LeftTable(table));
    const QString prefix = QStringLiteral("delete from ") + ScriptTable(table) + QStringLiteral(" where ");
    while (query.Next())
        lines.append(prefix + KeyCondition(table.KeyColumns, query, 0) + u';');
}

// Joins the rows whose key exists on both sides and writes at most one UPDATE per row, setting
// only columns whose literals differ. The query returns the keys, then the left data columns, then
// the right comparable columns; all indexes below rest on that order.
void TDataComparer::WriteUpdates(const TTableComparison &table, QStringList &lines)
{
    const QStringList &keys = table.KeyColumns;
    const QStringList &data = table.DataColumns;
    const QStringList &comparable = table.ComparableColumns;
    const QString rightColumns =
        comparable.isEmpty() ? QString() : QStringLiteral(", ") + ColumnList(comparable, QStringLiteral("r."), true);
    // A column to fill has no right value to test, so one such column makes the query read all
    // matched rows. Otherwise "is not" finds the differing rows and treats NULL against a value as
    // a difference, where "<>" would give NULL and lose the row.
    const QString where = table.HasColumnsToFill() ? QStringLiteral("1 = 1")
                                                   : ColumnPairs(comparable, QStringLiteral("l"), QStringLiteral("r"),
                                                                 QStringLiteral("is not"), QStringLiteral(" or "));
    TCompareQuery query(
        *FDatabase, QStringLiteral("select ") + ColumnList(keys, QStringLiteral("l."), true) + QStringLiteral(", ") +
                        ColumnList(data, QStringLiteral("l."), true) + rightColumns + QStringLiteral(" from ") +
                        LeftTable(table) + QStringLiteral(" as l join ") + RightTable(table) +
                        QStringLiteral(" as r on ") + KeyMatch(keys, QStringLiteral("l"), QStringLiteral("r")) +
                        QStringLiteral(" where ") + where);
    // Where each data column's right literal is (-1: a column to fill).
    const int k = int(keys.size());
    const int d = int(data.size());
    QList<int> rightIndex;
    // With one key, data columns id, name, note and comparable columns id, note, k + d is 4: id
    // maps to 4, name to -1 and note to 5.
    for (const QString &name : data) {
        const qsizetype found = comparable.indexOf(name);
        rightIndex.append(found >= 0 ? k + d + int(found) : -1);
    }
    const QString prefix = QStringLiteral("update ") + ScriptTable(table) + QStringLiteral(" set ");
    while (query.Next()) {
        QStringList assignments;
        for (int i = 0; i < d; ++i) {
            // The join has already matched the key columns, and the statement finds its row by
            // them, so they are not assigned.
            if (HasName(keys, data.at(i)))
                continue;
            const QString left = query.Text(k + i);
            // A column to fill (-1) has no right literal and is therefore assigned in each row.
            if (rightIndex.at(i) >= 0 && left == query.Text(rightIndex.at(i)))
                continue;
            assignments.append(Column(data.at(i)) + QStringLiteral(" = ") + SQLLiteral(left));
        }
        // An UPDATE with an empty set list would not be valid SQL.
        if (assignments.isEmpty())
            continue;
        lines.append(prefix + assignments.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                     KeyCondition(keys, query, 0) + u';');
    }
}

void TDataComparer::WriteInserts(const TTableComparison &table, QStringList &lines)
{
    const QStringList &data = table.DataColumns;
    QString sql;
    // A table missing on the right cannot be queried there, and one rewritten wholesale needs all
    // its left rows, so neither is compared with the right side.
    if (table.MissingOnTheRight || table.RewrittenWholesale()) {
        sql =
            QStringLiteral("select ") + ColumnList(data, QString(), true) + QStringLiteral(" from ") + LeftTable(table);
    } else if (table.HasKey()) {
        // Only keys absent on the right are taken; a row whose key exists there with other values
        // belongs to WriteUpdates.
        sql = QStringLiteral("select ") + ColumnList(data, QStringLiteral("l."), true) + QStringLiteral(" from ") +
              LeftTable(table) + QStringLiteral(" as l where not exists (select 1 from ") + RightTable(table) +
              QStringLiteral(" as r where ") + KeyMatch(table.KeyColumns, QStringLiteral("l"), QStringLiteral("r")) +
              u')';
    } else {
        // Without a key the whole row is its identity, so a left row that differs from the right
        // in one column counts as new.
        const QString columns = ColumnList(data, QString(), true);
        sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + LeftTable(table) +
              QStringLiteral(" except select ") + columns + QStringLiteral(" from ") + RightTable(table);
    }
    // Naming the columns ties each value to its column whatever the column order of the right
    // table; the select list uses the same data order.
    const QString prefix = QStringLiteral("insert into ") + ScriptTable(table) + QStringLiteral(" (") +
                           ColumnList(data, QString()) + QStringLiteral(") values (");
    TCompareQuery query(*FDatabase, sql);
    const int d = int(data.size());
    while (query.Next()) {
        QStringList values;
        values.reserve(d);
        for (int i = 0; i < d; ++i)
            values.append(SQLLiteral(query.Text(i)));
        lines.append(prefix + values.join(QStringLiteral(", ")) + QStringLiteral(");"));
    }
}

// Needs the FTables of an earlier Compare: their counts decide which tables are queried, while the
// rows themselves are read from the files again. The statements are only collected as text, not
// executed.
QString TDataComparer::SyncScript()
{
    // Set up before OpenConnection, so the connection is closed on each way out, including an
    // exception from opening or from a query.
    const auto close = qScopeGuard([this] { CloseConnection(); });
    OpenConnection();
    const QList<int> order = OrderTablesByForeignKeys();
    // The member pointer selects the count, so one test serves all three parts.
    const auto hasPart = [this](int index, qint32 TTableComparison::*count) {
        const TTableComparison &table = *FTables.at(index);
        return !table.Skipped && table.Total() > 0 && table.*count > 0;
    };
    // Removals come first, so a unique value held by a row that goes is free before a changed or
    // added row takes it.
    QStringList lines{QStringLiteral("-- Rows to remove")};
    // Tables that reference others lose their rows first.
    for (qsizetype i = order.size() - 1; i >= 0; --i) {
        if (!hasPart(order.at(i), &TTableComparison::OnlyInRight))
            continue;
        const TTableComparison &table = *FTables.at(order.at(i));
        lines.append(QStringLiteral("-- ") + table.TableName);
        WriteDeletes(table, lines);
    }
    lines << QString() << QStringLiteral("-- Rows to change");
    for (const int index : order) {
        if (!hasPart(index, &TTableComparison::Different))
            continue;
        lines.append(QStringLiteral("-- ") + FTables.at(index)->TableName);
        WriteUpdates(*FTables.at(index), lines);
    }
    lines << QString() << QStringLiteral("-- Rows to add");
    for (const int index : order) {
        if (!hasPart(index, &TTableComparison::OnlyInLeft))
            continue;
        lines.append(QStringLiteral("-- ") + FTables.at(index)->TableName);
        WriteInserts(*FTables.at(index), lines);
    }
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Detects a script without content. Both headings removed below are 17 characters long; if no
    // table was written, only line breaks and the third heading remain. A table's name line is
    // enough to keep the script, even when just a remark follows it.
    QString rest = text;
    rest.remove(rest.indexOf(QLatin1String("-- Rows to remove")), 17);
    rest.remove(rest.indexOf(QLatin1String("-- Rows to change")), 17);
    if (rest.trimmed() == QLatin1String("-- Rows to add"))
        return {};
    return text;
}

} // namespace Tallowin
