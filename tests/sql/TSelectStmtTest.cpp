/*
 * Builds SELECT statement trees by hand, with no parser involved, and compares the SQL they write
 * with expected text in two styles: upper-case keywords with bracketed names, and lower-case
 * keywords with double-quoted names. The helpers in the unnamed namespace assemble parts of a tree
 * and hand each part to its parent by moving a unique_ptr, so a finished statement owns everything
 * below it. Rows passes the cases to the base class as builder functions with both expected texts
 * and a schema script. The tests for RAISE and for a compound core stand apart and call Text
 * directly. Layout is compared too, so blanks at line ends in the expected text count.
 */
#include "sql/TSelectStmt.h"

#include "StatementTestSupport.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;
using K = TSQLItemToken;

namespace {

// Both tables have a column a, which the USING(a) rows join on, and the index ta on t is the one
// named by the INDEXED BY row. The rows that pass an empty script instead use only literals or
// their own common table expressions.
const char *const Schema = "CREATE TABLE t(a, b, c); CREATE TABLE u(a, d); CREATE INDEX ta ON t(a);";

// Takes ownership of the core and leaves ordering, limit and compound parts unset; a row that
// needs them adds them to the returned statement, because they belong to the statement and not to
// the core.
std::unique_ptr<TSelectStmt> SelectOf(std::unique_ptr<TSelectCore> core)
{
    auto select = std::make_unique<TSelectStmt>();
    select->SetSelectCore(std::move(core));
    return select;
}

// Each name goes through ColumnRef and is therefore quoted in the style's way, so an expression
// such as count(*) must be added separately as a Raw expression. An empty list gives a core
// without columns, which the HAVING row then fills itself.
std::unique_ptr<TSelectCore> CoreOf(const QStringList &columns, std::unique_ptr<TJoinSource> from)
{
    auto core = std::make_unique<TSelectCore>();
    for (const QString &column : columns)
        core->Columns().Add(ColumnRef(column));
    core->SetJoinSource(std::move(from));
    return core;
}

// The first source sits directly in the join source, and what follows it is a list of items, each
// holding an operator, a constraint and the source to its right. The constraint may be nullptr, as
// in the comma join. This helper adds one item; a longer join would need more calls to
// Joins().Add.
std::unique_ptr<TJoinSource> JoinOf(std::unique_ptr<TSingleSource> first, const QString &joinOp,
                                    std::unique_ptr<TJoinConstraint> constraint, std::unique_ptr<TSingleSource> second)
{
    auto join = std::make_unique<TJoinSource>();
    join->SetSingleSource(std::move(first));
    join->Joins().Add(std::make_unique<TJoinItem>(joinOp, std::move(constraint), std::move(second)));
    return join;
}

// The kind is given in lower case on purpose of the comparison: the upper style must still write
// ON. The expression is Raw, so x.a = y.a keeps its unquoted names in both styles.
std::unique_ptr<TJoinConstraint> On(const QString &expr)
{
    auto constraint = std::make_unique<TJoinConstraint>();
    constraint->SetKind(u"on"_qs);
    constraint->SetExpr(Raw(expr));
    return constraint;
}

// Unlike the text of an ON expression, the columns are held as names and are quoted on writing: a
// becomes USING([a]) or using("a").
std::unique_ptr<TJoinConstraint> Using(const QStringList &columns)
{
    auto constraint = std::make_unique<TJoinConstraint>();
    constraint->SetKind(u"USING"_qs);
    constraint->SetColumns(columns);
    return constraint;
}

// The tokens must include the surrounding parentheses, since only the name and AS are written
// around them. The kind of each token decides its treatment: keywords take the style's case and
// identifiers its quotes, so ORDER, BY, b gives (ORDER BY [b]) or (order by "b").
std::unique_ptr<TWindowDefn> Window(const QString &name, std::initializer_list<std::pair<K, QString>> tokens)
{
    auto window = std::make_unique<TWindowDefn>();
    window->SetName(name);
    for (const auto &[kind, value] : tokens)
        window->Add(kind, value);
    return window;
}

// An empty column list leaves out the parentheses after the name, giving [c2] AS instead of
// [c1]([n]) AS. MATERIALIZED and NOT MATERIALIZED are not set here; the rows set them on the added
// element.
std::unique_ptr<TCte> CteOf(const QString &name, const QStringList &columns, std::unique_ptr<TSQLStmt> stmt)
{
    auto tableName = std::make_unique<TCteTableName>();
    tableName->SetTableName(name);
    tableName->SetColumns(columns);
    auto cte = std::make_unique<TCte>();
    cte->SetCteTableName(std::move(tableName));
    cte->SetSelectStmt(std::move(stmt));
    return cte;
}

// No join source is set, so the text has no FROM line: the expression 1 gives just SELECT 1.
std::unique_ptr<TSelectStmt> SelectExpr(const QString &expr)
{
    auto core = std::make_unique<TSelectCore>();
    core->Columns().Add(ExprColumn(Raw(expr)));
    return SelectOf(std::move(core));
}

} // namespace

// Qt Test runs the private slots and feeds a test from the slot of the same name ending in _data.
// Rows is deliberately not a slot, so it is not run as a test of its own; it overrides a function
// of the base class, which gets the cases from it.
class TSelectStmtTest : public TGoldenTextTestCase
{
    Q_OBJECT
private Q_SLOTS:
    void RaiseWritesMessageUnlessIgnore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        // A message is set although IGNORE takes none, so the row proves that the kind alone
        // decides whether the message is written. The kind is in lower case, so the check for it
        // must not depend on case.
        QTest::newRow("ignore") << "ignore"
                                << "'unused'"
                                << "RAISE(IGNORE)"
                                << "raise(ignore)";
        // Only the keywords change case. The literal has capitals and a doubled apostrophe so that
        // any lower-casing or new escaping of it would show.
        QTest::newRow("abort keeps the literal") << "ABORT"
                                                 << "'It''s Wrong'"
                                                 << "RAISE(ABORT, 'It''s Wrong')"
                                                 << "raise(abort, 'It''s Wrong')";
        // The message is copied with its own double quotes, even in the style that puts names in
        // brackets.
        QTest::newRow("fail") << "Fail"
                              << "\"x\""
                              << "RAISE(FAIL, \"x\")"
                              << "raise(fail, \"x\")";
    }
    // One TRaise is written twice with a change of style in between, so Text has to follow the
    // style in force at the time of the call. A text kept from the first call would fail the
    // second comparison.
    void RaiseWritesMessageUnlessIgnore()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        TRaise raise;
        raise.SetRaiseKind(kind);
        raise.SetErrorMessage(message);
        ApplyStyle(TStyle::UpperBrackets);
        QCOMPARE(raise.Text(), upper);
        ApplyStyle(TStyle::LowerDoubleQuotes);
        QCOMPARE(raise.Text(), lower);
    }

    // The operator comes in as lower-case except and must leave as EXCEPT, followed by a line
    // break. The text starts with the operator itself; the break before an operator shows up only
    // in the UNION ALL row, where a whole statement is written.
    void CompoundCoreWritesOperatorOnItsOwnLine()
    {
        const TCompoundSelectCore compound(u"except"_qs, CoreOf({u"a"_qs}, From(u"u"_qs)));
        QCOMPARE(compound.Text(), Crlf(u"EXCEPT\nSELECT [a]\nFROM   [u]"_qs));
    }

private:
    // The arguments of a row are its name, a builder, the upper-case bracketed text, the
    // lower-case quoted text and the schema. The builders capture nothing and return a new tree on
    // each call, so no row can be affected by what another did to its tree.
    void Rows() const override
    {
        // A single column stays on the SELECT line. FROM is padded with three blanks to seven
        // characters, the width of "SELECT ", so the table name starts below the column.
        AddGoldenRow(
            "one column from one table", [] { return SimpleSelect({u"a"_qs}, u"t"_qs); }, "SELECT [a]\nFROM   [t]",
            "select \"a\"\nfrom   \"t\"", Schema);
        // From two columns on, even the first moves to a line of its own, indented by seven
        // blanks. The blank after SELECT and the one after each comma stay in front of the line
        // break and belong to the expected text.
        AddGoldenRow(
            "two columns on lines of their own",
            [] {
                return SimpleSelect({u"a"_qs, u"b"_qs}, u"t"_qs);
            },
            "SELECT \n       [a], \n       [b]\nFROM   [t]", "select \n       \"a\", \n       \"b\"\nfrom   \"t\"",
            Schema);
        // The comma is passed as the join operator but is laid out differently from a word
        // operator: it follows the left source without a blank, and the right source starts the
        // next line. JOIN and LEFT JOIN instead begin the new line.
        AddGoldenRow(
            "comma join ends the line",
            [] { return SelectOf(CoreOf({u"b"_qs}, JoinOf(Table(u"t"_qs), u","_qs, nullptr, Table(u"u"_qs)))); },
            "SELECT [b]\nFROM   [t],\n       [u]", "select \"b\"\nfrom   \"t\",\n       \"u\"", Schema);
        AddGoldenRow(
            "left join with aliases and ON",
            [] {
                auto core = std::make_unique<TSelectCore>();
                auto star = std::make_unique<TResultColumn>();
                // The all flag together with a table name writes [x].*, quoting the name but not
                // the star. The name used is the alias x of the join below, not the table name t.
                star->SetAll(true);
                star->SetTableName(u"x"_qs);
                core->Columns().Add(std::move(star));
                core->SetJoinSource(
                    JoinOf(Table(u"t"_qs, u"x"_qs), u"LEFT JOIN"_qs, On(u"x.a = y.a"_qs), Table(u"u"_qs, u"y"_qs)));
                return SelectOf(std::move(core));
            },
            "SELECT [x].*\nFROM   [t] AS [x]\n       LEFT JOIN [u] AS [y] ON x.a = y.a",
            "select \"x\".*\nfrom   \"t\" as \"x\"\n       left join \"u\" as \"y\" on x.a = y.a", Schema);
        AddGoldenRow(
            "join with USING",
            [] {
                return SelectOf(
                    CoreOf({u"b"_qs}, JoinOf(Table(u"t"_qs), u"JOIN"_qs, Using({u"a"_qs}), Table(u"u"_qs))));
            },
            "SELECT [b]\nFROM   [t]\n       JOIN [u] USING([a])",
            "select \"b\"\nfrom   \"t\"\n       join \"u\" using(\"a\")", Schema);
        // DISTINCT widens the indent of the columns: "SELECT DISTINCT " has 16 characters, so each
        // column starts after 16 blanks instead of seven. The ordering terms start after ten, the
        // width of "ORDER  BY ".
        AddGoldenRow(
            "all clauses of a core with ordering and limit",
            [] {
                auto core = CoreOf({u"a"_qs}, From(u"t"_qs));
                core->SetDistinct(true);
                core->Columns().Add(ExprColumn(Raw(u"count(*)"_qs), u"n"_qs));
                core->SetWhere(Raw(u"b > 1"_qs));
                core->GroupByTerms().Add(Raw(u"a"_qs));
                core->SetHaving(Raw(u"count(*) > 1"_qs));
                auto select = SelectOf(std::move(core));
                // The arguments are the expression, the direction, the collation and the placement
                // of nulls; an empty or omitted one leaves its part out. DESC is written as given
                // in both styles, while NULLS LAST and COLLATE follow the style. Ordering terms
                // are separated by a comma without a blank before the line break.
                select->OrderingTerms().Add(OrderingTerm(u"a"_qs, u"DESC"_qs, QString(), u"LAST"_qs));
                select->OrderingTerms().Add(OrderingTerm(u"n"_qs, QString(), u"nocase"_qs));
                // The keyword is part of the data: LIMIT and OFFSET are written just as they are
                // set here, which is why they remain in upper case in the lower-case text.
                select->SetLimit(u"LIMIT"_qs);
                select->SetLimitExpr(Raw(u"10"_qs));
                select->SetOffset(u"OFFSET"_qs);
                select->SetOffsetExpr(Raw(u"5"_qs));
                return select;
            },
            "SELECT DISTINCT \n                [a], \n                count(*) AS [n]\nFROM   [t]\nWHERE  b > 1\n"
            "GROUP  BY a\nHAVING count(*) > 1\nORDER  BY\n          a DESC NULLS LAST,\n          n COLLATE [nocase]\n"
            "LIMIT 10\nOFFSET 5",
            "select distinct \n                \"a\", \n                count(*) AS \"n\"\nfrom   \"t\"\nwhere  b > 1\n"
            "group  by a\nhaving count(*) > 1\norder  by\n          a DESC nulls last,\n          n collate "
            "\"nocase\"\n"
            "LIMIT 10\nOFFSET 5",
            Schema);
        // One GROUP BY term stays on the line of the clause, as in the row before, while two are
        // put on lines of their own after ten blanks. Here the comma is followed by a blank before
        // the break, which the ordering terms do not have.
        AddGoldenRow(
            "ALL and two GROUP BY terms",
            [] {
                auto core = CoreOf({u"a"_qs}, From(u"t"_qs));
                core->SetAll(true);
                core->GroupByTerms().Add(Raw(u"a"_qs));
                core->GroupByTerms().Add(Raw(u"b"_qs));
                return SelectOf(std::move(core));
            },
            "SELECT ALL [a]\nFROM   [t]\nGROUP  BY\n          a, \n          b",
            "select all \"a\"\nfrom   \"t\"\ngroup  by\n          a, \n          b", Schema);
        // HAVING is written on the strength of its own expression, without a GROUP BY. The column
        // is built by hand with SetExpr and no alias, so no AS follows count(*).
        AddGoldenRow(
            "HAVING without GROUP BY",
            [] {
                auto core = CoreOf({}, From(u"t"_qs));
                auto column = std::make_unique<TResultColumn>();
                column->SetExpr(Raw(u"count(*)"_qs));
                core->Columns().Add(std::move(column));
                core->SetHaving(Raw(u"count(*) > 1"_qs));
                return SelectOf(std::move(core));
            },
            "SELECT count(*)\nFROM   [t]\nHAVING count(*) > 1", "select count(*)\nfrom   \"t\"\nhaving count(*) > 1",
            Schema);
        AddGoldenRow(
            "three VALUES rows",
            [] {
                auto core = std::make_unique<TSelectCore>();
                // Each string is one row with its values divided by a bar: 1|'x' is split into 1
                // and 'x' and written as (1, 'x'). The later rows are indented by seven blanks,
                // which puts their parentheses below the first.
                for (const char *row : {"1|'x'", "2|'y'", "3|'z'"}) {
                    TExprList values;
                    for (const QString &value : QString::fromUtf8(row).split(u'|'))
                        values.Add(Raw(value));
                    core->Values().push_back(std::move(values));
                }
                // Once a core has VALUES rows, its columns are not written. This column is there
                // to show that, since its name must not turn up in the expected text.
                core->Columns().Add(ColumnRef(u"ignored"_qs));
                return SelectOf(std::move(core));
            },
            "VALUES (1, 'x'), \n       (2, 'y'), \n       (3, 'z')",
            "values (1, 'x'), \n       (2, 'y'), \n       (3, 'z')", "");
        AddGoldenRow(
            "UNION ALL with one ordering term",
            [] {
                auto select = SelectOf(CoreOf({u"a"_qs}, From(u"t"_qs)));
                select->CompoundSelectCores().Add(
                    std::make_unique<TCompoundSelectCore>(u"UNION ALL"_qs, CoreOf({u"a"_qs}, From(u"u"_qs))));
                // The term is added to the statement, not to either core, so it is written once
                // after the last core and orders the whole union. A single term stays on the ORDER
                // BY line.
                select->OrderingTerms().Add(OrderingTerm(u"1"_qs));
                return select;
            },
            "SELECT [a]\nFROM   [t]\nUNION ALL\nSELECT [a]\nFROM   [u]\nORDER  BY 1",
            "select \"a\"\nfrom   \"t\"\nunion all\nselect \"a\"\nfrom   \"u\"\norder  by 1", Schema);
        AddGoldenRow(
            "window definitions",
            [] {
                auto core = std::make_unique<TSelectCore>();
                core->Columns().Add(ExprColumn(Raw(u"sum(a) OVER w"_qs), u"s"_qs));
                core->SetJoinSource(From(u"t"_qs));
                // The window name is written without quotes in both styles, whereas the identifier
                // b inside the parentheses is quoted according to its token kind.
                core->WindowDefns().Add(Window(u"w"_qs, {{K::stOpenParen, u"("_qs},
                                                         {K::stKeyword, u"ORDER"_qs},
                                                         {K::stKeyword, u"BY"_qs},
                                                         {K::stIdentifier, u"b"_qs},
                                                         {K::stCloseParen, u")"_qs}}));
                // The keywords are in lower case here and in upper case in the first window, so
                // both directions of the case change are covered. The second definition is
                // indented by seven blanks, the width of "WINDOW ".
                core->WindowDefns().Add(Window(u"w2"_qs, {{K::stOpenParen, u"("_qs},
                                                          {K::stKeyword, u"partition"_qs},
                                                          {K::stKeyword, u"by"_qs},
                                                          {K::stIdentifier, u"c"_qs},
                                                          {K::stCloseParen, u")"_qs}}));
                return SelectOf(std::move(core));
            },
            "SELECT sum(a) OVER w AS [s]\nFROM   [t]\nWINDOW w AS (ORDER BY [b]), \n       w2 AS (PARTITION BY [c])",
            "select sum(a) OVER w AS \"s\"\nfrom   \"t\"\nwindow w as (order by \"b\"), \n       w2 as (partition by "
            "\"c\")",
            Schema);
        // The inner FROM starts after eight blanks: seven for the outer FROM column and one for
        // the opening parenthesis, which keeps it below the inner SELECT. The alias q is written
        // without quotes after the subquery, although the column that refers to it is written as
        // [q].
        AddGoldenRow(
            "subquery source shifts its continuation lines by one blank",
            [] {
                auto sub = std::make_unique<TSingleSourceSelect>();
                sub->SetSelectStmt(SimpleSelect({u"a"_qs}, u"t"_qs));
                sub->SetSelectAlias(u"q"_qs);
                sub->SetUseAs(true);
                auto from = std::make_unique<TJoinSource>();
                from->SetSingleSource(std::move(sub));
                auto core = std::make_unique<TSelectCore>();
                auto column = ColumnRef(u"a"_qs);
                column->SetTableName(u"q"_qs);
                core->Columns().Add(std::move(column));
                core->SetJoinSource(std::move(from));
                return SelectOf(std::move(core));
            },
            "SELECT [q].[a]\nFROM   (SELECT [a]\n        FROM   [t]) AS q",
            "select \"q\".\"a\"\nfrom   (select \"a\"\n        from   \"t\") as q", Schema);
        // The function call is Raw and stays unchanged in both styles. As with a subquery, its
        // alias is written unquoted, while the qualified column quotes the same name as [j].
        AddGoldenRow(
            "table-valued function with alias",
            [] {
                auto function = std::make_unique<TSingleSourceFunction>();
                function->SetExpr(Raw(u"json_each('[1]')"_qs));
                function->SetFunctionAlias(u"j"_qs);
                function->SetUseAs(true);
                auto from = std::make_unique<TJoinSource>();
                from->SetSingleSource(std::move(function));
                auto core = std::make_unique<TSelectCore>();
                auto column = ColumnRef(u"value"_qs);
                column->SetTableName(u"j"_qs);
                core->Columns().Add(std::move(column));
                core->SetJoinSource(std::move(from));
                return SelectOf(std::move(core));
            },
            "SELECT [j].[value]\nFROM   json_each('[1]') AS j", "select \"j\".\"value\"\nfrom   json_each('[1]') as j",
            Schema);
        // Here the continuation line is not shifted for the parenthesis: JOIN starts after seven
        // blanks as it would without one, unlike the lines of a subquery source.
        AddGoldenRow(
            "parenthesised join",
            [] {
                auto nested = std::make_unique<TSingleSourceJoin>();
                nested->SetJoinSource(JoinOf(Table(u"t"_qs), u"JOIN"_qs, Using({u"a"_qs}), Table(u"u"_qs)));
                auto from = std::make_unique<TJoinSource>();
                from->SetSingleSource(std::move(nested));
                return SelectOf(CoreOf({u"b"_qs}, std::move(from)));
            },
            "SELECT [b]\nFROM   ([t]\n       JOIN [u] USING([a]))",
            "select \"b\"\nfrom   (\"t\"\n       join \"u\" using(\"a\"))", Schema);
        // The index name is an exception to the quoting of names: ta has neither brackets nor
        // double quotes in either style.
        AddGoldenRow(
            "INDEXED BY writes the index as is",
            [] {
                auto table = Table(u"t"_qs);
                table->SetIndexedBy(u"ta"_qs);
                auto from = std::make_unique<TJoinSource>();
                from->SetSingleSource(std::move(table));
                return SelectOf(CoreOf({u"a"_qs}, std::move(from)));
            },
            "SELECT [a]\nFROM   [t] INDEXED BY ta", "select \"a\"\nfrom   \"t\" indexed by ta", Schema);
        // The blank after INDEXED is part of both expected texts, so an editor or tool that trims
        // it from these strings breaks the row. The row also covers a table name with a database
        // in front, each part quoted separately.
        AddGoldenRow(
            "NOT INDEXED keeps its trailing blank",
            [] {
                auto table = Table(u"u"_qs);
                table->SetDatabaseName(u"main"_qs);
                table->SetNotIndexed(true);
                auto from = std::make_unique<TJoinSource>();
                from->SetSingleSource(std::move(table));
                return SelectOf(CoreOf({u"d"_qs}, std::move(from)));
            },
            "SELECT [d]\nFROM   [main].[u] NOT INDEXED ", "select \"d\"\nfrom   \"main\".\"u\" not indexed ", Schema);
        AddGoldenRow(
            "WITH RECURSIVE and two common table expressions",
            [] {
                auto with = std::make_unique<TWithStmt>();
                with->SetRecursive(true);
                with->Ctes().Add(CteOf(u"c1"_qs, {u"n"_qs}, SelectExpr(u"1"_qs)));
                // Add gives access to the element just stored, so a flag can be set after
                // ownership has moved into the list. The body of an element is indented by four
                // blanks and its closing parenthesis by two; the main statement starts at the
                // margin.
                with->Ctes().Add(CteOf(u"c2"_qs, {}, SimpleSelect({u"n"_qs}, u"c1"_qs)))->SetMaterialized(true);
                with->SetMainStmt(SimpleSelect({u"n"_qs}, u"c2"_qs));
                return with;
            },
            "WITH RECURSIVE\n  [c1]([n]) AS(\n    SELECT 1\n  ),\n  [c2] AS MATERIALIZED(\n    SELECT [n]\n"
            "    FROM   [c1]\n  )\nSELECT [n]\nFROM   [c2]",
            "with recursive\n  \"c1\"(\"n\") as(\n    select 1\n  ),\n  \"c2\" as materialized(\n    select \"n\"\n"
            "    from   \"c1\"\n  )\nselect \"n\"\nfrom   \"c2\"",
            "");
        AddGoldenRow(
            "NOT MATERIALIZED common table expression",
            [] {
                auto with = std::make_unique<TWithStmt>();
                with->Ctes().Add(CteOf(u"c"_qs, {}, SelectExpr(u"2"_qs)))->SetNotMaterialized(true);
                // The subquery is Raw text, so its SELECT stays in upper case in the lower style,
                // while the outer select is written from the tree and changes.
                with->SetMainStmt(SelectExpr(u"(SELECT count(*) FROM c)"_qs));
                return with;
            },
            "WITH\n  [c] AS NOT MATERIALIZED(\n    SELECT 2\n  )\nSELECT (SELECT count(*) FROM c)",
            "with\n  \"c\" as not materialized(\n    select 2\n  )\nselect (SELECT count(*) FROM c)", "");
        AddGoldenRow(
            "LIMIT with a comma offset",
            [] {
                auto select = SimpleSelect({u"a"_qs}, u"t"_qs);
                select->SetLimit(u"LIMIT"_qs);
                select->SetLimitExpr(Raw(u"5"_qs));
                // The separator is written as given, on a line of its own, so the result reads
                // LIMIT 5 and then , 10. In SQLite the number before a comma is the offset and the
                // one after it the limit, so here the two expressions are named for their place in
                // the text, not for their meaning.
                select->SetOffset(u","_qs);
                select->SetOffsetExpr(Raw(u"10"_qs));
                return select;
            },
            "SELECT [a]\nFROM   [t]\nLIMIT 5\n, 10", "select \"a\"\nfrom   \"t\"\nLIMIT 5\n, 10", Schema);
        AddGoldenRow(
            "multi-line column lines up under the column",
            [] {
                auto core = CoreOf({u"a"_qs}, From(u"t"_qs));
                // The expression contains line breaks of its own. Each of its later lines gets the
                // seven blanks of the column indent, and the alias follows the last line, after
                // END.
                core->Columns().Add(ExprColumn(Raw(u"CASE\nWHEN a THEN 1\nEND"_qs), u"k"_qs));
                return SelectOf(std::move(core));
            },
            "SELECT \n       [a], \n       CASE\n       WHEN a THEN 1\n       END AS [k]\nFROM   [t]",
            "select \n       \"a\", \n       CASE\n       WHEN a THEN 1\n       END AS \"k\"\nfrom   \"t\"", Schema);
        AddGoldenRow(
            "star, qualified column and alias without AS",
            [] {
                auto core = std::make_unique<TSelectCore>();
                auto star = std::make_unique<TResultColumn>();
                star->SetAll(true);
                core->Columns().Add(std::move(star));
                auto column = ColumnRef(u"a"_qs);
                column->SetDatabaseName(u"main"_qs);
                column->SetTableName(u"t"_qs);
                // The alias is set without asking for AS, so it follows the column after a blank.
                // It contains a blank itself and would not read as one name without its quotes.
                column->SetColumnAlias(u"x y"_qs);
                core->Columns().Add(std::move(column));
                core->SetJoinSource(From(u"t"_qs));
                return SelectOf(std::move(core));
            },
            "SELECT \n       *, \n       [main].[t].[a] [x y]\nFROM   [t]",
            "select \n       *, \n       \"main\".\"t\".\"a\" \"x y\"\nfrom   \"t\"", Schema);
        // Built from typed tokens instead of Raw text, an expression does follow the style: upper
        // becomes UPPER, between becomes BETWEEN, and a becomes [a], while the numbers stay as
        // they are. A blank is written between the function name and its parenthesis, but none
        // just inside the parentheses.
        AddGoldenRow(
            "expression items quoted and cased",
            [] {
                auto core = std::make_unique<TSelectCore>();
                core->Columns().Add(ExprColumn(Tokens({{K::stFunction, u"upper"_qs},
                                                       {K::stOpenParen, u"("_qs},
                                                       {K::stIdentifier, u"b"_qs},
                                                       {K::stCloseParen, u")"_qs}})));
                core->SetJoinSource(From(u"t"_qs));
                core->SetWhere(Tokens({{K::stIdentifier, u"a"_qs},
                                       {K::stKeyword, u"between"_qs},
                                       {K::stIntegerLiteral, u"1"_qs},
                                       {K::stKeyword, u"and"_qs},
                                       {K::stIntegerLiteral, u"2"_qs}}));
                return SelectOf(std::move(core));
            },
            "SELECT UPPER ([b])\nFROM   [t]\nWHERE  [a] BETWEEN 1 AND 2",
            "select upper (\"b\")\nfrom   \"t\"\nwhere  \"a\" between 1 and 2", Schema);
    }
};

// Supplies a main function that runs the tests without a graphical application. The moc output has
// to be included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TSelectStmtTest)
#include "TSelectStmtTest.moc"
