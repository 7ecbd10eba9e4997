/*
 * Checks how a query plan is built from EXPLAIN QUERY PLAN rows: how one detail line is
 * classified, how rows become a tree, how statements get their line numbers, which findings are
 * drawn, and how it all prints. Plans come either from hand-written rows served by a scripted
 * connection or from a real in-memory SQLite engine. In both cases the test calls the builder,
 * flattens the tree or the findings into string lines and compares them with expected lines made
 * by the helper functions. The identifier quote pair is state shared by the tests, so it is reset
 * around each of them.
 */
#include "sql/SQLQuoting.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/IRecordSet.h"
#include "support/TTestDatabase.h"
#include "tabs/TQueryPlanBuilder.h"

#include <QTest>

#include <map>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// One plan row as the engine gives it: id, parent, detail.
struct TPlanRow
{
    // Rows below refer to this number through their Parent.
    int ID;
    // The hand-written plans use 0 for a top-level row and start their ids at 2, so 0 matches no
    // row there.
    int Parent;
    QString Detail;
};

/// A real connection whose EXPLAIN QUERY PLAN answers come from hand-written rows for the
/// statements it was given (keyed by the trimmed statement text); every other query, and the
/// plans of other statements, go to the engine.
class TScriptedPlanDatabase : public TDLSQLiteDatabase
{
public:
    // Connects at once, so a test can call Execute or Attach right after construction. Each SQLite
    // connection to ":memory:" has its own empty database, so nothing carries over from one test
    // to the next.
    TScriptedPlanDatabase() : TDLSQLiteDatabase(nullptr, &Driver())
    {
        // The name has to be set before connecting, because it decides which database is opened.
        SetFileName(QStringLiteral(":memory:"));
        SetConnected(true);
    }

    // Builds a record set with the four columns of EXPLAIN QUERY PLAN and files it under the
    // statement. The key must equal the statement text after trimming, including its semicolon and
    // any inner line feeds. A second call for the same statement replaces the first plan.
    void SetPlan(const QString &statement, const std::vector<TPlanRow> &rows)
    {
        std::shared_ptr<IRecordSet> set = CreateRecordSet();
        // The order of the names fixes the column numbers 0 to 3 used by the SetValue calls below.
        for (const char *name : {"id", "parent", "notused", "detail"})
            set->AddField(QString::fromLatin1(name));
        for (const TPlanRow &row : rows) {
            set->Append();
            // The appended row is the last one, so its index is the count less one.
            const int at = set->GetRecordCount() - 1;
            set->SetValue(at, 0, QString::number(row.ID));
            set->SetValue(at, 1, QString::number(row.Parent));
            set->SetValue(at, 2, QStringLiteral("0"));
            set->SetValue(at, 3, row.Detail);
        }
        FPlans[statement] = set;
    }
    /// A set of any shape for the statement.
    void SetRecordSet(const QString &statement, std::shared_ptr<IRecordSet> set) { FPlans[statement] = set; }

    // Answers from the scripted plans when the query starts with the explain prefix and its
    // statement is known. For example "explain query plan select 1;" looks up "select 1;". The
    // prefix comparison is case-sensitive, so a query spelled in upper case would go to the engine
    // instead.
    std::shared_ptr<IRecordSet> GetRecordSet(const QString &sql) override
    {
        // The trailing blank belongs to the prefix: cutting off its 19 characters leaves just the
        // statement.
        const QLatin1String explain("explain query plan ");
        if (sql.startsWith(explain)) {
            const auto found = FPlans.find(sql.mid(explain.size()).trimmed());
            if (found != FPlans.end())
                return found->second;
        }
        // Tables created through Execute exist in the real database, so queries about them get
        // true answers even while the plan is scripted.
        return TDLSQLiteDatabase::GetRecordSet(sql);
    }

private:
    // Keeps the record sets alive for the life of the connection. The same set object is handed
    // out each time its statement is explained, not a copy.
    std::map<QString, std::shared_ptr<IRecordSet>> FPlans;
};

/// The tree as "detail" lines indented by two blanks per level.
QStringList TreeLines(const std::vector<std::unique_ptr<TQueryPlanNode>> &nodes, int level = 0)
{
    // Walks depth first and puts a node before its children, so one list comparison checks nesting
    // and sibling order together.
    QStringList lines;
    for (const std::unique_ptr<TQueryPlanNode> &node : nodes) {
        // A root gets no blanks, its child two, a grandchild four.
        lines.append(QString(level * 2, u' ') + node->Detail);
        lines.append(TreeLines(node->Children, level + 1));
    }
    return lines;
}

/// Findings as "kind|text|sql" lines.
QStringList FindingLines(const TQueryPlan &plan)
{
    // Keeps the order of the findings, so comparisons also check that. The finding's line number
    // is left out; tests that care about it read Line directly.
    QStringList lines;
    for (const std::unique_ptr<TQueryPlanFinding> &finding : plan.Findings)
        lines.append(QStringLiteral("%1|%2|%3").arg(int(finding->Kind)).arg(finding->Text, finding->SQL));
    return lines;
}

// The expected counterpart of FindingLines; both must use the same format. Without sql the line
// simply ends in "|", which is how a finding that offers no statement compares.
QString FindingLine(TQueryPlanFindingKind kind, const QString &text, const QString &sql = QString())
{
    return QStringLiteral("%1|%2|%3").arg(int(kind)).arg(text, sql);
}

// The expected rows pass quoted as false when a CREATE INDEX statement comes with the finding, and
// true when none can be offered.
QString TemporaryIndexText(const QString &object, bool quoted)
{
    const QString name = quoted ? u'"' + object + u'"' : object;
    return QStringLiteral("SQLite built a temporary index on %1 for this query, thrown away when the query ends and "
                          "rebuilt on every run.")
        .arg(name);
}

// The object name is quoted here in every case, unlike in the text for a temporary index.
QString FullScanText(const QString &object)
{
    return QStringLiteral("Full scan of \"%1\" -- every row is read. The right plan for a small table, or one the "
                          "query does not filter.")
        .arg(object);
}

// The note is the part of the detail after "FOR", such as ORDER BY, so sorts for different clauses
// give different texts and stay separate findings.
QString TempBTreeText(const QString &note)
{
    return QStringLiteral("The result is sorted in a temporary b-tree (%1). An index on those columns would let "
                          "SQLite read them in order.")
        .arg(note);
}

// Has no placeholder, so two correlated subqueries in one plan give the same text and count as one
// finding.
const QString CorrelatedText = QStringLiteral("A correlated subquery runs once for every row of the outer query.");

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so enums used as data
// columns are declared to it. The macro has to stand outside namespaces. TQueryPlanFindingKind
// needs none, as it is only used to make strings.
Q_DECLARE_METATYPE(TQueryPlanNodeKind)
Q_DECLARE_METATYPE(TQuoteChars)

class TQueryPlanTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per function. The expected CREATE
    // INDEX texts rely on brackets.
    void init() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }
    // Also runs after a failed row. A failing QCOMPARE leaves the test function early, so a reset
    // at the end of the function itself would be skipped.
    void cleanup() { SetIdentifierQuotePair(TQuoteChars::qcBrackets); }

    // Each row gives one detail text and the four values the classification must draw from it.
    void ClassifiesEachDetailForm_data()
    {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<TQueryPlanNodeKind>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("indexName");
        QTest::addColumn<QString>("note");
        using K = TQueryPlanNodeKind;
        QTest::newRow("plain scan") << "SCAN t" << K::pnkScan << "t"
                                    << ""
                                    << "full scan";
        // Keywords match in any case, and extra blanks do not end up in the object name.
        QTest::newRow("scan, surrounding blanks and lower case") << "  scan   t  " << K::pnkScan << "t"
                                                                 << ""
                                                                 << "full scan";
        QTest::newRow("scan through a covering index") << "SCAN t USING COVERING INDEX i" << K::pnkScan << "t"
                                                       << "i"
                                                       << "covering index";
        // Only a scan without an index is noted as "full scan"; a plain index leaves the note
        // empty, a covering one names itself.
        QTest::newRow("scan through an index") << "SCAN t USING INDEX i" << K::pnkScan << "t"
                                               << "i"
                                               << "";
        // The terms in parentheses are not part of the index name.
        QTest::newRow("search through an index with its terms")
            << "SEARCH t2 USING INDEX idx_t2_a (a=?)" << K::pnkSearch << "t2"
            << "idx_t2_a"
            << "";
        QTest::newRow("search through a covering index gets no note")
            << "SEARCH t USING COVERING INDEX ix (a>?)" << K::pnkSearch << "t"
            << "ix"
            << "";
        // A search by row id uses no named index, so the index name stays empty rather than
        // becoming "INTEGER PRIMARY KEY".
        QTest::newRow("search by row id") << "SEARCH t USING INTEGER PRIMARY KEY (rowid=?)" << K::pnkSearch << "t"
                                          << ""
                                          << "";
        // The word AUTOMATIC decides the kind ahead of SEARCH or SCAN, as the next row shows for a
        // scan. The index name stays empty because the detail gives none.
        QTest::newRow("automatic covering index")
            << "SEARCH t USING AUTOMATIC COVERING INDEX (a=? AND b>?)" << K::pnkAutomaticIndex << "t"
            << ""
            << "temporary index";
        QTest::newRow("automatic partial index on a scan")
            << "SCAN t USING AUTOMATIC PARTIAL COVERING INDEX (a=?)" << K::pnkAutomaticIndex << "t"
            << ""
            << "temporary index";
        // Everything between the verb and USING is kept as the object name. The alias later keeps
        // an index from being suggested.
        QTest::newRow("alias stays in the object name")
            << "SEARCH t AS x USING AUTOMATIC COVERING INDEX (a=?)" << K::pnkAutomaticIndex << "t AS x"
            << ""
            << "temporary index";
        QTest::newRow("virtual table") << "SCAN f VIRTUAL TABLE INDEX 0:M1" << K::pnkScan << "f"
                                       << ""
                                       << "";
        // The node gets the "full scan" note like a table would. Leaving it out of the findings is
        // a separate step, tested further down.
        QTest::newRow("constant row") << "SCAN CONSTANT ROW" << K::pnkScan << "CONSTANT ROW"
                                      << ""
                                      << "full scan";
        QTest::newRow("ordered sort") << "USE TEMP B-TREE FOR ORDER BY" << K::pnkTempBTree << ""
                                      << ""
                                      << "ORDER BY";
        // The clause is trimmed, so the note is "DISTINCT" without its surrounding blanks.
        QTest::newRow("distinct sort") << "use temp b-tree for  DISTINCT " << K::pnkTempBTree << ""
                                       << ""
                                       << "DISTINCT";
        QTest::newRow("correlated subquery") << "CORRELATED SCALAR SUBQUERY 1" << K::pnkSubquery << ""
                                             << ""
                                             << "runs once per row";
        QTest::newRow("plain subquery") << "SCALAR SUBQUERY 1" << K::pnkSubquery << ""
                                        << ""
                                        << "";
        QTest::newRow("list subquery") << "LIST SUBQUERY 2" << K::pnkSubquery << ""
                                       << ""
                                       << "";
        QTest::newRow("materialize") << "MATERIALIZE x" << K::pnkMaterialize << ""
                                     << ""
                                     << "";
        // Co-routines share a kind with materialized views and subqueries by name. The name v
        // stays in the detail only and is not taken as an object name.
        QTest::newRow("co-routine") << "CO-ROUTINE v" << K::pnkMaterialize << ""
                                    << ""
                                    << "";
        // SUBQUERY in the text wins over the leading MATERIALIZE.
        QTest::newRow("materialize of a subquery counts as a subquery")
            << "MATERIALIZE SUBQUERY 3" << K::pnkSubquery << ""
            << ""
            << "";
        QTest::newRow("compound") << "COMPOUND QUERY" << K::pnkCompound << ""
                                  << ""
                                  << "";
        // The leading set operator decides the kind; the b-tree appears only in the note, so this
        // is not pnkTempBTree.
        QTest::newRow("union through a temporary b-tree") << "UNION USING TEMP B-TREE" << K::pnkCompound << ""
                                                          << ""
                                                          << "temporary b-tree";
        QTest::newRow("union all") << "UNION ALL" << K::pnkCompound << ""
                                   << ""
                                   << "";
        QTest::newRow("except") << "EXCEPT USING TEMP B-TREE" << K::pnkCompound << ""
                                << ""
                                << "temporary b-tree";
        QTest::newRow("intersect") << "INTERSECT" << K::pnkCompound << ""
                                   << ""
                                   << "";
        // The set operator has to come first: INTERSECT inside the parentheses does not make this
        // a compound.
        QTest::newRow("merge is other") << "MERGE (INTERSECT)" << K::pnkOther << ""
                                        << ""
                                        << "";
        // A verb with nothing after it has no object to name, so it falls through to pnkOther
        // instead of becoming a scan with an empty name.
        QTest::newRow("scan without a name is other") << "SCAN" << K::pnkOther << ""
                                                      << ""
                                                      << "";
        QTest::newRow("empty") << "" << K::pnkOther << ""
                               << ""
                               << "";
    }
    void ClassifiesEachDetailForm()
    {
        QFETCH(QString, detail);
        QFETCH(TQueryPlanNodeKind, kind);
        QFETCH(QString, objectName);
        QFETCH(QString, indexName);
        QFETCH(QString, note);
        // Only Detail is filled in; the classification reads it and sets the other four fields.
        TQueryPlanNode node;
        node.Detail = detail;
        ClassifyPlanDetail(node);
        QCOMPARE(node.Kind, kind);
        QCOMPARE(node.ObjectName, objectName);
        QCOMPARE(node.IndexName, indexName);
        QCOMPARE(node.Note, note);
        // The detail must come through unchanged, blanks and case included, since the tree and the
        // text output show it.
        QCOMPARE(node.Detail, detail);
    }

    // Feeds raw record sets rather than TPlanRow, so that column names, their order and the cell
    // texts can vary too.
    void BuildsTheTreeFromIdAndParent_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("tree");
        const QStringList named{"id", "parent", "notused", "detail"};
        // B (parent 2) and D (parent 2) go under A, and C (parent 3) goes under B. D comes after
        // C's branch yet still finds A, so the lookup covers all earlier ids, not just the last
        // one.
        QTest::newRow("nested by parent") << named
                                          << QList<QStringList>{{"2", "0", "0", "A"},
                                                                {"3", "2", "0", "B"},
                                                                {"5", "3", "0", "C"},
                                                                {"7", "2", "0", "D"}}
                                          << QStringList{"A", "  B", "    C", "  D"};
        // B asks for parent 9, but that id only appears one row later. B stays a root and is not
        // moved under C afterwards.
        QTest::newRow("a parent matching no earlier row is a root")
            << named << QList<QStringList>{{"2", "0", "0", "A"}, {"4", "9", "0", "B"}, {"9", "0", "0", "C"}}
            << QStringList{"A", "B", "C"};
        // A and B both have id 2. C looks up parent 2 and finds B, the latest holder; A keeps its
        // place but gets no child.
        QTest::newRow("a later row with the same id takes over the lookup")
            << named << QList<QStringList>{{"2", "0", "0", "A"}, {"2", "0", "0", "B"}, {"3", "2", "0", "C"}}
            << QStringList{"A", "B", "  C"};
        // A's id "x" becomes 0 and B's parent "?" becomes 0, so B lands under A. Parent 0 is
        // therefore looked up like any other number, and normally makes a root only because no row
        // has id 0.
        QTest::newRow("ids that are not numbers read as 0")
            << named << QList<QStringList>{{"x", "0", "0", "A"}, {"2", "?", "0", "B"}} << QStringList{"A", "  B"};
        // Names match in any case: "DETAIL" and "ID" are found although they are in upper case and
        // in reverse order.
        QTest::newRow("columns found by name in any order")
            << QStringList{"DETAIL", "Parent", "ID"} << QList<QStringList>{{"A", "0", "1"}, {"B", "1", "2"}}
            << QStringList{"A", "  B"};
        // Without known names the position decides: the first column is the id, the second the
        // parent, the last the detail. The third column here, holding "x", is ignored.
        QTest::newRow("unnamed columns: first, second and last")
            << QStringList{"a", "b", "c", "d"} << QList<QStringList>{{"1", "0", "x", "A"}, {"2", "1", "x", "B"}}
            << QStringList{"A", "  B"};
        QTest::newRow("one unnamed column: no parent column, nothing built")
            << QStringList{"a"} << QList<QStringList>{{"A"}} << QStringList{};
    }
    void BuildsTheTreeFromIdAndParent()
    {
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, tree);
        TScriptedPlanDatabase db;
        std::shared_ptr<IRecordSet> set = CreateRecordSet();
        for (const QString &column : columns)
            set->AddField(column);
        for (const QStringList &row : rows) {
            set->Append();
            for (int i = 0; i < row.size(); ++i)
                set->SetValue(set->GetRecordCount() - 1, i, row.at(i));
        }
        // Stored under the same text that is passed to Build below, semicolon included; otherwise
        // the engine would explain the statement itself.
        db.SetRecordSet(QStringLiteral("select 1;"), set);
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(db, QStringLiteral("select 1;"), 1);
        // The statement is listed even when its rows yield no nodes, as in the one-column case.
        QCOMPARE(plan->Statements.size(), std::size_t(1));
        QCOMPARE(TreeLines(plan->Statements.front()->Roots), tree);
        // HasPlan depends on nodes being built, not on there being a statement.
        QCOMPARE(plan->HasPlan(), !tree.isEmpty());
    }

    // The line of a statement is the given first line plus the line feeds before its first
    // non-blank character.
    void NumbersStatementsByTheirFirstCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("firstLine");
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QStringList>("captions");
        // Two line feeds lie before the second statement: 1 + 2 = 3.
        QTest::newRow("two statements separated by a blank line")
            << "select 1;\n\nselect 2;" << 1 << QList<int>{1, 3} << QStringList{"select 1;", "select 2;"};
        // CR LF counts as one line break. One comes before the first statement, 10 + 1 = 11, and
        // two more before the second, 11 + 2 = 13.
        QTest::newRow("from a later first line, with CR LF and leading blanks")
            << "\r\n  select 1;\r\n\t\r\n select 2;" << 10 << QList<int>{11, 13}
            << QStringList{"select 1;", "select 2;"};
        QTest::newRow("a statement over several lines moves the next one")
            << "select 1,\n  2\n  ;\nselect 3;" << 1 << QList<int>{1, 4} << QStringList{"select 1, ...", "select 3;"};
        // The blanks before the line feed are dropped, leaving a single one before the dots. Even
        // a lone semicolon on the next line counts as more text.
        QTest::newRow("a caption's first line is right-trimmed")
            << "select 1   \n;" << 1 << QList<int>{1} << QStringList{"select 1 ..."};
        QTest::newRow("blank text after the last statement makes none")
            << "select 1;\n \nselect 2;\n\t\n"
            << 1 << QList<int>{1, 3} << QStringList{"select 1;", "select 2;"};
        QTest::newRow("a statement without its semicolon")
            << "\nselect 1;select 2" << 1 << QList<int>{2, 2} << QStringList{"select 1;", "select 2"};
    }
    void NumbersStatementsByTheirFirstCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, firstLine);
        QFETCH(QList<int>, lines);
        QFETCH(QStringList, captions);
        // Uses the real engine, so each statement in the rows has to be valid SQL on an empty
        // database.
        std::unique_ptr<TDLSQLiteDatabase> db = OpenMemoryDatabase();
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(*db, text, firstLine);
        QList<int> gotLines;
        QStringList gotCaptions;
        for (const std::unique_ptr<TQueryPlanStatement> &statement : plan->Statements) {
            gotLines.append(statement->Line);
            gotCaptions.append(statement->Caption());
            QVERIFY2(statement->ErrorMessage.isEmpty(), qPrintable(statement->ErrorMessage));
        }
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotCaptions, captions);
        // The statement keeps the exact text the splitter gives; only the caption is shortened.
        QCOMPARE(plan->Statements.front()->SQL, SplitSQLScript(text).front());
    }

    void AnEmptyTextHasNoStatements_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks and line feeds") << " \n\t\r\n ";
    }
    void AnEmptyTextHasNoStatements()
    {
        QFETCH(QString, text);
        std::unique_ptr<TDLSQLiteDatabase> db = OpenMemoryDatabase();
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(*db, text, 1);
        QVERIFY(plan->Statements.empty());
        QVERIFY(plan->Findings.empty());
        QVERIFY(!plan->HasPlan());
        // Qt compares a null and an empty QString as equal, so either one passes.
        QCOMPARE(plan->GetErrorMessage(), QString());
    }

    // Each row has a setup script for the real database, the details of a scripted plan, and the
    // findings expected from both together.
    void DrawsFindingsFromTheRows_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QStringList>("findings");
        using F = TQueryPlanFindingKind;
        const QString t = QStringLiteral("create table t(a, b);");
        const QString automatic = QStringLiteral("SEARCH t USING AUTOMATIC COVERING INDEX (a=? AND b>?)");
        // The suggested name is "idx", the table and the columns joined by underscores: idx_t_a_b.
        // Several columns are written one per line with CR LF; a single column stays on the same
        // line.
        QTest::newRow("temporary index on a table of main only")
            << t << QStringList{automatic}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", false),
                                       "CREATE INDEX [idx_t_a_b]\r\nON [t](\r\n  [a], \r\n  [b])")};
        // The existing index covers only b, but it is the name that collides, so the suggestion
        // gets a suffix.
        QTest::newRow("the name taken: _2")
            << t + "create index idx_t_a_b on t(b);" << QStringList{automatic}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", false),
                                       "CREATE INDEX [idx_t_a_b_2]\r\nON [t](\r\n  [a], \r\n  [b])")};
        // The base name for column a is idx_t_a. It is taken, and so are _2 and _3, which leaves
        // _4. SQLite index names ignore case, so the comparison must as well, or the suggested
        // statement would fail.
        QTest::newRow("names _2 and _3 taken, ignoring case: _4")
            << t + "create index IDX_T_A on t(b); create index idx_t_a_2 on t(b); create index Idx_T_A_3 on t(a);"
            << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (a=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", false),
                                       "CREATE INDEX [idx_t_a_4] ON [t]([a])")};
        // The equality terms give b, then a; the second b is dropped. Of the range terms only the
        // first, c, is added, because an index can narrow by just one range after its equality
        // columns, and d is left out. The lower-case "and" separates terms too.
        QTest::newRow("equality columns in order, then the first range column, each once")
            << "create table t(a, b, c, d);"
            << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (c>? AND b=? and a=? AND b=? AND d<?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", false),
                                       "CREATE INDEX [idx_t_b_a_c]\r\nON [t](\r\n  [b], \r\n  [a], \r\n  [c])")};
        // The column is found in the table as a, but the SQL and the index name keep the spelling
        // of the detail, A.
        QTest::newRow("columns compared ignoring case")
            << t << QStringList{"SEARCH t USING AUTOMATIC INDEX (A=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", false),
                                       "CREATE INDEX [idx_t_A] ON [t]([A])")};
        // "t AS x" is not a table name that could be put after ON, so the finding is still listed
        // but offers no statement.
        QTest::newRow("an alias in the object name: quoted, no SQL")
            << t << QStringList{"SEARCH t AS x USING AUTOMATIC COVERING INDEX (a=? AND b>?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t AS x", true))};
        QTest::newRow("a column the table lacks: no SQL")
            << t << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (z=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", true))};
        QTest::newRow("a table that does not exist: no SQL")
            << t << QStringList{"SEARCH v USING AUTOMATIC COVERING INDEX (a=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("v", true))};
        // The view exists and has a column a, so only its being a view rules out the suggestion.
        QTest::newRow("a view is no table: no SQL")
            << t + "create view v as select a from t;" << QStringList{"SEARCH v USING AUTOMATIC COVERING INDEX (a=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("v", true))};
        // Text after the closing parenthesis means the terms cannot be read reliably, so none of
        // them is used.
        QTest::newRow("a detail without closing parenthesis: no SQL")
            << t << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (a=?) extra"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", true))};
        // One unreadable term drops the whole suggestion, even though a=? could be read. An index
        // on a alone would not match the one SQLite built.
        QTest::newRow("a term without a comparison: no SQL")
            << t << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (a=? AND b)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", true))};
        QTest::newRow("an expression term: no SQL")
            << t << QStringList{"SEARCH t USING AUTOMATIC COVERING INDEX (<expr>=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t", true))};
        // The table exists and has the column; the blank in its name is what prevents a
        // suggestion.
        QTest::newRow("a quoted table name is not plain: no SQL")
            << "create table \"x y\"(a);" << QStringList{"SEARCH x y USING AUTOMATIC COVERING INDEX (a=?)"}
            << QStringList{FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("x y", true))};
        QTest::newRow("a full scan of a table")
            << t << QStringList{"SCAN t"} << QStringList{FindingLine(F::pfkFullScan, FullScanText("t"))};
        // The constant row is noted as "full scan" by the classification, so the findings have to
        // leave it out by its name. Index scans and virtual tables have no such note.
        QTest::newRow("no full-scan finding for constants, subqueries, virtual tables, covering indexes")
            << t
            << QStringList{"SCAN CONSTANT ROW",
                           "SCAN SUBQUERY 1",
                           "SCAN (subquery-1)",
                           "SCAN f VIRTUAL TABLE INDEX 0:",
                           "SCAN t USING COVERING INDEX i",
                           "SCAN t USING INDEX i"}
            << QStringList{};
        // Repeats are recognised by equal content. The ORDER BY finding keeps the place of its
        // first appearance, and GROUP BY follows.
        QTest::newRow("two identical temporary b-tree findings are listed once")
            << t
            << QStringList{"USE TEMP B-TREE FOR ORDER BY", "USE TEMP B-TREE FOR GROUP BY",
                           "USE TEMP B-TREE FOR ORDER BY"}
            << QStringList{FindingLine(F::pfkTempBTree, TempBTreeText("ORDER BY")),
                           FindingLine(F::pfkTempBTree, TempBTreeText("GROUP BY"))};
        QTest::newRow("a correlated subquery; a plain one is none")
            << t << QStringList{"SCALAR SUBQUERY 1", "CORRELATED SCALAR SUBQUERY 2", "CORRELATED LIST SUBQUERY 3"}
            << QStringList{FindingLine(F::pfkCorrelatedSubquery, CorrelatedText)};
    }
    void DrawsFindingsFromTheRows()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, details);
        QFETCH(QStringList, findings);
        TScriptedPlanDatabase db;
        // Runs on the real connection, so the builder can check tables, columns and index names
        // against it.
        db.Execute(setup);
        std::vector<TPlanRow> rows;
        // Makes a flat plan: three details get the ids 2, 3 and 4, each with parent 0.
        for (const QString &detail : details)
            rows.push_back({int(rows.size()) + 2, 0, detail});
        db.SetPlan(QStringLiteral("select 1;"), rows);
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(db, QStringLiteral("select 1;"), 1);
        QCOMPARE(FindingLines(*plan), findings);
    }

    // A detail names the table without its schema, so t may mean a table outside main or one of
    // several. Whenever another schema holds a t, the finding stays but no index is offered.
    void OffersNoIndexForATableOfAnAttachedSchema_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("only in the attached schema") << "create table aux.t(a, b);";
        QTest::newRow("in main and in the attached schema") << "create table t(a, b); create table aux.t(a, b);";
        QTest::newRow("in temp and in main") << "create table t(a, b); create temp table t(a, b);";
    }
    void OffersNoIndexForATableOfAnAttachedSchema()
    {
        QFETCH(QString, setup);
        TScriptedPlanDatabase db;
        // Has to come before the setup, which creates tables in aux. This ":memory:" is a second
        // database, separate from main.
        db.Attach(QStringLiteral(":memory:"), QStringLiteral("aux"));
        db.Execute(setup);
        db.SetPlan(QStringLiteral("select 1;"), {{2, 0, "SEARCH t USING AUTOMATIC COVERING INDEX (a=? AND b>?)"}});
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(db, QStringLiteral("select 1;"), 1);
        QCOMPARE(FindingLines(*plan),
                 QStringList{FindingLine(TQueryPlanFindingKind::pfkAutomaticIndex, TemporaryIndexText("t", true))});
    }

    // The full scan of t occurs in both statements but is listed once, with the line of the first.
    // The second statement starts two line feeds later, 5 + 2 = 7, and adds only the sort. Its
    // rows are nested, so findings are drawn from children as well as roots.
    void ListsFindingsOnceAcrossStatementsWithTheLineOfTheFirst()
    {
        TScriptedPlanDatabase db;
        db.Execute(QStringLiteral("create table t(a);"));
        db.SetPlan(QStringLiteral("select 1;"), {{2, 0, "SCAN t"}});
        db.SetPlan(QStringLiteral("select 2;"),
                   {{2, 0, "CO-ROUTINE x"}, {3, 2, "SCAN t"}, {4, 2, "USE TEMP B-TREE FOR DISTINCT"}});
        const std::unique_ptr<TQueryPlan> plan =
            TQueryPlanBuilder::Build(db, QStringLiteral("select 1;\n\nselect 2;"), 5);
        QCOMPARE(plan->Findings.size(), std::size_t(2));
        QCOMPARE(plan->Findings.at(0)->Kind, TQueryPlanFindingKind::pfkFullScan);
        QCOMPARE(plan->Findings.at(0)->Line, 5);
        // A full scan may be the right plan, so it is just a remark, while sorting in a temporary
        // b-tree is a warning.
        QVERIFY(!plan->Findings.at(0)->IsWarning());
        QCOMPARE(plan->Findings.at(1)->Kind, TQueryPlanFindingKind::pfkTempBTree);
        QCOMPARE(plan->Findings.at(1)->Line, 7);
        QVERIFY(plan->Findings.at(1)->IsWarning());
    }

    // The expected trees hold the exact wording of the linked SQLite library. SQLite does not
    // promise to keep that wording, so an upgrade may require changes here without any fault in
    // the builder.
    void ExplainsOnTheRealEngine_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QStringList>("findings");
        using F = TQueryPlanFindingKind;
        // Neither table has an index, so SQLite scans t1 and builds an index on t2(a) for the
        // lookups.
        QTest::newRow("a join without an index builds a temporary one")
            << "select * from t1 join t2 on t2.a = t1.x"
            << QStringList{"SCAN t1", "SEARCH t2 USING AUTOMATIC COVERING INDEX (a=?)"}
            << QStringList{FindingLine(F::pfkFullScan, FullScanText("t1")),
                           FindingLine(F::pfkAutomaticIndex, TemporaryIndexText("t2", false),
                                       "CREATE INDEX [idx_t2_a] ON [t2]([a])")};
        QTest::newRow("an order by sorts in a temporary b-tree")
            << "select * from t2 order by c" << QStringList{"SCAN t2", "USE TEMP B-TREE FOR ORDER BY"}
            << QStringList{FindingLine(F::pfkFullScan, FullScanText("t2")),
                           FindingLine(F::pfkTempBTree, TempBTreeText("ORDER BY"))};
        // Findings follow the tree from top to bottom: the scan of t2, the subquery, then the scan
        // of t1 inside it.
        QTest::newRow("a correlated subquery") << "select (select count(*) from t1 where t1.x = t2.a) from t2"
                                               << QStringList{"SCAN t2", "CORRELATED SCALAR SUBQUERY 1", "  SCAN t1"}
                                               << QStringList{FindingLine(F::pfkFullScan, FullScanText("t2")),
                                                              FindingLine(F::pfkCorrelatedSubquery, CorrelatedText),
                                                              FindingLine(F::pfkFullScan, FullScanText("t1"))};
        QTest::newRow("a virtual table is no full scan")
            << "select * from pragma_table_info('t1')" << QStringList{"SCAN pragma_table_info VIRTUAL TABLE INDEX 0:"}
            << QStringList{};
    }
    void ExplainsOnTheRealEngine()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tree);
        QFETCH(QStringList, findings);
        // A fresh database for each row, so no index or table carries over.
        std::unique_ptr<TDLSQLiteDatabase> db =
            OpenMemoryDatabase(QStringLiteral("create table t1(x, y); create table t2(a, b, c);"));
        const std::unique_ptr<TQueryPlan> plan = TQueryPlanBuilder::Build(*db, sql, 1);
        QCOMPARE(plan->Statements.size(), std::size_t(1));
        QCOMPARE(TreeLines(plan->Statements.front()->Roots), tree);
        QCOMPARE(FindingLines(*plan), findings);
    }

    // Runs the suggested statement on the real engine and explains the query again, which shows
    // that the SQL is valid and that SQLite really picks the index.
    void TheSuggestedIndexReplacesTheTemporaryOne()
    {
        std::unique_ptr<TDLSQLiteDatabase> db =
            OpenMemoryDatabase(QStringLiteral("create table t1(x, y); create table t2(a, b, c);"));
        const QString sql = QStringLiteral("select * from t1 join t2 on t2.a = t1.x");
        const std::unique_ptr<TQueryPlan> before = TQueryPlanBuilder::Build(*db, sql, 1);
        QCOMPARE(before->Findings.size(), std::size_t(2));
        // The first finding is the full scan of t1; the second is the temporary index, the one
        // with SQL.
        const QString suggestion = before->Findings.at(1)->SQL;
        QCOMPARE(suggestion, QStringLiteral("CREATE INDEX [idx_t2_a] ON [t2]([a])"));
        db->Execute(suggestion);
        const std::unique_ptr<TQueryPlan> after = TQueryPlanBuilder::Build(*db, sql, 1);
        // The search is not through a covering index, because select * also needs b and c, which
        // the new index does not hold.
        QCOMPARE(TreeLines(after->Statements.front()->Roots),
                 (QStringList{"SCAN t1", "SEARCH t2 USING INDEX idx_t2_a (a=?)"}));
        QCOMPARE(after->Statements.front()->Roots.at(1)->IndexName, QStringLiteral("idx_t2_a"));
        // The scan of t1 remains, as the join still reads all its rows; only the temporary index
        // is gone.
        QCOMPARE(FindingLines(*after),
                 QStringList{FindingLine(TQueryPlanFindingKind::pfkFullScan, FullScanText("t1"))});
    }

    // An error belongs to its own statement and does not stop the builder from explaining the ones
    // after it.
    void AFailingStatementKeepsItsMessageAndTheNextIsExplained()
    {
        std::unique_ptr<TDLSQLiteDatabase> db = OpenMemoryDatabase(QStringLiteral("create table t2(a, b, c);"));
        const std::unique_ptr<TQueryPlan> plan =
            TQueryPlanBuilder::Build(*db, QStringLiteral("selec * frm t2;\nselect * from t2 order by c;"), 1);
        QCOMPARE(plan->Statements.size(), std::size_t(2));
        const TQueryPlanStatement &failed = *plan->Statements.at(0);
        QVERIFY2(failed.ErrorMessage.contains(QStringLiteral("syntax error")), qPrintable(failed.ErrorMessage));
        QVERIFY(failed.Roots.empty());
        // The plan passes on the message of the failed statement even though a later one
        // succeeded.
        QCOMPARE(plan->GetErrorMessage(), failed.ErrorMessage);
        const TQueryPlanStatement &next = *plan->Statements.at(1);
        QCOMPARE(next.ErrorMessage, QString());
        QCOMPARE(next.Line, 2);
        QCOMPARE(TreeLines(next.Roots), (QStringList{"SCAN t2", "USE TEMP B-TREE FOR ORDER BY"}));
        QVERIFY(plan->HasPlan());
        QCOMPARE(plan->Findings.size(), std::size_t(2));
        QCOMPARE(plan->Findings.at(0)->Line, 2);
    }

    void WritesThePlanAsText_data()
    {
        QTest::addColumn<TQuoteChars>("quotes");
        QTest::addColumn<QString>("sqlLine");
        QTest::newRow("brackets") << TQuoteChars::qcBrackets << "  CREATE INDEX [idx_t_a] ON [t]([a])";
        QTest::newRow("double quotes") << TQuoteChars::qcDoubleQuotes << "  CREATE INDEX \"idx_t_a\" ON \"t\"(\"a\")";
    }
    void WritesThePlanAsText()
    {
        QFETCH(TQuoteChars, quotes);
        QFETCH(QString, sqlLine);
        // Set before Build, so the suggested SQL is written with these quotes. It overrides the
        // brackets from init, and cleanup puts them back.
        SetIdentifierQuotePair(quotes);
        TScriptedPlanDatabase db;
        db.Execute(QStringLiteral("create table t(a, b);"));
        // Only the ends of the key are trimmed, so the line feed and the inner blanks must match
        // the script passed to Build.
        db.SetPlan(QStringLiteral("select *\n  from t where a = 1;"),
                   {{2, 0, "SEARCH t USING AUTOMATIC COVERING INDEX (a=?)"}});
        // The chain 2, 3, 4 gives three levels, so X is printed with four blanks, and 9 starts a
        // new root. None of these rows gives a finding.
        db.SetPlan(QStringLiteral("select 2;"),
                   {{2, 0, "CO-ROUTINE x"}, {3, 2, "SCAN t USING COVERING INDEX i"}, {4, 3, "X"}, {9, 0, "Y"}});
        const std::unique_ptr<TQueryPlan> plan =
            TQueryPlanBuilder::Build(db, QStringLiteral("select *\n  from t where a = 1;\n\nselect 2;"), 1);
        // The entry already in the list must survive, since GetText appends and does not clear.
        QStringList lines{"before"};
        plan->GetText(lines);
        // With more than one statement each plan has its caption above it and a blank line before
        // the next. Findings come once at the end, with the suggested SQL indented under its text.
        const QStringList expected{"before",
                                   "select * ...",
                                   "SEARCH t USING AUTOMATIC COVERING INDEX (a=?)",
                                   "",
                                   "select 2;",
                                   "CO-ROUTINE x",
                                   "  SCAN t USING COVERING INDEX i",
                                   "    X",
                                   "Y",
                                   "",
                                   "Findings:",
                                   "- " + TemporaryIndexText("t", false),
                                   sqlLine};
        QCOMPARE(lines, expected);
    }

    void WritesOneStatementWithoutCaptionAndAnErrorInsteadOfNodes()
    {
        std::unique_ptr<TDLSQLiteDatabase> db = OpenMemoryDatabase(QStringLiteral("create table t(a);"));
        QStringList single;
        // The plan is a temporary that lives until the end of this statement, long enough for
        // GetText to fill the list.
        TQueryPlanBuilder::Build(*db, QStringLiteral("select a from t order by a"), 1)->GetText(single);
        // A single statement needs no caption to tell it apart, and findings without SQL take just
        // one line.
        QCOMPARE(single, (QStringList{"SCAN t", "USE TEMP B-TREE FOR ORDER BY", "",
                                      "Findings:", "- " + FullScanText("t"), "- " + TempBTreeText("ORDER BY")}));

        QStringList failed;
        const std::unique_ptr<TQueryPlan> plan =
            TQueryPlanBuilder::Build(*db, QStringLiteral("select x from nowhere;\nselect 1;"), 1);
        plan->GetText(failed);
        // The error message stands where the nodes would be. A constant row gives no finding, so
        // the heading "Findings:" and the blank line before it are left out.
        QCOMPARE(failed, (QStringList{"select x from nowhere;", plan->GetErrorMessage(), "", "select 1;",
                                      "SCAN CONSTANT ROW"}));
        // The comparison above takes its expected message from the plan itself, so it would pass
        // with any text; this check makes sure the message names the cause.
        QVERIFY2(plan->GetErrorMessage().contains(QStringLiteral("no such table: nowhere")),
                 qPrintable(plan->GetErrorMessage()));
    }
};

// Runs with a QCoreApplication, so the tests need no display. The moc file is included because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TQueryPlanTest)
#include "TQueryPlanTest.moc"
