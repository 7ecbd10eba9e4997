#include "schema/SQLGeneration.h"

#include "schema/TBaseIndexInfo.h"
#include "schema/TBaseTableInfo.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "schema/TStringBuilder.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TAlterTableStmt.h"
#include "sql/TBeginStmt.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"
#include "sql/TCreateViewStmt.h"
#include "sql/TCreateVirtualTableStmt.h"
#include "sql/TDeleteStmt.h"
#include "sql/TDropTableStmt.h"
#include "sql/TPragmaStmt.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSelectStmt.h"
#include "sql/TTokenizer.h"

#include <QRegularExpression>

namespace Tallowin {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The schema part of an item's name, "main" when it has none.
TObjectName SplitWithMain(const QString &fullName)
{
    TObjectName name = SplitObjectName(fullName);
    name.Schema = SchemaNameOrMain(name.Schema);
    return name;
}

// Splits a type such as "UNSIGNED  BIG INT" into its three words; runs of blanks count as one
// separator, and an empty type gives an empty list.
QStringList TypeWords(const QString &sqlType)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return sqlType.split(blanks, Qt::SkipEmptyParts);
}

std::unique_ptr<TExpr> ExprOf(const QString &text)
{
    auto expr = std::make_unique<TExpr>();
    expr->SetText(text);
    return expr;
}

std::unique_ptr<TIndexColumn> IndexColumnOf(const TSQLiteIndexFieldInfo &field)
{
    auto column = std::make_unique<TIndexColumn>(nullptr, field.SortOrder(), field.Collate(), field.FieldName());
    column->SetExprText(field.Expression());
    return column;
}

// Picks the overload by the field's real class, so that collation and expression are kept for
// SQLite index fields; a plain field has neither, and its collation is passed as empty.
std::unique_ptr<TIndexColumn> IndexColumnOf(const TBaseIndexFieldInfo &field)
{
    if (const auto *sqliteField = qobject_cast<const TSQLiteIndexFieldInfo *>(&field))
        return IndexColumnOf(*sqliteField);
    return std::make_unique<TIndexColumn>(nullptr, field.SortOrder(), QString(), field.FieldName());
}

// Covers the REFERENCES part only. The child columns are left to the caller: a column constraint
// gets them from the column it stands on, a table constraint through SetColumns.
std::unique_ptr<TForeignKeyClause> ClauseOf(const TSQLiteForeignKeyInfo &key)
{
    auto clause = std::make_unique<TForeignKeyClause>();
    clause->SetParentTable(key.ParentTableName());
    clause->ParentColumns() = key.ParentKey();
    clause->SetOnDeleteAction(key.OnDeleteAction());
    clause->SetOnUpdateAction(key.OnUpdateAction());
    clause->SetMatchIdentifier(key.MatchIdentifier());
    clause->SetDeferrable(key.Deferrable());
    clause->SetInitially(key.Initially());
    return clause;
}

// Ends each statement with a semicolon and puts a blank line between two of them, so A and B give
// "A;", an empty line and "B;". An empty list gives an empty script.
QString JoinStatements(const QStringList &statements)
{
    TStringBuilder script;
    for (const QString &statement : statements) {
        if (script.Length() > 0)
            script.Append(CRLF).Append(CRLF);
        script.Append(statement).Append(u';');
    }
    return script.ToString();
}

// The text ends without a blank, so whatever is appended has to start with one.
QString AlterPrefix(const QString &fullName)
{
    const TObjectName name = SplitWithMain(fullName);
    return QStringLiteral("ALTER TABLE ") + EncloseIdentifier(name.Schema) + u'.' + EncloseIdentifier(name.Name);
}

// The qualified name of a table in a data copy: "main" when it has no schema.
QString CopyTableName(const QString &fullName)
{
    const TObjectName name = SplitWithMain(fullName);
    return QuoteObjectName(name.Schema, name.Name);
}

} // namespace

// Doubles the quotes inside the text before enclosing it: it's becomes 'it''s'. Without the
// doubling the first inner quote would end the literal.
QString SQLStringLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// An index marked primary but without fields is passed over, so a caller can rely on at least one
// key column. Null means the table has no such index; the result still belongs to the table.
TBaseIndexInfo *FindPrimaryKeyIndex(const TBaseTableInfo &table)
{
    for (TBaseIndexInfo *index : *table.Indexes())
        if (index->Options().testFlag(TIndexOption::ixPrimary) && index->IndexFields()->Count() > 0)
            return index;
    return nullptr;
}

// Works from the properties common to all table classes, so collations, defaults and other SQLite
// details do not appear. An empty tableName stands for the table's own name. With columnsOnly, NOT
// NULL and the primary key are left out.
QString GetBaseCreateTableSQL(const TBaseTableInfo &table, bool columnsOnly, const QString &tableName)
{
    TCreateTableStmt statement;
    statement.SetTemporary(table.IsTemporary());
    statement.SetTableName(tableName.isEmpty() ? table.TableName().Value : tableName);
    for (const TBaseFieldInfo *field : *table.Fields()) {
        auto column = std::make_unique<TColumnDef>();
        column->SetColumnName(field->FieldName());
        column->TypeName().Names() = TypeWords(field->SQLType());
        column->TypeName().SetSize(field->Size());
        column->TypeName().SetPrecision(field->Precision());
        column->TypeName().SetScale(field->Scale());
        if (!columnsOnly)
            column->SetNotNull(field->NotNull());
        statement.ColumnDefs().Add(std::move(column));
    }
    // The key is written as a table constraint even when it has one column, which lets keys of one
    // and of several columns take the same path.
    if (!columnsOnly)
        if (const TBaseIndexInfo *key = FindPrimaryKeyIndex(table))
            for (const TBaseIndexFieldInfo *field : *key->IndexFields())
                statement.PrimaryKeyColumns().Add(
                    std::make_unique<TIndexColumn>(nullptr, field->SortOrder(), QString(), field->FieldName()));
    return statement.Text();
}

// Builds one column of a CREATE TABLE or ADD COLUMN statement. The table is needed as well as the
// field because the primary key and the foreign keys are stored with the table and have to be
// matched to the column by name.
std::unique_ptr<TColumnDef> CreateColumnDef(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field,
                                            bool columnsOnly)
{
    auto column = std::make_unique<TColumnDef>();
    column->SetColumnName(field.FieldName());
    column->TypeName().Names() = TypeWords(field.SQLType());
    column->TypeName().SetSize(field.Size());
    column->TypeName().SetPrecision(field.Precision());
    column->TypeName().SetScale(field.Scale());
    // Name and type are complete at this point; everything below is a constraint.
    if (columnsOnly)
        return column;

    const TSQLitePrimaryKeyFieldInfoList &key = *table.PrimaryKeyColumns();
    // The key goes onto the column only when it is not a table constraint; GetCreateTableSQL
    // writes it in the opposite case, so it cannot appear twice. Names are compared without case,
    // so a key on ID finds the field id.
    if (!table.PrimaryKeyIsTableConstraint() && key.Count() == 1 &&
        key.Items(0)->FieldName().compare(field.FieldName(), Qt::CaseInsensitive) == 0) {
        const TSQLitePrimaryKeyFieldInfo &keyColumn = *key.Items(0);
        column->SetPrimaryKey(true);
        column->SetPrimaryKeyConstraintName(table.PrimaryKeyConstraintName());
        column->SetPrimaryKeyOrderDir(keyColumn.SortOrder());
        column->SetPrimaryKeyConflictClause(table.PrimaryKeyConflictClause());
        // SQLite allows AUTOINCREMENT only on a column declared exactly INTEGER.
        column->SetPrimaryKeyAutoincrement(keyColumn.Autoincrement() &&
                                           field.SQLType().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0);
    }
    column->SetNotNull(field.NotNull());
    column->SetNotNullConstraintName(field.NotNullConstraintName());
    column->SetNotNullConflictClause(field.NotNullConflictClause());
    column->SetUnique(field.Unique());
    column->SetUniqueConstraintName(field.UniqueConstraintName());
    column->SetUniqueConflictClause(field.UniqueConflictClause());
    column->SetCollateConstraintName(field.CollateConstraintName());
    column->SetCollateValue(field.CollateValue());
    column->SetDefaultConstraintName(field.DefaultConstraintName());
    // An empty text means the field has no default, and the setter is then not called at all.
    if (!field.DefaultValue().isEmpty())
        column->SetDefaultValue(field.DefaultValue());
    column->SetGeneratedConstraintName(field.GeneratedConstraintName());
    column->SetGeneratedExpr(field.GeneratedExpr());
    column->SetGeneratedStorage(field.GeneratedStorage());
    for (const TSQLiteForeignKeyInfo *foreignKey : *table.ForeignKeys()) {
        // The test for an empty child key must come before first(), which needs a non-empty list.
        // Keys declared as table constraints are skipped because GetCreateTableSQL adds them after
        // the columns.
        if (foreignKey->IsTableConstraint() || foreignKey->ChildKey().isEmpty() ||
            !SameIdentifier(foreignKey->ChildKey().first(), field.FieldName()))
            continue;
        auto constraint = std::make_unique<TForeignKeyColumnConstraint>(foreignKey->ConstraintName());
        constraint->SetForeignKeyClause(ClauseOf(*foreignKey));
        column->ForeignKeys().Add(std::move(constraint));
    }
    for (const TSQLiteCheckConstraintInfo *check : *field.CheckConstraints()) {
        auto constraint = std::make_unique<TCheckConstraint>(check->ConstraintName());
        constraint->SetExprText(check->Expression());
        column->CheckConstraints().Add(std::move(constraint));
    }
    return column;
}

// The definition with all its constraints, as it would stand inside CREATE TABLE.
QString GetColumnDefSQL(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field)
{
    return CreateColumnDef(table, field, false)->Text();
}

// Adds the columns first and then, unless columnsOnly is set, the table constraints in a fixed
// order: primary key, checks, unique constraints, foreign keys. Constraints that belong to a
// single column have already been written by CreateColumnDef.
QString GetCreateTableSQL(const TSQLiteTableInfo &table, bool columnsOnly)
{
    TCreateTableStmt statement;
    statement.SetTemporary(table.IsTemporary());
    statement.SetWithoutRowid(table.WithoutRowID());
    statement.SetStrict(table.Strict());
    // A temporary table keeps its name as given, without main being filled in, since SQLite
    // rejects CREATE TEMP TABLE with a schema other than temp.
    const TObjectName name =
        table.IsTemporary() ? SplitObjectName(table.FullTableName()) : SplitWithMain(table.FullTableName());
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    // The list is typed for the base class; a field that is not a TSQLiteFieldInfo is left out.
    for (const TBaseFieldInfo *field : *table.Fields())
        if (const auto *sqliteField = qobject_cast<const TSQLiteFieldInfo *>(field))
            statement.ColumnDefs().Add(CreateColumnDef(table, *sqliteField, columnsOnly));
    if (columnsOnly)
        return statement.Text();

    const TSQLitePrimaryKeyFieldInfoList &key = *table.PrimaryKeyColumns();
    if (key.Count() > 0 && table.PrimaryKeyIsTableConstraint()) {
        statement.SetPrimaryKeyConstraintName(table.PrimaryKeyConstraintName());
        statement.SetPrimaryKeyConflictClause(table.PrimaryKeyConflictClause());
        // AUTOINCREMENT makes sense for a single key column, and the count is tested first so that
        // Items(0) is read for a one-column key alone.
        statement.SetPrimaryKeyAutoincrement(key.Count() == 1 && key.Items(0)->Autoincrement());
        for (const TSQLitePrimaryKeyFieldInfo *column : key)
            statement.PrimaryKeyColumns().Add(IndexColumnOf(*column));
    }
    for (const TSQLiteCheckConstraintInfo *check : *table.CheckConstraints()) {
        auto constraint = std::make_unique<TCheckConstraint>(check->ConstraintName());
        constraint->SetExprText(check->Expression());
        constraint->SetConflictClause(check->ConflictClause());
        statement.CheckConstraints().Add(std::move(constraint));
    }
    for (const TSQLiteUniqueConstraintInfo *unique : *table.UniqueConstraints()) {
        auto constraint = std::make_unique<TUniqueTableConstraint>(unique->ConstraintName());
        constraint->SetConflictClause(unique->ConflictClause());
        for (const TSQLiteIndexFieldInfo *column : *unique->Fields())
            constraint->Columns().Add(IndexColumnOf(*column));
        statement.UniqueConstraints().Add(std::move(constraint));
    }
    for (const TSQLiteForeignKeyInfo *foreignKey : *table.ForeignKeys()) {
        // Keys of single columns were already added by CreateColumnDef and would otherwise be
        // declared twice.
        if (!foreignKey->IsTableConstraint())
            continue;
        auto constraint = std::make_unique<TForeignKeyTableConstraint>(foreignKey->ConstraintName());
        constraint->SetColumns(foreignKey->ChildKey());
        constraint->SetForeignKeyClause(ClauseOf(*foreignKey));
        statement.ForeignKeys().Add(std::move(constraint));
    }
    return statement.Text();
}

// Sets no schema, and takes the table's own name when tableName is empty. Field collations are
// passed as empty because the base class does not carry them.
QString GetBaseCreateIndexSQL(const TBaseTableInfo &table, const TBaseIndexInfo &index, const QString &tableName)
{
    TCreateIndexStmt statement;
    statement.SetIndexName(index.IndexName());
    statement.SetUnique(index.Options().testFlag(TIndexOption::ixUnique));
    statement.SetTableName(tableName.isEmpty() ? table.TableName().Value : tableName);
    for (const TBaseIndexFieldInfo *field : *index.IndexFields())
        statement.Columns().Add(
            std::make_unique<TIndexColumn>(nullptr, field->SortOrder(), QString(), field->FieldName()));
    return statement.Text();
}

// SQLite expects the schema before the index name and a bare table name after ON, and an index
// lives in the schema of its table. That is why the table's full name is split and its parts are
// set separately.
QString GetCreateIndexSQL(const TSQLiteTableInfo &table, const TSQLiteIndexInfo &index)
{
    TCreateIndexStmt statement;
    statement.SetIndexName(index.IndexName());
    statement.SetUnique(index.Unique());
    // A non-empty condition makes this a partial index; an empty one must not reach the statement
    // as an expression.
    if (!index.Where().isEmpty())
        statement.SetWhere(ExprOf(index.Where()));
    const TObjectName name = SplitWithMain(table.FullTableName());
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    for (const TBaseIndexFieldInfo *field : *index.IndexFields())
        statement.Columns().Add(IndexColumnOf(*field));
    return statement.Text();
}

// Serves tables and views alike, since just the owner's full name is needed. Event, action,
// columns, WHEN and body exist only for a TSQLiteTriggerInfo; for another trigger class the
// statement is left with the names and the temporary flag.
QString GetCreateTriggerSQL(const QString &ownerName, const TBaseTriggerInfo &trigger)
{
    TCreateTriggerStmt statement;
    statement.SetTemporary(trigger.IsTemporary());
    statement.SetTriggerName(trigger.TriggerName());
    const TObjectName name = SplitWithMain(ownerName);
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    if (const auto *sqliteTrigger = qobject_cast<const TSQLiteTriggerInfo *>(&trigger)) {
        statement.SetColumns(sqliteTrigger->Columns());
        statement.SetWhenClause(sqliteTrigger->WhenClause());
        statement.SetDatabaseEvent(sqliteTrigger->DatabaseEvent());
        statement.SetTriggerAction(sqliteTrigger->TriggerAction());
        if (!sqliteTrigger->WhenExpression().isEmpty())
            statement.SetWhenExpression(ExprOf(sqliteTrigger->WhenExpression()));
        statement.SetTriggerBody(sqliteTrigger->TriggerBody());
    }
    return statement.Text();
}

QString GetCreateTableTriggerSQL(const TSQLiteTableInfo &table, const TBaseTriggerInfo &trigger)
{
    return GetCreateTriggerSQL(table.FullTableName(), trigger);
}

QString GetCreateViewTriggerSQL(const TSQLiteViewInfo &view, const TBaseTriggerInfo &trigger)
{
    return GetCreateTriggerSQL(view.FullViewName(), trigger);
}

// The table comes first because its indexes and triggers can be created only once it exists.
// Indexes of a class other than TSQLiteIndexInfo are left out; triggers are all included.
QString GetTableDDLScript(const TSQLiteTableInfo &table)
{
    QStringList statements{GetCreateTableSQL(table, false)};
    for (const TBaseIndexInfo *index : *table.Indexes())
        if (const auto *sqliteIndex = qobject_cast<const TSQLiteIndexInfo *>(index))
            statements.append(GetCreateIndexSQL(table, *sqliteIndex));
    for (const TBaseTriggerInfo *trigger : *table.Triggers())
        statements.append(GetCreateTableTriggerSQL(table, *trigger));
    return JoinStatements(statements);
}

// As with tables, a temporary view does not get main filled in, because SQLite would reject that
// schema for it.
QString GetCreateViewSQL(const TSQLiteViewInfo &view)
{
    TCreateViewStmt statement;
    statement.SetTemporary(view.IsTemporary());
    const TObjectName name =
        view.IsTemporary() ? SplitObjectName(view.FullViewName()) : SplitWithMain(view.FullViewName());
    statement.SetDatabaseName(name.Schema);
    statement.SetViewName(name.Name);
    statement.SetColumns(view.Columns());
    // A body that parses as a SELECT is handed over as a statement object. If it does not parse,
    // or parses as something else, the stored text is used as it is, so a view the parser cannot
    // read still gets its script.
    std::unique_ptr<TSQLStmt> query = TryParseStatement(view.AsClause());
    if (query && dynamic_cast<TSelectStmt *>(query.get()))
        statement.SetSelectStmt(std::move(query));
    else
        statement.SetSelectSQL(view.AsClause());
    return statement.Text();
}

// The view has to exist before its triggers, so it is the first statement.
QString GetViewDDLScript(const TSQLiteViewInfo &view)
{
    QStringList statements{GetCreateViewSQL(view)};
    for (const TSQLiteTriggerInfo *trigger : *view.Triggers())
        statements.append(GetCreateViewTriggerSQL(view, *trigger));
    return JoinStatements(statements);
}

// The module arguments are stored as one text with one argument per line and are split back into a
// list here.
QString GetCreateVirtualTableSQL(const TSQLiteVirtualTableInfo &table)
{
    TCreateVirtualTableStmt statement;
    const TObjectName name = SplitWithMain(table.FullTableName());
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    statement.SetModuleName(table.ModuleName());
    // The pair \r\n is tried first; otherwise a Windows line break would count as two and yield an
    // empty argument in between.
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|\n|\r"));
    QStringList arguments = table.ModuleArguments().split(lineBreaks);
    // Splitting "a", line break, "b", line break gives a, b and an empty text, which is removed.
    // An empty input splits into one empty text and so ends as no arguments. Just one is removed;
    // empty lines further up stay as arguments.
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    statement.Arguments() = arguments;
    return statement.Text();
}

// No WHERE is set, so the statement empties the whole table. An empty schema means main.
QString GetDeleteFromSQL(const QString &schema, const QString &tableName)
{
    TDeleteStmt statement;
    auto target = std::make_unique<TQualifiedTableName>();
    target->SetDatabaseName(SchemaNameOrMain(schema));
    target->SetTableName(tableName);
    statement.SetQualifiedTableName(std::move(target));
    return statement.Text();
}

QString GetDeleteFromTableInfoSQL(const TBaseTableInfo &table)
{
    const TObjectName name = SplitObjectName(table.FullTableName());
    return GetDeleteFromSQL(name.Schema, name.Name);
}

QString GetDeleteFromVirtualTableSQL(const TSQLiteVirtualTableInfo &table)
{
    const TObjectName name = SplitObjectName(table.FullTableName());
    return GetDeleteFromSQL(name.Schema, name.Name);
}

// Uses IF EXISTS, so running it for a table that is already gone is not an error.
QString GetDropTableSQL(const QString &schema, const QString &tableName)
{
    TDropTableStmt statement;
    statement.SetIfExists(true);
    statement.SetDatabaseName(SchemaNameOrMain(schema));
    statement.SetTableName(tableName);
    return statement.Text();
}

QString GetDropTableInfoSQL(const TBaseTableInfo &table)
{
    const TObjectName name = SplitObjectName(table.FullTableName());
    return GetDropTableSQL(name.Schema, name.Name);
}

// SQLite drops virtual tables with the ordinary DROP TABLE, so the general function serves here
// too.
QString GetDropVirtualTableSQL(const TSQLiteVirtualTableInfo &table)
{
    const TObjectName name = SplitObjectName(table.FullTableName());
    return GetDropTableSQL(name.Schema, name.Name);
}

// The index is addressed through the schema of its table, as it has none of its own in the
// metadata.
QString GetDropIndexSQL(const TSQLiteTableInfo &table, const TBaseIndexInfo &index)
{
    TDropIndexStmt statement;
    statement.SetDatabaseName(SplitWithMain(table.FullTableName()).Schema);
    statement.SetIndexName(index.IndexName());
    return statement.Text();
}

QString GetDropTriggerSQL(const QString &schema, const TBaseTriggerInfo &trigger)
{
    TDropTriggerStmt statement;
    statement.SetDatabaseName(SchemaNameOrMain(schema));
    statement.SetTriggerName(trigger.TriggerName());
    return statement.Text();
}

// The table's schema may be empty here; GetDropTriggerSQL turns that into main.
QString GetDropTableTriggerSQL(const TSQLiteTableInfo &table, const TBaseTriggerInfo &trigger)
{
    // A temporary trigger is stored in the temp schema even when its table is elsewhere.
    const QString schema =
        trigger.IsTemporary() ? QStringLiteral("temp") : SplitObjectName(table.FullTableName()).Schema;
    return GetDropTriggerSQL(schema, trigger);
}

QString GetDropViewSQL(const TSQLiteViewInfo &view)
{
    TDropViewStmt statement;
    statement.SetIfExists(true);
    const TObjectName name = SplitWithMain(view.FullViewName());
    statement.SetDatabaseName(name.Schema);
    statement.SetViewName(name.Name);
    return statement.Text();
}

// The old name may be qualified. Of the new name only the last part is used, because RENAME TO
// accepts no schema: "main.b" is written as b, and the table stays in the schema it was in.
QString GetRenameTableSQL(const QString &oldName, const QString &newName)
{
    TAlterTableStmt statement;
    const TObjectName name = SplitWithMain(oldName);
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    statement.SetIsRename(true);
    statement.SetNewTableName(SplitObjectName(newName).Name);
    return statement.Text();
}

QString GetRenameTableInfoSQL(const TBaseTableInfo &table, const QString &newName)
{
    return GetRenameTableSQL(table.FullTableName(), newName);
}

QString GetRenameVirtualTableSQL(const TSQLiteVirtualTableInfo &table, const QString &newName)
{
    return GetRenameTableSQL(table.FullTableName(), newName);
}

// Takes the full column definition, constraints included. SQLite does not accept a PRIMARY KEY or
// UNIQUE column in ADD COLUMN, so the caller must choose another way for such fields.
QString GetAddColumnSQL(const TSQLiteTableInfo &table, const TSQLiteFieldInfo &field)
{
    TAlterTableStmt statement;
    const TObjectName name = SplitWithMain(table.FullTableName());
    statement.SetDatabaseName(name.Schema);
    statement.SetTableName(name.Name);
    statement.SetIsAddColumn(true);
    statement.SetUseColumn(true);
    statement.SetColumnDef(CreateColumnDef(table, field, false));
    return statement.Text();
}

QString GetAlterTablePrefixSQL(const TBaseTableInfo &table)
{
    return AlterPrefix(table.FullTableName());
}

// The blank before DROP COLUMN is needed because the prefix ends directly after the table name.
QString GetDropColumnSQL(const TBaseTableInfo &table, const QString &columnName)
{
    return GetAlterTablePrefixSQL(table) + QStringLiteral(" DROP COLUMN ") + EncloseIdentifier(columnName);
}

QString GetRenameColumnSQL(const TBaseTableInfo &table, const QString &oldName, const QString &newName)
{
    return GetAlterTablePrefixSQL(table) + QStringLiteral(" RENAME COLUMN ") + EncloseIdentifier(oldName) +
           QStringLiteral(" TO ") + EncloseIdentifier(newName);
}

// With setNotNull false the conflictClause is ignored. Otherwise it is appended unchanged after ON
// CONFLICT, so it has to be the bare resolution word: ABORT gives "SET NOT NULL ON CONFLICT
// ABORT".
QString GetAlterColumnNotNullSQL(const TBaseTableInfo &table, const QString &columnName, bool setNotNull,
                                 const QString &conflictClause)
{
    QString sql = GetAlterTablePrefixSQL(table) + QStringLiteral(" ALTER COLUMN ") + EncloseIdentifier(columnName);
    if (!setNotNull)
        return sql + QStringLiteral(" DROP NOT NULL");
    sql += QStringLiteral(" SET NOT NULL");
    if (!conflictClause.isEmpty())
        sql += QStringLiteral(" ON CONFLICT ") + conflictClause;
    return sql;
}

// The CONSTRAINT part appears only for a named check, as an empty identifier would not be valid
// there. The expression is placed between the parentheses unchanged, so it must come without an
// enclosing CHECK.
QString GetAddCheckConstraintSQL(const TBaseTableInfo &table, const TSQLiteCheckConstraintInfo &check)
{
    QString sql = GetAlterTablePrefixSQL(table) + QStringLiteral(" ADD ");
    if (!check.ConstraintName().IsEmpty())
        sql += QStringLiteral("CONSTRAINT ") + EncloseIdentifier(check.ConstraintName()) + u' ';
    return sql + QStringLiteral("CHECK (") + check.Expression() + u')';
}

QString GetDropConstraintSQL(const TBaseTableInfo &table, const QString &constraintName)
{
    return GetAlterTablePrefixSQL(table) + QStringLiteral(" DROP CONSTRAINT ") + EncloseIdentifier(constraintName);
}

QString GetBeginSQL()
{
    return TBeginStmt().Text();
}

QString GetCommitSQL()
{
    return TCommitStmt().Text();
}

QString GetSavepointSQL(const QString &name)
{
    TSavepointStmt statement;
    statement.SetSavepointName(name);
    return statement.Text();
}

// Undoes the work since the savepoint but, in SQLite, leaves the savepoint itself open.
// GetReleaseSavepointSQL with the same name is needed afterwards to remove it.
QString GetRollbackToSavepointSQL(const QString &name)
{
    TRollbackStmt statement;
    statement.SetSavepointName(name);
    return statement.Text();
}

QString GetReleaseSavepointSQL(const QString &name)
{
    TReleaseStmt statement;
    statement.SetSavepointName(name);
    return statement.Text();
}

// Copies rows between two tables. Both column lists are filled in the same loop, so the nth
// destination column receives the nth source column: mappings a to x and b to y give the lists (x,
// y) and a, b. The mappings must not be empty, since that would leave an empty column list.
QString GetInsertSelectSQL(const QString &sourceTable, const QString &destTable, const TColumnMappingList &mappings)
{
    QStringList destColumns;
    QStringList sourceColumns;
    for (const TColumnMapping *mapping : mappings) {
        destColumns.append(TSQLBuilder::GetAsIdentifier(mapping->DestField()));
        sourceColumns.append(TSQLBuilder::GetAsIdentifier(mapping->SourceField()));
    }
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("INSERT INTO "));
    builder.Append(CopyTableName(destTable));
    builder.Append(u'(' + destColumns.join(QStringLiteral(", ")) + u')' + CRLF);
    builder.AppendKeyword(QStringLiteral("SELECT "));
    builder.Append(sourceColumns.join(QStringLiteral(", ")) + CRLF);
    builder.AppendKeyword(QStringLiteral("FROM "));
    builder.Append(CopyTableName(sourceTable));
    return builder.ToString();
}

QString GetPragmaSQL(const QString &schema, const QString &pragmaName, const QString &value)
{
    TPragmaStmt statement;
    statement.SetDatabaseName(schema);
    statement.SetPragmaName(pragmaName);
    statement.SetValue(value);
    return statement.Text();
}

QString GetPragmaIntSQL(const QString &schema, const QString &pragmaName, qint64 value)
{
    return GetPragmaSQL(schema, pragmaName, QString::number(value));
}

// The temp schema has its own table, sqlite_temp_master, which is named without a schema. The
// comparison ignores case, so TEMP is recognised as well; an empty schema means main.
QString GetMasterTableObjectName(const QString &schema)
{
    if (schema.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0)
        return QuoteObjectName(QString(), QStringLiteral("sqlite_temp_master"));
    return QuoteObjectName(SchemaNameOrMain(schema), QStringLiteral("sqlite_master"));
}

// Starts with a blank so it can follow a table name or a SET part directly. SQLite compares these
// columns with case, so type and name must be spelled as they are stored.
QString GetMasterWhereSQL(const QString &type, const QString &name)
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral(" WHERE "));
    builder.AppendIdentifier(QStringLiteral("type"));
    builder.Append(QStringLiteral(" = ") + SQLStringLiteral(type));
    builder.AppendKeyword(QStringLiteral(" AND "));
    builder.AppendIdentifier(QStringLiteral("name"));
    builder.Append(QStringLiteral(" = ") + SQLStringLiteral(name));
    return builder.ToString();
}

QString GetUpdateMasterSQL(const QString &schema, const QString &type, const QString &name, const QString &newSQL)
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("UPDATE "));
    builder.Append(GetMasterTableObjectName(schema));
    builder.AppendKeyword(QStringLiteral(" SET "));
    builder.AppendIdentifier(QStringLiteral("sql"));
    builder.Append(QStringLiteral(" = ") + SQLStringLiteral(newSQL));
    builder.Append(GetMasterWhereSQL(type, name));
    return builder.ToString();
}

namespace {

// A null token is simply no match, which lets callers look past the end of the text without a
// check. Tokens flagged FIsIdent do not count, whatever their text.
bool IsWord(TToken *token, QLatin1StringView word)
{
    return token && !token->FIsIdent && token->FTokenType == TTokenType::ttUnknown &&
           token->FValue.compare(word, Qt::CaseInsensitive) == 0;
}

// Tells a table constraint from a column by its first word; a constraint without a name starts
// with its own keyword instead of CONSTRAINT.
bool StartsTableConstraint(TToken *token)
{
    for (const char *word : {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})
        if (IsWord(token, QLatin1StringView(word)))
            return true;
    return false;
}

// Inserts a column definition into existing CREATE TABLE text, after the last column and ahead of
// any table constraints, copying the indentation and line break of that last column. It gives up
// with false, and without touching result, when the text does not have the expected shape.
bool AddColumnTo(const QString &createSQL, const QString &columnDef, QString &result)
{
    if (createSQL.trimmed().isEmpty() || columnDef.trimmed().isEmpty())
        return false;
    TTokenizer tokenizer;
    tokenizer.SetText(createSQL);
    const int count = tokenizer.TokenCount();
    auto token = [&tokenizer, count](int index) {
        return index >= 0 && index < count ? tokenizer.Tokens(index) : nullptr;
    };
    if (!IsWord(token(0), QLatin1StringView("CREATE")))
        return false;
    int tableIndex = -1;
    // TABLE may be the second word or follow words such as TEMP, so up to three tokens after
    // CREATE are tried. INDEX and TRIGGER statements are turned away before their text can be
    // mistaken for a table.
    for (int i = 1; i <= 3 && tableIndex < 0; ++i) {
        if (IsWord(token(i), QLatin1StringView("INDEX")) || IsWord(token(i), QLatin1StringView("TRIGGER")))
            return false;
        if (IsWord(token(i), QLatin1StringView("TABLE")))
            tableIndex = i;
    }
    if (tableIndex < 0)
        return false;
    int nameIndex = tableIndex + 1;
    // With TABLE at token 1, nameIndex is 2 and moves to 5 past IF NOT EXISTS.
    if (IsWord(token(nameIndex), QLatin1StringView("IF")) && IsWord(token(nameIndex + 1), QLatin1StringView("NOT")) &&
        IsWord(token(nameIndex + 2), QLatin1StringView("EXISTS")))
        nameIndex += 3;
    // A dot after the first name means it was the schema; the table name is two tokens further.
    if (token(nameIndex + 1) && token(nameIndex + 1)->FTokenType == TTokenType::ttDot)
        nameIndex += 2;
    // CREATE TABLE ... AS SELECT and virtual tables have a word here instead of a parenthesis and
    // are not handled.
    const int openIndex = nameIndex + 1;
    if (!token(openIndex) || token(openIndex)->FTokenType != TTokenType::ttOpenParen)
        return false;

    // The top-level items between the parentheses, as (first token, last token).
    int depth = 1;
    int itemStart = openIndex + 1;
    int lastColumnFirst = -1;
    int lastColumnLast = -1;
    bool closed = false;
    for (int i = openIndex + 1; i < count && !closed; ++i) {
        const TTokenType type = token(i)->FTokenType;
        // In DECIMAL(10,2) the depth is 2 at the inner comma, so that comma does not end the
        // column; the closing parenthesis brings the depth back to 1.
        if (type == TTokenType::ttOpenParen) {
            ++depth;
            continue;
        }
        if (type == TTokenType::ttCloseParen)
            --depth;
        const bool endsItem = depth == 0 || (depth == 1 && type == TTokenType::ttComma);
        if (!endsItem)
            continue;
        // Later columns overwrite earlier ones, so the last column remains when the loop ends.
        // Table constraints and empty items are not recorded.
        if (i > itemStart && !StartsTableConstraint(token(itemStart))) {
            lastColumnFirst = itemStart;
            lastColumnLast = i - 1;
        }
        itemStart = i + 1;
        closed = depth == 0;
    }
    if (!closed || lastColumnFirst < 0)
        return false;

    // FStartPos counts from 1 and string indexes from 0, hence the subtraction.
    const qsizetype columnStart = token(lastColumnFirst)->FStartPos - 1;
    qsizetype at = columnStart - 1;
    while (at >= 0 && (createSQL.at(at) == u' ' || createSQL.at(at) == u'\t'))
        --at;
    // The last column must be the first thing on its line; with several columns on one line there
    // is no indentation to copy.
    if (at < 0 || (createSQL.at(at) != u'\r' && createSQL.at(at) != u'\n'))
        return false;
    // With the line break at index 9 and the column at index 12, this takes 12 - 9 - 1 = 2
    // characters from index 10, the two blanks of the indentation.
    const QString indent = createSQL.mid(at + 1, columnStart - at - 1);
    const QString lineBreak =
        createSQL.at(at) == u'\n' && at > 0 && createSQL.at(at - 1) == u'\r' ? CRLF : QString(createSQL.at(at));
    TToken *last = token(lastColumnLast);
    // The index just behind the column's last token. A comma that stood there before a table
    // constraint stays in the text and now separates the new column from that constraint.
    const qsizetype columnEnd = last->FStartPos - 1 + last->FSize;
    const QString text =
        createSQL.left(columnEnd) + u',' + lineBreak + indent + columnDef.trimmed() + createSQL.mid(columnEnd);
    // A last check on the assembled text: a malformed columnDef shows up here instead of reaching
    // the database.
    if (!TryParseStatement(text))
        return false;
    result = text;
    return true;
}

// Decides where a bare name ends. Everything above 127 counts, as it does in SQLite's own
// tokenizer.
bool IsIdentifierChar(QChar c)
{
    return c == u'$' || c == u'_' || c.isLetterOrNumber() || c.unicode() > 127;
}

// The length of the old name written at position in text: enclosed in a quote pair or bare.
qsizetype MatchOldName(const QString &text, qsizetype position, const QString &name)
{
    if (position < 0 || position >= text.size())
        return -1;
    const QChar open = text.at(position);
    const QChar close = open == u'[' ? QChar(u']') : open;
    if (open == u'"' || open == u'[' || open == u'`') {
        // The place of the closing quote. It is tested against the size before at() reads it,
        // because the text may end inside the name.
        const qsizetype end = position + 1 + name.size();
        if (end < text.size() && text.mid(position + 1, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
            text.at(end) == close)
            return name.size() + 2;
        return -1;
    }
    if (text.mid(position, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return -1;
    // A bare name must not be part of a longer one: item does not match inside items or myitem.
    if (position > 0 && IsIdentifierChar(text.at(position - 1)))
        return -1;
    const qsizetype after = position + name.size();
    if (after < text.size() && IsIdentifierChar(text.at(after)))
        return -1;
    return name.size();
}

// Makes the text SQLite leaves after a rename use the program's own quoting. SQLite writes the new
// name in double quotes; each such place that stood for the old name is replaced by what
// QuoteIdentifier gives. Both texts are walked side by side, and a difference that the rename does
// not explain ends the attempt with false.
bool RestoreQuoting(const QString &oldSQL, const QString &newSQL, const QString &oldName, const QString &newName,
                    QString &result)
{
    if (oldName.isEmpty() || newName.isEmpty() || newSQL.trimmed().isEmpty())
        return false;
    // MatchOldName compares raw characters and does not know doubled quotes, so names containing
    // quote characters are refused.
    for (QChar c : {u'"', u'[', u']', u'`'})
        if (oldName.contains(c))
            return false;
    if (newName.contains(u'"'))
        return false;
    const QString engineName = u'"' + newName + u'"';
    const QString written = QuoteIdentifier(newName);
    // Either the program would write the name the same way, or the rename changed nothing in this
    // text.
    if (engineName == written || oldSQL == newSQL)
        return false;

    QList<qsizetype> positions;
    qsizetype i = 0;      // in the old text
    qsizetype j = 0;      // in the new text
    qsizetype inStep = 0; // characters walked in step since the last match
    while (true) {
        // For t(ab INT) renamed to t("cd" INT), both indexes stop at 2, on a and on the quote. The
        // name matches there with k = 0, and i moves on to 4 and j to 6, where the texts agree
        // again.
        while (i < oldSQL.size() && j < newSQL.size() && oldSQL.at(i) == newSQL.at(j)) {
            ++i;
            ++j;
            ++inStep;
        }
        if (i >= oldSQL.size() && j >= newSQL.size())
            break;
        bool matched = false;
        // When the old name was quoted too, the texts still agree on the quote and on common first
        // letters. From "ab" to "ac" they part at the third character, and k = 2 steps back to the
        // opening quote. k stays within inStep so that a place already matched is not entered
        // again.
        for (qsizetype k = 0; k < engineName.size() && k <= inStep; ++k) {
            const qsizetype at = j - k;
            if (newSQL.mid(at, engineName.size()) != engineName)
                continue;
            const qsizetype oldLength = MatchOldName(oldSQL, i - k, oldName);
            if (oldLength < 0)
                continue;
            positions.append(at);
            j = at + engineName.size();
            i = i - k + oldLength;
            inStep = 0;
            matched = true;
            break;
        }
        if (!matched)
            return false;
    }
    if (positions.isEmpty())
        return false;
    QString text = newSQL;
    // Goes from the last place to the first, because a replacement of another length shifts
    // everything behind it and would make later positions wrong.
    for (qsizetype n = positions.size() - 1; n >= 0; --n)
        text.replace(positions.at(n), engineName.size(), written);
    // The edit is rejected if it turned readable text into unreadable. When the parser cannot read
    // newSQL either, the test says nothing and the edit is kept.
    if (TryParseStatement(newSQL) && !TryParseStatement(text))
        return false;
    result = text;
    return true;
}

} // namespace

// The two text editors report failure by their result and never throw: a failure of the
// tokenizer or the parser underneath counts as "not done".
template <class Edit> bool EditWithoutThrowing(QString &result, Edit edit)
{
    // Cleared before the edit reads its input, so result must not be the same string as one of the
    // inputs.
    result.clear();
    try {
        if (edit())
            return true;
    } catch (...) {
    }
    // Also reached after an exception, so a failed call leaves an empty result.
    result.clear();
    return false;
}

bool AddColumnToCreateTableSQL(const QString &createSQL, const QString &columnDef, QString &result)
{
    return EditWithoutThrowing(result, [&] { return AddColumnTo(createSQL, columnDef, result); });
}

bool RestoreQuotingAfterRename(const QString &oldSQL, const QString &newSQL, const QString &oldName,
                               const QString &newName, QString &result)
{
    return EditWithoutThrowing(result, [&] { return RestoreQuoting(oldSQL, newSQL, oldName, newName, result); });
}

} // namespace Tallowin
