/*
 * Turns the nodes of a SELECT statement back into SQL text with CRLF line ends. Rendering runs
 * down the tree: a statement asks its cores for their text, a core its columns and join source, a
 * source its nested select, and the parts are joined in clause order. Words written through
 * AppendKeyword follow the keyword case, while those written through Append stay as stored. Set
 * methods exchange an owned child node and return an owning pointer.
 */
#include "sql/TSelectStmt.h"

#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

namespace {

// Continuation lines of ORDER BY and GROUP BY terms stand under the first term.
const QString TermIndent = Spaces(10);
// Continuation lines of VALUES rows and WINDOW definitions stand under "VALUES " and "WINDOW ".
const QString ClauseIndent = Spaces(7);

} // namespace

// --- TSelectStmt ---

TSelectStmt::TSelectStmt() : TSQLStmt(TSQLCommand::scSelect) {}

TSelectStmt::~TSelectStmt() = default;

// The returned pointer owns its node, so a caller that ignores the result destroys that node. The
// same holds for the other Set methods here.
std::unique_ptr<TSelectCore> TSelectStmt::SetSelectCore(std::unique_ptr<TSelectCore> value)
{
    return ExchangeNode(FSelectCore, std::move(value));
}

QString TSelectStmt::GetText() const
{
    TSQLBuilder builder;
    builder.Append(TextOf(FSelectCore.get()));
    // A compound begins with its operator and writes no line break before it, so the break is
    // added here.
    for (const auto &compound : FCompoundSelectCores) {
        builder.Append(CRLF);
        builder.Append(compound->Text());
    }
    // the terms of ORDER BY are separated by "," alone, those of GROUP BY by ", "
    if (!FOrderingTerms.IsEmpty())
        AppendTermClause(builder, QStringLiteral("ORDER  BY"), TextsOf(FOrderingTerms), QStringLiteral(","),
                         CRLF + TermIndent);
    // LIMIT stands after ORDER BY and after the last compound core, because in SQL both apply to
    // the whole result, not to one core.
    AppendLimitLines(builder, FLimit, TextOf(FLimitExpr.get()), FOffset, TextOf(FOffsetExpr.get()));
    return builder.ToString();
}

// --- TSelectCore ---

TSelectCore::TSelectCore() = default;

TSelectCore::~TSelectCore() = default;

std::unique_ptr<TJoinSource> TSelectCore::SetJoinSource(std::unique_ptr<TJoinSource> value)
{
    return ExchangeNode(FJoinSource, std::move(value));
}

QString TSelectCore::GetText() const
{
    TSQLBuilder builder;
    // A core with rows is written as VALUES and ends here; columns, sources and conditions set
    // beside them do not appear.
    if (!FValues.empty()) {
        builder.AppendKeyword(QStringLiteral("VALUES "));
        bool first = true;
        for (const TExprList &row : FValues) {
            if (!first)
                builder.Append(QStringLiteral(", ") + CRLF + ClauseIndent);
            // Rows (1, 2) and (3, 4) give VALUES (1, 2), and then (3, 4) on the next line, seven
            // columns in, under the first parenthesis.
            builder.Append(u'(' + JoinTexts(row, QStringLiteral(", ")) + u')');
            first = false;
        }
        return builder.ToString();
    }

    QString prefix = QStringLiteral("SELECT ");
    if (FAll)
        prefix += QStringLiteral("ALL ");
    if (FDistinct)
        prefix += QStringLiteral("DISTINCT ");
    builder.AppendKeyword(prefix);
    if (FColumns.Count() == 1) {
        builder.Append(FColumns.First()->Text());
    } else {
        // Several columns go on lines of their own, the first included. The finished prefix sets
        // their indent: 7 for SELECT and 16 for SELECT DISTINCT, each with its trailing space.
        const QString columnIndent = Spaces(int(prefix.size()));
        bool first = true;
        for (const auto &column : FColumns) {
            if (!first)
                builder.Append(QStringLiteral(", "));
            builder.Append(CRLF + columnIndent);
            AppendReindented(builder, column->Text());
            first = false;
        }
    }
    if (FJoinSource) {
        builder.Append(CRLF);
        // Padding makes FROM and WHERE seven characters wide, like SELECT, HAVING and WINDOW with
        // one space, so the clause contents start in the same column.
        builder.AppendKeyword(QStringLiteral("FROM   "));
        AppendReindented(builder, FJoinSource->Text());
    }
    // an expression node with no text counts as absent, so an emptied clause never leaves its keyword behind
    const QString whereText = TextOf(FWhere.get());
    if (!whereText.isEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("WHERE  "));
        AppendReindented(builder, whereText);
    }
    // The double space makes GROUP BY nine characters wide, so after one more space the terms
    // start ten columns in, matching TermIndent. ORDER BY is laid out the same way.
    if (!FGroupByTerms.IsEmpty()) {
        AppendTermClause(builder, QStringLiteral("GROUP  BY"), TextsOf(FGroupByTerms), QStringLiteral(", "),
                         CRLF + TermIndent);
    }
    // SQLite also takes HAVING on an aggregate query without GROUP BY.
    const QString havingText = TextOf(FHaving.get());
    if (!havingText.isEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("HAVING "));
        AppendReindented(builder, havingText);
    }
    if (!FWindowDefns.IsEmpty()) {
        builder.Append(CRLF);
        builder.AppendKeyword(QStringLiteral("WINDOW "));
        bool first = true;
        for (const auto &window : FWindowDefns) {
            if (!first)
                builder.Append(QStringLiteral(", ") + CRLF + ClauseIndent);
            builder.Append(window->Name());
            builder.AppendKeyword(QStringLiteral(" AS "));
            builder.Append(window->Text());
            first = false;
        }
    }
    return builder.ToString();
}

// --- TCompoundSelectCore ---

TCompoundSelectCore::TCompoundSelectCore(const QString &compoundOperator, std::unique_ptr<TSelectCore> selectCore)
    : FCompoundOperator(compoundOperator), FSelectCore(std::move(selectCore))
{}

TCompoundSelectCore::~TCompoundSelectCore() = default;

std::unique_ptr<TSelectCore> TCompoundSelectCore::SetSelectCore(std::unique_ptr<TSelectCore> value)
{
    return ExchangeNode(FSelectCore, std::move(value));
}

QString TCompoundSelectCore::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(FCompoundOperator);
    builder.Append(CRLF);
    builder.Append(TextOf(FSelectCore.get()));
    return builder.ToString();
}

// --- TResultColumn ---

QString TResultColumn::GetText() const
{
    TSQLBuilder builder;
    // An expression replaces the name parts: when it is set, schema, table, column and star are
    // ignored. The alias below is written in both cases.
    if (FExpr) {
        AppendReindented(builder, FExpr->Text());
    } else {
        if (!FDatabaseName.isEmpty()) {
            builder.AppendIdentifier(FDatabaseName);
            builder.Append(QStringLiteral("."));
        }
        if (!FTableName.isEmpty()) {
            builder.AppendIdentifier(FTableName);
            builder.Append(QStringLiteral("."));
        }
        // The star wins over a column name; after the prefixes main and t it gives main.t.*.
        if (FAll)
            builder.Append(QStringLiteral("*"));
        else if (!FColumnName.isEmpty())
            builder.AppendIdentifier(FColumnName);
    }
    if (!FColumnAlias.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        // AS stays as written here whatever the keyword case
        if (FUseAs)
            builder.Append(QStringLiteral("AS "));
        builder.AppendIdentifier(FColumnAlias);
    }
    return builder.ToString();
}

// --- TJoinSource ---

TJoinSource::TJoinSource() = default;

TJoinSource::~TJoinSource() = default;

std::unique_ptr<TSingleSource> TJoinSource::SetSingleSource(std::unique_ptr<TSingleSource> value)
{
    return ExchangeNode(FSingleSource, std::move(value));
}

QString TJoinSource::GetText() const
{
    TSQLBuilder builder;
    builder.Append(TextOf(FSingleSource.get()));
    // No separator is needed between the parts, because a TJoinItem begins with its own comma or
    // line break.
    for (const auto &join : FJoins)
        builder.Append(join->Text());
    return builder.ToString();
}

// --- TJoinItem ---

TJoinItem::TJoinItem(const QString &joinOp, std::unique_ptr<TJoinConstraint> joinConstraint,
                     std::unique_ptr<TSingleSource> singleSource)
    : FJoinOp(joinOp), FJoinConstraint(std::move(joinConstraint)), FSingleSource(std::move(singleSource))
{}

TJoinItem::~TJoinItem() = default;

std::unique_ptr<TJoinConstraint> TJoinItem::SetJoinConstraint(std::unique_ptr<TJoinConstraint> value)
{
    return ExchangeNode(FJoinConstraint, std::move(value));
}

std::unique_ptr<TSingleSource> TJoinItem::SetSingleSource(std::unique_ptr<TSingleSource> value)
{
    return ExchangeNode(FSingleSource, std::move(value));
}

QString TJoinItem::GetText() const
{
    TSQLBuilder builder;
    // A comma ends the line of the source before it, while a join operator starts a new line: a
    // and b become a, with b below, or a with LEFT JOIN b below.
    if (FJoinOp == u",") {
        builder.Append(FJoinOp);
        builder.Append(CRLF);
    } else {
        builder.Append(CRLF);
        builder.AppendKeyword(FJoinOp);
        builder.Append(QStringLiteral(" "));
    }
    builder.Append(TextOf(FSingleSource.get()));
    // The constraint follows the source it belongs to, as in JOIN b ON a.id = b.id.
    if (FJoinConstraint) {
        builder.Append(QStringLiteral(" "));
        builder.Append(FJoinConstraint->Text());
    }
    return builder.ToString();
}

// --- TJoinConstraint ---

QString TJoinConstraint::GetText() const
{
    TSQLBuilder builder;
    if (SameAsciiText(FKind, QLatin1StringView("ON"))) {
        builder.AppendKeyword(QStringLiteral("ON "));
        AppendReindented(builder, TextOf(FExpr.get()));
    } else {
        builder.AppendKeyword(QStringLiteral("USING"));
        if (!FColumns.isEmpty())
            builder.Append(u'(' + JoinNames(FColumns) + u')');
    }
    return builder.ToString();
}

// --- single sources ---

QString TSingleSourceTable::GetText() const
{
    TSQLBuilder builder;
    // SQLite's grammar fixes this order: name, alias, index hint. A hint written before the alias
    // would not parse.
    AppendQualified(builder, FDatabaseName, FTableName);
    AppendAlias(builder, FTableAlias, FUseAs);
    AppendIndexHints(builder, FIndexedBy, FNotIndexed);
    return builder.ToString();
}

TSingleSourceSelect::TSingleSourceSelect() = default;

TSingleSourceSelect::~TSingleSourceSelect() = default;

std::unique_ptr<TJoinSource> TSingleSourceSelect::SetJoinSource(std::unique_ptr<TJoinSource> value)
{
    return ExchangeNode(FJoinSource, std::move(value));
}

QString TSingleSourceSelect::GetText() const
{
    TSQLBuilder builder;
    // The join source is taken if both are set, the same choice that the table walkers in
    // TSQLiteParser.cpp make.
    const QString inner = FJoinSource ? FJoinSource->Text() : TextOf(FSelectStmt.get());
    // One column of indent is the width of the opening parenthesis, so later lines of the inner
    // text stand under its first character.
    builder.Append(u'(' + IndentLines(inner, 1, false) + u')');
    if (!FSelectAlias.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        if (FUseAs)
            builder.AppendKeyword(QStringLiteral("AS "));
        builder.Append(FSelectAlias);
    }
    return builder.ToString();
}

TSingleSourceJoin::TSingleSourceJoin() = default;

TSingleSourceJoin::~TSingleSourceJoin() = default;

std::unique_ptr<TJoinSource> TSingleSourceJoin::SetJoinSource(std::unique_ptr<TJoinSource> value)
{
    return ExchangeNode(FJoinSource, std::move(value));
}

QString TSingleSourceJoin::GetText() const
{
    // The parentheses keep the grouping: without them a LEFT JOIN (b JOIN c) would be read as
    // joins taken from left to right.
    return u'(' + TextOf(FJoinSource.get()) + u')';
}

QString TSingleSourceFunction::GetText() const
{
    TSQLBuilder builder;
    if (!FDatabaseName.isEmpty()) {
        builder.AppendIdentifier(FDatabaseName);
        builder.Append(QStringLiteral("."));
    }
    AppendReindented(builder, TextOf(FExpr.get()));
    if (!FFunctionAlias.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        if (FUseAs)
            builder.AppendKeyword(QStringLiteral("AS "));
        builder.Append(FFunctionAlias);
    }
    return builder.ToString();
}

// --- TOrderingTerm ---

QString TOrderingTerm::GetText() const
{
    TSQLBuilder builder;
    // The parts follow the order SQLite requires, as in name COLLATE NOCASE DESC NULLS LAST.
    builder.Append(TextOf(FExpr.get()));
    if (!FCollate.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" COLLATE "));
        builder.AppendIdentifier(FCollate);
    }
    // The direction goes through Append and so keeps its stored case, unlike the keywords around
    // it.
    if (!FOrderDir.isEmpty())
        builder.Append(u' ' + FOrderDir);
    if (!FNullsOrder.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" NULLS "));
        builder.AppendKeyword(FNullsOrder);
    }
    return builder.ToString();
}

// --- common table expressions ---

QString TCteTableName::GetText() const
{
    TSQLBuilder builder;
    builder.AppendIdentifier(FTableName);
    if (!FColumns.isEmpty())
        builder.Append(u'(' + JoinNames(FColumns) + u')');
    return builder.ToString();
}

TCte::TCte() = default;

TCte::~TCte() = default;

std::unique_ptr<TCteTableName> TCte::SetCteTableName(std::unique_ptr<TCteTableName> value)
{
    return ExchangeNode(FCteTableName, std::move(value));
}

QString TCte::GetText() const
{
    TSQLBuilder builder;
    builder.Append(TextOf(FCteTableName.get()));
    builder.AppendKeyword(QStringLiteral(" AS"));
    // The hint stands between AS and the parenthesis, as in c AS MATERIALIZED(. With neither flag
    // set, SQLite decides by itself whether to materialise.
    if (FMaterialized)
        builder.AppendKeyword(QStringLiteral(" MATERIALIZED"));
    if (FNotMaterialized)
        builder.AppendKeyword(QStringLiteral(" NOT MATERIALIZED"));
    builder.Append(QStringLiteral("(") + CRLF);
    // The select stands one indent step in from the closing parenthesis. TWithStmt indents this
    // whole text again, so in the finished statement the select is two steps in.
    builder.Append(IndentLines(TextOf(FSelectStmt.get()), TSQLBuilder::IndentWidth(), true));
    builder.Append(CRLF + u')');
    return builder.ToString();
}

TWithStmt::TWithStmt() : TSQLStmt(TSQLCommand::scWith) {}

TWithStmt::~TWithStmt() = default;

QString TWithStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("WITH"));
    if (FRecursive)
        builder.AppendKeyword(QStringLiteral(" RECURSIVE"));
    builder.Append(CRLF);
    bool first = true;
    for (const auto &cte : FCtes) {
        // Writing the separator before an expression, except the first, leaves no comma after the
        // last one, which SQL would reject.
        if (!first)
            builder.Append(QStringLiteral(",") + CRLF);
        builder.Append(IndentLines(cte->Text(), TSQLBuilder::IndentWidth(), true));
        first = false;
    }
    builder.Append(CRLF);
    builder.Append(TextOf(FMainStmt.get()));
    return builder.ToString();
}

// --- TRaise ---

QString TRaise::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("RAISE("));
    builder.AppendKeyword(FRaiseKind);
    // RAISE(IGNORE) takes no message; the other kinds need one, as in RAISE(ABORT, 'no'). The
    // message is written as stored and no quotes are added here, so the field has to contain them.
    if (!SameAsciiText(FRaiseKind, QLatin1StringView("IGNORE")))
        builder.Append(QStringLiteral(", ") + FErrorMessage);
    builder.Append(QStringLiteral(")"));
    return builder.ToString();
}

} // namespace Tallowin
