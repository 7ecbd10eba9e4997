/*
 * Turns the nodes of a CREATE TABLE statement back into SQL text. Each node's GetText builds its
 * own piece, and a parent fetches its children's pieces through Text(): the statement from its
 * columns and table constraints, a column from its type, foreign keys and checks. Child pieces
 * bring no outer separator, so the parent puts the blank or comma in front. Clauses come out in a
 * fixed order, whatever order the setters were called in, and an optional clause whose field is
 * empty or false is left out. The remaining code merges foreign-key rules and rebuilds indexed
 * expressions from their text.
 */
#include "sql/TCreateTableStmt.h"

#include "sql/SQLQuoting.h"
#include "sql/TSQLBuilder.h"
#include "sql/TSQLBuilder_p.h"

namespace Tallowin {

using namespace SQLWriter;

namespace {

// "CONSTRAINT name" for a named constraint, nothing for an unnamed one.
void AppendConstraintName(TSQLBuilder &builder, const QString &constraintName)
{
    if (constraintName.isEmpty())
        return;
    builder.AppendKeyword(QStringLiteral("CONSTRAINT "));
    builder.AppendIdentifier(constraintName);
}

// "CONSTRAINT name " in front of a named constraint.
void AppendConstraintPrefix(TSQLBuilder &builder, const QString &constraintName)
{
    // Returning before the blank is added keeps an unnamed constraint from starting with a stray
    // space; callers can therefore call this unconditionally.
    if (constraintName.isEmpty())
        return;
    AppendConstraintName(builder, constraintName);
    builder.Append(QStringLiteral(" "));
}

} // namespace

// --- TTypeName ---

QString TTypeName::Name() const
{
    // The words are joined unquoted here, unlike in GetText. TColumnDef uses this result to see
    // whether a type was declared at all, so words made only of blanks count as no type.
    return FNames.join(u' ').trimmed();
}

QString TTypeName::GetText() const
{
    QStringList words;
    words.reserve(FNames.size());
    // Each word is quoted on its own, so a type of several words stays several words instead of
    // becoming one quoted identifier.
    for (const QString &word : FNames)
        words.append(QuoteIdentifierIfNeeded(word));
    QString result = words.join(u' ');
    // Scale is written only inside the parentheses that a size opens: size 10 and scale 2 give
    // "(10, 2)", size 10 alone gives "(10)", and a scale without a size is dropped.
    if (!FSize.isEmpty()) {
        result += u'(' + FSize;
        if (!FScale.isEmpty())
            result += QStringLiteral(", ") + FScale;
        result += u')';
    }
    return result;
}

// --- constraints ---

QString TConstraint::GetText() const
{
    TSQLBuilder builder;
    AppendConstraintName(builder, FConstraintName);
    return builder.ToString();
}

QString TCheckConstraint::GetText() const
{
    TSQLBuilder builder;
    AppendConstraintPrefix(builder, ConstraintName());
    builder.AppendKeyword(QStringLiteral("CHECK("));
    // The node wins over the stored text: once an expression is set, FExprText is ignored.
    if (FExpr)
        AppendReindented(builder, FExpr->Text());
    else
        builder.Append(FExprText.trimmed());
    builder.Append(QStringLiteral(")"));
    AppendConflictClause(builder, FConflictClause);
    return builder.ToString();
}

void TForeignKeyClause::ProcessRule(const TForeignKeyRule &rule)
{
    // Actions of ON INSERT and unknown rules are not stored. A second rule for the same event
    // overwrites the first, even with an empty action, which removes that clause from the output.
    if (rule.When == TForeignKeyWhen::fkwOnDelete)
        FOnDeleteAction = rule.Action;
    else if (rule.When == TForeignKeyWhen::fkwOnUpdate)
        FOnUpdateAction = rule.Action;
    // The match identifier is taken from a rule of any kind. An empty one leaves the stored value
    // alone, so a MATCH rule followed by an ON DELETE rule keeps both.
    if (!rule.MatchIdentifier.isEmpty())
        FMatchIdentifier = rule.MatchIdentifier;
}

QString TForeignKeyClause::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(QStringLiteral("REFERENCES "));
    builder.AppendIdentifier(FParentTable);
    // Without parent columns the parentheses are left out too, so the clause names just the table.
    if (!FParentColumns.isEmpty())
        builder.Append(u'(' + JoinNames(FParentColumns) + u')');
    if (!FOnDeleteAction.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" ON DELETE "));
        builder.AppendKeyword(FOnDeleteAction);
    }
    if (!FOnUpdateAction.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" ON UPDATE "));
        builder.AppendKeyword(FOnUpdateAction);
    }
    if (!FMatchIdentifier.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" MATCH "));
        builder.AppendKeyword(FMatchIdentifier);
    }
    if (!FDeferrable.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendKeyword(FDeferrable);
    }
    if (!FInitially.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" INITIALLY "));
        builder.AppendKeyword(FInitially);
    }
    return builder.ToString();
}

QString TForeignKeyColumnConstraint::GetText() const
{
    TSQLBuilder builder;
    AppendConstraintPrefix(builder, ConstraintName());
    // ClauseText is empty when no clause node is set, which leaves only the constraint name, if
    // there is one.
    builder.Append(ClauseText());
    return builder.ToString();
}

QString TForeignKeyTableConstraint::GetText() const
{
    TSQLBuilder builder;
    AppendConstraintPrefix(builder, ConstraintName());
    builder.AppendKeyword(QStringLiteral("FOREIGN KEY"));
    if (!FColumns.isEmpty())
        builder.Append(u'(' + JoinNames(FColumns) + u')');
    builder.Append(QStringLiteral(" "));
    builder.Append(ClauseText());
    return builder.ToString();
}

QString TUniqueTableConstraint::GetText() const
{
    TSQLBuilder builder;
    AppendConstraintPrefix(builder, ConstraintName());
    builder.AppendKeyword(QStringLiteral("UNIQUE"));
    if (!FColumns.IsEmpty())
        builder.Append(u'(' + JoinTexts(FColumns, QStringLiteral(", ")) + u')');
    AppendConflictClause(builder, FConflictClause);
    return builder.ToString();
}

// --- TIndexColumn ---

TIndexColumn::TIndexColumn(std::unique_ptr<TExpr> expr, const QString &orderDir, const QString &collation,
                           const QString &columnName)
    : FCollation(collation), FOrderDir(orderDir), FColumnName(columnName), FExpr(std::move(expr))
{}

// The expression is held by a unique_ptr and cannot be shared, so the copy gets its own node built
// from the source's text. The base part is default-constructed, not copied from the source. A
// source without an expression gives a copy without one.
TIndexColumn::TIndexColumn(const TIndexColumn &source)
    : TSQLBase(), FCollation(source.FCollation), FOrderDir(source.FOrderDir), FColumnName(source.FColumnName)
{
    if (source.FExpr) {
        FExpr = std::make_unique<TExpr>();
        FExpr->SetText(source.FExpr->Text());
    }
}

TIndexColumn::~TIndexColumn() = default;

QString TIndexColumn::ExprText() const
{
    return FExpr ? FExpr->Text() : QString();
}

void TIndexColumn::SetExprText(const QString &value)
{
    // An unchanged text keeps the present node, so pointers obtained from Expr() stay valid. Any
    // other text destroys that node and leaves such pointers dangling.
    if (value == ExprText())
        return;
    FExpr.reset();
    if (!value.isEmpty()) {
        FExpr = std::make_unique<TExpr>();
        FExpr->SetText(value);
    }
}

QString TIndexColumn::GetText() const
{
    TSQLBuilder builder;
    // An expression takes precedence, and the column name is used only when there is none.
    // Collation comes before direction, as in "name COLLATE NOCASE DESC".
    if (FExpr)
        AppendReindented(builder, FExpr->Text());
    else
        builder.AppendIdentifier(FColumnName);
    if (!FCollation.isEmpty()) {
        builder.AppendKeyword(QStringLiteral(" COLLATE "));
        builder.AppendIdentifier(FCollation);
    }
    if (!FOrderDir.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.AppendKeyword(FOrderDir);
    }
    return builder.ToString();
}

// --- TColumnDef ---

TColumnDef::TColumnDef() : FTypeName(std::make_unique<TTypeName>()) {}

TColumnDef::~TColumnDef() = default;

QString TColumnDef::GetText() const
{
    TSQLBuilder builder;
    builder.AppendIdentifier(FColumnName);
    // FTypeName needs no null check: the constructor creates it and no setter replaces it. A
    // column without a type gets no extra blank.
    if (!FTypeName->Name().isEmpty()) {
        builder.Append(QStringLiteral(" "));
        builder.Append(FTypeName->Text());
    }
    if (FPrimaryKey) {
        builder.Append(QStringLiteral(" "));
        AppendConstraintPrefix(builder, FPrimaryKeyConstraintName);
        builder.AppendKeyword(QStringLiteral("PRIMARY KEY"));
        // Direction, conflict clause and AUTOINCREMENT must follow the key words in this order, as
        // SQLite's column grammar expects. A table-level key places AUTOINCREMENT differently.
        if (!FPrimaryKeyOrderDir.isEmpty())
            builder.Append(u' ' + FPrimaryKeyOrderDir);
        AppendConflictClause(builder, FPrimaryKeyConflictClause);
        if (FPrimaryKeyAutoincrement)
            builder.AppendKeyword(QStringLiteral(" AUTOINCREMENT"));
    }
    // NULL and NOT NULL share one slot, with one name and one conflict clause. If both flags are
    // set, NULL is written.
    if (FNull || FNotNull) {
        builder.Append(QStringLiteral(" "));
        AppendConstraintPrefix(builder, FNotNullConstraintName);
        builder.AppendKeyword(FNull ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"));
        AppendConflictClause(builder, FNotNullConflictClause);
    }
    if (FUnique) {
        builder.Append(QStringLiteral(" "));
        AppendConstraintPrefix(builder, FUniqueConstraintName);
        builder.AppendKeyword(QStringLiteral("UNIQUE"));
        AppendConflictClause(builder, FUniqueConflictClause);
    }
    // An invalid value and one whose text is empty both mean no DEFAULT clause. An empty string
    // literal as default must therefore arrive as its quoted SQL text.
    const QString defaultText = FDefaultValue.isValid() ? FDefaultValue.toString() : QString();
    if (!defaultText.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        AppendConstraintPrefix(builder, FDefaultConstraintName);
        builder.AppendKeyword(QStringLiteral("DEFAULT"));
        builder.Append(QStringLiteral(" "));
        // A bool becomes the keyword true or false; other values are treated as expression text,
        // which may need parentheses.
        if (FDefaultValue.typeId() == QMetaType::Bool)
            builder.AppendKeyword(defaultText);
        else
            builder.Append(ParenthesizeIfNeeded(defaultText));
    }
    if (!FCollateValue.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        AppendConstraintPrefix(builder, FCollateConstraintName);
        builder.AppendKeyword(QStringLiteral("COLLATE "));
        builder.Append(FCollateValue);
    }
    if (!FGeneratedExpr.isEmpty()) {
        builder.Append(QStringLiteral(" "));
        // The variant without a trailing blank is used because the GENERATED keyword text below
        // starts with its own.
        AppendConstraintName(builder, FGeneratedConstraintName);
        builder.AppendKeyword(QStringLiteral(" GENERATED ALWAYS AS ("));
        builder.Append(FGeneratedExpr);
        builder.AppendKeyword(QStringLiteral(")"));
        if (!FGeneratedStorage.isEmpty()) {
            builder.Append(QStringLiteral(" "));
            builder.AppendKeyword(FGeneratedStorage);
        }
    }
    for (const auto &foreignKey : FForeignKeys)
        builder.Append(u' ' + foreignKey->Text());
    for (const auto &check : FCheckConstraints)
        builder.Append(u' ' + check->Text());
    return builder.ToString();
}

// --- TCreateTableStmt ---

TCreateTableStmt::TCreateTableStmt() : TSQLStmt(TSQLCommand::scCreateTable) {}

TCreateTableStmt::~TCreateTableStmt() = default;

QString TCreateTableStmt::GetText() const
{
    TSQLBuilder builder;
    builder.AppendKeyword(CreateHead(FTemporary, FTemp, QLatin1StringView("TABLE"), FIfNotExists));
    AppendQualified(builder, FDatabaseName, FTableName);
    // A query replaces the whole definition: with one set, columns, constraints, STRICT and
    // WITHOUT ROWID are not written, even if the node holds them.
    if (FAsSelectStmt) {
        builder.AppendKeyword(QStringLiteral(" AS "));
        builder.Append(FAsSelectStmt->Text());
        return builder.ToString();
    }
    const QString itemBreak = CRLF + Indent();
    builder.Append(QStringLiteral("("));
    AppendOneOrLines(builder, TextsOf(FColumnDefs), itemBreak);
    if (!FPrimaryKeyColumns.IsEmpty()) {
        // Each table constraint brings its own leading comma and line break, relying on the column
        // list written before it.
        builder.Append(QStringLiteral(", ") + itemBreak);
        AppendConstraintPrefix(builder, FPrimaryKeyConstraintName);
        builder.AppendKeyword(QStringLiteral("PRIMARY KEY"));
        builder.Append(u'(' + JoinTexts(FPrimaryKeyColumns, QStringLiteral(", ")));
        // AUTOINCREMENT goes inside the parentheses, after the last key column, as in "PRIMARY
        // KEY(id AUTOINCREMENT)"; that is why the closing parenthesis is appended separately.
        if (FPrimaryKeyAutoincrement)
            builder.AppendKeyword(QStringLiteral(" AUTOINCREMENT"));
        builder.Append(QStringLiteral(")"));
        AppendConflictClause(builder, FPrimaryKeyConflictClause);
    }
    for (const auto &foreignKey : FForeignKeys)
        builder.Append(QStringLiteral(", ") + itemBreak + foreignKey->Text());
    for (const auto &check : FCheckConstraints)
        builder.Append(QStringLiteral(", ") + itemBreak + check->Text());
    for (const auto &unique : FUniqueConstraints)
        builder.Append(QStringLiteral(", ") + itemBreak + unique->Text());
    builder.Append(QStringLiteral(")"));
    if (FStrict)
        builder.AppendKeyword(QStringLiteral(" STRICT"));
    if (FWithoutRowid) {
        // The comma is needed only between two table options: both flags give ") STRICT, WITHOUT
        // ROWID", while WITHOUT ROWID alone follows the parenthesis directly.
        if (FStrict)
            builder.Append(QStringLiteral(","));
        builder.AppendKeyword(QStringLiteral(" WITHOUT ROWID"));
    }
    return builder.ToString();
}

} // namespace Tallowin
