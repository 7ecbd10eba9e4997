/*
 * Explains each statement of a script through the connection and builds the plan with its
 * findings. Build follows the line numbers across the split pieces, fetches the plan rows, links
 * them into a tree of classified nodes and then walks that tree for findings. For a temporary
 * index, SuggestIndex reads the columns back out of the detail text and checks them against the
 * schema before it writes a CREATE INDEX statement. A failed explain is kept as the statement's
 * message, while a failed schema check just means no suggestion.
 */
#include "tabs/TQueryPlanBuilder.h"

#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sql/SplitSQLScript.h"
#include "sql/TCreateIndexStmt.h"
#include "sqlite/IRecordSet.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QCoreApplication>
#include <QHash>

#include <exception>
#include <optional>

namespace Tallowin {

namespace {

QString Translate(const char *text)
{
    return QCoreApplication::translate("TQueryPlan", text);
}

// Accepts ASCII letters, digits, "_" and "$", with no digit or "$" in front: "a1" passes, "1a" and
// the empty name do not. The names are cut out of plain detail text, so one with blanks or
// operators in it could not be told from the syntax around it.
bool IsPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool more = (c >= u'0' && c <= u'9') || c == u'$';
        if (!(letter || (i > 0 && more)))
            return false;
    }
    return true;
}

// Comments are not skipped: a statement that opens with a comment begins at the comment's line.
bool IsLeadingWhitespace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

QString MessageOf(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

// Columns of the detail's last "(...)": the "=" columns in order, then the first range column.
std::optional<QStringList> IndexColumnsOf(const QString &detail)
{
    const QString text = detail.trimmed();
    if (!text.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return std::nullopt;
    // Leaves out both parentheses: "(a=?)" has five characters, and the three from position 1 are
    // "a=?".
    QString columnText = text.mid(open + 1, text.size() - open - 2);
    // Each constraint gets its own line, so one split separates them whatever the case of the AND.
    columnText.replace(QStringLiteral(" AND "), QStringLiteral("\n"), Qt::CaseInsensitive);

    QStringList columns;
    QString rangeColumn;
    for (const QString &rawLine : columnText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        qsizetype op = -1;
        // The first operator character decides, so "b>=?" stops at ">" and counts as a range.
        for (qsizetype i = 0; i < line.size() && op < 0; ++i)
            if (line.at(i) == u'<' || line.at(i) == u'=' || line.at(i) == u'>')
                op = i;
        // One constraint that cannot be read discards the whole list, since an index on only some
        // of the columns would not be the one the plan described.
        if (op < 0)
            return std::nullopt;
        const QString name = line.left(op).trimmed();
        if (!IsPlainName(name))
            return std::nullopt;
        if (line.at(op) == u'=') {
            if (!columns.contains(name, Qt::CaseInsensitive))
                columns.append(name);
        } else if (rangeColumn.isEmpty()) {
            // Only the first range column is kept. SQLite cannot narrow a search by index columns
            // that come after a range, so it is also placed last: "(a=? AND b>? AND c=?)" gives a,
            // c, b.
            rangeColumn = name;
        }
    }
    if (!rangeColumn.isEmpty() && !columns.contains(rangeColumn, Qt::CaseInsensitive))
        columns.append(rangeColumn);
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

// Whether the table exists in exactly one attached database, and that one is main.
bool IsOnlyInMain(TDLSQLiteDatabase &connection, const QString &tableName)
{
    QStringList databases;
    connection.GetDatabaseNames(databases);
    // Without a list of databases, main alone is looked at.
    if (databases.isEmpty())
        databases.append(QStringLiteral("main"));
    int found = 0;
    QString foundIn;
    for (const QString &database : std::as_const(databases)) {
        // The name is qualified with its database, so that each one is asked about its own table.
        if (connection.TableExists(QuoteObjectName(database, tableName))) {
            ++found;
            foundIn = database;
        }
    }
    // The detail gives the table without its database. If main and an attached database both have
    // it, found is 2 and it is unclear which one was meant, so the answer is false.
    return found == 1 && foundIn.compare(QStringLiteral("main"), Qt::CaseInsensitive) == 0;
}

// Appends "_2", "_3" and so on until the name is free: with "idx_t_a" and "IDX_T_A_2" taken the
// result is "idx_t_a_3". Case is ignored because SQLite ignores it in index names.
QString FreeIndexName(TDLSQLiteDatabase &connection, const QString &baseName)
{
    QStringList taken;
    try {
        connection.SchemaQueries().GetIndexNames(taken, true);
    } catch (const std::exception &) {
        return baseName; // names that cannot be read cannot be avoided
    }
    QString name = baseName;
    for (int suffix = 2; taken.contains(name, Qt::CaseInsensitive); ++suffix)
        name = baseName + QStringLiteral("_") + QString::number(suffix);
    return name;
}

// Row columns by name, else by position: id first, parent second, detail last.
struct TPlanColumns
{
    qsizetype ID = 0;
    qsizetype Parent = 1;
    qsizetype Detail = 0;
};

// Names such as "id", "parent", "notused", "detail" give positions 0, 1 and 3.
std::optional<TPlanColumns> FindPlanColumns(const QStringList &names)
{
    if (names.isEmpty())
        return std::nullopt;
    const auto indexOf = [&names](const char *name, qsizetype fallback) {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return fallback;
    };
    TPlanColumns columns;
    columns.ID = indexOf("id", 0);
    columns.Parent = indexOf("parent", 1);
    columns.Detail = indexOf("detail", names.size() - 1);
    // Detail needs no check: it was either found in the list or is its last position. A single
    // unnamed column fails here, as the parent falls back to position 1.
    if (columns.ID >= names.size() || columns.Parent >= names.size())
        return std::nullopt;
    return columns;
}

// Text that is not a number becomes 0, which is also the parent SQLite gives to top-level rows.
int ToInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Relies on a parent's row coming before those of its children. With the rows (2, 0) and (5, 2),
// node 2 becomes a root and node 5 its child; a row whose parent has not been seen becomes a root,
// so no row is lost.
void BuildNodeTree(const IRecordSet &rows, TQueryPlanStatement &statement)
{
    const std::optional<TPlanColumns> columns = FindPlanColumns(rows.GetFieldNames());
    if (!columns)
        return;
    QHash<int, TQueryPlanNode *> byID;
    for (const QStringList &row : rows.GetRecords()) {
        auto node = std::make_unique<TQueryPlanNode>();
        // A row that is too short yields empty text for the missing values, hence 0 or an empty
        // detail.
        node->ID = ToInt(row.value(columns->ID));
        node->ParentID = ToInt(row.value(columns->Parent));
        node->Detail = row.value(columns->Detail);
        ClassifyPlanDetail(*node);
        // Taken before the node is moved. Moving the unique_ptr leaves the node where it is, so
        // the pointer in byID stays valid while the tree holds it.
        TQueryPlanNode *raw = node.get();
        if (TQueryPlanNode *parent = byID.value(node->ParentID))
            parent->Children.push_back(std::move(node));
        else
            statement.Roots.push_back(std::move(node));
        // Registered only after the parent lookup, so a row that names itself as parent cannot
        // become its own child.
        byID.insert(raw->ID, raw);
    }
}

// Scans also name things that are not stored tables, such as "(subquery-1)" or "CONSTANT ROW";
// advice about a full scan would make no sense for them.
bool IsRealTableName(const QString &objectName)
{
    const QString upper = objectName.toUpper();
    return !objectName.isEmpty() && !objectName.startsWith(QLatin1Char('(')) &&
           !upper.startsWith(QLatin1String("SUBQUERY")) && !upper.startsWith(QLatin1String("CONSTANT")) &&
           !upper.contains(QLatin1String("VIRTUAL TABLE"));
}

// Visits a node before its children. The line is that of the statement and is the same for its
// whole tree.
void CollectFindings(TDLSQLiteDatabase &connection, const std::vector<std::unique_ptr<TQueryPlanNode>> &nodes, int line,
                     TQueryPlan &plan)
{
    for (const std::unique_ptr<TQueryPlanNode> &node : nodes) {
        switch (node->Kind) {
        case TQueryPlanNodeKind::pnkAutomaticIndex: {
            // The indexed columns appear only in the detail, so it is passed along with the table
            // name.
            const QString sql = TQueryPlanBuilder::SuggestIndex(connection, node->ObjectName, node->Detail);
            // The two wordings differ in the quotes around the name, so AddFinding does not take a
            // finding with a suggestion for one without.
            const QString text =
                sql.isEmpty()
                    ? Translate("SQLite built a temporary index on \"%1\" for this query, thrown away when the query "
                                "ends and rebuilt on every run.")
                    : Translate("SQLite built a temporary index on %1 for this query, thrown away when the query ends "
                                "and rebuilt on every run.");
            plan.AddFinding(TQueryPlanFindingKind::pfkAutomaticIndex, text.arg(node->ObjectName), sql, line);
            break;
        }
        case TQueryPlanNodeKind::pnkTempBTree:
            plan.AddFinding(TQueryPlanFindingKind::pfkTempBTree,
                            Translate("The result is sorted in a temporary b-tree (%1). An index on those columns "
                                      "would let SQLite read them in order.")
                                .arg(node->Note),
                            QString(), line);
            break;
        case TQueryPlanNodeKind::pnkSubquery:
            // Only correlated subqueries carry a note. The text is fixed, so a plan lists this
            // finding at most once.
            if (!node->Note.isEmpty())
                plan.AddFinding(TQueryPlanFindingKind::pfkCorrelatedSubquery,
                                Translate("A correlated subquery runs once for every row of the outer query."),
                                QString(), line);
            break;
        case TQueryPlanNodeKind::pnkScan:
            // Matches by the translated note, which leaves out scans of a covering index and of
            // virtual tables.
            if (node->Note == PlanNoteFullScan() && IsRealTableName(node->ObjectName))
                plan.AddFinding(TQueryPlanFindingKind::pfkFullScan,
                                Translate("Full scan of \"%1\" -- every row is read. The right plan for a small "
                                          "table, or one the query does not filter.")
                                    .arg(node->ObjectName),
                                QString(), line);
            break;
        default:
            break;
        }
        // Done for every kind, so a step without a finding of its own still has its children
        // examined.
        CollectFindings(connection, node->Children, line, plan);
    }
}

} // namespace

std::unique_ptr<TQueryPlan> TQueryPlanBuilder::Build(TDLSQLiteDatabase &connection, const QString &text, int firstLine)
{
    auto plan = std::make_unique<TQueryPlan>();
    int line = firstLine;
    for (const QString &piece : SplitSQLScript(text)) {
        int leadingLineFeeds = 0;
        qsizetype at = 0;
        for (; at < piece.size() && IsLeadingWhitespace(piece.at(at)); ++at)
            if (piece.at(at) == u'\n')
                ++leadingLineFeeds;
        line += leadingLineFeeds;

        if (!piece.trimmed().isEmpty()) {
            // Stored before it is explained, so a statement that fails still appears in the plan
            // with its message.
            plan->Statements.push_back(std::make_unique<TQueryPlanStatement>(piece, line));
            TQueryPlanStatement &statement = *plan->Statements.back();
            std::shared_ptr<IRecordSet> rows;
            try {
                // With this prefix SQLite returns the steps of its plan instead of running the
                // statement.
                rows = connection.GetRecordSet(QStringLiteral("explain query plan ") + piece);
            } catch (const std::exception &error) {
                statement.ErrorMessage = MessageOf(error);
            }
            // After a failed explain rows is null. No rows and no error leave the statement
            // without roots or message.
            if (rows && rows->GetRecordCount() > 0) {
                BuildNodeTree(*rows, statement);
                CollectFindings(connection, statement.Roots, statement.Line, *plan);
            }
        }
        // Counts from the first character that is not blank, as the leading line feeds were added
        // above. Blank pieces pass here too, which keeps later lines right.
        line += int(piece.mid(at).count(QLatin1Char('\n')));
    }
    return plan;
}

// Gives an empty string whenever a check fails. The checks on the text come first, so the schema
// is queried only for names that could be used.
QString TQueryPlanBuilder::SuggestIndex(TDLSQLiteDatabase &connection, const QString &tableName, const QString &detail)
{
    if (!IsPlainName(tableName))
        return QString();
    const std::optional<QStringList> columns = IndexColumnsOf(detail);
    if (!columns)
        return QString();
    try {
        if (!IsOnlyInMain(connection, tableName))
            return QString();
        QStringList tableColumns;
        connection.SchemaQueries().GetFieldNamesFromTable(tableName, tableColumns);
        // Every name parsed from the detail must be a column of the table, else the statement
        // would not fit it.
        for (const QString &column : *columns)
            if (!tableColumns.contains(column, Qt::CaseInsensitive))
                return QString();
    } catch (const std::exception &) {
        return QString();
    }

    // Table t with "(a=? AND b>?)" gives the index idx_t_a_b on the columns a and b, in that
    // order.
    TCreateIndexStmt statement;
    statement.SetIndexName(
        FreeIndexName(connection, QStringLiteral("idx_") + tableName + QStringLiteral("_") + columns->join(u'_')));
    statement.SetTableName(tableName);
    // The plan says nothing about duplicates, and a unique index would refuse them.
    statement.SetUnique(false);
    statement.SetIfNotExists(false);
    for (const QString &column : *columns)
        statement.Columns().Add(std::make_unique<TIndexColumn>(nullptr, QString(), QString(), column));
    return statement.Text();
}

} // namespace Tallowin
