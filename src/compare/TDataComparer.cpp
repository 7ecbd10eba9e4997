/*
 * Compares the rows of same-named tables in two SQLite files over one read-only connection, with
 * the left file as main and the right one attached to it. Compare opens the connection, settles
 * the table list and runs CompareTable on each name, which reads columns and key, decides how rows
 * are matched, counts the differences and then lists a limited number of them. The results collect
 * in FTables. FRightSide, the position fields and FCancelled are shared by these steps and set
 * afresh for each run, and the helpers that query need the connection to be open.
 */
#include "compare/TDataComparer.h"

#include "compare/DataCompareSQL_p.h"
#include "compare/DataCompareText.h"
#include "compare/TCompareQuery_p.h"
#include "foundation/ECustomException.h"
#include "sql/SQLQuoting.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace Tallowin {

using namespace DataCompareSQL;

namespace {

constexpr int TicksPerProgress = 200;

// The sentences a user reads (English until the localizer comes).
const QString VirtualTableNotComparedText =
    QStringLiteral("A \"%1\" virtual table is not compared: its rows are not stored in it, or it cannot be "
                   "written to.");
const QString NoOrdinaryColumnsText = QStringLiteral("The table has no ordinary columns to compare.");
const QString MissingOnTheRightText =
    QStringLiteral("The database on the right has not got this table; every row is an insert.");
const QString NoColumnsInCommonText = QStringLiteral("The two tables have no columns in common.");
const QString EveryRowWrittenText = QStringLiteral("Every row is written: %1 is not on the right yet.");
const QString KeyNotOnBothSidesText =
    QStringLiteral("The primary key is not on both sides, so rows are compared as a set.");
const QString NoPrimaryKeyText = QStringLiteral("No primary key, so only rows present on one side are reported.");
const QString EveryRowReplacedText = QStringLiteral("No primary key and a column to fill, so every row is replaced.");
const QString ChangedPartText = QStringLiteral("%1: %2 -> %3");
const QString ContentsDifferText = QStringLiteral("%1: %2 on both sides, contents differ");
const QString NotOnTheRightPartText = QStringLiteral("%1: %2, not on the right yet");
const QString NotOnTheRightValueText = QStringLiteral("(not on the right yet)");

/// A file compared with itself is the same file on disk, whatever the two names look like; a
/// name that leads to no file stands for itself.
QString FileIdentity(const QString &fileName)
{
    // canonicalFilePath resolves links and relative parts but is empty for a file that does not
    // exist. Two different missing files would then look like the same one, hence the fallback to
    // the given name.
    const QString canonical = QFileInfo(fileName).canonicalFilePath();
    return canonical.isEmpty() ? fileName : canonical;
}

/// The module of a virtual table's stored SQL, empty for an ordinary table.
QString ModuleOf(const QString &sql)
{
    QString text = sql;
    while (!text.isEmpty() && text.front().isSpace())
        text.remove(0, 1);
    if (!text.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
        return {};
    const qsizetype using_ = text.indexOf(QLatin1String(" USING "), 0, Qt::CaseInsensitive);
    if (using_ < 0)
        return {};
    // " USING " is seven characters long, so the module starts at using_ + 7 and ends before the
    // first bracket. "CREATE VIRTUAL TABLE docs USING fts5(title)" gives "fts5", and so does "fts5
    // (title)" once the blank is dropped.
    QString module = text.mid(using_ + 7).trimmed();
    const qsizetype bracket = module.indexOf(u'(');
    if (bracket >= 0) {
        module.truncate(bracket);
        while (!module.isEmpty() && module.back().isSpace())
            module.chop(1);
    }
    return module;
}

/// Virtual tables whose rows are stored in the database and can be written back.
bool IsComparableModule(const QString &module)
{
    static const QStringList comparable{QStringLiteral("fts3"), QStringLiteral("fts4"), QStringLiteral("fts5"),
                                        QStringLiteral("rtree"), QStringLiteral("rtree_i32")};
    return module.isEmpty() || HasName(comparable, module);
}

/// The column names as a comma list, a name holding a control character, blank, comma or double
/// quote in double quotes; every "," then followed by a blank.
QString ColumnNameList(const QStringList &names)
{
    QStringList items;
    for (const QString &name : names) {
        const bool quote =
            std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 32 || c == u',' || c == u'"'; });
        if (!quote) {
            items.append(name);
            continue;
        }
        QString doubled = name;
        doubled.replace(u'"', QStringLiteral("\"\""));
        items.append(u'"' + doubled + u'"');
    }
    return items.join(u',').replace(u',', QStringLiteral(", "));
}

struct TDescriptor
{
    QString Kind;
    qint64 Size = -1;
};

/// "kind/length" as written by the one-sided listing; anything else gives no kind.
TDescriptor SplitDescriptor(const QString &text)
{
    const QStringList parts = text.split(u'/');
    // "text/5" gives the kind text and the size 5, "null/-1" the kind null and the size -1. A
    // length that is not a number also becomes -1, with the kind kept.
    if (parts.size() != 2)
        return {};
    bool ok = false;
    const qint64 size = parts.at(1).toLongLong(&ok);
    return {parts.at(0), ok ? size : -1};
}

} // namespace

// --- result types ---

bool TRowColumnDifference::Binary() const
{
    return LeftKind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0 ||
           RightKind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0;
}

// Needs a blob on both sides, where Binary is content with one. A blob against a text is Binary,
// yet its text side still has something to show.
bool TRowColumnDifference::TextIsMeaningless() const
{
    return LeftKind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0 &&
           RightKind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0;
}

TRowDifference::TRowDifference(TRowDifferenceKind kind, const QString &keyDisplay, const QString &detail)
    : Kind(kind), KeyDisplay(keyDisplay), Detail(detail)
{}

void TRowDifference::AddColumn(const QString &name, const QString &left, const QString &right, const QString &leftKind,
                               qint64 leftSize, const QString &rightKind, qint64 rightSize, bool notOnTheRight)
{
    TRowColumnDifference column;
    column.Name = name;
    column.Left = left;
    column.Right = right;
    column.LeftKind = leftKind;
    column.LeftSize = leftSize;
    column.RightKind = rightKind;
    column.RightSize = rightSize;
    column.NotOnTheRight = notOnTheRight;
    Columns.append(column);
}

// Gives the columns by which rows are told apart: the key, else the columns both sides share, else
// the left's data columns, which is the case of a keyless table missing on the right. The result
// refers to a list inside the table, so later changes to that list show through it.
const QStringList &TTableComparison::IdentityColumns() const
{
    if (HasKey())
        return KeyColumns;
    return ComparableColumns.isEmpty() ? DataColumns : ComparableColumns;
}

// --- the comparer ---

TDataComparer::TDataComparer(const QString &leftFileName, const QString &rightFileName, const QByteArray &leftKey,
                             const QByteArray &rightKey)
    : FLeftFileName(leftFileName), FRightFileName(rightFileName), FLeftKey(leftKey), FRightKey(rightKey)
{}

TDataComparer::~TDataComparer()
{
    CloseConnection();
}

// An earlier connection is closed first, so a second run starts clean. The left key and the
// read-only flag are set before SetConnected so that they are in place when the file opens. The
// progress handler comes last, so the set-up statements neither tick nor can be cancelled by it.
void TDataComparer::OpenConnection()
{
    CloseConnection();
    FDatabase = std::make_unique<TDLSQLiteDatabase>();
    FDatabase->SetFileName(FLeftFileName);
    if (!FLeftKey.isEmpty())
        FDatabase->SetEncryptionKeys(QStringLiteral("main"), FLeftKey);
    FDatabase->SetOpenReadOnly(true);
    FDatabase->SetConnected(true);
    FDatabase->Execute(QStringLiteral("pragma writable_schema = on"));
    // If both names lead to one file, nothing is attached and the right side is main itself. The
    // queries take the schema name from FRightSide, so they need no special case for this.
    if (FileIdentity(FLeftFileName) == FileIdentity(FRightFileName)) {
        FRightSide = QStringLiteral("main");
    } else {
        FRightSide = QStringLiteral("cmp_other");
        FDatabase->Attach(FRightFileName, FRightSide, FRightKey);
    }
    FDatabase->Execute(QStringLiteral("pragma query_only = 1"));
    FTicks = 0;
    FDatabase->OnProgress = [this](TDLSQLiteDatabase *, bool &continueRunning) { Progress(continueRunning); };
}

void TDataComparer::CloseConnection()
{
    if (!FDatabase)
        return;
    // The handler captures this, so it goes first and closing cannot call back into the comparer.
    // The destructor and the scope guard in Compare both come through here, where an escaping
    // exception would end the program.
    FDatabase->OnProgress = nullptr;
    try {
        FDatabase->SetConnected(false);
    } catch (const std::exception &) {
        // Only cleaning up: nothing was written, and a failing close loses nothing.
    }
    FDatabase.reset();
}

void TDataComparer::Progress(bool &continueRunning)
{
    // The callback is raised on every 200th tick, but the cancel flag is read on each one, so a
    // cancel stops a long statement without waiting for the next report.
    if (++FTicks >= TicksPerProgress) {
        FTicks = 0;
        RaiseProgress();
    }
    if (FCancelled.load())
        continueRunning = false;
}

void TDataComparer::RaiseProgress()
{
    if (!OnProgress)
        return;
    // The callback can turn the flag on but not off: leaving cancel false does not undo an earlier
    // request.
    bool cancel = false;
    OnProgress(this, FTableName, FPosition, FTotal, cancel);
    if (cancel)
        FCancelled.store(true);
}

QString TDataComparer::LeftTable(const TTableComparison &table) const
{
    return QuoteObjectName(QStringLiteral("main"), table.TableName);
}

QString TDataComparer::RightTable(const TTableComparison &table) const
{
    return QuoteObjectName(FRightSide, table.TableName);
}

QStringList TDataComparer::AllTableNames()
{
    const QString tables = QStringLiteral("select name from %1.sqlite_master where type = 'table' and name not like "
                                          "'sqlite_%'");
    const QString main = QStringLiteral("main");
    QStringList names;
    // The first query asks for tables on both sides, the second for those on the left only. A
    // table that only the right has is in neither, so an empty list given to Compare does not
    // report it.
    FDatabase->GetValues(tables.arg(main) + QStringLiteral(" intersect ") + tables.arg(FRightSide) +
                             QStringLiteral(" order by name"),
                         names);
    FDatabase->GetValues(tables.arg(main) + QStringLiteral(" except ") + tables.arg(FRightSide) +
                             QStringLiteral(" order by name"),
                         names);
    QStringList prefixes;
    FDatabase->GetValues(QStringLiteral("select name from main.sqlite_master where type = 'table' and sql like "
                                        "'CREATE VIRTUAL TABLE%'"),
                         prefixes);
    // Full-text and similar virtual tables keep their rows in ordinary tables named after them. A
    // virtual table docs gives the prefix "docs_", which drops docs_content and docs_data, while
    // docs itself stays and is compared through its own columns.
    for (QString &prefix : prefixes)
        prefix += u'_';
    names.removeIf([&prefixes](const QString &name) {
        return std::any_of(prefixes.begin(), prefixes.end(),
                           [&name](const QString &prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); });
    });
    return names;
}

void TDataComparer::Compare(const QStringList &tableNames)
{
    FTables.clear();
    FCancelled.store(false);
    FTableName.clear();
    FPosition = 0;
    FTotal = 0;
    // The guard stands before OpenConnection so that a half-opened connection is closed too. An
    // error while opening or reading the table list goes on to the caller; one inside a table is
    // caught in the loop and stays with that table.
    const auto close = qScopeGuard([this] { CloseConnection(); });
    OpenConnection();
    const QStringList names = tableNames.isEmpty() ? AllTableNames() : tableNames;
    FTotal = int(names.size());
    for (int i = 0; i < FTotal && !FCancelled.load(); ++i) {
        FPosition = i + 1;
        FTableName = names.at(i);
        RaiseProgress();
        // The callback may just have asked to cancel. Stopping before push_back keeps a table that
        // was not looked at out of the results.
        if (FCancelled.load())
            break;
        FTables.push_back(std::make_unique<TTableComparison>(FTableName));
        TTableComparison &table = *FTables.back();
        try {
            table.MissingOnTheRight =
                TCompareQuery::Count(*FDatabase, QStringLiteral("select count(*) from ") + FRightSide +
                                                     QStringLiteral(".sqlite_master where type = 'table' and name = ") +
                                                     NameLiteral(table.TableName)) <= 0;
            CompareTable(table);
        } catch (const ECustomException &error) {
            // Counts and rows gathered before the error stay in the table, its earlier note is
            // replaced by the message, and the loop goes on with the next name.
            table.Skipped = true;
            table.Unreadable = true;
            table.SkipReason = error.Message();
        }
    }
}

QStringList TDataComparer::ReadDataColumns(const QString &schema, const QString &tableName)
{
    QStringList columns;
    bool anyRow = false;
    {
        TCompareQuery query(*FDatabase, TablePragma(schema, QStringLiteral("table_xinfo"), tableName));
        // cid, name, type, notnull, dflt_value, pk, hidden
        while (query.Next()) {
            anyRow = true;
            if (query.Text(6).toInt() == 0)
                columns.append(query.Text(1));
        }
    }
    if (anyRow)
        return columns;
    // Libraries before SQLite 3.26 answer table_xinfo with no rows; they know no generated
    // columns, and table_info lists no hidden ones, so it gives the same columns there.
    TCompareQuery query(*FDatabase, TablePragma(schema, QStringLiteral("table_info"), tableName));
    while (query.Next())
        columns.append(query.Text(1));
    return columns;
}

QStringList TDataComparer::ReadKeyColumns(const QString &tableName)
{
    // pk is the column's place in the key, counted from 1, and need not follow the column order.
    // With column a as pk 2 and b as pk 1, highest is 2 and the result is b, a. Without a key each
    // pk is 0 and the list is empty.
    QList<QPair<int, QString>> keyed;
    int highest = 0;
    TCompareQuery query(*FDatabase, TablePragma(QStringLiteral("main"), QStringLiteral("table_info"), tableName));
    // cid, name, type, notnull, dflt_value, pk
    while (query.Next()) {
        const int pk = query.Text(5).toInt();
        if (pk > 0) {
            keyed.append({pk, query.Text(1)});
            highest = std::max(highest, pk);
        }
    }
    QStringList keys(highest);
    for (const auto &[pk, name] : keyed)
        keys[pk - 1] = name;
    return keys;
}

// Steps 1 to 5 settle the columns, the key and the note; step 6 counts and lists by them. A
// SkipReason does not by itself mean that the table was left out: while Skipped is false it is a
// note on how the rows were compared, and a later step may replace it.
void TDataComparer::CompareTable(TTableComparison &table)
{
    const QString nameLiteral = NameLiteral(table.TableName);
    const auto moduleOn = [&](const QString &schema) {
        TCompareQuery query(*FDatabase, QStringLiteral("select sql from ") + schema +
                                            QStringLiteral(".sqlite_master where type = 'table' and name = ") +
                                            nameLiteral);
        return query.Next() ? ModuleOf(query.Text(0)) : QString();
    };
    // 1. Virtual tables whose rows live elsewhere are not compared; the sentence names the
    //    module that stops the comparison.
    for (const QString &schema : {QStringLiteral("main"), FRightSide}) {
        const QString module = moduleOn(schema);
        if (!IsComparableModule(module)) {
            table.Skipped = true;
            table.SkipReason = VirtualTableNotComparedText.arg(module);
            return;
        }
    }
    // 2. The ordinary columns.
    table.DataColumns = ReadDataColumns(QStringLiteral("main"), table.TableName);
    if (table.DataColumns.isEmpty()) {
        table.Skipped = true;
        table.SkipReason = NoOrdinaryColumnsText;
        return;
    }
    // 3. The left's key.
    table.KeyColumns = ReadKeyColumns(table.TableName);
    // 4. What the right has of them.
    if (table.MissingOnTheRight) {
        table.SkipReason = MissingOnTheRightText;
    } else {
        const QStringList right = ReadDataColumns(FRightSide, table.TableName);
        // Goes by the left's columns and their order; a column that only the right has lands in
        // neither list. Left (id, name, note) against right (id, name, extra) makes id and name
        // comparable and leaves note to fill.
        for (const QString &column : std::as_const(table.DataColumns))
            (HasName(right, column) ? table.ComparableColumns : table.ColumnsToFill).append(column);
        if (table.ComparableColumns.isEmpty()) {
            table.Skipped = true;
            table.SkipReason = NoColumnsInCommonText;
            return;
        }
        if (!table.ColumnsToFill.isEmpty())
            table.SkipReason = EveryRowWrittenText.arg(ColumnNameList(table.ColumnsToFill));
        // all_of is true for an empty list, so a table without a key does not get the sentence
        // about its key. A key (a, b) whose b is missing on the right is dropped whole, because a
        // alone need not be unique, and the table goes on as keyless.
        const bool keyOnBothSides =
            std::all_of(table.KeyColumns.begin(), table.KeyColumns.end(),
                        [&table](const QString &key) { return HasName(table.ComparableColumns, key); });
        if (!keyOnBothSides) {
            table.KeyColumns.clear();
            table.SkipReason = KeyNotOnBothSidesText;
        }
    }
    // 5.
    if (!table.HasKey() && table.SkipReason.isEmpty())
        table.SkipReason = NoPrimaryKeyText;

    // 6. Counting and listing; a cancel between two statements keeps what the table has.
    const QString left = LeftTable(table);
    const QString right = RightTable(table);
    const auto count = [this](const QString &sql) { return qint32(TCompareQuery::Count(*FDatabase, sql)); };
    const auto cancelled = [this] { return FCancelled.load(); };
    if (table.MissingOnTheRight) {
        table.OnlyInLeft = count(QStringLiteral("select count(*) from ") + left);
        if (table.OnlyInLeft > 0 && !cancelled())
            ListOneSidedRows(table, true);
    } else if (table.RewrittenWholesale()) {
        // Rows are not matched in this case, so both tables are counted in full, equal rows
        // included. The right's rows are counted and listed before the left's.
        table.SkipReason = EveryRowReplacedText;
        table.OnlyInRight = count(QStringLiteral("select count(*) from ") + right);
        if (cancelled())
            return;
        table.OnlyInLeft = count(QStringLiteral("select count(*) from ") + left);
        if (table.OnlyInRight > 0 && !cancelled())
            ListOneSidedRows(table, false);
        if (table.OnlyInLeft > 0 && !cancelled())
            ListOneSidedRows(table, true);
    } else {
        const QString identity = ColumnList(table.IdentityColumns(), QString());
        // except works on distinct rows and takes two NULLs as equal. Without a key this compares
        // sets: x, x, y on the left against a single x on the right counts 1, for y, and the
        // repeated x goes unreported.
        const auto oneSided = [&identity](const QString &from, const QString &other) {
            return QStringLiteral("select count(*) from (select ") + identity + QStringLiteral(" from ") + from +
                   QStringLiteral(" except select ") + identity + QStringLiteral(" from ") + other + u')';
        };
        table.OnlyInLeft = count(oneSided(left, right));
        if (cancelled())
            return;
        table.OnlyInRight = count(oneSided(right, left));
        if (cancelled())
            return;
        if (table.HasKey()) {
            // Rows paired by key differ when at least one comparable column does. "is not" sees
            // NULL against 5 as a difference, where "<>" would yield NULL and lose the row. With
            // columns to fill the condition is left out, as each paired row then has to be
            // written. ListChangedRows makes the same choice, and the two must stay in step for
            // count and list to agree.
            QString sql = QStringLiteral("select count(*) from ") + left + QStringLiteral(" as l join ") + right +
                          QStringLiteral(" as r on ") +
                          KeyMatch(table.KeyColumns, QStringLiteral("l"), QStringLiteral("r"));
            if (!table.HasColumnsToFill())
                sql += QStringLiteral(" where ") + ColumnPairs(table.ComparableColumns, QStringLiteral("l"),
                                                               QStringLiteral("r"), QStringLiteral("is not"),
                                                               QStringLiteral(" or "));
            table.Different = count(sql);
        }
        if (table.OnlyInLeft > 0 && !cancelled())
            ListOneSidedRows(table, true);
        if (table.OnlyInRight > 0 && !cancelled())
            ListOneSidedRows(table, false);
        if (table.Different > 0 && !cancelled())
            ListChangedRows(table);
    }
    // After a cancel ListTruncated is left as it was, since the list may be short because of the
    // cancel and not the limit.
    if (cancelled())
        return;
    table.ListTruncated = qint64(table.Differences.size()) < table.Total();
}

void TDataComparer::ListOneSidedRows(TTableComparison &table, bool leftSide)
{
    // A limit of zero or less lists nothing, while the counts already made stand. The limit holds
    // for this one call, so rows of the other side have their own.
    const int limit = std::max(0, FMaxListedPerTable);
    if (limit == 0)
        return;
    const QStringList &identity = table.IdentityColumns();
    QStringList shown;
    // Without a key the subquery below may deliver just the identity columns, so no others can be
    // shown. With a key whole rows are at hand: the left shows its data columns, the right only
    // the shared ones, because the columns to fill do not exist there.
    if (!table.HasKey())
        shown = identity;
    else
        shown = leftSide ? table.DataColumns : table.ComparableColumns;
    if (shown.isEmpty())
        shown = identity;

    const QString self = leftSide ? LeftTable(table) : RightTable(table);
    const QString other = leftSide ? RightTable(table) : LeftTable(table);
    // Each form names its rows p and has to follow the way CompareTable counted them: the bare
    // table where all rows count, except without a key, and not exists with one, which keeps the
    // columns outside the key readable.
    QString source;
    if (table.MissingOnTheRight || table.RewrittenWholesale()) {
        source = self + QStringLiteral(" as p");
    } else if (!table.HasKey()) {
        const QString columns = ColumnList(identity, QString());
        source = QStringLiteral("(select ") + columns + QStringLiteral(" from ") + self +
                 QStringLiteral(" except select ") + columns + QStringLiteral(" from ") + other +
                 QStringLiteral(") as p");
    } else {
        source = self + QStringLiteral(" as p where not exists (select 1 from ") + other +
                 QStringLiteral(" as a where ") + KeyMatch(table.KeyColumns, QStringLiteral("a"), QStringLiteral("p")) +
                 u')';
    }
    // Blobs are never read: only their class and length.
    QStringList selected;
    // Each shown column takes two places in the select, the value at 2 * i and its descriptor at 2
    // * i + 1, and the key values follow. Three shown columns and two keys put values at 0, 2, 4,
    // descriptors at 1, 3, 5 and keys at 6 and 7.
    for (const QString &name : std::as_const(shown)) {
        const QString c = Column(name);
        selected.append(QStringLiteral("case when typeof(%1) = 'blob' then null else %1 end, typeof(%1) || '/' || "
                                       "coalesce(length(%1), -1)")
                            .arg(c));
    }
    QString keys;
    if (table.HasKey())
        keys = QStringLiteral(", ") + ColumnList(table.KeyColumns, QString(), true);
    const QString sql = QStringLiteral("select ") + selected.join(QStringLiteral(", ")) + keys +
                        QStringLiteral(" from ") + source + QStringLiteral(" limit ") + QString::number(limit);

    const int shownCount = int(shown.size());
    TCompareQuery query(*FDatabase, sql);
    while (query.Next()) {
        QString rowText;
        QStringList shownValues;
        auto difference = std::make_unique<TRowDifference>(
            leftSide ? TRowDifferenceKind::rdOnlyInLeft : TRowDifferenceKind::rdOnlyInRight, QString(), QString());
        for (int i = 0; i < shownCount; ++i) {
            const QString value = query.Text(2 * i);
            const TDescriptor descriptor = SplitDescriptor(query.Text(2 * i + 1));
            const QString shownValue = descriptor.Kind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0
                                           ? ValueKindText(descriptor.Kind, descriptor.Size)
                                           : ShowControlCharacters(value);
            shownValues.append(shownValue);
            rowText += ColumnTextBlock(shown.at(i), shownValue);
            if (leftSide)
                difference->AddColumn(shown.at(i), value, QString(), descriptor.Kind, descriptor.Size, QString(), -1,
                                      false);
            else
                difference->AddColumn(shown.at(i), QString(), value, QString(), -1, descriptor.Kind, descriptor.Size,
                                      false);
        }
        QStringList keyDisplay;
        // Follows the order of the identity columns, not that of the shown ones, so a key (b, a)
        // is displayed as b, then a.
        for (const QString &name : identity) {
            const auto found = std::find_if(shown.begin(), shown.end(), [&name](const QString &column) {
                return column.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (found != shown.end())
                keyDisplay.append(shownValues.at(found - shown.begin()));
        }
        difference->KeyDisplay = keyDisplay.join(QStringLiteral(", "));
        (leftSide ? difference->LeftText : difference->RightText) = rowText;
        QStringList predicate;
        // The key value is put into the SQL as it was read, so the select has to deliver it as a
        // literal. "is" instead of "=" also finds a row whose key part is NULL. Without a key the
        // predicate stays empty.
        for (int k = 0; k < table.KeyColumns.size(); ++k)
            predicate.append(Column(table.KeyColumns.at(k)) + QStringLiteral(" is ") + query.Text(2 * shownCount + k));
        difference->KeyPredicate = predicate.join(QStringLiteral(" and "));
        table.Differences.push_back(std::move(difference));
    }
}

void TDataComparer::ListChangedRows(TTableComparison &table)
{
    const int limit = std::max(0, FMaxListedPerTable);
    if (limit == 0)
        return;
    const QStringList &keys = table.KeyColumns;
    const QStringList &comparable = table.ComparableColumns;
    const QStringList &toFill = table.ColumnsToFill;
    QStringList descriptors;
    // The descriptor is NULL when both values are equal, which lets the reading loop pass over the
    // column. NULL against an empty string gives "null/-1/text/0". Both names go in with one arg
    // call, so a "%2" inside a name is not taken for a place marker.
    for (const QString &name : comparable) {
        const QString l = QStringLiteral("l.") + Column(name);
        const QString r = QStringLiteral("r.") + Column(name);
        descriptors.append(QStringLiteral("case when %1 is %2 then null else typeof(%1) || '/' || coalesce(length(%1), "
                                          "-1) || '/' || typeof(%2) || '/' || coalesce(length(%2), -1) end")
                               .arg(l, r));
    }
    const QString where = toFill.isEmpty() ? ColumnPairs(comparable, QStringLiteral("l"), QStringLiteral("r"),
                                                         QStringLiteral("is not"), QStringLiteral(" or "))
                                           : QStringLiteral("1 = 1");
    const QString fill = toFill.isEmpty() ? QString() : QStringLiteral(", ") + ColumnList(toFill, QStringLiteral("l."));
    // The reading loop counts on this order: k key values, c left values, c right values, c
    // descriptors, k key literals, then the columns to fill. With k = 1, c = 3 and two to fill,
    // the key is at 0, the left at 1 to 3, the right at 4 to 6, the descriptors at 7 to 9, the
    // literal at 10 and the fills at 11 and 12. Another column in between shifts each index after
    // it.
    const QString sql = QStringLiteral("select ") + ColumnList(keys, QStringLiteral("l.")) + QStringLiteral(", ") +
                        ColumnList(comparable, QStringLiteral("l.")) + QStringLiteral(", ") +
                        ColumnList(comparable, QStringLiteral("r.")) + QStringLiteral(", ") +
                        descriptors.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                        ColumnList(keys, QStringLiteral("l."), true) + fill + QStringLiteral(" from ") +
                        LeftTable(table) + QStringLiteral(" as l join ") + RightTable(table) +
                        QStringLiteral(" as r on ") + KeyMatch(keys, QStringLiteral("l"), QStringLiteral("r")) +
                        QStringLiteral(" where ") + where + QStringLiteral(" limit ") + QString::number(limit);

    const int k = int(keys.size());
    const int c = int(comparable.size());
    TCompareQuery query(*FDatabase, sql);
    while (query.Next()) {
        QStringList keyValues;
        QStringList predicate;
        for (int i = 0; i < k; ++i) {
            keyValues.append(ShowControlCharacters(query.Text(i)));
            predicate.append(Column(keys.at(i)) + QStringLiteral(" is ") + query.Text(k + 3 * c + i));
        }
        auto difference = std::make_unique<TRowDifference>(TRowDifferenceKind::rdDifferent,
                                                           keyValues.join(QStringLiteral(", ")), QString());
        difference->KeyPredicate = predicate.join(QStringLiteral(" and "));
        QStringList details;
        for (int j = 0; j < c; ++j) {
            if (query.IsNull(k + 2 * c + j))
                continue;
            const QStringList parts = query.Text(k + 2 * c + j).split(u'/');
            if (parts.size() != 4)
                continue;
            const QString &name = comparable.at(j);
            const QString leftValue = query.Text(k + j);
            const QString rightValue = query.Text(k + c + j);
            const qint64 leftSize = parts.at(1).toLongLong();
            const qint64 rightSize = parts.at(3).toLongLong();
            // The engine has already found the two values different here, so equal texts need
            // another description. The number 5 and the text '5' both read 5 and are told apart by
            // kind; if kind and size agree as well, all that can be said is that the contents
            // differ.
            if (leftValue != rightValue) {
                details.append(
                    ChangedPartText.arg(name, ShowControlCharacters(leftValue), ShowControlCharacters(rightValue)));
                difference->LeftText += ColumnTextBlock(name, leftValue);
                difference->RightText += ColumnTextBlock(name, rightValue);
            } else {
                // Equal texts: the values differ in what the text form does not show.
                const QString leftKind = ValueKindText(parts.at(0), leftSize);
                const QString rightKind = ValueKindText(parts.at(2), rightSize);
                details.append(leftKind != rightKind ? ChangedPartText.arg(name, leftKind, rightKind)
                                                     : ContentsDifferText.arg(name, leftKind));
                difference->LeftText += ColumnTextBlock(name, leftKind);
                difference->RightText += ColumnTextBlock(name, rightKind);
            }
            difference->AddColumn(name, leftValue, rightValue, parts.at(0), leftSize, parts.at(2), rightSize, false);
        }
        // These columns have no right value to compare, so each listed row carries them whether or
        // not its shared columns differ. Their values start at 2 * k + 3 * c, just after the key
        // literals.
        for (int f = 0; f < toFill.size(); ++f) {
            const QString &name = toFill.at(f);
            const QString value = query.Text(2 * k + 3 * c + f);
            details.append(NotOnTheRightPartText.arg(name, ShowControlCharacters(value)));
            difference->LeftText += ColumnTextBlock(name, value);
            difference->RightText += ColumnTextBlock(name, NotOnTheRightValueText);
            difference->AddColumn(name, value, NotOnTheRightValueText, QString(), -1, QString(), -1, true);
        }
        difference->Detail = details.isEmpty() ? table.SkipReason : details.join(QStringLiteral("; "));
        table.Differences.push_back(std::move(difference));
    }
}

} // namespace Tallowin
