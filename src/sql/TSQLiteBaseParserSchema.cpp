// The schema productions of the SQLite grammar parser: CREATE TABLE with column definitions and
// constraints, CREATE INDEX, VIEW, VIRTUAL TABLE and TRIGGER, ALTER TABLE and DROP.
#include "sql/TAlterTableStmt.h"
#include "sql/TCreateIndexStmt.h"
#include "sql/TCreateTableStmt.h"
#include "sql/TCreateTriggerStmt.h"
#include "sql/TCreateViewStmt.h"
#include "sql/TCreateVirtualTableStmt.h"
#include "sql/TDeleteStmt.h"
#include "sql/TDropTableStmt.h"
#include "sql/TExpr.h"
#include "sql/TInsertStmt.h"
#include "sql/TSQLiteBaseParser.h"
#include "sql/TSelectStmt.h"
#include "sql/TUpdateStmt.h"

namespace Tallowin {

using namespace SQLiteSym;

namespace {

// A type name continues, and a column has a type, only while the look-ahead is none of these.
const TSQLiteSymbolSet ColumnConstraintStarts{Constraint, References, Unique, Not,   Null,      Primary, Check,
                                              Default,    Collate,    True,   False, Generated, As};
const TSQLiteSymbolSet TableConstraintStarts{Constraint, Primary, Unique, Check, Foreign};
const TSQLiteSymbolSet ConflictResolutionWords{Rollback, Abort, Fail, Ignore, Replace};
// After a plain column name of an indexed column.
const TSQLiteSymbolSet IndexedColumnFollowers{Collate, Asc, Desc, Autoincrement, CloseParen, Comma};

// Keeps the two spellings apart: TEMP sets the first flag, TEMPORARY the second, and a plain
// CREATE clears both.
template <class TStmt> void SetTempWords(TStmt &statement, bool temp, bool temporary)
{
    statement.SetTemp(temp);
    statement.SetTemporary(temporary);
}

} // namespace

// Returns false without reading anything when the look-ahead is not IF. Once IF is there the
// answer is true, and a missing NOT or EXISTS is left to Expect to report.
bool TSQLiteBaseParser::IfNotExists()
{
    if (!LaIs(If))
        return false;
    Get();
    Expect(Not);
    Expect(Exists);
    return true;
}

// Reads CREATE and an optional TEMP or TEMPORARY, then picks the production by the look-ahead;
// each production starts at its own keyword, which is therefore left unread here. In "CREATE TEMP
// VIEW v" the flag is noted before Get moves on to VIEW, and it is applied once CreateViewStmt has
// built the statement. The result is null when no production fits, so callers have to test it.
std::unique_ptr<TSQLStmt> TSQLiteBaseParser::CreateStmt()
{
    Expect(Create);
    switch (La()) {
    case Unique:
    case Index:
        return CreateIndexStmt();
    case Virtual:
        return CreateVirtualTableStmt();
    case Table:
    case Temp:
    case Temporary:
    case Trigger:
    case View: {
        const bool temp = LaIs(Temp);
        const bool temporary = LaIs(Temporary);
        if (temp || temporary)
            Get();
        switch (La()) {
        case Table: {
            std::unique_ptr<TCreateTableStmt> table = CreateTableStmt();
            SetTempWords(*table, temp, temporary);
            return table;
        }
        case Trigger: {
            std::unique_ptr<TCreateTriggerStmt> trigger = CreateTriggerStmt();
            SetTempWords(*trigger, temp, temporary);
            return trigger;
        }
        case View: {
            std::unique_ptr<TCreateViewStmt> view = CreateViewStmt();
            SetTempWords(*view, temp, temporary);
            return view;
        }
        default:
            SynError(227);
            return nullptr;
        }
    }
    default:
        SynError(228);
        return nullptr;
    }
}

// --- CREATE TABLE ---

std::unique_ptr<TCreateTableStmt> TSQLiteBaseParser::CreateTableStmt()
{
    auto table = std::make_unique<TCreateTableStmt>();
    Expect(Table);
    table->SetIfNotExists(IfNotExists());
    QualifiedNameInto(*table, &TCreateTableStmt::SetTableName);
    if (Accept(OpenParen)) {
        // The first entry is read as a column whatever the look-ahead, so a table constraint is
        // recognised only from the second entry on.
        table->ColumnDefs().Add(ColumnDef());
        while (Accept(Comma)) {
            if (TableConstraintStarts.Contains(La())) {
                TableConstraint(*table);
                // Further constraints may follow without a comma, as SQLite allows: "UNIQUE (a)
                // CHECK (b > 0)" gives two.
                while (TableConstraintStarts.Contains(La()))
                    TableConstraint(*table);
            } else {
                table->ColumnDefs().Add(ColumnDef());
            }
        }
        Expect(CloseParen);
        // Options belong to the column-list form alone; after AS SELECT none are read. A comma
        // must be followed by another option, as in "STRICT, WITHOUT ROWID".
        if (LaIs(Strict) || LaIs(Without)) {
            TableOption(*table);
            while (Accept(Comma)) {
                if (LaIs(Strict) || LaIs(Without))
                    TableOption(*table);
                else
                    SynError(211);
            }
        }
    } else if (Accept(As)) {
        table->SetAsSelectStmt(SelectOrWith());
    } else {
        SynError(212);
    }
    return table;
}

void TSQLiteBaseParser::TableOption(TCreateTableStmt &table)
{
    if (Accept(Strict)) {
        table.SetStrict(true);
    } else {
        Expect(Without);
        Expect(Rowid);
        table.SetWithoutRowid(true);
    }
}

// In "a INTEGER NOT NULL" Name takes a, TypeName takes INTEGER and stops at NOT, which starts the
// constraint loop. The type may be missing: for "a UNIQUE" TypeName is not called.
std::unique_ptr<TColumnDef> TSQLiteBaseParser::ColumnDef()
{
    auto column = std::make_unique<TColumnDef>();
    column->SetColumnName(Name());
    if (LaIsNameOtherThan(ColumnConstraintStarts))
        TypeName(column->TypeName());
    // This set and the cases of ColumnConstraint have to agree. The default case there reports an
    // error without reading a symbol, so an entry of the set without a case would keep the loop on
    // the same look-ahead.
    while (symSet[5].Contains(La()))
        ColumnConstraint(*column);
    return column;
}

void TSQLiteBaseParser::TypeName(TTypeName &typeName)
{
    typeName.Names().append(Name());
    while (LaIsNameOtherThan(ColumnConstraintStarts))
        typeName.Names().append(Name());
    if (Accept(OpenParen)) {
        const QString size = SignedNumber();
        // One number serves as both size and precision: "DECIMAL(10, 2)" gives size 10, precision
        // 10 and scale 2, while "VARCHAR(20)" gives 20 for the first two and sets no scale.
        typeName.SetSize(size);
        typeName.SetPrecision(size);
        if (Accept(Comma))
            typeName.SetScale(SignedNumber());
        Expect(CloseParen);
    }
}

void TSQLiteBaseParser::ColumnConstraint(TColumnDef &column)
{
    QString constraintName;
    if (Accept(Constraint))
        constraintName = Name();
    switch (La()) {
    case Check: {
        Get();
        auto check = std::make_unique<TCheckConstraint>(constraintName);
        Expect(OpenParen);
        check->SetExpr(Expr());
        Expect(CloseParen);
        column.CheckConstraints().Add(std::move(check));
        break;
    }
    case Primary:
        Get();
        Expect(Key);
        column.SetPrimaryKey(true);
        column.SetPrimaryKeyConstraintName(constraintName);
        if (LaIs(Asc) || LaIs(Desc)) {
            Get();
            // LexString gives the text of the symbol just read, not of the look-ahead, so Get has
            // to come before it.
            column.SetPrimaryKeyOrderDir(LexString());
        }
        if (LaIs(On))
            column.SetPrimaryKeyConflictClause(ConflictClause());
        if (Accept(Autoincrement))
            column.SetPrimaryKeyAutoincrement(true);
        break;
    case Not:
        Get();
        Expect(Null);
        column.SetNotNull(true);
        column.SetNotNullConstraintName(constraintName);
        // NOT NULL prevails over NULL in either order: here the flag is derived after NotNull is
        // set and becomes false, and a NULL read later derives false again from the same NotNull.
        column.SetNull(!column.NotNull());
        if (LaIs(On))
            column.SetNotNullConflictClause(ConflictClause());
        break;
    case Null:
        Get();
        column.SetNull(!column.NotNull());
        if (LaIs(On))
            column.SetNotNullConflictClause(ConflictClause());
        break;
    case Unique:
        Get();
        column.SetUnique(true);
        column.SetUniqueConstraintName(constraintName);
        if (LaIs(On))
            column.SetUniqueConflictClause(ConflictClause());
        break;
    case Default:
        Get();
        column.SetDefaultConstraintName(constraintName);
        DefaultValue(column);
        break;
    case Collate:
        Get();
        column.SetCollateConstraintName(constraintName);
        column.SetCollateValue(Name());
        break;
    case Generated:
    case As: {
        if (Accept(Generated))
            Expect(Always);
        Expect(As);
        Expect(OpenParen);
        // The text is copied while the temporary expression still exists; the tree is destroyed at
        // the end of this statement and the column keeps the text only.
        const QString expression = Expr()->Text();
        Expect(CloseParen);
        column.SetGeneratedConstraintName(constraintName);
        column.SetGeneratedExpr(expression);
        if (LaIs(Stored) || LaIs(Virtual)) {
            Get();
            column.SetGeneratedStorage(LexString());
        }
        break;
    }
    case References: {
        auto foreignKey = std::make_unique<TForeignKeyColumnConstraint>(constraintName);
        foreignKey->SetForeignKeyClause(ForeignKeyClause());
        column.ForeignKeys().Add(std::move(foreignKey));
        break;
    }
    default:
        SynError(217);
        break;
    }
}

// Runs with DEFAULT already read. The accepted forms are stored as text except TRUE and FALSE,
// which are stored as bool, so a reader of the value has to handle both kinds.
void TSQLiteBaseParser::DefaultValue(TColumnDef &column)
{
    switch (La()) {
    case Ident:
        Get();
        column.SetDefaultValue(LexString());
        break;
    case Plus:
    case Minus:
    case IntegerLiteral:
    case FloatLiteral:
        column.SetDefaultValue(SignedNumber());
        break;
    case StringLiteral:
    case BlobLiteral:
    case Null:
    case CurrentTime:
    case CurrentDate:
    case CurrentTimestamp: {
        TExpr literal;
        LiteralValue(literal);
        column.SetDefaultValue(literal.Text());
        break;
    }
    case OpenParen: {
        Get();
        const QString expression = Expr()->Text();
        Expect(CloseParen);
        // The parentheses were consumed as symbols and are put back, so "(1 + 2)" is stored with
        // them and can be told from a literal.
        column.SetDefaultValue(QString(u'(' + expression + u')'));
        break;
    }
    case True:
    case False: {
        const bool value = LaIs(True);
        Get();
        column.SetDefaultValue(value);
        break;
    }
    default:
        // A keyword that is no reserved word stands for a name, as in SQLite ("DEFAULT key").
        if (LaIsName()) {
            Get();
            column.SetDefaultValue(LexString());
            break;
        }
        SynError(216);
        break;
    }
}

// Counterpart of ColumnConstraint for constraints that name their own columns. Unique, check and
// foreign-key constraints are added to lists, so several can exist; the primary key is written
// into the table itself.
void TSQLiteBaseParser::TableConstraint(TCreateTableStmt &table)
{
    QString constraintName;
    if (Accept(Constraint))
        constraintName = Name();
    switch (La()) {
    case Primary:
        Get();
        Expect(Key);
        Expect(OpenParen);
        table.SetPrimaryKeyConstraintName(constraintName);
        table.PrimaryKeyColumns().Add(IndexedColumn());
        while (Accept(Comma))
            table.PrimaryKeyColumns().Add(IndexedColumn());
        // AUTOINCREMENT stands inside the parentheses after the last column, as in "PRIMARY KEY
        // (id AUTOINCREMENT)". IndexedColumnFollowers contains it too, so id is still read as a
        // plain name.
        if (Accept(Autoincrement))
            table.SetPrimaryKeyAutoincrement(true);
        Expect(CloseParen);
        if (LaIs(On))
            table.SetPrimaryKeyConflictClause(ConflictClause());
        break;
    case Unique: {
        Get();
        auto unique = std::make_unique<TUniqueTableConstraint>(constraintName);
        Expect(OpenParen);
        unique->Columns().Add(IndexedColumn());
        while (Accept(Comma))
            unique->Columns().Add(IndexedColumn());
        Expect(CloseParen);
        if (LaIs(On))
            unique->SetConflictClause(ConflictClause());
        table.UniqueConstraints().Add(std::move(unique));
        break;
    }
    case Check: {
        Get();
        auto check = std::make_unique<TCheckConstraint>(constraintName);
        Expect(OpenParen);
        check->SetExpr(Expr());
        Expect(CloseParen);
        if (LaIs(On))
            check->SetConflictClause(ConflictClause());
        table.CheckConstraints().Add(std::move(check));
        break;
    }
    case Foreign: {
        Get();
        Expect(Key);
        auto foreignKey = std::make_unique<TForeignKeyTableConstraint>(constraintName);
        foreignKey->SetColumns(NameList());
        foreignKey->SetForeignKeyClause(ForeignKeyClause());
        table.ForeignKeys().Add(std::move(foreignKey));
        break;
    }
    default:
        SynError(209);
        break;
    }
}

// Callers test for ON first, as the clause is optional and this production insists on it. An
// unknown word is reported and gives a null string, which the caller stores like a resolution.
QString TSQLiteBaseParser::ConflictClause()
{
    Expect(On);
    Expect(Conflict);
    if (ConflictResolutionWords.Contains(La())) {
        Get();
        return LexString();
    }
    SynError(218);
    return QString();
}

// Shared by column and table constraints. Parent columns are optional, "REFERENCES p" leaving the
// list as constructed, and ON and MATCH rules may follow in any number and order, each passed to
// ProcessRule.
std::unique_ptr<TForeignKeyClause> TSQLiteBaseParser::ForeignKeyClause()
{
    auto clause = std::make_unique<TForeignKeyClause>();
    Expect(References);
    clause->SetParentTable(Name());
    if (LaIs(OpenParen))
        clause->ParentColumns() = NameList();
    while (LaIs(On) || LaIs(Match))
        clause->ProcessRule(ForeignKeyRule());
    clause->SetDeferrable(QString());
    clause->SetInitially(QString());
    bool deferrable = LaIs(Deferrable);
    // NOT alone does not decide: "REFERENCES p NOT DEFERRABLE" continues the clause, while in
    // "REFERENCES p NOT NULL" it starts the column's next constraint. Peeking one symbol past the
    // look-ahead tells them apart without consuming NOT.
    if (LaIs(Not)) {
        TPeekToken next;
        Peek(&next, 1);
        deferrable = next.Symbol == Deferrable;
    }
    if (deferrable)
        DeferrableClause(*clause);
    return clause;
}

// Reads one MATCH or ON rule. MATCH fills the identifier and returns; ON fills event and action,
// so "ON DELETE SET NULL" gives fkwOnDelete and "SET NULL". The actions are stored as fixed
// spellings, whatever case or spacing the source uses.
TForeignKeyRule TSQLiteBaseParser::ForeignKeyRule()
{
    TForeignKeyRule rule;
    if (Accept(Match)) {
        rule.MatchIdentifier = Name();
        return rule;
    }
    if (!LaIs(On)) {
        SynError(206);
        return rule;
    }
    Get();
    if (Accept(Delete)) {
        rule.When = TForeignKeyWhen::fkwOnDelete;
    } else if (Accept(Update)) {
        rule.When = TForeignKeyWhen::fkwOnUpdate;
    } else if (Accept(Insert)) {
        // The engine reads an ON INSERT rule and ignores it, and so does the clause.
        rule.When = TForeignKeyWhen::fkwOnInsert;
    } else {
        SynError(203);
    }
    switch (La()) {
    case Set:
        Get();
        if (Accept(Null)) {
            rule.Action = QStringLiteral("SET NULL");
        } else if (Accept(Default)) {
            rule.Action = QStringLiteral("SET DEFAULT");
        } else {
            SynError(204);
        }
        break;
    case Cascade:
        Get();
        rule.Action = QStringLiteral("CASCADE");
        break;
    case Restrict:
        Get();
        rule.Action = QStringLiteral("RESTRICT");
        break;
    case No:
        Get();
        Expect(Action);
        rule.Action = QStringLiteral("NO ACTION");
        break;
    default:
        SynError(205);
        break;
    }
    return rule;
}

void TSQLiteBaseParser::DeferrableClause(TForeignKeyClause &clause)
{
    if (Accept(Not)) {
        Expect(Deferrable);
        clause.SetDeferrable(QStringLiteral("NOT DEFERRABLE"));
    } else if (Accept(Deferrable)) {
        clause.SetDeferrable(QStringLiteral("DEFERRABLE"));
    } else {
        SynError(201);
    }
    // INITIALLY is read only behind DEFERRABLE or NOT DEFERRABLE, since ForeignKeyClause does not
    // call this production for INITIALLY alone.
    if (Accept(Initially)) {
        if (Accept(Deferred)) {
            clause.SetInitially(QStringLiteral("DEFERRED"));
        } else if (Accept(Immediate)) {
            clause.SetInitially(QStringLiteral("IMMEDIATE"));
        } else {
            SynError(202);
        }
    }
}

// Reads a column of an index or key, either as a plain name or as an expression; one of the two
// stays empty in the result. The symbol after the name decides: in "name DESC" it is DESC, so name
// is plain, while in "lower(name)" it is an opening parenthesis and Expr reads the whole.
std::unique_ptr<TIndexColumn> TSQLiteBaseParser::IndexedColumn()
{
    QString columnName;
    std::unique_ptr<TExpr> expr;
    bool plainName = false;
    if (LaIsName()) {
        TPeekToken next;
        Peek(&next, 1);
        plainName = IndexedColumnFollowers.Contains(next.Symbol);
    }
    if (plainName)
        columnName = Name();
    else
        expr = Expr();
    QString collation;
    if (Accept(Collate))
        collation = Name();
    QString orderDir;
    if (LaIs(Asc) || LaIs(Desc)) {
        Get();
        orderDir = LexString();
    }
    return std::make_unique<TIndexColumn>(std::move(expr), orderDir, collation, columnName);
}

// --- CREATE INDEX, VIEW, VIRTUAL TABLE and TRIGGER ---

std::unique_ptr<TCreateIndexStmt> TSQLiteBaseParser::CreateIndexStmt()
{
    auto index = std::make_unique<TCreateIndexStmt>();
    if (Accept(Unique))
        index->SetUnique(true);
    Expect(Index);
    index->SetIfNotExists(IfNotExists());
    QualifiedNameInto(*index, &TCreateIndexStmt::SetIndexName);
    Expect(On);
    // The schema may precede the index name but not the table name, because in SQLite an index
    // lives in the schema of its table.
    index->SetTableName(Name());
    Expect(OpenParen);
    index->Columns().Add(IndexedColumn());
    while (Accept(Comma))
        index->Columns().Add(IndexedColumn());
    Expect(CloseParen);
    if (Accept(Where))
        index->SetWhere(Expr());
    return index;
}

std::unique_ptr<TCreateViewStmt> TSQLiteBaseParser::CreateViewStmt()
{
    auto view = std::make_unique<TCreateViewStmt>();
    Expect(View);
    view->SetIfNotExists(IfNotExists());
    QualifiedNameInto(*view, &TCreateViewStmt::SetViewName);
    if (LaIs(OpenParen))
        view->SetColumns(NameList());
    Expect(As);
    view->SetSelectStmt(SelectOrWith());
    return view;
}

std::unique_ptr<TCreateVirtualTableStmt> TSQLiteBaseParser::CreateVirtualTableStmt()
{
    auto table = std::make_unique<TCreateVirtualTableStmt>();
    Expect(Virtual);
    Expect(Table);
    table->SetIfNotExists(IfNotExists());
    QualifiedNameInto(*table, &TCreateVirtualTableStmt::SetTableName);
    Expect(Using);
    table->SetModuleName(Name());
    // Without parentheses the arguments stay untouched, whereas "()" yields a list with one empty
    // string, because ModuleArguments appends its last argument unconditionally.
    if (Accept(OpenParen)) {
        table->Arguments() = ModuleArguments();
        Expect(CloseParen);
    }
    return table;
}

// Rebuilds the arguments as text, since their meaning belongs to the module and not to the SQL
// grammar. Symbols are joined by one space, except after an opening and before a closing
// parenthesis: "x(a, b)" becomes "x (a , b)". The closing parenthesis of the list is left for the
// caller.
QStringList TSQLiteBaseParser::ModuleArguments()
{
    // A "," inside nested parentheses stays in the argument's text; only one at depth 0 ends it.
    QStringList arguments;
    QString current;
    int depth = 0;
    for (;;) {
        // The end of the text has to stop the loop at any depth, or an unclosed parenthesis would
        // keep it running.
        if (LaIs(EndOfFile) || (LaIs(CloseParen) && depth == 0))
            break;
        if (LaIs(Comma) && depth == 0) {
            arguments.append(current);
            current.clear();
            Get();
            continue;
        }
        // Remembered before Get, because the spacing and depth tests below concern the symbol just
        // read and La() has moved on by then.
        const int symbol = La();
        Get();
        if (!current.isEmpty() && !current.endsWith(u'(') && symbol != CloseParen)
            current += u' ';
        current += LexString();
        if (symbol == OpenParen)
            ++depth;
        else if (symbol == CloseParen)
            --depth;
    }
    arguments.append(current);
    return arguments;
}

// Reads the head into separate fields, then the body as complete statements. Timing, the UPDATE
// column list, FOR EACH and WHEN are optional and leave their fields unset when absent.
std::unique_ptr<TCreateTriggerStmt> TSQLiteBaseParser::CreateTriggerStmt()
{
    auto trigger = std::make_unique<TCreateTriggerStmt>();
    Expect(Trigger);
    trigger->SetIfNotExists(IfNotExists());
    QualifiedNameInto(*trigger, &TCreateTriggerStmt::SetTriggerName);
    if (LaIs(Before) || LaIs(After)) {
        Get();
        trigger->SetWhenClause(LexString());
    } else if (Accept(Instead)) {
        // Saved before Expect(Of) moves LexString on to OF; the two words are then joined to
        // INSTEAD OF.
        QString whenClause = LexString();
        Expect(Of);
        trigger->SetWhenClause(whenClause + u' ' + LexString());
    }
    if (LaIs(Delete) || LaIs(Insert)) {
        Get();
        trigger->SetDatabaseEvent(LexString());
    } else if (Accept(Update)) {
        QString event = LexString();
        // For "UPDATE OF a, b" the event becomes UPDATE OF and the names go to the column list as
        // a and b; a plain UPDATE sets no columns.
        if (Accept(Of)) {
            event += u' ' + LexString();
            QStringList columns{Name()};
            while (Accept(Comma))
                columns.append(Name());
            trigger->SetColumns(columns);
        }
        trigger->SetDatabaseEvent(event);
    }
    Expect(On);
    QString tableSchema;
    QString tableName;
    QualifiedName(tableSchema, tableName);
    trigger->SetTableName(tableName);
    trigger->SetTableDatabaseName(tableSchema);
    if (Accept(For)) {
        QString action = LexString();
        Expect(Each);
        action += u' ' + LexString();
        if (LaIs(Row) || LaIs(Statement)) {
            Get();
            trigger->SetTriggerAction(action + u' ' + LexString());
        } else {
            SynError(210);
        }
    }
    if (Accept(When))
        trigger->SetWhenExpression(Expr());
    Expect(Begin);
    // The set holds the symbols that may start a body statement, and any without a case of its own
    // goes to SelectStmt. Each statement needs its semicolon, the last before END included.
    while (symSet[4].Contains(La())) {
        switch (La()) {
        case Update:
            trigger->AddStatement(UpdateStmt());
            break;
        case Replace:
        case Insert:
            trigger->AddStatement(InsertStmt());
            break;
        case Delete:
            trigger->AddStatement(DeleteStmt());
            break;
        case With:
            trigger->AddStatement(WithStmt());
            break;
        default:
            trigger->AddStatement(SelectStmt());
            break;
        }
        Expect(Semicolon);
    }
    Expect(End);
    return trigger;
}

// --- ALTER TABLE and DROP ---

std::unique_ptr<TAlterTableStmt> TSQLiteBaseParser::AlterTableStmt()
{
    auto alter = std::make_unique<TAlterTableStmt>();
    Expect(Alter);
    Expect(Table);
    QualifiedNameInto(*alter, &TAlterTableStmt::SetTableName);
    // Records whether the optional word COLUMN was written: "RENAME COLUMN a TO b" sets it,
    // "RENAME a TO b" does not.
    alter->SetUseColumn(false);
    const auto optionalColumnWord = [this, &alter] {
        if (Accept(Column))
            alter->SetUseColumn(true);
    };
    switch (La()) {
    case Rename:
        Get();
        alter->SetIsRename(true);
        // TO directly after RENAME renames the table; any other symbol begins a column rename.
        // IsRename is set in both cases, so the names that were filled tell them apart.
        if (Accept(To)) {
            alter->SetNewTableName(Name());
        } else {
            optionalColumnWord();
            alter->SetOldColumnName(Name());
            Expect(To);
            alter->SetNewColumnName(Name());
        }
        break;
    case Add:
        Get();
        // CHECK is the one kind of constraint accepted here, so after "ADD CONSTRAINT c" the next
        // symbol has to be CHECK.
        if (LaIs(Check) || LaIs(Constraint)) {
            alter->SetIsAddConstraint(true);
            alter->SetIsAddColumn(false);
            QString constraintName;
            if (Accept(Constraint))
                constraintName = Name();
            auto check = std::make_unique<TCheckConstraint>(constraintName);
            Expect(Check);
            Expect(OpenParen);
            check->SetExpr(Expr());
            Expect(CloseParen);
            if (LaIs(On))
                check->SetConflictClause(ConflictClause());
            alter->SetAddCheckConstraint(std::move(check));
        } else {
            alter->SetIsAddColumn(true);
            optionalColumnWord();
            alter->SetColumnDef(ColumnDef());
        }
        break;
    case Drop:
        Get();
        if (Accept(Constraint)) {
            alter->SetIsDropConstraint(true);
            alter->SetConstraintName(Name());
        } else {
            alter->SetIsDropColumn(true);
            optionalColumnWord();
            alter->SetColumnName(Name());
        }
        break;
    case Alter:
        Get();
        optionalColumnWord();
        alter->SetColumnName(Name());
        // DROP NOT NULL takes no conflict clause, while "SET NOT NULL ON CONFLICT FAIL" may carry
        // one.
        if (Accept(Drop)) {
            Expect(Not);
            Expect(Null);
            alter->SetIsDropNotNull(true);
        } else {
            Expect(Set);
            Expect(Not);
            Expect(Null);
            alter->SetIsSetNotNull(true);
            if (LaIs(On))
                alter->SetNotNullConflictClause(ConflictClause());
        }
        break;
    default:
        SynError(231);
        break;
    }
    return alter;
}

std::unique_ptr<TSQLStmt> TSQLiteBaseParser::DropStmt()
{
    Expect(Drop);
    // Kept because Get moves past the word while the final switch still needs it. Rejecting other
    // kinds here is what lets that switch treat its default case as VIEW.
    const int kind = La();
    if (kind != Index && kind != Table && kind != Trigger && kind != View) {
        SynError(226);
        return nullptr;
    }
    Get();
    bool ifExists = false;
    if (Accept(If)) {
        Expect(Exists);
        ifExists = true;
    }
    QString schemaName;
    QString objectName;
    QualifiedName(schemaName, objectName);
    // Each branch uses its concrete type to set the name, then hands ownership to this base
    // pointer, through which the shared schema and IF EXISTS fields are set once.
    std::unique_ptr<TDropObjectStmt> drop;
    switch (kind) {
    case Index: {
        auto index = std::make_unique<TDropIndexStmt>();
        index->SetIndexName(objectName);
        drop = std::move(index);
        break;
    }
    case Table: {
        auto table = std::make_unique<TDropTableStmt>();
        table->SetTableName(objectName);
        drop = std::move(table);
        break;
    }
    case Trigger: {
        auto trigger = std::make_unique<TDropTriggerStmt>();
        trigger->SetTriggerName(objectName);
        drop = std::move(trigger);
        break;
    }
    default: {
        auto view = std::make_unique<TDropViewStmt>();
        view->SetViewName(objectName);
        drop = std::move(view);
        break;
    }
    }
    drop->SetDatabaseName(schemaName);
    drop->SetIfExists(ifExists);
    return drop;
}

} // namespace Tallowin
