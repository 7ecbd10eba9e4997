// Helpers of the grammar-parser tests: a parse in one call, and compact descriptions of the
// objects a parse builds, so that tables of cases can state them in one string.
#pragma once

#include "sql/TExpr.h"
#include "sql/TSQLiteHelperParser.h"
#include "sql/TSelectStmt.h"

#include <QStringList>

namespace Tallowin::Test {

/// A parser that has parsed the text (listing written on error).
inline std::unique_ptr<TSQLiteHelperParser> Parsed(const QString &sql)
{
    // Setting the text is all it takes to parse it. Whether the parse succeeded is not looked at
    // here, and the caller owns the parser.
    auto parser = std::make_unique<TSQLiteHelperParser>();
    parser->SetSQL(sql);
    return parser;
}

inline QString KindName(TSQLItemToken kind)
{
    // Indexed by the numeric value of the kind, so the names must stand in the order of the
    // enumeration: 2 gives Int and 17 gives All. A new kind needs its name at the same position,
    // and values must lie within 0 to 17.
    static const char *const names[] = {"None", "Unknown", "Int",    "Float",   "String",   "Blob",
                                        "Kw",   "Op",      "Number", "Collate", "Param",    "Id",
                                        "Dot",  "Open",    "Close",  "Comma",   "Function", "All"};
    return QString::fromLatin1(names[int(kind)]);
}

// Declared ahead because the functions call each other: items may hold a select, and a select
// holds expressions made of items.
inline QString DescribeSelect(const TSQLBase *node);

/// The items of a list node: "Kind:text" for tokens, {...} for nested expressions, <select ...>,
/// <term ...>, <window ...> and <raise kind message> for nested objects; joined by blanks.
inline QString DescribeItems(const TSQLList &list)
{
    // An Id a, an Op + and an Int 1 give "Id:a Op:+ Int:1". Nested expressions come back through
    // this function, and their braces keep the levels apart.
    QStringList parts;
    for (const auto &item : list.Items()) {
        // The first cast that succeeds decides. A class derived from one tested earlier would be
        // described as that one, so a test for it has to come first.
        if (const auto *leaf = dynamic_cast<const TSQLItem *>(item.get())) {
            parts.append(KindName(leaf->SQLToken()) + u':' + leaf->Value());
        } else if (const auto *expr = dynamic_cast<const TExpr *>(item.get())) {
            parts.append(u'{' + DescribeItems(*expr) + u'}');
        } else if (const auto *term = dynamic_cast<const TOrderingTerm *>(item.get())) {
            // The two bars are written even when the parts around them are empty, so a part can be
            // told by its place. A descending term on a gives "<term {Id:a} |DESC|>".
            parts.append(QStringLiteral("<term {") + (term->Expr() ? DescribeItems(*term->Expr()) : QString()) +
                         QStringLiteral("} ") + term->Collate() + u'|' + term->OrderDir() + u'|' + term->NullsOrder() +
                         u'>');
        } else if (const auto *window = dynamic_cast<const TWindowDefn *>(item.get())) {
            parts.append(QStringLiteral("<window ") + DescribeItems(*window) + u'>');
        } else if (const auto *raise = dynamic_cast<const TRaise *>(item.get())) {
            parts.append(QStringLiteral("<raise ") + raise->RaiseKind() + u' ' + raise->ErrorMessage() + u'>');
        } else {
            // Takes whatever is left. A node that is no select either shows up as "<select ->".
            parts.append(QStringLiteral("<select ") + DescribeSelect(item.get()) + u'>');
        }
    }
    return parts.join(u' ');
}

// A missing expression gives "-", while one that is present but has no items gives "{}".
inline QString DescribeExpr(const TExpr *expr)
{
    return expr ? u'{' + DescribeItems(*expr) + u'}' : QStringLiteral("-");
}

// Declared ahead because a single source in parentheses can hold a whole join source again.
inline QString DescribeSource(const TSingleSource *source);

inline QString DescribeJoinSource(const TJoinSource *joinSource)
{
    if (!joinSource)
        return QStringLiteral("-");
    // The first source stands alone, and the joins follow in their order with the operator in
    // square brackets.
    QString text = DescribeSource(joinSource->SingleSource());
    for (const auto &join : joinSource->Joins()) {
        text += QStringLiteral(" [") + join->JoinOp() + QStringLiteral("] ") + DescribeSource(join->SingleSource());
        // The constraint's expression goes before its columns. Kind USING with the columns x and y
        // gives "USING(x,y)", and kind ON gives "ON{...}", without a blank after the kind.
        if (const TJoinConstraint *constraint = join->JoinConstraint()) {
            text += u' ' + constraint->Kind();
            text +=
                constraint->Expr() ? DescribeExpr(constraint->Expr()) : u'(' + constraint->Columns().join(u',') + u')';
        }
    }
    return text;
}

// Shows whether the word AS was written: " AS x" with it and " ~x" without it. An empty alias
// gives nothing, even if the flag is set.
inline QString AliasText(bool useAs, const QString &alias)
{
    if (alias.isEmpty())
        return QString();
    return (useAs ? QStringLiteral(" AS ") : QStringLiteral(" ~")) + alias;
}

inline QString DescribeSource(const TSingleSource *source)
{
    if (!source)
        return QStringLiteral("-");
    // A table t in main with the alias x and the index i gives "table main.t AS x indexed i".
    if (const auto *table = dynamic_cast<const TSingleSourceTable *>(source)) {
        QString text = QStringLiteral("table ") +
                       (table->DatabaseName().isEmpty() ? QString() : table->DatabaseName() + u'.') +
                       table->TableName() + AliasText(table->UseAs(), table->TableAlias());
        if (!table->IndexedBy().isEmpty())
            text += QStringLiteral(" indexed ") + table->IndexedBy();
        if (table->NotIndexed())
            text += QStringLiteral(" not-indexed");
        return text;
    }
    if (const auto *function = dynamic_cast<const TSingleSourceFunction *>(source))
        return QStringLiteral("function ") +
               (function->DatabaseName().isEmpty() ? QString() : function->DatabaseName() + u'.') +
               DescribeExpr(function->Expr()) + AliasText(function->UseAs(), function->FunctionAlias());
    if (const auto *select = dynamic_cast<const TSingleSourceSelect *>(source)) {
        // A source in parentheses is described by its join if it has one, otherwise by its select.
        if (select->JoinSource())
            return QStringLiteral("(join ") + DescribeJoinSource(select->JoinSource()) + u')' +
                   AliasText(select->UseAs(), select->SelectAlias());
        return QStringLiteral("(select ") + DescribeSelect(select->SelectStmt()) + u')' +
               AliasText(select->UseAs(), select->SelectAlias());
    }
    // Marks a source of a class not handled above, as opposed to "-" for no source.
    return QStringLiteral("?");
}

inline QString DescribeCore(const TSelectCore *core)
{
    if (!core)
        return QStringLiteral("-");
    QStringList parts;
    // A core with value rows is described by those rows alone. The row 1, 2 gives "VALUES
    // row({Int:1},{Int:2})", and the clauses below are not looked at.
    if (!core->Values().empty()) {
        for (const TExprList &row : core->Values()) {
            QStringList values;
            for (const auto &value : row)
                values.append(DescribeExpr(value.get()));
            parts.append(QStringLiteral("row(") + values.join(u',') + u')');
        }
        return QStringLiteral("VALUES ") + parts.join(u' ');
    }
    if (core->Distinct())
        parts.append(QStringLiteral("DISTINCT"));
    if (core->All())
        parts.append(QStringLiteral("ALL"));
    QStringList columns;
    for (const auto &column : core->Columns()) {
        QString text;
        // A star column is written as "*" or "t.*", and its expression is not used.
        if (column->All())
            text = (column->TableName().isEmpty() ? QString() : column->TableName() + u'.') + u'*';
        else
            text = DescribeExpr(column->Expr());
        columns.append(text + AliasText(column->UseAs(), column->ColumnAlias()));
    }
    // The word cols is written even without columns. The clauses after it appear when they are
    // present, in a fixed order.
    parts.append(QStringLiteral("cols ") + columns.join(u','));
    if (core->JoinSource())
        parts.append(QStringLiteral("from ") + DescribeJoinSource(core->JoinSource()));
    if (core->Where())
        parts.append(QStringLiteral("where ") + DescribeExpr(core->Where()));
    if (!core->GroupByTerms().IsEmpty()) {
        QStringList terms;
        for (const auto &term : core->GroupByTerms())
            terms.append(DescribeExpr(term.get()));
        parts.append(QStringLiteral("group ") + terms.join(u','));
    }
    if (core->Having())
        parts.append(QStringLiteral("having ") + DescribeExpr(core->Having()));
    // The name stands before the angle brackets here, unlike a window among the items, where the
    // brackets enclose the whole description.
    for (const auto &window : core->WindowDefns())
        parts.append(QStringLiteral("window ") + window->Name() + QStringLiteral(" <") + DescribeItems(*window) + u'>');
    return parts.join(u' ');
}

inline QString DescribeSelect(const TSQLBase *node)
{
    // The parts of a WITH come back through this function, so they can be compound selects or a
    // WITH again. The main statement is set apart as "main[...]".
    if (const auto *with = dynamic_cast<const TWithStmt *>(node)) {
        QStringList ctes;
        for (const auto &cte : with->Ctes()) {
            const TCteTableName *name = cte->CteTableName();
            // Without a table name the text starts empty, and the select in brackets still
            // follows.
            QString text = name ? name->TableName() : QString();
            if (name && !name->Columns().isEmpty())
                text += u'(' + name->Columns().join(u',') + u')';
            // With neither flag set nothing is written, so the plain form differs from both
            // explicit ones.
            if (cte->Materialized())
                text += QStringLiteral(" MATERIALIZED");
            if (cte->NotMaterialized())
                text += QStringLiteral(" NOT MATERIALIZED");
            text += QStringLiteral(" [") + DescribeSelect(cte->SelectStmt()) + u']';
            ctes.append(text);
        }
        return QStringLiteral("WITH ") + (with->Recursive() ? QStringLiteral("RECURSIVE ") : QString()) +
               ctes.join(QStringLiteral(", ")) + QStringLiteral(" main[") + DescribeSelect(with->MainStmt()) + u']';
    }
    const auto *select = dynamic_cast<const TSelectStmt *>(node);
    // A null node ends here as well, because a dynamic_cast of null gives null.
    if (!select)
        return QStringLiteral("-");
    QString text = DescribeCore(select->SelectCore());
    // The operator stands between bars, so UNION gives " |UNION| " between the two cores.
    for (const auto &compound : select->CompoundSelectCores())
        text += QStringLiteral(" |") + compound->CompoundOperator() + QStringLiteral("| ") +
                DescribeCore(compound->SelectCore());
    if (!select->OrderingTerms().IsEmpty()) {
        QStringList terms;
        // The same three parts as in "<term ...>", but a missing expression gives "-" here and
        // empty braces there.
        for (const auto &term : select->OrderingTerms())
            terms.append(DescribeExpr(term->Expr()) + u' ' + term->Collate() + u'|' + term->OrderDir() + u'|' +
                         term->NullsOrder());
        text += QStringLiteral(" order ") + terms.join(u',');
    }
    // The text of Limit decides whether the clause is shown, not its expression. LIMIT with 5
    // gives " LIMIT {Int:5}".
    if (!select->Limit().isEmpty())
        text += u' ' + select->Limit() + u' ' + DescribeExpr(select->LimitExpr());
    // The offset's own text goes into square brackets, so OFFSET with 2 gives " [OFFSET] {Int:2}".
    if (!select->Offset().isEmpty())
        text += QStringLiteral(" [") + select->Offset() + QStringLiteral("] ") + DescribeExpr(select->OffsetExpr());
    return text;
}

} // namespace Tallowin::Test
