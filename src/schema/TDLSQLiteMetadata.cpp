#include "schema/TDLSQLiteMetadata.h"

#include "foundation/ECustomException.h"
#include "platform/dataaccess/TDataAccessTypes.h"
#include "schema/TDDLCache.h"
#include "schema/TSQLiteConstraintInfo.h"
#include "schema/TSQLiteFieldInfo.h"
#include "schema/TSQLiteIndexInfo.h"
#include "schema/TSQLiteTableInfo.h"
#include "schema/TSQLiteTriggerInfo.h"
#include "schema/TSQLiteViewInfo.h"
#include "schema/TSQLiteVirtualTableInfo.h"
#include "sql/SQLQuoting.h"
#include "sql/SQLiteParseHelpers.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"
#include "sql/TCreateViewStmt.h"
#include "sql/TExpr.h"
#include "sql/TSQLParser.h"
#include "sqlite/TDLSQLiteDatabase.h"

#include <exception>

namespace Tallowin {

namespace {

bool IsTemp(const QString &schema)
{
    return DequoteIdentifier(schema).compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0;
}

QString ExprText(const TExpr *expr)
{
    return expr ? expr->Text() : QString();
}

QString ErrorMessage(const std::exception &error)
{
    if (const auto *custom = dynamic_cast<const ECustomException *>(&error))
        return custom->Message();
    return QString::fromUtf8(error.what());
}

QString ObjectError(const QString &kind, const QString &name, const QString &message)
{
    return QStringLiteral("Error refreshing schema for ") + kind + QStringLiteral(" \"") + name +
           QStringLiteral("\": ") + message;
}

template <class T> std::unique_ptr<T> ParseAs(const QString &sql)
{
    std::unique_ptr<TSQLStmt> statement = ParseStatementOrRaise(sql);
    if (!dynamic_cast<T *>(statement.get()))
        throw ECustomException(QStringLiteral("Invalid class typecast"));
    return std::unique_ptr<T>(static_cast<T *>(statement.release()));
}

QStringList Dequoted(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result << DequoteIdentifier(name);
    return result;
}

std::unique_ptr<TSQLiteIndexFieldInfo> IndexColumn(const TIndexColumn &column, bool primaryKey)
{
    std::unique_ptr<TSQLiteIndexFieldInfo> field;
    if (primaryKey)
        field = std::make_unique<TSQLitePrimaryKeyFieldInfo>();
    else
        field = std::make_unique<TSQLiteIndexFieldInfo>();
    field->SetExpression(ExprText(column.Expr()));
    if (!column.ColumnName().isEmpty())
        field->SetFieldName(DequoteIdentifier(column.ColumnName()));
    field->SetCollate(DequoteIdentifier(column.Collation()));
    field->SetSortOrder(column.OrderDir());
    return field;
}

std::unique_ptr<TSQLiteForeignKeyInfo> ForeignKey(const TForeignKeyConstraint &constraint, const QStringList &children)
{
    auto key = std::make_unique<TSQLiteForeignKeyInfo>();
    key->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
    key->SetChildKey(Dequoted(children));
    if (const TForeignKeyClause *clause = constraint.ForeignKeyClause()) {
        key->SetParentTableName(DequoteIdentifier(clause->ParentTable()));
        key->SetParentKey(Dequoted(clause->ParentColumns()));
        key->SetOnDeleteAction(clause->OnDeleteAction());
        key->SetOnUpdateAction(clause->OnUpdateAction());
        key->SetMatchIdentifier(clause->MatchIdentifier());
        key->SetDeferrable(clause->Deferrable());
        key->SetInitially(clause->Initially());
    }
    return key;
}

std::unique_ptr<TSQLiteCheckConstraintInfo> Check(const TCheckConstraint &constraint)
{
    auto check = std::make_unique<TSQLiteCheckConstraintInfo>();
    check->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
    check->SetExpression(constraint.Expr() ? constraint.Expr()->Text() : constraint.ExprText());
    check->SetConflictClause(constraint.ConflictClause());
    return check;
}

TBaseFieldInfo *FindColumn(const TBaseTableInfo &table, const QString &name)
{
    TBaseFieldInfoList &fields = *table.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        TBaseFieldInfo *field = fields.Items(i);
        if (SameIdentifierText(DequoteIdentifier(field->FieldName()), DequoteIdentifier(name)))
            return field;
    }
    return nullptr;
}

void ComputeFKDisplay(TSQLiteTableInfo &table)
{
    TSQLiteForeignKeyInfoList &keys = *table.ForeignKeys();
    for (int k = 0; k < keys.Count(); ++k) {
        const TSQLiteForeignKeyInfo *key = keys.Items(k);
        const QStringList children = key->ChildKey();
        const QStringList parents = key->ParentKey();
        if (children.size() != parents.size())
            continue;
        for (qsizetype i = 0; i < children.size(); ++i) {
            auto *column = dynamic_cast<TSQLiteFieldInfo *>(FindColumn(table, children.at(i)));
            if (!column)
                continue;
            QString text = column->FKDisplay();
            if (!text.isEmpty())
                text += QStringLiteral(", ");
            text += QuoteIdentifierIfNeeded(key->ParentTableName()) + QLatin1Char('.') +
                    QuoteIdentifierIfNeeded(parents.at(i));
            column->SetFKDisplay(text);
        }
    }
}

} // namespace

TDLSQLiteMetadata::TDLSQLiteMetadata(QObject *parent) : TBaseMetadata(parent) {}

TDLSQLiteMetadata::~TDLSQLiteMetadata() = default;

std::unique_ptr<TBaseTableInfo> TDLSQLiteMetadata::CreateTableInfo() const
{
    return std::make_unique<TSQLiteTableInfo>();
}

std::unique_ptr<TBaseViewInfo> TDLSQLiteMetadata::CreateViewInfo() const
{
    return std::make_unique<TSQLiteViewInfo>();
}

std::unique_ptr<TBaseFieldInfo> TDLSQLiteMetadata::CreateFieldInfo() const
{
    return std::make_unique<TSQLiteFieldInfo>();
}

bool TDLSQLiteMetadata::IsTemporaryView(const QString &viewName) const
{
    return IsTemp(SplitObjectName(viewName).Schema);
}

void TDLSQLiteMetadata::LoadTable(TSQLiteTableInfo &table, const TDDLItem &row)
{
    table.BeginUpdate();
    try {
        try {
            table.SetTableName(row.ShortName());
            table.SetOriginalName(row.ShortName());
            table.SetSQL(row.SQL());
            table.SetIsShadow(row.IsShadow());
            table.SetIsTemporary(IsTemp(row.DatabaseName()));
            table.SetIsSystemTable(row.IsSystem());
            bool loaded = false;
            try {
                ParseTableSQL(table);
                LoadIndexes(table, row);
                LoadTableTriggers(table, row);
                loaded = true;
            } catch (const std::exception &) {
                LoadFieldsFromConnection(table.TableName(), *table.Fields());
                LoadIndexes(table, row);
                LoadTableTriggers(table, row);
                throw;
            }
            if (loaded)
                table.RefreshDDL();
        } catch (...) {
            table.EndUpdate();
            throw;
        }
        table.EndUpdate();
    } catch (const std::exception &error) {
        throw ECustomException(ObjectError(QStringLiteral("table"), table.TableName(), ErrorMessage(error)));
    }
}

void TDLSQLiteMetadata::ParseTableSQL(TSQLiteTableInfo &table)
{
    table.SetPrimaryKeyOnTable(false);
    table.SetPrimaryKeyConflictClause(QString());
    table.SetPrimaryKeyConstraintName(QString());
    table.PrimaryKeyColumns()->Clear();
    table.CheckConstraints()->Clear();
    table.UniqueConstraints()->Clear();
    table.ForeignKeys()->Clear();

    const std::unique_ptr<TCreateTableStmt> statement = ParseAs<TCreateTableStmt>(table.SQL());
    table.SetWithoutRowID(statement->WithoutRowid());
    table.SetStrict(statement->Strict());
    if (statement->AsSelectStmt())
        throw ECustomException(QStringLiteral("Could not extract column information"));

    table.Fields()->Clear();
    for (qsizetype c = 0; c < statement->ColumnDefs().Count(); ++c) {
        const TColumnDef &def = *statement->ColumnDefs().At(c);
        std::unique_ptr<TBaseFieldInfo> created = CreateFieldInfo();
        auto *column = static_cast<TSQLiteFieldInfo *>(created.get());
        column->SetFieldName(DequoteIdentifier(def.ColumnName()));
        column->SetSQLType(def.TypeName().Names().join(QLatin1Char(' ')).trimmed());
        column->SetSize(def.TypeName().Size());
        column->SetPrecision(def.TypeName().Size());
        column->SetScale(def.TypeName().Scale());
        column->SetPKDisplay(def.PrimaryKey());
        column->SetFKDisplay(QString());
        if (def.PrimaryKey()) {
            auto key = std::make_unique<TSQLitePrimaryKeyFieldInfo>();
            key->SetFieldName(DequoteIdentifier(def.ColumnName()));
            key->SetCollate(QString());
            key->SetSortOrder(def.PrimaryKeyOrderDir());
            key->SetAutoincrement(def.PrimaryKeyAutoincrement());
            table.PrimaryKeyColumns()->Add(std::move(key));
            table.SetPrimaryKeyConflictClause(def.PrimaryKeyConflictClause());
            table.SetPrimaryKeyConstraintName(DequoteIdentifier(def.PrimaryKeyConstraintName()));
        }
        column->SetNotNull(def.NotNull());
        column->SetNotNullConstraintName(DequoteIdentifier(def.NotNullConstraintName()));
        column->SetNotNullConflictClause(def.NotNullConflictClause());
        column->SetUnique(def.Unique());
        column->SetUniqueConstraintName(DequoteIdentifier(def.UniqueConstraintName()));
        column->SetUniqueConflictClause(def.UniqueConflictClause());
        column->SetCollateConstraintName(DequoteIdentifier(def.CollateConstraintName()));
        column->SetCollateValue(def.CollateValue());
        column->SetDefaultConstraintName(DequoteIdentifier(def.DefaultConstraintName()));
        column->SetDefaultValue(def.DefaultValue().isNull() ? QString() : def.DefaultValue().toString());
        column->SetGeneratedConstraintName(DequoteIdentifier(def.GeneratedConstraintName()));
        column->SetGeneratedExpr(def.GeneratedExpr());
        column->SetGeneratedStorage(def.GeneratedStorage());
        for (qsizetype f = 0; f < def.ForeignKeys().Count(); ++f)
            table.ForeignKeys()->Add(ForeignKey(*def.ForeignKeys().At(f), QStringList{def.ColumnName()}));
        for (qsizetype k = 0; k < def.CheckConstraints().Count(); ++k)
            column->CheckConstraints()->Add(Check(*def.CheckConstraints().At(k)));
        table.Fields()->Add(std::move(created));
    }

    if (!statement->PrimaryKeyColumns().IsEmpty()) {
        table.SetPrimaryKeyOnTable(true);
        table.SetPrimaryKeyConstraintName(DequoteIdentifier(statement->PrimaryKeyConstraintName()));
        table.SetPrimaryKeyConflictClause(statement->PrimaryKeyConflictClause());
        for (qsizetype k = 0; k < statement->PrimaryKeyColumns().Count(); ++k) {
            const TIndexColumn &column = *statement->PrimaryKeyColumns().At(k);
            std::unique_ptr<TSQLiteIndexFieldInfo> created = IndexColumn(column, true);
            auto *key = static_cast<TSQLitePrimaryKeyFieldInfo *>(created.release());
            key->SetAutoincrement(statement->PrimaryKeyAutoincrement());
            if (TBaseFieldInfo *field = FindColumn(table, key->FieldName()))
                field->SetPKDisplay(true);
            table.PrimaryKeyColumns()->Add(std::unique_ptr<TSQLitePrimaryKeyFieldInfo>(key));
        }
    }
    for (qsizetype f = 0; f < statement->ForeignKeys().Count(); ++f) {
        const TForeignKeyTableConstraint &constraint = *statement->ForeignKeys().At(f);
        std::unique_ptr<TSQLiteForeignKeyInfo> key = ForeignKey(constraint, constraint.Columns());
        key->SetOnTable(true);
        table.ForeignKeys()->Add(std::move(key));
    }
    for (qsizetype k = 0; k < statement->CheckConstraints().Count(); ++k)
        table.CheckConstraints()->Add(Check(*statement->CheckConstraints().At(k)));
    for (qsizetype u = 0; u < statement->UniqueConstraints().Count(); ++u) {
        const TUniqueTableConstraint &constraint = *statement->UniqueConstraints().At(u);
        auto unique = std::make_unique<TSQLiteUniqueConstraintInfo>();
        unique->SetConstraintName(DequoteIdentifier(constraint.ConstraintName()));
        unique->SetConflictClause(constraint.ConflictClause());
        for (qsizetype c = 0; c < constraint.Columns().Count(); ++c)
            unique->Fields()->Add(IndexColumn(*constraint.Columns().At(c), false));
        table.UniqueConstraints()->Add(std::move(unique));
    }
    ComputeFKDisplay(table);
}

void TDLSQLiteMetadata::LoadIndex(TSQLiteIndexInfo &index, const TDDLItem &row)
{
    index.SetSQL(row.SQL());
    if (row.SQL().isEmpty())
        return;
    const std::unique_ptr<TCreateIndexStmt> statement = ParseAs<TCreateIndexStmt>(row.SQL());
    if (statement->Unique())
        index.SetOptions(TIndexOptions(TIndexOption::ixUnique));
    index.SetWhere(ExprText(statement->Where()));
    for (qsizetype c = 0; c < statement->Columns().Count(); ++c)
        index.IndexFields()->Add(IndexColumn(*statement->Columns().At(c), false).release());
}

void TDLSQLiteMetadata::LoadIndexes(TSQLiteTableInfo &table, const TDDLItem &row)
{
    table.Indexes()->Clear();
    for (const TDDLItem *indexRow : row.Indexes()) {
        if (indexRow->SQL().isEmpty())
            continue;
        auto index = std::make_unique<TSQLiteIndexInfo>();
        index->SetIndexName(QuoteIdentifierIfNeeded(indexRow->Name()));
        LoadIndex(*index, *indexRow);
        table.Indexes()->Add(index.release());
    }
}

void TDLSQLiteMetadata::LoadTrigger(TSQLiteTriggerInfo &trigger, const TDDLItem &row)
{
    trigger.SetSQL(row.SQL());
    if (row.SQL().isEmpty())
        return;
    const std::unique_ptr<TCreateTriggerStmt> statement = ParseAs<TCreateTriggerStmt>(row.SQL());
    trigger.SetColumns(statement->Columns());
    trigger.SetTriggerBody(statement->TriggerBody());
    trigger.SetWhenClause(statement->WhenClause());
    trigger.SetDatabaseEvent(statement->DatabaseEvent());
    trigger.SetTriggerAction(statement->TriggerAction());
    trigger.SetWhenExpression(ExprText(statement->WhenExpression()));
}

void TDLSQLiteMetadata::LoadTableTriggers(TSQLiteTableInfo &table, const TDDLItem &row)
{
    table.Triggers()->Clear();
    for (const TDDLItem *triggerRow : row.Triggers()) {
        auto trigger = std::make_unique<TSQLiteTriggerInfo>();
        trigger->SetTriggerName(triggerRow->ShortName());
        trigger->SetIsTemporary(IsTemp(triggerRow->DatabaseName()));
        LoadTrigger(*trigger, *triggerRow);
        table.Triggers()->Add(trigger.release());
    }
}

void TDLSQLiteMetadata::LoadViewTriggers(TSQLiteViewInfo &view, const TDDLItem &row)
{
    view.Triggers()->Clear();
    for (const TDDLItem *triggerRow : row.Triggers()) {
        auto trigger = std::make_unique<TSQLiteTriggerInfo>();
        trigger->SetTriggerName(triggerRow->ShortName());
        // The trigger's own row decides, as for a table: a temporary trigger on a view of main
        // must be recreated as temporary when the view is redesigned.
        trigger->SetIsTemporary(IsTemp(triggerRow->DatabaseName()));
        LoadTrigger(*trigger, *triggerRow);
        view.Triggers()->Add(std::move(trigger));
    }
}

void TDLSQLiteMetadata::LoadView(TSQLiteViewInfo &view, const TDDLItem &row)
{
    view.BeginUpdate();
    view.SetViewName(row.ShortName());
    view.SetSQL(row.SQL());
    view.SetIsTemporary(IsTemporaryView(row.ShortName()));
    try {
        LoadFieldsFromConnection(row.ShortName(), *view.Fields());
    } catch (const std::exception &) {
        // The columns read so far stay; the view's own text is what matters below.
    }
    try {
        LoadViewTriggers(view, row);
        const std::unique_ptr<TCreateViewStmt> statement = ParseAs<TCreateViewStmt>(row.SQL());
        view.SetAsClause(statement->SelectStmt() ? statement->SelectStmt()->Text() : statement->SelectSQL());
        view.SetColumns(statement->Columns());
        view.RefreshDDL();
    } catch (const std::exception &error) {
        view.EndUpdate();
        throw ECustomException(ObjectError(QStringLiteral("view"), row.ShortName(), ErrorMessage(error)));
    }
    view.EndUpdate();
}

void TDLSQLiteMetadata::LoadVirtualTable(TSQLiteVirtualTableInfo &table, const TDDLItem &row)
{
    table.BeginUpdate();
    try {
        table.SetTableName(row.ShortName());
        table.SetSQL(row.SQL());
        table.RefreshDDL();
        table.SetModuleName(row.ModuleName());
        table.SetModuleArguments(row.ModuleArguments());
        TSQLParser classifier;
        classifier.SetText(table.SQL());
        if (classifier.SQLCommand() != TSQLTokenType::stCreateVirtualTable)
            throw EAssertionFailed(QStringLiteral("Assertion failed: not a CREATE VIRTUAL TABLE statement"));
        LoadFieldsFromConnection(row.ShortName(), *table.Fields());
    } catch (const std::exception &error) {
        table.EndUpdate();
        throw ECustomException(ObjectError(QStringLiteral("table"), row.ShortName(), ErrorMessage(error)));
    }
    table.EndUpdate();
}

void TDLSQLiteMetadata::LoadFieldsFromConnection(const QString &objectName, TBaseFieldInfoList &columns)
{
    columns.Clear();
    if (!FDatabase)
        throw ECustomException(QStringLiteral("The schema model has no connection"));
    TFieldRecordArray records;
    FDatabase->SchemaQueries().GetFields(objectName, records);
    for (const TFieldRecord &record : records) {
        std::unique_ptr<TBaseFieldInfo> column = CreateFieldInfo();
        column->SetFieldName(record.FieldName);
        column->SetSQLType(record.SQLType);
        column->SetSize(QString::number(record.Size));
        column->SetPrecision(QString::number(record.Precision));
        column->SetScale(QString::number(record.Scale));
        column->SetNotNull(record.Required);
        column->SetDefaultValue(record.DefaultValue);
        columns.Add(std::move(column));
    }
}

} // namespace Tallowin
