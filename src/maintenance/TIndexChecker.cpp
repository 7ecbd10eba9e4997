/*
 * Compares indexes of ordinary tables with the tables themselves by SQL and records the rows found
 * on one side only. Execute counts the indexes for the progress total, hooks the connection's
 * progress callback and walks schemas and tables. CheckTable decides whether a table can be read
 * and passes its indexes to CompareIndex, which builds two selects with the same column list and
 * has ListDifference run their EXCEPT in both directions. Findings collect in FProblems. A cancel
 * from either progress handler sets FCancelled, which the loops test between steps, and
 * FCurrentObject, FPosition and FTotal feed the progress events.
 */
#include "maintenance/TIndexChecker.h"

#include "foundation/ECustomException.h"
#include "maintenance/MaintenanceChecks_p.h"
#include "schema/SQLGeneration.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "values/TFormatSettings.h"

#include <QScopeGuard>

namespace Tallowin {

using namespace MaintenanceChecks;

namespace {

// Engine progress calls between two progress events of a long query.
constexpr int TicksPerEvent = 200;

/// A whole number with the user's thousands separator and no decimals.
QString WithThousands(qint64 value)
{
    // Separators go in from the right, so earlier insertions do not shift the later positions. For
    // 1234567 they land at 4 and then at 1, giving 1,234,567 with a comma as separator. The sign
    // is kept out until the end so that it never counts as a digit.
    const QChar separator = UserFormatSettings().ThousandSeparator;
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? u'-' + digits : digits;
}

// One row of index_xinfo. Cid is the column's number in the table, -1 for the rowid and -2 for an
// expression; the last two are not looked up by Name.
struct TIndexColumnInfo
{
    int Cid = 0;
    QString Name;
};

} // namespace

// What index_list tells about one index, together with the table's primary key index, which
// CompareIndex needs to read a table without rowid from the table side.
struct TIndexChecker::TIndexEntry
{
    QString Name;
    QString Origin;
    bool Partial = false;
    /// The table's "pk" index, empty when it has none.
    QString PrimaryKeyIndex;
};

TIndexProblem::TIndexProblem(TIndexProblemKind kind, const QString &databaseName, const QString &tableName,
                             const QString &indexName, const QString &detail)
    : FKind(kind), FDatabaseName(databaseName), FTableName(tableName), FIndexName(indexName), FDetail(detail)
{}

TIndexChecker::TIndexChecker(TDLSQLiteDatabase &database) : FDatabase(database) {}

TIndexChecker::~TIndexChecker()
{
    // The hooked lambda captures this, so it must not stay on the connection after the checker is
    // gone. After a finished run this call does nothing.
    UnhookProgress();
}

void TIndexChecker::HookProgress()
{
    // The old handler has to be saved before ours replaces it; in the other order EngineProgress
    // would end up calling itself.
    FSavedOnProgress = FDatabase.OnProgress;
    FTickCount = 0;
    FDatabase.OnProgress = [this](TDLSQLiteDatabase *sender, bool &continueRunning) {
        EngineProgress(sender, continueRunning);
    };
    FProgressHooked = true;
}

void TIndexChecker::UnhookProgress()
{
    // Both the scope guard in Execute and the destructor come here. Without this test the second
    // call would overwrite the connection's handler with the emptied FSavedOnProgress.
    if (!FProgressHooked)
        return;
    FDatabase.OnProgress = FSavedOnProgress;
    FSavedOnProgress = nullptr;
    FProgressHooked = false;
}

// Runs inside a query, on each progress call of the engine. It repeats our own event for the
// current object at every 200th call, then lets the replaced handler decide too, and answers the
// engine with the combined result.
void TIndexChecker::EngineProgress(TDLSQLiteDatabase *sender, bool &continueRunning)
{
    if (++FTickCount >= TicksPerEvent) {
        FTickCount = 0;
        RaiseProgress(FCurrentObject);
    }
    // The replaced handler is not asked once the run is cancelled. Otherwise it starts from true,
    // so a handler that leaves its argument alone lets the query go on.
    bool goOn = !FCancelled;
    if (goOn && FSavedOnProgress) {
        FSavedOnProgress(sender, goOn);
        // The caller's own handler asked to stop: the whole run ends, not only this statement.
        if (!goOn)
            FCancelled = true;
    }
    continueRunning = goOn;
}

void TIndexChecker::RaiseProgress(const QString &objectName)
{
    // Kept so that EngineProgress can repeat the event during a long query. EngineProgress passes
    // FCurrentObject itself, which makes this a self-assignment that QString allows.
    FCurrentObject = objectName;
    if (AsksToCancel(OnProgress, this, objectName, FPosition, FTotal))
        FCancelled = true;
}

// Reads names and statements from the schema table and drops the engine's own sqlite_ tables,
// virtual tables, and names that GetTableNames does not return.
QStringList TIndexChecker::OrdinaryTables(const QString &schema)
{
    QStringList tables;
    QStringList userTables;
    FDatabase.SchemaQueries().GetTableNames(schema, userTables, false, false, false);
    const auto rows = FDatabase.GetRecordSet(
        QStringLiteral("select name, sql from %1 where type = 'table'").arg(MasterTable(schema)));
    for (const QStringList &row : rows->GetRecords()) {
        const QString name = row.value(0);
        const QString sql = row.value(1);
        if (name.left(7).compare(QLatin1String("sqlite_"), Qt::CaseInsensitive) == 0)
            continue;
        // Leading white space is skipped so that the prefix test starts at the first word.
        QStringView text(sql);
        while (!text.isEmpty() && text.front().isSpace())
            text = text.mid(1);
        if (text.left(14).compare(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive) == 0)
            continue;
        // The shadow tables of a virtual table belong to its module, which keeps them consistent.
        if (!userTables.contains(name, Qt::CaseInsensitive))
            continue;
        tables.append(name);
    }
    return tables;
}

void TIndexChecker::Execute()
{
    FProblems.clear();
    FCancelled = false;
    FPosition = 0;
    FTotal = 0;
    FCurrentObject.clear();
    const QStringList schemas = SchemaNames(FDatabase);
    // A first pass only counts, so that the events can carry the total from the start. It runs
    // before the hook is set, and an error here leaves Execute with the connection's handler
    // untouched.
    for (const QString &schema : schemas)
        for (const QString &table : OrdinaryTables(schema))
            FTotal += FDatabase
                          .GetRecordSet(QStringLiteral("pragma %1.index_list(%2)")
                                            .arg(QuoteIdentifierIfNeeded(schema), EncloseIdentifier(table)))
                          ->GetRecordCount();

    HookProgress();
    // Puts the old handler back on the early return and when an exception leaves the loops, too.
    const auto restore = qScopeGuard([this] { UnhookProgress(); });
    for (const QString &schema : schemas) {
        for (const QString &table : OrdinaryTables(schema)) {
            if (FCancelled)
                return;
            CheckTable(schema, table);
        }
    }
}

void TIndexChecker::CheckTable(const QString &schema, const QString &table)
{
    const QString quotedSchema = QuoteIdentifierIfNeeded(schema);
    const auto list =
        FDatabase.GetRecordSet(QStringLiteral("pragma %1.index_list(%2)").arg(quotedSchema, EncloseIdentifier(table)));
    // Leaving here saves the row count, which may have to scan the whole table.
    if (list->GetRecordCount() == 0)
        return;

    // The table itself is counted: answered from a covering index, one damaged index page would
    // fail the count and hide the table's healthy indexes.
    qint64 rows = 0;
    QString countError;
    // With a limit of 0 or less no count is made; rows stays 0 and countError stays empty, so the
    // indexes go straight to the comparison.
    if (FMaxTableRows > 0) {
        try {
            rows = FDatabase
                       .GetStringValue(
                           QStringLiteral("select count(*) from %1 not indexed").arg(QuoteObjectName(schema, table)))
                       .toLongLong();
        } catch (const ECustomException &error) {
            countError = FirstLine(error.Message());
        }
    }
    // The limit itself is still allowed: at 1,000,000 a table of 1,000,000 rows is compared and
    // one of 1,000,001 is not.
    const bool tooLarge = FMaxTableRows > 0 && rows > FMaxTableRows;
    // Found in a loop of its own because an index listed before the primary key needs the name as
    // well.
    QString primaryKeyIndex;
    for (int row = 0; row < list->GetRecordCount(); ++row)
        if (list->GetValueByName(row, QStringLiteral("origin")).compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0)
            primaryKeyIndex = list->GetValueByName(row, QStringLiteral("name"));

    for (int row = 0; row < list->GetRecordCount(); ++row) {
        if (FCancelled)
            return;
        TIndexEntry index;
        index.Name = list->GetValueByName(row, QStringLiteral("name"));
        index.Origin = list->GetValueByName(row, QStringLiteral("origin"));
        index.Partial = list->GetValueByName(row, QStringLiteral("partial")) == QLatin1String("1");
        index.PrimaryKeyIndex = primaryKeyIndex;
        // Counted before the decision below, so that an index left unchecked still moves the
        // position towards FTotal.
        ++FPosition;
        RaiseProgress(QuoteObjectName(schema, index.Name));
        // The event just raised may have set the flag, and the comparison should not start then.
        if (FCancelled)
            return;
        // A failed count concerns the whole table, so the same reason is recorded for each of its
        // indexes.
        if (!countError.isEmpty()) {
            AddProblem(TIndexProblemKind::ipkNotChecked, schema, table, index.Name, countError);
        } else if (tooLarge) {
            AddProblem(TIndexProblemKind::ipkNotChecked, schema, table, index.Name,
                       QStringLiteral("The table holds %1 rows; this check reads at most %2 in one pass. Its indexes "
                                      "were left unchecked.")
                           .arg(WithThousands(rows), WithThousands(FMaxTableRows)));
        } else {
            // Caught per index, so that one damaged index does not keep the remaining ones from
            // being checked.
            try {
                CompareIndex(schema, table, index);
            } catch (const ECustomException &error) {
                AddProblem(TIndexProblemKind::ipkNotChecked, schema, table, index.Name, FirstLine(error.Message()));
            }
        }
    }
}

// Ends either in a not-checked problem that gives the reason, in a silent return for an index that
// is the table itself, or in the two EXCEPT queries. EXCEPT matches columns by position, so both
// selects must use the same list in the same order.
void TIndexChecker::CompareIndex(const QString &schema, const QString &table, const TIndexEntry &index)
{
    const QString quotedSchema = QuoteIdentifierIfNeeded(schema);
    const auto notChecked = [&](const QString &reason) {
        AddProblem(TIndexProblemKind::ipkNotChecked, schema, table, index.Name, reason);
    };

    // 1. Key columns and row-identity columns, in index order.
    std::vector<TIndexColumnInfo> keyColumns;
    // The columns that the engine appends to an index to find the row: the rowid, or primary key
    // columns in a table without rowid.
    std::vector<TIndexColumnInfo> identityColumns;
    bool hasRowid = false;
    int expressionCount = 0;
    const auto xinfo = FDatabase.GetRecordSet(
        QStringLiteral("pragma %1.index_xinfo(%2)").arg(quotedSchema, EncloseIdentifier(index.Name)));
    for (int row = 0; row < xinfo->GetRecordCount(); ++row) {
        TIndexColumnInfo column{xinfo->GetValueByName(row, QStringLiteral("cid")).toInt(),
                                xinfo->GetValueByName(row, QStringLiteral("name"))};
        // For an index on (a, lower(b)) of a rowid table where a is the first column, the rows
        // have the cids 0, -2 and -1. The first two are key columns and the last is the identity,
        // so expressionCount becomes 1 and hasRowid true.
        if (column.Cid == -1)
            hasRowid = true;
        else if (column.Cid == -2)
            ++expressionCount;
        if (xinfo->GetValueByName(row, QStringLiteral("key")) == QLatin1String("1"))
            keyColumns.push_back(column);
        else
            identityColumns.push_back(column);
    }

    // 2. The primary key of a table without rowid is the table itself.
    if (index.Origin.compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0 && !hasRowid)
        return;
    // 3.
    if (identityColumns.empty()) {
        notChecked(QStringLiteral("The index has no row-identity columns, so its entries cannot be matched to rows."));
        return;
    }

    // 4. Expressions and the partial WHERE come from the index's own CREATE INDEX.
    QStringList expressions;
    QString where;
    // Other indexes can be described by column names alone. This also spares the automatic indexes
    // of UNIQUE and PRIMARY KEY constraints, which have no stored SQL.
    if (expressionCount > 0 || index.Partial) {
        const QString sql =
            FDatabase.GetStringValue(QStringLiteral("select sql from %1 where type = 'index' and name = %2")
                                         .arg(MasterTable(schema), SQLStringLiteral(index.Name)));
        if (sql.isEmpty()) {
            notChecked(QStringLiteral(
                "The index uses expressions, but its CREATE INDEX statement could not be read from the schema."));
            return;
        }
        const auto statement = TryParseStatement(sql);
        const auto *createIndex = dynamic_cast<const TCreateIndexStmt *>(statement.get());
        if (createIndex == nullptr) {
            notChecked(QStringLiteral(
                "The index uses expressions or a partial WHERE, but its CREATE INDEX statement could not be parsed."));
            return;
        }
        for (const auto &column : createIndex->Columns())
            if (column->Expr() != nullptr)
                expressions.append(column->ExprText());
        // addColumn hands the expressions out one after another, so a differing count would pair
        // them with the wrong index columns.
        if (expressions.size() != expressionCount) {
            notChecked(
                QStringLiteral("The index uses %1 expression column(s), but its CREATE INDEX statement yields %2.")
                    .arg(expressionCount)
                    .arg(expressions.size()));
            return;
        }
        if (index.Partial) {
            where = createIndex->Where() != nullptr ? createIndex->Where()->Text().trimmed() : QString();
            if (where.isEmpty()) {
                notChecked(QStringLiteral(
                    "The index is partial, but its WHERE clause could not be recovered from the schema."));
                return;
            }
        }
    }

    // 5. The column list: row identity first, then the key.
    QString rowidName;
    if (hasRowid) {
        QStringList tableColumns;
        const auto tableInfo = FDatabase.GetRecordSet(
            QStringLiteral("pragma %1.table_xinfo(%2)").arg(quotedSchema, EncloseIdentifier(table)));
        for (int row = 0; row < tableInfo->GetRecordCount(); ++row)
            tableColumns.append(tableInfo->GetValueByName(row, QStringLiteral("name")));
        // An ordinary column of the same name hides the rowid alias. In a table with a column
        // called rowid the query uses _rowid_ instead.
        for (const QString &candidate : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
            if (!tableColumns.contains(candidate, Qt::CaseInsensitive)) {
                rowidName = candidate;
                break;
            }
        }
        if (rowidName.isEmpty()) {
            notChecked(QStringLiteral("The table declares columns called rowid, _rowid_ and oid, so its row identity "
                                      "cannot be named in SQL."));
            return;
        }
    }
    QStringList columns;
    // Advances with each expression column, so key columns must pass through addColumn in index
    // order. Identity columns go first without disturbing this, since they are never expressions.
    qsizetype nextExpression = 0;
    const auto addColumn = [&](const TIndexColumnInfo &column) {
        if (column.Cid == -1)
            columns.append(rowidName);
        else if (column.Cid == -2)
            columns.append(u'(' + expressions.value(nextExpression++) + u')');
        else
            columns.append(EncloseIdentifier(column.Name));
    };
    // Kept without quoting because these names are for the problem text. Their order equals that
    // of the first selected columns, which is how ListDifference finds the values.
    QStringList identityNames;
    for (const TIndexColumnInfo &column : identityColumns) {
        addColumn(column);
        identityNames.append(column.Cid == -1 ? rowidName : column.Name);
    }
    for (const TIndexColumnInfo &column : keyColumns)
        addColumn(column);

    // 6. One query that may read only the index, one that may read only the table.
    const QString list = columns.join(QStringLiteral(", "));
    const QString target = QuoteObjectName(schema, table);
    const QString filter = where.isEmpty() ? QString() : QStringLiteral(" where ") + where;
    // INDEXED BY makes the statement fail if the index cannot be used, where the engine would
    // otherwise quietly choose another path. A partial index also needs its own WHERE here to be
    // usable, and the table side needs the same filter, or rows that the index rightly omits would
    // be listed as missing.
    const QString fromIndex =
        QStringLiteral("select %1 from %2 indexed by %3%4").arg(list, target, EncloseIdentifier(index.Name), filter);
    // NOT INDEXED on a table without rowid still lets the engine read a covering index, so there
    // the table side names the primary key, which is the table itself.
    const QString tableSource = !hasRowid && !index.PrimaryKeyIndex.isEmpty()
                                    ? QStringLiteral("indexed by ") + EncloseIdentifier(index.PrimaryKeyIndex)
                                    : QStringLiteral("not indexed");
    const QString fromTable = QStringLiteral("select %1 from %2 %3%4").arg(list, target, tableSource, filter);

    // 7. An index the engine reads together with the table proves nothing.
    bool covering = false;
    try {
        // Only the plan is produced here; the query itself does not run. The description is the
        // last field of each plan row.
        const auto plan = FDatabase.GetRecordSet(QStringLiteral("explain query plan ") + fromIndex);
        const int last = int(plan->GetFieldNames().size()) - 1;
        for (int row = 0; row < plan->GetRecordCount() && last >= 0 && !covering; ++row)
            covering = plan->GetValue(row, last).toUpper().contains(QLatin1String("COVERING INDEX"));
    } catch (const ECustomException &) {
        // If no plan can be made, the index is reported as not checked instead of being compared
        // on a guess.
        covering = false;
    }
    if (!covering) {
        notChecked(QStringLiteral("The engine will not read this index without also reading the table, so comparing "
                                  "the two would prove nothing."));
        return;
    }

    // 8. Both differences, each limited so that a badly broken index costs no more than a sound one.
    const int limit = FMaxProblemsPerIndex + 1;
    // Index minus table leaves entries without a row; the swapped query below leaves rows without
    // an entry. EXCEPT treats two NULLs as equal, so rows with NULL keys match, and the identity
    // columns keep rows with equal keys apart.
    ListDifference(schema, table, index.Name, TIndexProblemKind::ipkMissingFromTable,
                   QStringLiteral("%1 except %2 limit %3").arg(fromIndex, fromTable).arg(limit), identityNames);
    if (!FCancelled)
        ListDifference(schema, table, index.Name, TIndexProblemKind::ipkMissingFromIndex,
                       QStringLiteral("%1 except %2 limit %3").arg(fromTable, fromIndex).arg(limit), identityNames);
}

// Expects the identity columns to be the first columns of the query, in the order of
// identityNames; the key columns after them are compared but not shown.
void TIndexChecker::ListDifference(const QString &schema, const QString &table, const QString &index,
                                   TIndexProblemKind kind, const QString &sql, const QStringList &identityNames)
{
    const auto rows = FDatabase.GetRecordSet(sql);
    for (int row = 0; row < rows->GetRecordCount(); ++row) {
        if (FCancelled)
            return;
        // The query's limit is one above the maximum. With 100, row 100 counted from 0 is the
        // 101st, fetched only to show that there are more, and it becomes the closing note.
        if (row >= FMaxProblemsPerIndex) {
            AddProblem(
                kind, schema, table, index,
                QStringLiteral("... and more; only the first %1 are listed for this index.").arg(FMaxProblemsPerIndex));
            return;
        }
        QStringList pairs;
        // Named as written in the query: the engine calls every rowid alias "rowid", also where
        // the table has an ordinary column of that name.
        for (int column = 0; column < identityNames.size(); ++column)
            pairs.append(identityNames.at(column) + QStringLiteral(" = ") + rows->GetValue(row, column));
        AddProblem(kind, schema, table, index, pairs.join(QStringLiteral(", ")));
    }
}

void TIndexChecker::AddProblem(TIndexProblemKind kind, const QString &schema, const QString &table,
                               const QString &index, const QString &detail)
{
    FProblems.push_back(std::make_unique<TIndexProblem>(kind, schema, table, index, detail));
}

} // namespace Tallowin
