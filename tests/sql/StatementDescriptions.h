// Compact descriptions of the data-changing, engine-control and schema statement objects a parse
// builds, so that tables of cases can state the objects in one string. Expressions and queries
// appear as they render ([quoted] names, upper-case keywords).
#pragma once

#include "sql/TAlterTableStmt.h"
#include "sql/TAttachStmt.h"
#include "sql/TBeginStmt.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"
#include "sql/TCreateViewStmt.h"
#include "sql/TCreateVirtualTableStmt.h"
#include "sql/TDeleteStmt.h"
#include "sql/TDropTableStmt.h"
#include "sql/TInsertStmt.h"
#include "sql/TPragmaStmt.h"
#include "sql/TUpdateStmt.h"

#include <QStringList>

namespace Tallowin::Test {

/// "key=value" parts, leaving out empty values and false flags.
class TDescription
{
public:
    // The kind goes in as the first part with no key, so a description with no other fields is
    // just this word. DescribeColumn passes the column's name here instead of a statement kind.
    explicit TDescription(const QString &kind) : FParts{kind} {}

    // Adds one key=value part and returns the object itself, so the calls chain. Keys aren't
    // checked for uniqueness: callers repeat "col", "check", "fk" or "upsert" to add one part per
    // item, in the order of the items.
    TDescription &Text(const char *key, const QString &value)
    {
        // A null and an empty QString both count as empty, so Text can't tell an empty value from
        // an absent one. Where that matters the caller adds a Flag, as ATTACH does with
        // "empty-key". Values that a caller wraps in brackets are never empty and so are printed
        // even when there is nothing inside.
        if (!value.isEmpty())
            FParts.append(QLatin1String(key) + u'=' + value);
        return *this;
    }
    // Prints the bare key, without "=", so a set flag reads "notnull" and an unset one leaves no
    // trace.
    TDescription &Flag(const char *key, bool value)
    {
        if (value)
            FParts.append(QLatin1String(key));
        return *this;
    }
    // Renders the node at once and keeps no pointer to it. A null node is left out, but a node
    // that renders to nothing still prints as "key={}", which is why some callers pass null for an
    // expression that has no items.
    TDescription &Node(const char *key, const TSQLBase *node)
    {
        if (node)
            FParts.append(QLatin1String(key) + QStringLiteral("={") + Flat(node->Text()) + u'}');
        return *this;
    }
    // Uses parentheses instead of "=", for example cols(a,b). The test is on the number of values:
    // an empty list is left out, while a list holding one empty string prints "cols()".
    TDescription &List(const char *key, const QStringList &values)
    {
        if (!values.isEmpty())
            FParts.append(QLatin1String(key) + u'(' + values.join(u',') + u')');
        return *this;
    }
    // Joins the parts in the order they were added, for example "DELETE table=t where={...}". The
    // order of the chained calls is therefore part of the expected strings, and moving a call
    // changes them.
    QString Done() const { return FParts.join(u' '); }

    /// Rendered text on one line: line breaks and runs of blanks become single blanks.
    static QString Flat(const QString &text) { return text.simplified(); }

private:
    // Starts with the kind and grows by at most one entry per call; entries are never removed or
    // reordered.
    QStringList FParts;
};

// Renders each node to one line in list order. An empty list gives an empty result, which List
// then leaves out.
template <class TNode> QStringList NodeTexts(const TSQLNodeList<TNode> &nodes)
{
    QStringList texts;
    for (const auto &node : nodes)
        texts.append(TDescription::Flat(node->Text()));
    return texts;
}

// Shared by CREATE INDEX, table-level PRIMARY KEY and UNIQUE constraints and upsert targets, so a
// change of format here shows in the descriptions of them all. A column a with collation NOCASE
// and direction DESC gives "a collate NOCASE DESC"; the columns are joined by commas.
inline QString DescribeIndexColumns(const TSQLNodeList<TIndexColumn> &columns)
{
    QStringList texts;
    for (const auto &column : columns) {
        // An empty column name means that the entry is an expression. The braces keep it apart
        // from a plain name that has the same text.
        QString text = column->ColumnName().isEmpty() ? u'{' + TDescription::Flat(column->ExprText()) + u'}'
                                                      : column->ColumnName();
        if (!column->Collation().isEmpty())
            text += QStringLiteral(" collate ") + column->Collation();
        // The direction has no label, since it can only be the last word of the entry. An unstated
        // direction adds nothing, so it stays distinct from a stated one.
        if (!column->OrderDir().isEmpty())
            text += u' ' + column->OrderDir();
        texts.append(text);
    }
    return texts.join(u',');
}

// Shared by UPDATE and by the update part of an upsert. One column set to 1 gives "a=1"; two
// columns set from a list give "list:a+b=1+2". The plus joins the parts within an item because the
// comma already separates the items.
inline QString DescribeUpdateItems(const TSQLNodeList<TUpdateItem> &items)
{
    QStringList texts;
    for (const auto &item : items) {
        QStringList values;
        for (const auto &value : item->Values())
            values.append(TDescription::Flat(value->Text()));
        // The "list:" prefix comes from the item's own flag and not from the number of columns, so
        // a column list with a single column still differs from a plain assignment.
        texts.append((item->UseColumnList() ? QStringLiteral("list:") : QString()) + item->Columns().join(u'+') + u'=' +
                     values.join(u'+'));
    }
    return texts.join(u',');
}

// A missing clause gives an empty string, and Text then drops the "returning" key altogether.
inline QString DescribeReturning(const TReturningClause *clause)
{
    if (!clause)
        return QString();
    QStringList terms;
    for (const auto &term : clause->ReturningTerms()) {
        // All() is tested first, so the expression of a star term is never dereferenced.
        QString text = term->All() ? QStringLiteral("*") : TDescription::Flat(term->Expr()->Text());
        // Records whether the AS keyword was used: " AS x" with it, " ~x" without it.
        if (!term->ColumnAlias().isEmpty())
            text += (term->UseAs() ? QStringLiteral(" AS ") : QStringLiteral(" ~")) + term->ColumnAlias();
        terms.append(text);
    }
    return terms.join(u',');
}

// Gives for example "main.t AS x indexed i". A missing table gives "-" and not an empty string, so
// the "table" key still appears and the absence is visible.
inline QString DescribeTable(const TQualifiedTableName *table)
{
    if (!table)
        return QStringLiteral("-");
    QString text = (table->DatabaseName().isEmpty() ? QString() : table->DatabaseName() + u'.') + table->TableName();
    if (!table->Alias().isEmpty())
        text += QStringLiteral(" AS ") + table->Alias();
    if (!table->IndexedBy().isEmpty())
        text += QStringLiteral(" indexed ") + table->IndexedBy();
    // Tested separately from the index name, so if both were set on one table, both would show.
    if (table->NotIndexed())
        text += QStringLiteral(" not-indexed");
    return text;
}

// A template because TUpdateStmt and TDeleteStmt offer these accessors under the same names. It
// appends to the caller's description, so its parts come after those already added.
template <class TStmt> void DescribeOrderAndLimit(TDescription &description, const TStmt &statement)
{
    // The limit and the offset are each read from a text field and an expression field under
    // separate keys, so the description shows which of the two the parse filled.
    description.List("order", NodeTexts(statement.OrderingTerms()))
        .Text("limit", statement.Limit())
        .Node("limitExpr", statement.LimitExpr())
        .Text("offset", statement.Offset())
        .Node("offsetExpr", statement.OffsetExpr());
}

// Builds a nested description with its own blanks, such as "refs parent=u cols(id)
// delete=CASCADE". The callers enclose it in angle or square brackets so that its parts can't be
// taken for parts of the outer description.
inline QString DescribeForeignKey(const TForeignKeyClause *clause)
{
    if (!clause)
        return QStringLiteral("-");
    return TDescription(QStringLiteral("refs"))
        .Text("parent", clause->ParentTable())
        .List("cols", clause->ParentColumns())
        .Text("delete", clause->OnDeleteAction())
        .Text("update", clause->OnUpdateAction())
        .Text("match", clause->MatchIdentifier())
        .Text("deferrable", clause->Deferrable())
        .Text("initially", clause->Initially())
        .Done();
}

// Used for the columns of CREATE TABLE and for the column definition of ALTER TABLE. An INTEGER
// column a that is a plain primary key and not null gives "a type=INTEGER pk=[||] notnull".
inline QString DescribeColumn(const TColumnDef &column)
{
    TDescription description(column.ColumnName());
    // The entries of the type name are joined by a plus because a blank would look like the start
    // of the next part: DOUBLE and PRECISION give "type=DOUBLE+PRECISION".
    description.Text("type", column.TypeName().Names().join(u'+'))
        .Text("size", column.TypeName().Size())
        .Text("precision", column.TypeName().Precision())
        .Text("scale", column.TypeName().Scale());
    // Name, direction and conflict clause have fixed places between the bars, and empty ones keep
    // their place. A constraint k with DESC and no conflict clause gives "pk=[k|DESC|]". The
    // brackets make the value non-empty, so the key needs its own test here.
    if (column.PrimaryKey())
        description.Text("pk", u'[' + column.PrimaryKeyConstraintName() + u'|' + column.PrimaryKeyOrderDir() + u'|' +
                                   column.PrimaryKeyConflictClause() + u']');
    // The names and conflict clauses of NOT NULL and UNIQUE are printed independently of their
    // flags, so a name stored without its flag still shows.
    description.Flag("autoincrement", column.PrimaryKeyAutoincrement())
        .Flag("notnull", column.NotNull())
        .Flag("null", column.Null())
        .Text("notnullName", column.NotNullConstraintName())
        .Text("notnullConflict", column.NotNullConflictClause())
        .Flag("unique", column.Unique())
        .Text("uniqueName", column.UniqueConstraintName())
        .Text("uniqueConflict", column.UniqueConflictClause())
        .Text("collate", column.CollateValue())
        .Text("collateName", column.CollateConstraintName());
    // An invalid variant means no default was stored. A Boolean default gets the prefix "bool:"
    // because its text, "true" or "false", would otherwise equal that of a string default with the
    // same letters.
    if (column.DefaultValue().isValid())
        description.Text("default",
                         (column.DefaultValue().typeId() == QMetaType::Bool ? QStringLiteral("bool:") : QString()) +
                             column.DefaultValue().toString());
    description.Text("defaultName", column.DefaultConstraintName())
        .Text("generated", column.GeneratedExpr())
        .Text("storage", column.GeneratedStorage())
        .Text("generatedName", column.GeneratedConstraintName());
    // An unnamed check gives "check={...}" and a named one "check=name{...}". Several checks on a
    // column give several parts.
    for (const auto &check : column.CheckConstraints())
        description.Text("check", check->ConstraintName() + u'{' + TDescription::Flat(check->Expr()->Text()) + u'}');
    for (const auto &foreignKey : column.ForeignKeys())
        description.Text("fk", foreignKey->ConstraintName() + u'<' +
                                   DescribeForeignKey(foreignKey->ForeignKeyClause()) + u'>');
    return description.Done();
}

// Declared ahead because DescribeTrigger calls it for the statements in its body, while its
// definition below calls DescribeTrigger in turn.
inline QString DescribeStatement(const TSQLStmt *statement);

// Describes an INSERT with its row source: the query, if there is one, as rendered text, or the
// default-values flag. Upsert clauses follow in their stored order, then RETURNING.
inline QString DescribeInsert(const TInsertStmt &insert)
{
    TDescription description(QStringLiteral("INSERT"));
    description.Text("kind", insert.InsertKind())
        .Text("db", insert.DatabaseName())
        .Text("table", insert.TableName())
        .Text("alias", insert.Alias())
        .List("cols", insert.Columns())
        .Flag("default-values", insert.DefaultValues())
        .Node("select", insert.SelectStmt());
    for (const auto &upsert : insert.UpsertClauses()) {
        // The target is printed even when it has no columns, as "target()". A clause on column a
        // that sets b to 1 gives "upsert=[target(a) set(b=1)]".
        QString text = QStringLiteral("target(") + DescribeIndexColumns(upsert->IndexedColumns()) + u')';
        // This condition belongs to the conflict target. The one for the update has the same
        // "where{" label, and only its position after "nothing" or "set(...)" tells them apart, so
        // the order of these steps must stay.
        if (upsert->ConflictWhereExpr())
            text += QStringLiteral(" where{") + TDescription::Flat(upsert->ConflictWhereExpr()->Text()) + u'}';
        // Nothing() decides first, and the update list isn't read when it is true.
        text += upsert->Nothing() ? QStringLiteral(" nothing")
                                  : QStringLiteral(" set(") + DescribeUpdateItems(upsert->UpdateList()) + u')';
        if (upsert->UpdateWhereExpr())
            text += QStringLiteral(" where{") + TDescription::Flat(upsert->UpdateWhereExpr()->Text()) + u'}';
        description.Text("upsert", u'[' + text + u']');
    }
    description.Text("returning", DescribeReturning(insert.ReturningClause()));
    return description.Done();
}

// The table and its decorations go through DescribeTable, so the "table" key is present even
// without a table. The FROM source and WHERE condition are left out when null.
inline QString DescribeUpdate(const TUpdateStmt &update)
{
    TDescription description(QStringLiteral("UPDATE"));
    description.Text("kind", update.UpdateKind())
        .Text("table", DescribeTable(update.QualifiedTableName()))
        .Text("set", DescribeUpdateItems(update.UpdateList()))
        .Node("from", update.JoinSource())
        .Node("where", update.WhereExpression())
        .Text("returning", DescribeReturning(update.ReturningClause()));
    DescribeOrderAndLimit(description, update);
    return description.Done();
}

inline QString DescribeDelete(const TDeleteStmt &deleteStmt)
{
    TDescription description(QStringLiteral("DELETE"));
    description.Text("table", DescribeTable(deleteStmt.QualifiedTableName()))
        .Node("where", deleteStmt.WhereExpression())
        .Text("returning", DescribeReturning(deleteStmt.ReturningClause()));
    DescribeOrderAndLimit(description, deleteStmt);
    return description.Done();
}

// Table-level constraints follow the columns as parts of their own, while column constraints stay
// inside the angle brackets of their "col" part. The shared keys "pk", "unique" and "check" are
// thus told apart by nesting.
inline QString DescribeCreateTable(const TCreateTableStmt &table)
{
    TDescription description(QStringLiteral("CREATE-TABLE"));
    description.Flag("temp", table.Temp())
        .Flag("temporary", table.Temporary())
        .Flag("if-not-exists", table.IfNotExists())
        .Text("db", table.DatabaseName())
        .Text("table", table.TableName())
        .Node("as", table.AsSelectStmt());
    for (const auto &column : table.ColumnDefs())
        description.Text("col", u'<' + DescribeColumn(*column) + u'>');
    // The table-level key has no flag to test, so it counts as present when it has columns or a
    // constraint name. An unnamed key on a and b without a conflict clause gives "pk=[|a,b|]".
    if (!table.PrimaryKeyColumns().IsEmpty() || !table.PrimaryKeyConstraintName().isEmpty())
        description.Text("pk", u'[' + table.PrimaryKeyConstraintName() + u'|' +
                                   DescribeIndexColumns(table.PrimaryKeyColumns()) + u'|' +
                                   table.PrimaryKeyConflictClause() + u']');
    // Kept outside the bracket, so it shows even when no table-level key is printed.
    description.Flag("pk-autoincrement", table.PrimaryKeyAutoincrement());
    for (const auto &unique : table.UniqueConstraints())
        description.Text("unique", u'[' + unique->ConstraintName() + u'|' + DescribeIndexColumns(unique->Columns()) +
                                       u'|' + unique->ConflictClause() + u']');
    for (const auto &check : table.CheckConstraints())
        description.Text("check", u'[' + check->ConstraintName() + u'|' + TDescription::Flat(check->Expr()->Text()) +
                                      u'|' + check->ConflictClause() + u']');
    // The table's own columns are joined by a plus and the parent's by commas: "fk=[|a+b|refs
    // parent=u cols(x,y)]".
    for (const auto &foreignKey : table.ForeignKeys())
        description.Text("fk", u'[' + foreignKey->ConstraintName() + u'|' + foreignKey->Columns().join(u'+') + u'|' +
                                   DescribeForeignKey(foreignKey->ForeignKeyClause()) + u']');
    description.Flag("strict", table.Strict()).Flag("without-rowid", table.WithoutRowid());
    return description.Done();
}

// One class covers the different forms of ALTER TABLE. The fields are printed without first
// choosing a form, so a field filled for the wrong form shows up in a comparison.
inline QString DescribeAlter(const TAlterTableStmt &alter)
{
    TDescription description(QStringLiteral("ALTER"));
    description.Text("db", alter.DatabaseName())
        .Text("table", alter.TableName())
        .Flag("rename", alter.IsRename())
        .Text("newTable", alter.NewTableName())
        .Text("oldColumn", alter.OldColumnName())
        .Text("newColumn", alter.NewColumnName())
        .Flag("add-column", alter.IsAddColumn())
        .Flag("add-constraint", alter.IsAddConstraint())
        .Flag("drop-column", alter.IsDropColumn())
        .Flag("drop-constraint", alter.IsDropConstraint())
        .Text("constraint", alter.ConstraintName())
        .Flag("set-not-null", alter.IsSetNotNull())
        .Flag("drop-not-null", alter.IsDropNotNull())
        .Text("notnullConflict", alter.NotNullConflictClause())
        .Text("column", alter.ColumnName())
        .Flag("use-column", alter.UseColumn());
    if (alter.ColumnDef())
        description.Text("def", u'<' + DescribeColumn(*alter.ColumnDef()) + u'>');
    // Has the same name, expression and conflict layout as a table-level check in
    // DescribeCreateTable.
    if (const TCheckConstraint *check = alter.AddCheckConstraint())
        description.Text("check", u'[' + check->ConstraintName() + u'|' + TDescription::Flat(check->Expr()->Text()) +
                                      u'|' + check->ConflictClause() + u']');
    return description.Done();
}

// Describes the body statements first, through DescribeStatement, and then puts them in one
// bracket separated by "; ".
inline QString DescribeTrigger(const TCreateTriggerStmt &trigger)
{
    QStringList body;
    for (const auto &statement : trigger.Statements())
        body.append(DescribeStatement(statement.get()));
    // A WHEN expression without items is treated like a missing one, since Node would print it as
    // "whenExpr={}". The body is always printed, as "body=[]" when it has no statements.
    return TDescription(QStringLiteral("CREATE-TRIGGER"))
        .Flag("temp", trigger.Temp())
        .Flag("temporary", trigger.Temporary())
        .Flag("if-not-exists", trigger.IfNotExists())
        .Text("db", trigger.DatabaseName())
        .Text("trigger", trigger.TriggerName())
        .Text("when", trigger.WhenClause())
        .Text("event", trigger.DatabaseEvent())
        .List("cols", trigger.Columns())
        .Text("table-db", trigger.TableDatabaseName())
        .Text("table", trigger.TableName())
        .Text("action", trigger.TriggerAction())
        .Node("whenExpr", trigger.WhenExpression() && !trigger.WhenExpression()->Items().IsEmpty()
                              ? trigger.WhenExpression()
                              : nullptr)
        .Text("body", u'[' + body.join(QStringLiteral("; ")) + u']')
        .Done();
}

// The argument must be a TDropObjectStmt. The cast below doesn't check it; DescribeStatement makes
// sure with a dynamic_cast before it calls.
inline QString DescribeDrop(const TSQLStmt &statement)
{
    // The base class supplies IF EXISTS and the database name for each kind of drop. The object's
    // name has a different accessor in each derived class, hence the tests that follow.
    const auto &drop = static_cast<const TDropObjectStmt &>(statement);
    QString kind;
    QString name;
    if (const auto *table = dynamic_cast<const TDropTableStmt *>(&statement)) {
        kind = QStringLiteral("DROP-TABLE");
        name = table->TableName();
    } else if (const auto *index = dynamic_cast<const TDropIndexStmt *>(&statement)) {
        kind = QStringLiteral("DROP-INDEX");
        name = index->IndexName();
    } else if (const auto *trigger = dynamic_cast<const TDropTriggerStmt *>(&statement)) {
        kind = QStringLiteral("DROP-TRIGGER");
        name = trigger->TriggerName();
    } else {
        // Reached by elimination, with an unchecked cast. A further class derived from
        // TDropObjectStmt needs its own branch above this one.
        kind = QStringLiteral("DROP-VIEW");
        name = static_cast<const TDropViewStmt &>(statement).ViewName();
    }
    return TDescription(kind)
        .Flag("if-exists", drop.IfExists())
        .Text("db", drop.DatabaseName())
        .Text("name", name)
        .Done();
}

/// The statement's class and its fields (a query as its rendered text); "-" for none.
inline QString DescribeStatement(const TSQLStmt *statement)
{
    // Also covers the inner statement of EXPLAIN and the entries of a trigger body, which come
    // here by recursion.
    if (!statement)
        return QStringLiteral("-");
    // The tests run in turn and the first match returns, so a class derived from another one
    // tested here has to be tested before its base.
    if (const auto *insert = dynamic_cast<const TInsertStmt *>(statement))
        return DescribeInsert(*insert);
    if (const auto *update = dynamic_cast<const TUpdateStmt *>(statement))
        return DescribeUpdate(*update);
    if (const auto *deleteStmt = dynamic_cast<const TDeleteStmt *>(statement))
        return DescribeDelete(*deleteStmt);
    // The inner statement is described in full by recursion, for example "EXPLAIN query-plan
    // of=<DELETE table=t>".
    if (const auto *explain = dynamic_cast<const TExplainStmt *>(statement))
        return TDescription(QStringLiteral("EXPLAIN"))
            .Flag("query-plan", explain->QueryPlan())
            .Text("of", u'<' + DescribeStatement(explain->Statement()) + u'>')
            .Done();
    // The key bytes are shown in hexadecimal, so that bytes which aren't printable can be
    // compared: 0x01 0xAB gives "key=01ab". The separate flag distinguishes a key literal with no
    // bytes from no key literal, since both give an empty text.
    if (const auto *attach = dynamic_cast<const TAttachStmt *>(statement))
        return TDescription(QStringLiteral("ATTACH"))
            .Flag("full", attach->FullForm())
            .Text("file", attach->FileName())
            .Text("db", attach->DatabaseName())
            .Text("key", QString::fromLatin1(attach->EncryptionKey().toHex()))
            .Flag("empty-key", attach->HasKeyLiteral() && attach->EncryptionKey().isEmpty())
            .Text("key-expr", attach->KeyExpression())
            .Done();
    if (const auto *detach = dynamic_cast<const TDetachStmt *>(statement))
        return TDescription(QStringLiteral("DETACH"))
            .Flag("full", detach->FullForm())
            .Text("db", detach->DatabaseName())
            .Text("db-expr", detach->DatabaseExpression())
            .Done();
    if (const auto *begin = dynamic_cast<const TBeginStmt *>(statement))
        return TDescription(QStringLiteral("BEGIN"))
            .Text("kind", begin->TransactionKind())
            .Flag("full", begin->FullForm())
            .Text("name", begin->TransactionName())
            .Done();
    // END and COMMIT share one class, and only the command code tells them apart.
    if (const auto *commit = dynamic_cast<const TCommitStmt *>(statement))
        return TDescription(commit->SQLCommand() == TSQLCommand::scEnd ? QStringLiteral("END")
                                                                       : QStringLiteral("COMMIT"))
            .Flag("full", commit->FullForm())
            .Text("name", commit->TransactionName())
            .Done();
    // Has two independent flags: "full" for the statement and "full-savepoint" for its savepoint
    // part.
    if (const auto *rollback = dynamic_cast<const TRollbackStmt *>(statement))
        return TDescription(QStringLiteral("ROLLBACK"))
            .Flag("full", rollback->FullForm())
            .Text("name", rollback->TransactionName())
            .Flag("full-savepoint", rollback->FullSavepoint())
            .Text("savepoint", rollback->SavepointName())
            .Done();
    if (const auto *savepoint = dynamic_cast<const TSavepointStmt *>(statement))
        return TDescription(QStringLiteral("SAVEPOINT")).Text("name", savepoint->SavepointName()).Done();
    if (const auto *release = dynamic_cast<const TReleaseStmt *>(statement))
        return TDescription(QStringLiteral("RELEASE"))
            .Flag("full", release->FullForm())
            .Text("name", release->SavepointName())
            .Done();
    // The flag tells a value given in parentheses from the other form, which the value's text
    // alone wouldn't show.
    if (const auto *pragma = dynamic_cast<const TPragmaStmt *>(statement))
        return TDescription(QStringLiteral("PRAGMA"))
            .Text("db", pragma->DatabaseName())
            .Text("name", pragma->PragmaName())
            .Text("value", pragma->Value())
            .Flag("paren", pragma->UseParen())
            .Done();
    if (const auto *reindex = dynamic_cast<const TReindexStmt *>(statement))
        return TDescription(QStringLiteral("REINDEX"))
            .Flag("expressions", reindex->Expressions())
            .Text("db", reindex->DatabaseName())
            .Text("object", reindex->ObjectName())
            .Done();
    if (const auto *analyze = dynamic_cast<const TAnalyzeStmt *>(statement))
        return TDescription(QStringLiteral("ANALYZE"))
            .Text("db", analyze->DatabaseName())
            .Text("table", analyze->TableName())
            .Done();
    if (const auto *vacuum = dynamic_cast<const TVacuumStmt *>(statement))
        return TDescription(QStringLiteral("VACUUM"))
            .Text("schema", vacuum->SchemaName())
            .Text("into", vacuum->FileName())
            .Done();
    if (const auto *table = dynamic_cast<const TCreateTableStmt *>(statement))
        return DescribeCreateTable(*table);
    // The columns come as one joined string and so go through Text, giving "cols=a,b", where
    // CREATE VIEW uses List and gives "cols(a,b)". A WHERE expression without items is passed as
    // null to keep "where={}" out.
    if (const auto *index = dynamic_cast<const TCreateIndexStmt *>(statement))
        return TDescription(QStringLiteral("CREATE-INDEX"))
            .Flag("unique", index->Unique())
            .Flag("if-not-exists", index->IfNotExists())
            .Text("db", index->DatabaseName())
            .Text("index", index->IndexName())
            .Text("table", index->TableName())
            .Text("cols", DescribeIndexColumns(index->Columns()))
            .Node("where", index->Where() && !index->Where()->Items().IsEmpty() ? index->Where() : nullptr)
            .Done();
    if (const auto *view = dynamic_cast<const TCreateViewStmt *>(statement))
        return TDescription(QStringLiteral("CREATE-VIEW"))
            .Flag("temp", view->Temp())
            .Flag("temporary", view->Temporary())
            .Flag("if-not-exists", view->IfNotExists())
            .Text("db", view->DatabaseName())
            .Text("view", view->ViewName())
            .List("cols", view->Columns())
            .Node("as", view->SelectStmt())
            .Done();
    // The arguments are joined by bars, as a module argument may itself hold commas. The test for
    // an empty list is needed because the brackets alone would make the value non-empty.
    if (const auto *table = dynamic_cast<const TCreateVirtualTableStmt *>(statement))
        return TDescription(QStringLiteral("CREATE-VIRTUAL-TABLE"))
            .Flag("if-not-exists", table->IfNotExists())
            .Text("db", table->DatabaseName())
            .Text("table", table->TableName())
            .Text("module", table->ModuleName())
            .Text("args", table->Arguments().isEmpty() ? QString() : u'[' + table->Arguments().join(u'|') + u']')
            .Done();
    if (const auto *trigger = dynamic_cast<const TCreateTriggerStmt *>(statement))
        return DescribeTrigger(*trigger);
    if (const auto *alter = dynamic_cast<const TAlterTableStmt *>(statement))
        return DescribeAlter(*alter);
    // Tests for the common base class; DescribeDrop then finds the actual kind.
    if (dynamic_cast<const TDropObjectStmt *>(statement))
        return DescribeDrop(*statement);
    // Queries aren't broken down into fields: their rendered text stands for them, so a comparison
    // here depends on the rendering too.
    if (dynamic_cast<const TSelectStmt *>(statement) || dynamic_cast<const TWithStmt *>(statement))
        return QStringLiteral("QUERY{") + TDescription::Flat(statement->Text()) + u'}';
    // A statement of a class not tested above gives "?", distinct from the "-" of a null pointer.
    // A new statement class needs a branch above to be described.
    return QStringLiteral("?");
}

} // namespace Tallowin::Test
