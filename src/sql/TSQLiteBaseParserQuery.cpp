// The query productions of the SQLite grammar parser: SELECT and VALUES with compound parts,
// ORDER BY and LIMIT, FROM with joins and sub-queries, result columns, WITH and window definitions.
#include "sql/TExpr.h"
#include "sql/TSQLiteBaseParser.h"
#include "sql/TSelectStmt.h"

#include <utility>

namespace Tallowin {

using namespace SQLiteSym;
using K = TSQLItemToken;

namespace {

// A bare alias (written without AS) is taken only when the look-ahead is a name other than these.
const TSQLiteSymbolSet ResultColumnAliasExclusions{From,  Limit, Offset,  Join,      Left,  Right, Full,
                                                   Cross, Inner, Natural, Outer,     Where, Group, Order,
                                                   On,    Union, Except,  Intersect, Window};
// Words that end a FROM source instead of naming it. USING is here because it opens a join
// constraint; without it, the USING in a JOIN b USING (id) could become the alias of b.
const TSQLiteSymbolSet SourceAliasExclusions{Limit, Offset,  Join,   Left,      Right, Full,  Cross,
                                             Inner, Natural, Outer,  Where,     Group, Order, On,
                                             Union, Using,   Except, Intersect, Window};
// Tables and table functions also refuse NOT and INDEXED, so that t NOT INDEXED and t INDEXED BY i
// keep their index hints. The set is copied from SourceAliasExclusions during static
// initialisation and must stay below it in this file.
const TSQLiteSymbolSet TableAliasExclusions = [] {
    TSQLiteSymbolSet words = SourceAliasExclusions;
    words.Include(Not);
    words.Include(Indexed);
    return words;
}();
// Symbols after an opening parenthesis that suggest a sub-query. A second parenthesis is only a
// candidate; SingleSource decides that case after consuming the first one.
const TSQLiteSymbolSet SubqueryStarts{OpenParen, With, Values, Select};
// Join keywords that can also pass as names; they may not begin a parenthesised source.
const TSQLiteSymbolSet JoinWords{Join, Left, Right, Cross, Inner, Natural, Full, Outer};
// Words that open a part of a window definition. Without them, (PARTITION BY a) could take
// PARTITION as the name of a base window.
const TSQLiteSymbolSet WindowBaseExclusions{Partition, Order, Range, Rows, Groups};

} // namespace

// Reads a whole query. Compound parts form a flat list in text order, and ORDER BY and LIMIT are
// read after the loop, so they belong to the whole compound: in SELECT 1 UNION ALL SELECT 2 ORDER
// BY 1 the ordering is not part of the second core.
std::unique_ptr<TSelectStmt> TSQLiteBaseParser::SelectStmt()
{
    auto select = std::make_unique<TSelectStmt>();
    select->SetSelectCore(SelectCore());
    while (LaIs(Union) || LaIs(Intersect) || LaIs(Except)) {
        // The operator is read in its own statement because C++ leaves the order of argument
        // evaluation open; as two arguments of one call, the core could be parsed before its
        // operator.
        const QString compoundOperator = CompoundOperator();
        select->CompoundSelectCores().Add(std::make_unique<TCompoundSelectCore>(compoundOperator, SelectCore()));
    }
    if (Accept(Order)) {
        Expect(By);
        select->OrderingTerms().Add(OrderingTerm());
        while (Accept(Comma))
            select->OrderingTerms().Add(OrderingTerm());
    }
    if (Accept(Limit)) {
        select->SetLimit(LexString());
        select->SetLimitExpr(Expr());
        // OFFSET and the comma fill the same fields in text order, and the stored separator tells
        // them apart. In SQLite's comma form the first number is the offset, so LIMIT 5, 10 keeps
        // the skipped 5 in the limit expression.
        if (LaIs(Offset) || LaIs(Comma)) {
            Get();
            select->SetOffset(LexString());
            select->SetOffsetExpr(Expr());
        }
    }
    return select;
}

// Returns the operator's words joined by a single space, such as UNION ALL. SelectStmt checks the
// symbol before calling, so the error branch serves a caller that does not.
QString TSQLiteBaseParser::CompoundOperator()
{
    switch (La()) {
    case Union: {
        Get();
        QString text = LexString();
        if (Accept(All))
            text += u' ' + LexString();
        return text;
    }
    case Intersect:
    case Except:
        Get();
        return LexString();
    default:
        SynError(213);
        return QString();
    }
}

// Reads one SELECT or one VALUES list, without ORDER BY or LIMIT. The clauses are tried once each
// in grammar order, so a clause out of place is left for the caller to meet. The result is not
// null even after an error.
std::unique_ptr<TSelectCore> TSQLiteBaseParser::SelectCore()
{
    auto core = std::make_unique<TSelectCore>();
    if (Accept(Select)) {
        if (Accept(Distinct)) {
            core->SetDistinct(true);
        } else if (Accept(All)) {
            core->SetAll(true);
        }
        core->Columns().Add(ResultColumn());
        while (Accept(Comma))
            core->Columns().Add(ResultColumn());
        if (Accept(From))
            core->SetJoinSource(JoinSource());
        if (Accept(Where))
            core->SetWhere(Expr());
        if (LaIs(Group)) {
            Get();
            Expect(By);
            core->GroupByTerms().Add(Expr());
            while (Accept(Comma))
                core->GroupByTerms().Add(Expr());
        }
        // HAVING is tested outside the GROUP BY branch, so it is accepted without one.
        if (Accept(Having))
            core->SetHaving(Expr());
        if (Accept(Window)) {
            for (;;) {
                // The name stands before AS, while WindowDefn() starts at the parenthesis, so it
                // is held here and set on the finished definition.
                const QString name = Name();
                Expect(As);
                std::unique_ptr<TWindowDefn> window = WindowDefn();
                window->SetName(name);
                core->WindowDefns().Add(std::move(window));
                if (!LaIs(Comma))
                    break;
                Get();
            }
        }
    } else if (Accept(Values)) {
        for (;;) {
            Expect(OpenParen);
            // Each row gets a fresh list, which is moved into the core once complete. Row lengths
            // are not compared here: VALUES (1, 2), (3) gives rows of two and one.
            TExprList row;
            row.Add(Expr());
            while (Accept(Comma))
                row.Add(Expr());
            Expect(CloseParen);
            core->Values().push_back(std::move(row));
            if (!LaIs(Comma))
                break;
            Get();
        }
    } else {
        SynError(196);
    }
    return core;
}

// Reads *, table.* or an expression, then an optional alias. Both star forms set All; the table
// name tells them apart.
std::unique_ptr<TResultColumn> TSQLiteBaseParser::ResultColumn()
{
    auto column = std::make_unique<TResultColumn>();
    if (LaIs(From))
        SynError(Ident); // a select list may not be empty
    bool tableStar = false;
    if (Accept(Star)) {
        column->SetAll(true);
    } else if (LaIsName()) {
        // A name alone does not settle the form. For t.* the two tokens behind t are a point and a
        // star; for t.a the second is a name, and the whole goes to Expr() with nothing consumed
        // yet.
        TPeekToken next[2];
        Peek(next, 2);
        tableStar = next[0].Symbol == Point && next[1].Symbol == Star;
    }
    if (tableStar) {
        column->SetTableName(Name());
        Expect(Point);
        Expect(Star);
        column->SetAll(true);
    } else if (!column->All()) {
        column->SetExpr(Expr());
    }
    QString alias;
    column->SetUseAs(Alias(ResultColumnAliasExclusions, alias));
    column->SetColumnAlias(alias);
    return column;
}

// Reads an optional alias and returns whether AS was written, so a false result does not mean
// there is no alias. AS b gives true and b, a bare b gives false and b, and no alias gives false
// with the string untouched; callers pass an empty one. The exclusions apply only to the bare
// form, as AS already makes clear that a name follows.
bool TSQLiteBaseParser::Alias(const TSQLiteSymbolSet &exclusions, QString &alias)
{
    // An alias may be any string literal, also one that is no identifier word ('it''s').
    if (Accept(As)) {
        if (LaIs(StringLiteral)) {
            Get();
            alias = LexString();
        } else {
            alias = Name();
        }
        return true;
    }
    if (LaIs(StringLiteral) && !exclusions.Contains(StringLiteral)) {
        Get();
        alias = LexString();
    } else if (LaIsNameOtherThan(exclusions)) {
        alias = Name();
    }
    return false;
}

// Reads a FROM list into a first source and a flat list of joins. For a, b JOIN c ON x the first
// source is a, and the joins are a comma with b and no constraint, then JOIN with c and x. The
// list is not nested by precedence.
std::unique_ptr<TJoinSource> TSQLiteBaseParser::JoinSource()
{
    auto joinSource = std::make_unique<TJoinSource>();
    joinSource->SetSingleSource(SingleSource());
    while (symSet[3].Contains(La())) {
        const QString joinOp = JoinOp();
        // The text has the source before its constraint, while TJoinItem takes the constraint
        // first; separate statements keep the reading order. The source can be null after an
        // error, and the constraint is null when neither ON nor USING follows.
        std::unique_ptr<TSingleSource> source = SingleSource();
        std::unique_ptr<TJoinConstraint> constraint;
        if (LaIs(On) || LaIs(Using))
            constraint = JoinConstraint();
        joinSource->Joins().Add(std::make_unique<TJoinItem>(joinOp, std::move(constraint), std::move(source)));
    }
    return joinSource;
}

// Consumes a join operator and returns its words joined by single spaces. NATURAL LEFT OUTER JOIN
// is gathered in three steps: NATURAL, then LEFT with its optional OUTER, then the closing JOIN. A
// comma is returned as it is.
QString TSQLiteBaseParser::JoinOp()
{
    if (Accept(Comma))
        return QStringLiteral(",");
    if (!symSet[2].Contains(La())) {
        SynError(200);
        return QString();
    }
    QString text;
    const auto take = [&] {
        Get();
        if (!text.isEmpty())
            text += u' ';
        text += LexString();
    };
    if (LaIs(Natural)) {
        take();
        // NATURAL must be followed by another join word, and a second NATURAL is refused.
        if (!symSet[2].Contains(La()) || LaIs(Natural))
            SynError(199);
    }
    switch (La()) {
    case Cross:
    case Inner:
    case Outer:
        take();
        break;
    case Left:
    case Right:
    case Full:
        take();
        if (LaIs(Outer))
            take();
        break;
    // Nothing to take for a plain JOIN; it is consumed by the check below.
    default:
        break;
    }
    // Without JOIN an error is recorded, but the words gathered so far are returned and JoinSource
    // still tries to read a source.
    if (LaIs(Join))
        take();
    else
        SynError(Join);
    return text.trimmed();
}

// Reads ON with an expression or USING with a column list; the stored keyword says which of the
// two is filled. USING needs at least one column.
std::unique_ptr<TJoinConstraint> TSQLiteBaseParser::JoinConstraint()
{
    auto constraint = std::make_unique<TJoinConstraint>();
    if (Accept(On)) {
        constraint->SetKind(LexString());
        constraint->SetExpr(Expr());
    } else if (Accept(Using)) {
        constraint->SetKind(LexString());
        Expect(OpenParen);
        QStringList columns{Name()};
        while (Accept(Comma))
            columns.append(Name());
        Expect(CloseParen);
        constraint->SetColumns(columns);
    } else {
        SynError(198);
    }
    return constraint;
}

// Reads one item of a FROM clause: a parenthesised query or join, a table function, or a table. It
// returns null when nesting is too deep or no source can start here, so users of the tree must
// expect an empty source.
std::unique_ptr<TSingleSource> TSQLiteBaseParser::SingleSource()
{
    // Parenthesised joins recurse through JoinSource back into this method, so the depth has to be
    // limited. The guard is a named local so that it lasts until the method returns.
    TNestingGuard nesting(*this);
    if (nesting.TooDeep())
        return nullptr;
    if (LaIs(OpenParen)) {
        TPeekToken next;
        // Looks past the parenthesis before consuming it, so a bad start is reported with the
        // parenthesis still ahead.
        Peek(&next, 1);
        const bool subquery = SubqueryStarts.Contains(next.Symbol);
        if (!subquery && !(next.IsName && !JoinWords.Contains(next.Symbol))) {
            SynError(Ident);
            return nullptr;
        }
        auto source = std::make_unique<TSingleSourceSelect>();
        Get();
        // After ( the cases part: (a JOIN b) and ((SELECT 1) JOIN b) go to JoinSource, which meets
        // the inner parenthesis as a source of its own, while (SELECT 1) goes to SelectOrWith.
        if (!subquery || LaIs(OpenParen))
            source->SetJoinSource(JoinSource());
        else
            source->SetSelectStmt(SelectOrWith());
        Expect(CloseParen);
        QString alias;
        source->SetUseAs(Alias(SourceAliasExclusions, alias));
        source->SetSelectAlias(alias);
        return source;
    }
    if (!LaIsName()) {
        SynError(Ident);
        return nullptr;
    }
    TPeekToken next[3];
    // Three tokens behind the name separate the forms: f( is a function, s.f( a function in a
    // schema, and t or s.t a table.
    Peek(next, 3);
    const bool function = next[0].Symbol == OpenParen;
    const bool schemaFunction = next[0].Symbol == Point && next[1].IsName && next[2].Symbol == OpenParen;
    if (function || schemaFunction) {
        auto source = std::make_unique<TSingleSourceFunction>();
        if (schemaFunction) {
            // The schema is taken off first, so Expr() starts at the function's own name and reads
            // the call with its arguments.
            source->SetDatabaseName(Name());
            Expect(Point);
        }
        source->SetExpr(Expr());
        QString alias;
        source->SetUseAs(Alias(TableAliasExclusions, alias));
        source->SetFunctionAlias(alias);
        return source;
    }
    auto table = std::make_unique<TSingleSourceTable>();
    // The first name counts as the table until a point shows that it was the schema.
    QString name = Name();
    if (Accept(Point)) {
        table->SetDatabaseName(name);
        name = Name();
    }
    table->SetTableName(name);
    QString alias;
    table->SetUseAs(Alias(TableAliasExclusions, alias));
    table->SetTableAlias(alias);
    // The index hint follows the alias: t AS x INDEXED BY i stores alias x and index i.
    if (Accept(Indexed)) {
        Expect(By);
        table->SetIndexedBy(Name());
    } else if (Accept(Not)) {
        Expect(Indexed);
        table->SetNotIndexed(true);
    }
    return table;
}

// Reads one ORDER BY term, also for window definitions and for UPDATE and DELETE. For x COLLATE
// NOCASE DESC the parts are x, NOCASE and DESC; in (x COLLATE NOCASE) DESC the collation stays in
// the expression.
std::unique_ptr<TOrderingTerm> TSQLiteBaseParser::OrderingTerm()
{
    auto term = std::make_unique<TOrderingTerm>();
    // The COLLATE after the expression belongs to the term; one inside it stays in the expression.
    const int collationStop = std::exchange(FCollationStop, FNesting + 1);
    term->SetExpr(Expr());
    // The former value is put back because terms can nest: an expression may hold a sub-query with
    // its own ORDER BY, and the outer term's stop must hold again afterwards.
    FCollationStop = collationStop;
    if (Accept(Collate))
        term->SetCollate(Name());
    if (LaIs(Asc) || LaIs(Desc)) {
        Get();
        term->SetOrderDir(LexString());
    }
    if (Accept(Nulls)) {
        if (LaIs(First) || LaIs(Last)) {
            Get();
            term->SetNullsOrder(LexString());
        } else {
            // NULLS has been consumed by now; the order stays unset and the unexpected token is
            // left in place.
            SynError(208);
        }
    }
    return term;
}

// Reads the common table expressions and the statement they serve, which may itself be another
// WITH. A main statement of any other kind than those listed is an error and stays unset.
std::unique_ptr<TWithStmt> TSQLiteBaseParser::WithStmt()
{
    auto with = std::make_unique<TWithStmt>();
    Expect(With);
    if (Accept(Recursive))
        with->SetRecursive(true);
    with->Ctes().Add(Cte());
    while (Accept(Comma))
        with->Ctes().Add(Cte());
    // DELETE, UPDATE, INSERT and REPLACE join this choice with their productions.
    switch (La()) {
    case Select:
    case Values:
        with->SetMainStmt(SelectStmt());
        break;
    case With:
        with->SetMainStmt(WithStmt());
        break;
    case Delete:
    case Update:
    case Replace:
    case Insert:
        // These four symbols all have a case in OtherStmt, so its null result cannot occur here.
        with->SetMainStmt(OtherStmt());
        break;
    default:
        SynError(221);
        break;
    }
    return with;
}

// Reads one common table expression. With neither MATERIALIZED nor NOT MATERIALIZED both flags
// stay unset, which keeps a missing hint distinct from a negative one.
std::unique_ptr<TCte> TSQLiteBaseParser::Cte()
{
    auto cte = std::make_unique<TCte>();
    cte->SetCteTableName(CteTableName());
    Expect(As);
    if (Accept(Materialized))
        cte->SetMaterialized(true);
    if (Accept(Not)) {
        Expect(Materialized);
        cte->SetNotMaterialized(true);
    }
    Expect(OpenParen);
    // The body must be a query, so a data-changing statement is not accepted inside the
    // parentheses.
    cte->SetSelectStmt(SelectOrWith());
    Expect(CloseParen);
    return cte;
}

// Reads the table name and its optional column list. The list stays unset without parentheses;
// with them, at least one name is required.
std::unique_ptr<TCteTableName> TSQLiteBaseParser::CteTableName()
{
    auto tableName = std::make_unique<TCteTableName>();
    tableName->SetTableName(Name());
    if (Accept(OpenParen)) {
        QStringList columns{Name()};
        while (Accept(Comma))
            columns.append(Name());
        Expect(CloseParen);
        tableName->SetColumns(columns);
    }
    return tableName;
}

// Reads a parenthesised window definition. Unlike most productions here it builds one sequence of
// keywords, punctuation and parsed nodes, so the order of the calls is the order of the items, and
// a token consumed without being added would be lost from the definition.
std::unique_ptr<TWindowDefn> TSQLiteBaseParser::WindowDefn()
{
    auto window = std::make_unique<TWindowDefn>();
    ExpectItem(*window, OpenParen, K::stOpenParen);
    // An optional base window comes first, as in (w ORDER BY a).
    if (LaIsNameOtherThan(WindowBaseExclusions))
        window->Add(K::stIdentifier, Name());
    if (LaIs(Partition)) {
        TakeItem(*window, K::stKeyword);
        ExpectItem(*window, By, K::stKeyword);
        ExprListItems(*window);
    }
    if (LaIs(Order)) {
        TakeItem(*window, K::stKeyword);
        ExpectItem(*window, By, K::stKeyword);
        window->Items().Add(OrderingTerm());
        while (LaIs(Comma)) {
            TakeItem(*window, K::stComma);
            window->Items().Add(OrderingTerm());
        }
    }
    if (LaIs(Range) || LaIs(Rows) || LaIs(Groups)) {
        TakeItem(*window, K::stKeyword);
        if (LaIs(Between)) {
            TakeItem(*window, K::stKeyword);
            FrameBound(*window);
            ExpectItem(*window, And, K::stKeyword);
        }
        // This call reads the only bound of the short form, or the end bound after BETWEEN. ROWS
        // BETWEEN 1 PRECEDING AND CURRENT ROW runs FrameBound for 1 PRECEDING, takes AND, then
        // comes here for CURRENT ROW.
        FrameBound(*window);
        if (LaIs(Exclude)) {
            TakeItem(*window, K::stKeyword);
            // NO OTHERS and CURRENT ROW are two words, GROUP and TIES one.
            switch (La()) {
            case No:
                TakeItem(*window, K::stKeyword);
                ExpectItem(*window, Others, K::stKeyword);
                break;
            case Current:
                TakeItem(*window, K::stKeyword);
                ExpectItem(*window, Row, K::stKeyword);
                break;
            case Group:
            case Ties:
                TakeItem(*window, K::stKeyword);
                break;
            default:
                SynError(195);
                break;
            }
        }
    }
    ExpectItem(*window, CloseParen, K::stCloseParen);
    return window;
}

// Splits the bounds by their first word. The keywords are tested first so that UNBOUNDED and
// CURRENT are not offered to the expression parser as names.
void TSQLiteBaseParser::FrameBound(TWindowDefn &window)
{
    if (LaIs(Unbounded) || LaIs(Current))
        FrameLimitNoExpr(window);
    else
        FrameLimitExpr(window);
}

// Reads a bound such as 3 PRECEDING. The direction is required; without it the expression is
// already in the list when the error is recorded.
void TSQLiteBaseParser::FrameLimitExpr(TWindowDefn &window)
{
    window.Items().Add(Expr());
    if (LaIs(Preceding) || LaIs(Following))
        TakeItem(window, K::stKeyword);
    else
        SynError(187);
}

// Reads UNBOUNDED with its direction or CURRENT ROW. FrameBound calls it only for these two words,
// so the last branch covers other callers.
void TSQLiteBaseParser::FrameLimitNoExpr(TWindowDefn &window)
{
    if (LaIs(Unbounded)) {
        TakeItem(window, K::stKeyword);
        if (LaIs(Preceding) || LaIs(Following))
            TakeItem(window, K::stKeyword);
        else
            SynError(188);
    } else if (LaIs(Current)) {
        TakeItem(window, K::stKeyword);
        ExpectItem(window, Row, K::stKeyword);
    } else {
        SynError(189);
    }
}

} // namespace Tallowin
