/*
 * Serves windows of a statement's rows by row number or by key, seeking on an integer key where
 * the planner allows it and stepping a forward statement otherwise. Opening runs
 * AnalyseEligibility, which settles the key and builds the seek texts; FetchWindow then tries the
 * known end, the window cache, stepping on, a seek from a near anchor, a jump by row number and at
 * last a rewind. Windows whose row number is certain leave row and key pairs as anchors for later
 * seeks. Total, key range, ladder and anchors describe one state of the data, so a write has to be
 * reported through NoteRowWritten or Invalidate.
 */
#include "datasets/TKeysetCursorPager.h"

#include "datasets/KeysetSelectShape.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TStatementGuards.h"

#include <QScopeGuard>

#include <cmath>
#include <limits>
#include <utility>

#include <sqlite3.h>

namespace Tallowin {

namespace {

// SQLite gives a null name for a result column that is an expression; it becomes an empty string
// here, which the callers test for.
QString Utf16Text(const void *text)
{
    return text == nullptr ? QString() : QString::fromUtf16(static_cast<const char16_t *>(text));
}

QString Bracketed(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + escaped + QLatin1Char(']');
}

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The walk limit is the number of rows worth stepping over before another route is tried: 800 for
// a window of 100. The cast comes before the product, so a large window does not overflow int.
TKeysetCursorPager::TKeysetCursorPager(TDLSQLiteDatabase *database, const QString &sql, int windowSize)
    : TCursorPager(database, sql, windowSize), FMaxWalk(8 * static_cast<qint64>(windowSize))
{}

TKeysetCursorPager::~TKeysetCursorPager()
{
    // Closed here, while the statements and the cache of this class still exist; by the time the
    // base destructor runs they are gone.
    Close();
}

void TKeysetCursorPager::SetLadderSpacing(int value)
{
    // BuildLadder takes row numbers modulo the spacing, so zero must not get in.
    if (value < 1)
        return;
    FLadderSpacing = value;
}

// To be called before opening: AnalyseEligibility builds the seek statements from these fields
// when the cursor opens, while ScanSQL reads them again at each rewind. An empty name leaves the
// choice of key to DetectKey.
void TKeysetCursorPager::SetKeyColumn(const QString &columnName, bool descending)
{
    FKeyColumn = columnName;
    FKeyDescending = descending;
    FExplicitKey = !columnName.isEmpty();
}

QString TKeysetCursorPager::DisplayName() const
{
    return QStringLiteral("keyset + cache (proposed)");
}

QString TKeysetCursorPager::StrategyDescription() const
{
    if (!FKeysetAvailable)
        return QStringLiteral("%1 -- NO KEYSET (%2); cache %3 windows + forward reuse only")
            .arg(DisplayName(), FKeysetReason)
            .arg(FCacheDepth);
    QString detail;
    if (FKeyDense)
        detail = QStringLiteral(", no gaps so row jumps are exact");
    else if (FLadderBuilt)
        detail = QStringLiteral(", %1 ladder rungs so row jumps are exact").arg(FLadder.size());
    else if (FTotalRows >= 0)
        detail = QStringLiteral(", row jumps land near");
    return QStringLiteral("%1 -- key [%2]%3, cache %4 windows, walk limit %5 rows")
        .arg(DisplayName(), FKeyColumn, detail)
        .arg(FCacheDepth)
        .arg(FMaxWalk);
}

// --- text pieces ---

QString TKeysetCursorPager::InnerText() const
{
    // The statement is placed inside parentheses by the other texts, where a closing semicolon
    // would be a syntax error. The loop also removes several of them with blanks between.
    QString text = Statement().trimmed();
    while (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

QString TKeysetCursorPager::QuotedKey() const
{
    return Bracketed(FKeyColumn);
}

QString TKeysetCursorPager::ScanSQL() const
{
    // With a key named by the caller the forward scan has to run in key order too: its row numbers
    // become anchors, and a seek from an anchor counts rows in that order.
    if (FKeysetAvailable && FExplicitKey)
        return QStringLiteral("select * from (%1) order by %2 %3").arg(InnerText(), QuotedKey(), KeyOrder());
    return Statement();
}

// --- lifecycle ---

void TKeysetCursorPager::OpenCursor()
{
    // FStmt stays null until RewindAndScan first needs it. Facts are dropped before the analysis
    // because they belonged to the previous opening.
    FinalizeKept();
    FStmt = nullptr;
    FStmtDone = false;
    FSteppedRow = 0;
    FCache.clear();
    FAnchors.clear();
    ForgetFacts();
    AnalyseEligibility();
}

void TKeysetCursorPager::CloseCursor()
{
    FinalizeStatement(FStmt);
    FinalizeKept();
    FCache.clear();
    FAnchors.clear();
}

void TKeysetCursorPager::Invalidate(bool keepFacts)
{
    // Statements and windows go in either case, as they may show rows from before a change. With
    // keepFacts the total, range, ladder and anchors stay, which lets NoteRowWritten correct them
    // instead of having them worked out again.
    TCursorPager::Invalidate(keepFacts);
    FinalizeStatement(FStmt);
    FinalizeKept();
    FStmtDone = false;
    FSteppedRow = 0;
    if (!keepFacts)
        ForgetFacts();
    FCache.clear();
}

void TKeysetCursorPager::ForgetFacts()
{
    // -1 stands for an unknown total, since 0 is a valid count of an empty result.
    FTotalRows = -1;
    FRangeKnown = false;
    FKeyDense = false;
    FLastWindowExact = true;
    FLadder.clear();
    FLadderBuilt = false;
    FAnchors.clear();
}

// --- eligibility ---

void TKeysetCursorPager::AnalyseEligibility()
{
    // Everything is reset first, so an early return leaves the pager without keyset and with a
    // reason to show. FKeyIndex at -1 also makes FillWindow record no keys.
    FKeysetAvailable = false;
    FKeysetReason.clear();
    FKeyIndex = -1;
    FSeekSQL.clear();
    FKeyBeforeSQL.clear();
    FKeyLastSQL.clear();
    if (!FExplicitKey)
        FKeyColumn.clear();

    // The first reason that applies is kept. An ORDER BY is accepted only along with a key named
    // by the caller; otherwise the row order and the key order could differ and anchors would
    // point at the wrong rows.
    const TKeysetSelectShape shape = AnalyseKeysetSelectShape(InnerText());
    if (!shape.Successful)
        FKeysetReason = QStringLiteral("the statement is not one the parser recognises");
    else if (!shape.SimpleSelect)
        FKeysetReason =
            QStringLiteral("not a simple select (compound, DISTINCT, GROUP BY, subselect or computed column)");
    else if (!shape.IsSelect)
        FKeysetReason = QStringLiteral("not a select");
    else if (shape.Compound)
        FKeysetReason = QStringLiteral("the statement is a compound select");
    else if (shape.Joins)
        FKeysetReason = QStringLiteral("the statement joins more than one table");
    else if (!shape.Limit.isEmpty())
        FKeysetReason = QStringLiteral("the statement carries its own LIMIT");
    else if (shape.HasOrderBy && !FExplicitKey)
        FKeysetReason = QStringLiteral("the statement has an ORDER BY the pager was not told about");
    if (!FKeysetReason.isEmpty())
        return;

    QString reason;
    {
        // The guard ends the statement before the plan is checked; only the column count and the
        // key's name and index are taken from it.
        const TStatementGuard guard(*FDriver, PrepareStatement(Statement()));
        sqlite3_stmt *stmt = guard.Get();
        FColumnCount = FDriver->sqlite3_column_count(stmt);
        if (!FExplicitKey)
            reason = DetectKey(stmt);
        if (reason.isEmpty())
            reason = ResolveKey(stmt);
    }
    if (!reason.isEmpty()) {
        FKeysetReason = reason;
        return;
    }
    BuildStatements();
    QString plan;
    // An empty plan text means that the wrapped statement did not compile or listed no steps; a
    // text that is not empty names the step that spoke against seeking.
    if (CheckPlan(plan)) {
        FKeysetAvailable = true;
        FKeysetReason = QStringLiteral("plan: ") + plan;
    } else if (!plan.isEmpty()) {
        FKeysetReason = QStringLiteral("the planner will not seek on the key (") + plan + QLatin1Char(')');
    } else {
        FKeysetReason = QStringLiteral("the key predicate will not attach to this statement");
    }
}

// Finds a key when the caller named none, by tracing the result columns back to their table.
// Returns an empty string on success, otherwise the reason for refusing, which ends up in
// FKeysetReason.
QString TKeysetCursorPager::DetectKey(sqlite3_stmt *stmt)
{
    if (!FDriver->sqlite3drv_supports_column_metadata())
        return QStringLiteral("the library exports no column metadata");
    if (FColumnCount == 0)
        return QStringLiteral("the statement returns no columns");
    QString table;
    QString database;
    for (int i = 0; i < FColumnCount; ++i) {
        const QString columnTable = Utf16Text(FDriver->sqlite3_column_table_name16(stmt, i));
        // Expressions have no table and are passed over; they do not stop another column from
        // being the key.
        if (columnTable.isEmpty())
            continue;
        if (table.isEmpty()) {
            table = columnTable;
            database = Utf16Text(FDriver->sqlite3_column_database_name16(stmt, i));
        } else if (!SameText(table, columnTable)) {
            return QStringLiteral("the statement draws on more than one table");
        }
    }
    if (table.isEmpty())
        return QStringLiteral("no column traces back to a table");

    int keyIndex = -1;
    // Two passes: the row-id names are compared first, at no cost, and the second pass, which
    // queries the schema for each candidate, runs only when none of them matched.
    for (int i = 0; i < FColumnCount && keyIndex < 0; ++i) {
        const QString origin = Utf16Text(FDriver->sqlite3_column_origin_name16(stmt, i));
        if (SameText(origin, QStringLiteral("rowid")) || SameText(origin, QStringLiteral("_rowid_")) ||
            SameText(origin, QStringLiteral("oid")))
            keyIndex = i;
    }
    for (int i = 0; i < FColumnCount && keyIndex < 0; ++i) {
        const QString origin = Utf16Text(FDriver->sqlite3_column_origin_name16(stmt, i));
        if (!origin.isEmpty() && IsIntegerPrimaryKey(database, table, origin))
            keyIndex = i;
    }
    if (keyIndex < 0)
        return QStringLiteral("no rowid or INTEGER PRIMARY KEY column in the result");
    // The name in the result is taken, not the origin: the statement becomes a subquery, and
    // outside it only its result names can be used. For "select id as n" the key is n.
    FKeyColumn = Utf16Text(FDriver->sqlite3_column_name16(stmt, keyIndex));
    FKeyIndex = keyIndex;
    if (FKeyColumn.isEmpty())
        return QStringLiteral("the key column has no name to refer to it by");
    return QString();
}

// Tells whether the column is another name for the row id. SQLite makes it one only in a table
// with a row id, for a primary key of a single column declared exactly INTEGER; INT does not
// count.
bool TKeysetCursorPager::IsIntegerPrimaryKey(const QString &database, const QString &table, const QString &column)
{
    if (table.isEmpty())
        return false;
    const QString qualified = database.isEmpty() ? table : QuoteObjectName(database, table);
    if (Database()->SchemaQueries().IsWithoutRowID(qualified))
        return false;
    QString pragma = QStringLiteral("pragma ");
    if (!database.isEmpty())
        pragma += Bracketed(database) + QLatin1Char('.');
    pragma += QStringLiteral("table_info(") + Bracketed(table) + QLatin1Char(')');
    const std::shared_ptr<IRecordSet> rows = Database()->GetRecordSet(pragma);
    if (!rows || rows->GetRecordCount() == 0)
        return false;
    int primaryRow = -1;
    int primaryCount = 0;
    for (int i = 0; i < rows->GetRecordCount(); ++i) {
        bool ok = false;
        // table_info gives a column's place within the primary key counted from 1, and 0 for a
        // column outside it. Two such places mean a composite key, which is no row id.
        const int pk = rows->GetValueByName(i, QStringLiteral("pk")).toInt(&ok);
        if (ok && pk > 0) {
            ++primaryCount;
            primaryRow = i;
        }
    }
    if (primaryCount != 1)
        return false;
    return SameText(rows->GetValueByName(primaryRow, QStringLiteral("name")), column) &&
           SameText(rows->GetValueByName(primaryRow, QStringLiteral("type")).trimmed(), QStringLiteral("INTEGER"));
}

// Finds the key's position in the result, for a detected key as well as a named one. A name that
// occurs twice is accepted if both columns have the same origin and table, as either then gives
// the same value; otherwise the name would be ambiguous in the outer select.
QString TKeysetCursorPager::ResolveKey(sqlite3_stmt *stmt)
{
    const bool metadata = FDriver->sqlite3drv_supports_column_metadata();
    int first = -1;
    QString firstOrigin;
    QString firstTable;
    for (int i = 0; i < FColumnCount; ++i) {
        if (!SameText(Utf16Text(FDriver->sqlite3_column_name16(stmt, i)), FKeyColumn))
            continue;
        QString origin;
        QString table;
        if (metadata) {
            origin = Utf16Text(FDriver->sqlite3_column_origin_name16(stmt, i));
            table = Utf16Text(FDriver->sqlite3_column_table_name16(stmt, i));
        }
        if (first < 0) {
            first = i;
            firstOrigin = origin;
            firstTable = table;
        } else if (!SameText(origin, firstOrigin) || !SameText(table, firstTable)) {
            return QStringLiteral("the name [%1] appears more than once in the result and refers to different columns")
                .arg(FKeyColumn);
        }
    }
    if (first < 0)
        return QStringLiteral("[%1] is not one of the result columns").arg(FKeyColumn);
    FKeyIndex = first;
    return QString();
}

// The pager's own parameters stand after the inner statement, so SQLite numbers them behind the
// user's; BindPagerParams depends on that. The two backward texts return the key alone and run in
// reverse order, so their last row is the one farthest back.
void TKeysetCursorPager::BuildStatements()
{
    const QString inner = InnerText();
    const QString key = QuotedKey();
    FSeekSQL = QStringLiteral("select * from (%1) where %2 order by %3 limit ?")
                   .arg(inner, key + QLatin1Char(' ') + SeekOperator() + QStringLiteral(" ?"),
                        key + QLatin1Char(' ') + KeyOrder());
    FKeyBeforeSQL = QStringLiteral("select %1 from (%2) where %3 %4 ? order by %5 %6 limit ?")
                        .arg(key, inner, key, BeforeOperator(), key, ReverseOrder());
    FKeyLastSQL = QStringLiteral("select %1 from (%2) order by %3 %4 limit ?").arg(key, inner, key, ReverseOrder());
}

// Asks the planner how it would run the seek. At least one SEARCH step is needed, and one scan,
// coroutine, temporary b-tree or materialized step refuses it, since each seek would then cost
// about as much as reading the result from its start.
bool TKeysetCursorPager::CheckPlan(QString &plan)
{
    plan.clear();
    const QByteArray utf8 = (QStringLiteral("explain query plan ") + FSeekSQL).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc = FDriver->sqlite3_prepare_v2(FHandle, utf8.constData(), -1, &stmt, nullptr);
    const TStatementGuard guard(*FDriver, stmt);
    if (rc != SQLITE_OK || stmt == nullptr)
        return false;
    bool search = false;
    bool refused = false;
    while (!refused && FDriver->sqlite3_step(stmt) == SQLITE_ROW) {
        // Column 3 of EXPLAIN QUERY PLAN holds the step's description.
        const auto *text = static_cast<const char16_t *>(FDriver->sqlite3_column_text16(stmt, 3));
        if (text == nullptr)
            continue;
        const QString detail = QString::fromUtf16(text);
        if (!plan.isEmpty())
            plan += QStringLiteral(" | ");
        // Added before the test, so that a refusing step is part of the reason shown to the user.
        plan += detail;
        const QString upper = detail.toUpper();
        if (upper.contains(QLatin1String("SCAN ")) || upper.contains(QLatin1String("CO-ROUTINE")) ||
            upper.contains(QLatin1String("TEMP B-TREE")) || upper.contains(QLatin1String("MATERIALIZE")))
            refused = true;
        else if (upper.contains(QLatin1String("SEARCH")))
            search = true;
    }
    return search && !refused;
}

// --- cache and anchors ---

const TCursorWindow *TKeysetCursorPager::CachedWindow(qint64 offset) const
{
    // With OnRow set a window has to be read anew, as copying a cached one would not pass its rows
    // through DeliverRow.
    if (OnRow)
        return nullptr;
    for (const auto &window : FCache) {
        if (window->Offset() == offset)
            return window.get();
    }
    return nullptr;
}

bool TKeysetCursorPager::IsWindowCached(qint64 offset) const
{
    for (const auto &window : FCache) {
        if (window->Offset() == offset)
            return true;
    }
    return false;
}

void TKeysetCursorPager::StoreWindow()
{
    // A window with a negative offset has no known row number and could not be found again. An
    // offset already present is not stored twice.
    if (FCacheDepth <= 0 || OnRow || FWindow.Offset() < 0 || IsWindowCached(FWindow.Offset()))
        return;
    auto copy = std::make_unique<TCursorWindow>();
    copy->AssignFrom(FWindow);
    FCache.push_back(std::move(copy));
    // The windows are in the order they were stored, so the oldest leaves first, even if it was
    // used a moment ago.
    while (static_cast<int>(FCache.size()) > FCacheDepth)
        FCache.erase(FCache.begin());
}

// Keeps the first key noted for a row; a later pair for the same row is ignored. Past the limit
// the oldest anchor goes. The list is not sorted by row, so its readers look through all of it.
void TKeysetCursorPager::AddAnchor(qint64 row, qint64 key)
{
    for (const TKeyAnchor &anchor : FAnchors) {
        if (anchor.Row == row)
            return;
    }
    FAnchors.push_back(TKeyAnchor{row, key});
    while (static_cast<int>(FAnchors.size()) > FMaxAnchors)
        FAnchors.erase(FAnchors.begin());
}

void TKeysetCursorPager::NoteWindowAnchors(const TCursorWindow &window)
{
    if (!window.HasKeys() || window.Count() == 0 || window.Offset() < 0)
        return;
    // Both ends are noted, to serve paging in either direction: a window of 100 rows at offset 300
    // gives anchors for rows 300 and 399.
    AddAnchor(window.Offset(), window.FirstKey());
    AddAnchor(window.Offset() + window.Count() - 1, window.LastKey());
}

// The anchor may lie on either side of the row. It is filled in even when the result is false
// because the nearest one is farther off than the walk limit, so it must not be used then.
bool TKeysetCursorPager::NearestAnchor(qint64 row, TKeyAnchor &anchor) const
{
    bool found = false;
    qint64 best = 0;
    for (const TKeyAnchor &candidate : FAnchors) {
        const qint64 distance = candidate.Row > row ? candidate.Row - row : row - candidate.Row;
        if (!found || distance < best) {
            found = true;
            best = distance;
            anchor = candidate;
        }
    }
    return found && best <= FMaxWalk;
}

// --- kept statements ---

sqlite3_stmt *TKeysetCursorPager::TakeKept(TKeptStatement &kept, const QString &sql)
{
    // The slot is emptied while the statement is in use. A nested read that comes for the same
    // slot compiles a statement of its own instead of disturbing the rows of this one.
    sqlite3_stmt *stmt = std::exchange(kept.Stmt, nullptr);
    // FinalizeStatement is relied on to null the pointer, so that a statement with an outdated
    // text falls through to a new compile.
    if (stmt != nullptr && kept.SQL != sql)
        FinalizeStatement(stmt);
    if (stmt == nullptr)
        return PrepareStatement(sql);
    // As freshly compiled: every parameter NULL, then the user's bound again (their values
    // may have changed since).
    const int parameters = FDriver->sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= parameters; ++i)
        FDriver->sqlite3_bind_null(stmt, i);
    if (Params() != nullptr && Params()->Count() > 0) {
        // At this point neither the slot nor the caller owns the statement, so the guard has to
        // finalize it if binding raises.
        TStatementGuard guard(*FDriver, stmt);
        Database()->BindParamsToStatement(stmt, Params(), sql);
        guard.Release();
    }
    return stmt;
}

void TKeysetCursorPager::GiveBackKept(TKeptStatement &kept, const QString &sql, sqlite3_stmt *stmt, int generation)
{
    if (stmt == nullptr)
        return;
    // The slots were emptied while the statement was out, or a nested read has filled this one. In
    // both cases the statement has no place to go back to and is ended.
    if (generation != FKeptGeneration || kept.Stmt != nullptr) {
        FinalizeStatement(stmt);
        return;
    }
    // The reset ends the read and makes the statement ready for new values; SQLite refuses to bind
    // to one that was stepped and not reset.
    FDriver->sqlite3_reset(stmt);
    kept.Stmt = stmt;
    kept.SQL = sql;
}

void TKeysetCursorPager::FinalizeKept()
{
    // Raising the generation reaches the statements now in use as well: GiveBackKept sees the
    // older number and finalizes them instead of keeping them.
    ++FKeptGeneration;
    for (TKeptStatement *kept : {&FSeekKept, &FKeyBeforeKept, &FKeyLastKept}) {
        FinalizeStatement(kept->Stmt);
        kept->SQL.clear();
    }
}

// --- reading primitives ---

void TKeysetCursorPager::BindPagerParams(sqlite3_stmt *stmt, std::initializer_list<qint64> values)
{
    const int count = FDriver->sqlite3_bind_parameter_count(stmt);
    // The pager's values take the last places. With three user parameters and two values the count
    // is 5, and binding starts at 5 - 2 + 1 = 4.
    int position = count - static_cast<int>(values.size()) + 1;
    for (qint64 value : values)
        FDriver->sqlite3_bind_int64(stmt, position++, value);
}

// Reads up to maxRows rows from where the statement stands and notes the keys of the first and
// last. Fewer rows mean that the result ended or the read was cancelled; the callers tell these
// apart by Cancelled().
int TKeysetCursorPager::FillWindow(sqlite3_stmt *stmt, TCursorWindow &window, qint64 maxRows)
{
    window.Clear();
    while (window.Count() < maxRows && StepRow(stmt, false)) {
        if (FKeyIndex >= 0) {
            const qint64 key = FDriver->sqlite3_column_int64(stmt, FKeyIndex);
            if (!window.HasKeys()) {
                window.SetFirstKey(key);
                window.SetHasKeys(true);
            }
            window.SetLastKey(key);
        }
        DeliverRow(stmt, window);
    }
    return window.Count();
}

int TKeysetCursorPager::ReadWindowAt(sqlite3_stmt *stmt, qint64 offset)
{
    FWindow.SetOffset(offset);
    return FillWindow(stmt, FWindow, WindowSize());
}

// Reads a window that starts skip rows after the given key, where a skip of 0 begins at the key
// itself. It leaves the window's offset to the caller, who knows whether the row number is
// certain.
int TKeysetCursorPager::SeekWindow(qint64 skip, qint64 wanted, TCursorWindow &window, qint64 key)
{
    int count = 0;
    {
        // Compiled once and kept; a failed read finalizes it through its guard.
        const int generation = FKeptGeneration;
        // A copy, so that the slot gets the text this statement was compiled from even if FSeekSQL
        // is rebuilt while rows are read.
        const QString sql = FSeekSQL;
        TStatementGuard guard(*FDriver, TakeKept(FSeekKept, sql));
        sqlite3_stmt *stmt = guard.Get();
        // The skipped rows count towards the LIMIT as well: 30 to skip and 100 wanted need a limit
        // of 130.
        BindPagerParams(stmt, {key, skip + wanted});
        for (qint64 i = 0; i < skip && StepRow(stmt, true); ++i) {
        }
        count = FillWindow(stmt, window, wanted);
        GiveBackKept(FSeekKept, sql, guard.Release(), generation);
    }
    ++FStats.KeysetSeeks;
    return count;
}

// Walks back up to count rows from startKey and leaves the farthest key reached. With ascending
// keys 1 to 50, a start of 20 and a count of 5 it passes 19, 18, 17, 16 and 15 and gives 15. With
// fewer rows in front it gives the first row's key, and false when there is none.
bool TKeysetCursorPager::KeyBefore(qint64 count, qint64 startKey, qint64 &key)
{
    bool any = false;
    {
        const int generation = FKeptGeneration;
        const QString sql = FKeyBeforeSQL;
        TStatementGuard guard(*FDriver, TakeKept(FKeyBeforeKept, sql));
        sqlite3_stmt *stmt = guard.Get();
        BindPagerParams(stmt, {startKey, count});
        for (qint64 i = 0; i < count && StepRow(stmt, true); ++i) {
            key = FDriver->sqlite3_column_int64(stmt, 0);
            any = true;
        }
        GiveBackKept(FKeyBeforeKept, sql, guard.Release(), generation);
    }
    ++FStats.KeysetSeeks;
    return any;
}

// The same walk from the end of the result: for ascending keys 1 to 10 and a count of 3 it gives
// 8. False means an empty result or a cancelled read.
bool TKeysetCursorPager::KeyFromEnd(qint64 count, qint64 &key)
{
    bool any = false;
    {
        const int generation = FKeptGeneration;
        const QString sql = FKeyLastSQL;
        TStatementGuard guard(*FDriver, TakeKept(FKeyLastKept, sql));
        sqlite3_stmt *stmt = guard.Get();
        BindPagerParams(stmt, {count});
        for (qint64 i = 0; i < count && StepRow(stmt, true); ++i) {
            key = FDriver->sqlite3_column_int64(stmt, 0);
            any = true;
        }
        GiveBackKept(FKeyLastKept, sql, guard.Release(), generation);
    }
    ++FStats.KeysetSeeks;
    return any;
}

// --- window routes ---

void TKeysetCursorPager::MarkDoneIfShort(int count)
{
    // A short window marks the end of the result unless the read was cancelled. FSteppedRow must
    // already include the window's rows, as it becomes the total: 300 rows stepped and 40 read
    // give an end at 340.
    if (count < WindowSize() && !Cancelled()) {
        FStmtDone = true;
        SetEofRow(FSteppedRow);
    }
}

bool TKeysetCursorPager::TryStepForward(qint64 offset, int &count)
{
    // The statement only moves forward. With 500 rows stepped and a walk limit of 800 it can serve
    // offsets 500 to 1300.
    if (FStmt == nullptr || FStmtDone || offset < FSteppedRow || offset - FSteppedRow > FMaxWalk)
        return false;
    while (FSteppedRow < offset) {
        if (!StepRow(FStmt, true)) {
            // Running out of rows before the offset reveals the total. After a cancel nothing is
            // concluded, and the statement may be stepped on later.
            if (!Cancelled()) {
                FStmtDone = true;
                SetEofRow(FSteppedRow);
            }
            FWindow.Clear();
            FWindow.SetOffset(offset);
            SetLastRoute(TPagerRoute::prStepForward);
            count = 0;
            // True even with no rows: the request is answered, and FetchWindow must not go on to a
            // costlier route.
            return true;
        }
        ++FSteppedRow;
    }
    count = ReadWindowAt(FStmt, offset);
    FSteppedRow += count;
    MarkDoneIfShort(count);
    SetLastRoute(TPagerRoute::prStepForward);
    NoteWindowAnchors(FWindow);
    return true;
}

bool TKeysetCursorPager::TryAnchorSeek(qint64 offset, int &count)
{
    TKeyAnchor anchor;
    if (!FKeysetAvailable || !NearestAnchor(offset, anchor))
        return false;
    // From an anchor at row 1000, offset 1050 is a seek that skips 50 rows. Offset 950 first walks
    // back 50 keys and then seeks to the key found there.
    const qint64 delta = offset - anchor.Row;
    if (delta >= 0) {
        count = SeekWindow(delta, WindowSize(), FWindow, anchor.Key);
        SetLastRoute(TPagerRoute::prKeysetSeek);
    } else {
        qint64 key = 0;
        if (!KeyBefore(-delta, anchor.Key, key))
            return false;
        count = SeekWindow(0, WindowSize(), FWindow, key);
        SetLastRoute(TPagerRoute::prKeysetAnchor);
    }
    FWindow.SetOffset(offset);
    NoteWindowAnchors(FWindow);
    return true;
}

bool TKeysetCursorPager::TryRowJump(qint64 offset, int &count)
{
    if (!FKeysetAvailable)
        return false;
    // With the total known, the first jump into a key with gaps reads the keys of the whole result
    // once. If that is cancelled the jump can still go on with an estimate, where those are
    // allowed.
    if (!FKeyDense && !FLadderBuilt && FTotalRows >= 0)
        BuildLadder();
    qint64 key = 0;
    qint64 skip = 0;
    bool exact = false;
    if (!KeyForRow(offset, key, skip, exact))
        return false;
    if (!exact && !FAllowEstimatedJumps)
        return false;
    count = SeekWindow(skip, WindowSize(), FWindow, key);
    FWindow.SetOffset(offset);
    FLastWindowExact = exact;
    // Only an exact window becomes an anchor. In an estimated one the offset is the row asked for,
    // not surely the row shown, and the error would spread to later seeks.
    if (exact) {
        SetLastRoute(TPagerRoute::prKeysetRowExact);
        NoteWindowAnchors(FWindow);
    } else {
        SetLastRoute(TPagerRoute::prKeysetRowNear);
    }
    return true;
}

// The last resort, which needs no key: it starts the statement afresh and steps over the rows in
// front of the offset. The new statement stays open for TryStepForward, so paging on from here
// costs no second rewind.
int TKeysetCursorPager::RewindAndScan(qint64 offset)
{
    FLastWindowExact = true;
    FinalizeStatement(FStmt);
    ++FStats.Rewinds;
    FStmt = PrepareStatement(ScanSQL());
    FColumnCount = FDriver->sqlite3_column_count(FStmt);
    FSteppedRow = 0;
    FStmtDone = false;
    SetLastRoute(TPagerRoute::prRewindAndScan);
    while (FSteppedRow < offset) {
        if (!StepRow(FStmt, true)) {
            if (!Cancelled()) {
                FStmtDone = true;
                SetEofRow(FSteppedRow);
            }
            FWindow.Clear();
            FWindow.SetOffset(offset);
            return 0;
        }
        ++FSteppedRow;
    }
    const int count = ReadWindowAt(FStmt, offset);
    FSteppedRow += count;
    MarkDoneIfShort(count);
    NoteWindowAnchors(FWindow);
    StoreWindow();
    return count;
}

int TKeysetCursorPager::FetchWindow(qint64 offset)
{
    // At or past a known end the answer is an empty window, without touching a statement.
    if (EofRow() >= 0 && offset >= EofRow()) {
        FWindow.Clear();
        FWindow.SetOffset(offset);
        SetLastRoute(TPagerRoute::prCacheHit);
        return 0;
    }
    if (const TCursorWindow *cached = CachedWindow(offset)) {
        FWindow.AssignFrom(*cached);
        ++FStats.CacheHits;
        SetLastRoute(TPagerRoute::prCacheHit);
        return FWindow.Count();
    }
    int count = 0;
    if (TryStepForward(offset, count) || TryAnchorSeek(offset, count)) {
        StoreWindow();
        return count;
    }
    if (TryRowJump(offset, count)) {
        // An estimated window is not cached, or it would later be served as the true rows of that
        // offset.
        if (FLastWindowExact)
            StoreWindow();
        return count;
    }
    return RewindAndScan(offset);
}

int TKeysetCursorPager::LoadNextWindow()
{
    // A negative offset marks a window reached by key alone, as LoadLastWindow leaves it when the
    // total is unknown. Paging then goes on from its outer keys instead of row numbers.
    if (FKeysetAvailable && FWindow.Offset() < 0 && FWindow.HasKeys()) {
        const qint64 lastKey = FWindow.LastKey();
        // The seek begins at the last key shown, so one row is skipped.
        const int count = SeekWindow(1, WindowSize(), FWindow, lastKey);
        FWindow.SetOffset(-1);
        SetLastRoute(TPagerRoute::prKeysetSeek);
        ++FStats.Windows;
        return count;
    }
    return TCursorPager::LoadNextWindow();
}

int TKeysetCursorPager::LoadPrevWindow()
{
    if (FKeysetAvailable && FWindow.Offset() < 0 && FWindow.HasKeys()) {
        qint64 key = 0;
        // With nothing in front, the window stays as it is and its own count is returned.
        if (!KeyBefore(WindowSize(), FWindow.FirstKey(), key))
            return FWindow.Count();
        const int count = SeekWindow(0, WindowSize(), FWindow, key);
        FWindow.SetOffset(-1);
        SetLastRoute(TPagerRoute::prKeysetSeek);
        ++FStats.Windows;
        return count;
    }
    return TCursorPager::LoadPrevWindow();
}

// Reaches the end without reading the rows before it: one window's length is walked back from the
// last key, and a seek then reads those rows in their normal order.
int TKeysetCursorPager::LoadLastWindow()
{
    if (!IsOpen())
        Open();
    if (!FKeysetAvailable)
        return TCursorPager::LoadLastWindow();
    SetCancelled(false);
    FWindow.Clear();
    SetLastRoute(TPagerRoute::prKeysetLast);
    qint64 key = 0;
    if (!KeyFromEnd(WindowSize(), key)) {
        // No key and no cancel means an empty result, so the end is known to be row 0.
        if (Cancelled())
            return 0;
        FWindow.SetOffset(0);
        SetEofRow(0);
        return 0;
    }
    const int count = SeekWindow(0, WindowSize(), FWindow, key);
    ++FStats.Windows;
    if (EofRow() < 0) {
        FWindow.SetOffset(-1);
    } else {
        // With the end at row 1040 and 100 rows read, the window starts at row 940.
        FWindow.SetOffset(EofRow() - count);
        NoteWindowAnchors(FWindow);
        StoreWindow();
    }
    return count;
}

// --- whole-result facts ---

bool TKeysetCursorPager::QuerySingleInt(const QString &sql, qint64 &value, bool *isNull)
{
    const TStatementGuard guard(*FDriver, PrepareStatement(sql));
    sqlite3_stmt *stmt = guard.Get();
    const bool row = StepRow(stmt, false);
    if (row) {
        // A NULL is read as 0 here; isNull tells the two apart. Without a row both outputs stay as
        // they were.
        value = FDriver->sqlite3_column_int64(stmt, 0);
        if (isNull != nullptr)
            *isNull = FDriver->sqlite3_column_type(stmt, 0) == SQLITE_NULL;
    }
    return row;
}

void TKeysetCursorPager::EnsureKeyRange()
{
    if (FRangeKnown || !FKeysetAvailable)
        return;
    const QString inner = InnerText();
    qint64 minKey = 0;
    qint64 maxKey = 0;
    // The two ends are asked for separately because SQLite takes a lone min or max from one end of
    // the b-tree but scans for both together. An empty result gives NULL, read as 0, so its range
    // is 0 to 0; the width of 1 does not match a total of 0, and the key does not count as dense.
    if (!QuerySingleInt(QStringLiteral("select min(%1) from (%2)").arg(QuotedKey(), inner), minKey))
        return;
    if (!QuerySingleInt(QStringLiteral("select max(%1) from (%2)").arg(QuotedKey(), inner), maxKey))
        return;
    FMinKey = minKey;
    FMaxKey = maxKey;
    FRangeKnown = true;
}

void TKeysetCursorPager::RecomputeDensity()
{
    // Distinct integers are without gaps when the range is as wide as their number: 100 of them
    // from 5 to 104 give 104 - 5 + 1 = 100.
    FKeyDense = FRangeKnown && FTotalRows >= 0 && FMaxKey - FMinKey + 1 == FTotalRows;
}

bool TKeysetCursorPager::PrepareRandomAccess(qint64 &total)
{
    total = FTotalRows;
    if (FTotalRows >= 0)
        return true;
    if (!IsOpen())
        Open();
    if (!FKeysetAvailable)
        return false;
    EnsureKeyRange();
    SetCancelled(false);
    if (!FRangeKnown)
        return false;
    const QString inner = InnerText();
    const QString sql = FMaxKey - FMinKey + 1 > 1000000
                            ? QStringLiteral("select count(*) from (%1) where %2 is not null").arg(inner, QuotedKey())
                            : QStringLiteral("select count(*) from (%1)").arg(inner);
    {
        const TEngineProgressScope progress(*this);
        qint64 count = 0;
        if (QuerySingleInt(sql, count)) {
            FTotalRows = count;
            total = count;
            SetEofRow(count);
            FKeyDense = FMaxKey - FMinKey + 1 == count;
        }
    }
    // A cancelled count leaves no total behind, as a partial or doubtful one would make row jumps
    // wrong.
    if (Cancelled()) {
        FTotalRows = -1;
        SetEofRow(-1);
        total = -1;
        return false;
    }
    return FTotalRows >= 0;
}

bool TKeysetCursorPager::RandomAccessReady() const
{
    return FKeysetAvailable && FTotalRows >= 0 && (FLadderBuilt || FKeyDense);
}

// Takes a total that the caller already has, which saves the count of PrepareRandomAccess. A
// negative total is ignored.
void TKeysetCursorPager::NoteTotalRows(qint64 total)
{
    if (total < 0)
        return;
    SetEofRow(total);
    FTotalRows = total;
    if (!FKeysetAvailable || total == 0)
        return;
    EnsureKeyRange();
    FKeyDense = FRangeKnown && FMaxKey - FMinKey + 1 == total;
    qint64 key = 0;
    // Leaves an anchor one window before the end, so that going there is a short seek. For a total
    // of 1040 and a window of 100 this is row 940; with only 40 rows it is row 0, whose key the
    // walk also ends on.
    if (KeyFromEnd(WindowSize(), key))
        AddAnchor(total - WindowSize() < 0 ? 0 : total - WindowSize(), key);
}

// Reads the keys of the whole result once and keeps one in FLadderSpacing: with a spacing of 1000,
// those of rows 0, 1000, 2000 and so on. A jump then skips fewer rows than the spacing. A dense
// key needs no ladder, so true does not imply that one was built.
bool TKeysetCursorPager::BuildLadder()
{
    if (FLadderBuilt || FKeyDense)
        return true;
    if (!FKeysetAvailable)
        return false;
    SetCancelled(false);
    FLadder.clear();
    const QString sql =
        QStringLiteral("select %1 from (%2) order by %3 %4").arg(QuotedKey(), InnerText(), QuotedKey(), KeyOrder());
    qint64 rows = 0;
    qint64 lastKey = 0;
    {
        // A ladder cut short by a failure is no ladder.
        auto dropLadder = qScopeGuard([this] { FLadder.clear(); });
        const TStatementGuard guard(*FDriver, PrepareStatement(sql));
        sqlite3_stmt *stmt = guard.Get();
        while (StepRow(stmt, true)) {
            lastKey = FDriver->sqlite3_column_int64(stmt, 0);
            if (rows % FLadderSpacing == 0)
                FLadder.push_back(TKeyAnchor{rows, lastKey});
            ++rows;
        }
        dropLadder.dismiss();
    }
    if (Cancelled()) {
        FLadder.clear();
        return false;
    }
    // The pass has counted the rows, so the total comes along for free.
    if (FTotalRows < 0) {
        FTotalRows = rows;
        SetEofRow(rows);
    }
    if (rows > 0) {
        // The first rung is row 0 and lastKey the final row; which of them is the smallest key
        // depends on the direction.
        if (FKeyDescending) {
            FMaxKey = FLadder.front().Key;
            FMinKey = lastKey;
        } else {
            FMinKey = FLadder.front().Key;
            FMaxKey = lastKey;
        }
        FRangeKnown = true;
        FKeyDense = FMaxKey - FMinKey + 1 == rows;
    }
    FLadderBuilt = true;
    return true;
}

// Finds the last rung at or before the row. It searches by the rungs' row numbers, not by the
// spacing, because NoteRowWritten shifts them. A row in front of the first rung has none.
bool TKeysetCursorPager::FindRung(qint64 row, TKeyAnchor &rung) const
{
    if (FLadder.empty() || row < FLadder.front().Row)
        return false;
    size_t lo = 0;
    size_t hi = FLadder.size() - 1;
    while (lo < hi) {
        // Rounded up, since lo = mid would otherwise repeat forever once two rungs are left. For
        // rungs 0, 1000, 2000 and row 1500, mid 1 raises lo to 1, then mid 2 lowers hi to 1, which
        // gives rung 1000.
        const size_t mid = (lo + hi + 1) / 2;
        if (row < FLadder[mid].Row)
            hi = mid - 1;
        else
            lo = mid;
    }
    rung = FLadder[lo];
    return true;
}

// Turns a row number into a key to seek to and a number of rows to skip from there. A dense key
// and a ladder give the exact row; otherwise the key is estimated between the nearest known rows,
// and exact stays false.
bool TKeysetCursorPager::KeyForRow(qint64 row, qint64 &key, qint64 &skip, bool &exact) const
{
    key = 0;
    skip = 0;
    exact = false;
    if (!FRangeKnown || FTotalRows <= 0 || row < 0 || row >= FTotalRows)
        return false;
    if (FKeyDense) {
        // With keys 5 to 104, row 20 has key 25, or 84 in descending order.
        key = FKeyDescending ? FMaxKey - row : FMinKey + row;
        exact = true;
        return true;
    }
    TKeyAnchor rung;
    if (FLadderBuilt && FindRung(row, rung)) {
        key = rung.Key;
        skip = row - rung.Row;
        exact = true;
        return true;
    }
    TKeyAnchor low{0, FKeyDescending ? FMaxKey : FMinKey};
    TKeyAnchor high{FTotalRows - 1, FKeyDescending ? FMinKey : FMaxKey};
    // Starts from the two ends of the result and narrows them to the closest anchors on either
    // side of the row.
    for (const TKeyAnchor &anchor : FAnchors) {
        if (anchor.Row <= row && anchor.Row >= low.Row)
            low = anchor;
        if (anchor.Row >= row && anchor.Row <= high.Row)
            high = anchor;
    }
    const qint64 span = high.Row - low.Row;
    if (span > 0) {
        const long double fraction = static_cast<long double>(row - low.Row) / static_cast<long double>(span);
        // Straight-line estimate: between row 0 with key 10 and row 100 with key 510, row 30 gives
        // 10 + 0.3 * 500 = 160. The difference is taken in floating point because keys far apart
        // would overflow qint64.
        const long double estimate =
            static_cast<long double>(low.Key) + fraction * (static_cast<long double>(high.Key) - low.Key);
        key = static_cast<qint64>(std::nearbyint(estimate)); // the default rounding: ties to even
    } else {
        key = low.Key;
    }
    key = qBound(FMinKey, key, FMaxKey);
    return true;
}

// The way back from a key to its row number, cheapest means first: arithmetic for a dense key, the
// ends of the range, then a count of the keys in front.
bool TKeysetCursorPager::RowOfKey(qint64 key, qint64 &row)
{
    row = 0;
    if (!FKeysetAvailable)
        return false;
    EnsureKeyRange();
    bool found = false;
    if (FKeyDense && FTotalRows >= 0) {
        row = FKeyDescending ? FMaxKey - key : key - FMinKey;
        found = row >= 0 && row < FTotalRows;
    }
    if (!found && FRangeKnown && (FKeyDescending ? key >= FMaxKey : key <= FMinKey)) {
        row = 0;
        found = true;
    }
    if (!found && FRangeKnown && FTotalRows > 0 && (FKeyDescending ? key <= FMinKey : key >= FMaxKey)) {
        row = FTotalRows - 1;
        found = true;
    }
    if (!found && FTotalRows >= 0) {
        // The number of keys in front is the row number. For ascending keys 10, 20, 30 the key 25,
        // which is not there, gives row 2, the next one on.
        const QString sql =
            QStringLiteral("select count(*) from (%1) where %2 %3 ?").arg(InnerText(), QuotedKey(), BeforeOperator());
        const TStatementGuard guard(*FDriver, PrepareStatement(sql));
        sqlite3_stmt *stmt = guard.Get();
        BindPagerParams(stmt, {key});
        if (StepRow(stmt, false)) {
            row = FDriver->sqlite3_column_int64(stmt, 0);
            found = row >= 0 && row < FTotalRows;
        }
    }
    // For a dense key anchors add nothing, as its rows follow by arithmetic.
    if (found && !FKeyDense)
        AddAnchor(row, key);
    return found;
}

// Corrects the facts after a write of delta rows at the key instead of asking for them again.
// Windows and statements are dropped in any case. Without a known key, or with a delta of 0, it
// cannot tell which rows moved, so the facts go as well.
void TKeysetCursorPager::NoteRowWritten(qint64 key, bool keyKnown, int delta)
{
    Invalidate(true);
    if (!keyKnown || delta == 0) {
        ForgetFacts();
        SetEofRow(-1);
        return;
    }
    const auto adjust = [&](std::vector<TKeyAnchor> &list) {
        // Backwards, so that erasing an entry does not move those still to be visited.
        for (qint64 i = static_cast<qint64>(list.size()) - 1; i >= 0; --i) {
            TKeyAnchor &entry = list[static_cast<size_t>(i)];
            // The anchor's own row was deleted, so its key no longer marks a row.
            if (delta < 0 && entry.Key == key) {
                list.erase(list.begin() + i);
                continue;
            }
            const bool atOrAfter = FKeyDescending ? entry.Key <= key : entry.Key >= key;
            if (!atOrAfter)
                continue;
            // Rows behind the written one move: after an insert at key 30, an anchor of row 10
            // with key 40 in ascending order becomes row 11.
            entry.Row += delta;
            if (entry.Row < 0)
                list.erase(list.begin() + i);
        }
    };
    adjust(FAnchors);
    adjust(FLadder);
    if (FLadder.empty())
        FLadderBuilt = false;
    if (FTotalRows >= 0) {
        FTotalRows = qMax<qint64>(0, FTotalRows + delta);
        SetEofRow(FTotalRows);
    }
    if (FRangeKnown) {
        if (delta > 0) {
            FMinKey = qMin(FMinKey, key);
            FMaxKey = qMax(FMaxKey, key);
        } else if (key == FMinKey || key == FMaxKey) {
            FRangeKnown = false;
        }
    }
    // Last, as it compares the corrected total with the corrected range: an insert may close the
    // only gap and a deletion may open one.
    RecomputeDensity();
}

} // namespace Tallowin
