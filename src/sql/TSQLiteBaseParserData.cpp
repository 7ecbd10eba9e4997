// The data-changing and engine-control productions of the SQLite grammar parser: INSERT with its
// upsert and RETURNING parts, UPDATE, DELETE, EXPLAIN, ATTACH and DETACH, transaction control,
// PRAGMA, REINDEX, ANALYZE and VACUUM.
#include "foundation/ECustomException.h"
#include "sql/TAlterTableStmt.h"
#include "sql/TAttachStmt.h"
#include "sql/TBeginStmt.h"
#include "sql/TDeleteStmt.h"
#include "sql/TExpr.h"
#include "sql/TInsertStmt.h"
#include "sql/TPragmaStmt.h"
#include "sql/TSQLiteBaseParser.h"
#include "sql/TSelectStmt.h"
#include "sql/TUpdateStmt.h"

namespace Tallowin {

using namespace SQLiteSym;

namespace {

// Turns the tokens of one non-query SQL statement into a statement object, by recursive descent.
// OtherStmt looks at the next symbol and picks the production, which consumes its own leading
// keyword and fills the object in the order the text is written. The productions share the
// parser's look-ahead, so each must stop exactly at the first token it does not own. A syntax
// error is recorded and parsing goes on, so a returned object may be only partly filled. Names,
// expressions and queries are handed to the parser's common productions.
const TSQLiteSymbolSet ConflictResolutions{Rollback, Abort, Fail, Ignore, Replace};
// Words that may not be taken as a bare alias of a RETURNING term. Without them, DELETE FROM t
// RETURNING a LIMIT 1 could read LIMIT as the alias of a, and OrderByAndLimit would no longer find
// it.
const TSQLiteSymbolSet ReturningAliasExclusions{Order, Limit, Offset};
// Keeps the INTO of VACUUM INTO 'file' from being read as a schema name.
const TSQLiteSymbolSet VacuumSchemaExclusions{Into};

// The statements other than queries, by their first symbol.
const TSQLiteSymbolSet OtherStatementStarts{Explain, Alter,    Drop,    Analyze, Attach,    Begin,  Commit,
                                            End,     Rollback, Replace, Insert,  Create,    Delete, Update,
                                            Detach,  Pragma,   Reindex, Release, Savepoint, Vacuum};

} // namespace

// Tells whether OtherStmt has a production for the symbol. The set and the switch in OtherStmt
// list the same symbols and have to change together: a symbol added only to the set makes
// OtherStmt return null after this check has passed.
bool TSQLiteBaseParser::StartsOtherStmt(int symbol)
{
    return OtherStatementStarts.Contains(symbol);
}

// Dispatches on the look-ahead without consuming it, because the chosen production expects its own
// first keyword. COMMIT and END share one production, as do INSERT and REPLACE. For any symbol not
// listed the result is null and no error is recorded here, so callers test the symbol first.
std::unique_ptr<TSQLStmt> TSQLiteBaseParser::OtherStmt()
{
    switch (La()) {
    case Explain:
        return ExplainStmt();
    case Alter:
        return AlterTableStmt();
    case Drop:
        return DropStmt();
    case Analyze:
        return AnalyzeStmt();
    case Attach:
        return AttachStmt();
    case Begin:
        return BeginStmt();
    case Commit:
    case End:
        return CommitStmt();
    case Rollback:
        return RollbackStmt();
    case Replace:
    case Insert:
        return InsertStmt();
    case Create:
        return CreateStmt();
    case Delete:
        return DeleteStmt();
    case Update:
        return UpdateStmt();
    case Detach:
        return DetachStmt();
    case Pragma:
        return PragmaStmt();
    case Reindex:
        return ReindexStmt();
    case Release:
        return ReleaseStmt();
    case Savepoint:
        return SavepointStmt();
    case Vacuum:
        return VacuumStmt();
    default:
        return nullptr;
    }
}

// Reads name or schema.name. The first name can be classified only after the point is seen or
// missed: main.t gives schema main and object t, while t gives object t and leaves schemaName
// exactly as the caller passed it.
void TSQLiteBaseParser::QualifiedName(QString &schemaName, QString &objectName)
{
    const QString first = Name();
    if (Accept(Point)) {
        schemaName = first;
        objectName = Name();
    } else {
        objectName = first;
    }
}

// Reads a parenthesised list with at least one name; an empty pair of parentheses ends up in
// Name() with a closing parenthesis ahead.
QStringList TSQLiteBaseParser::NameList()
{
    QStringList names;
    Expect(OpenParen);
    names.append(Name());
    while (Accept(Comma))
        names.append(Name());
    Expect(CloseParen);
    return names;
}

// --- Data-changing statements ---

std::unique_ptr<TInsertStmt> TSQLiteBaseParser::InsertStmt()
{
    auto insert = std::make_unique<TInsertStmt>();
    if (Accept(Replace)) {
        insert->SetInsertKind(LexString());
    } else if (Accept(Insert)) {
        // The kind is collected from the consumed words and joined by single spaces, so INSERT OR
        // IGNORE gives three words in one string. LexString() refers to the token just accepted
        // and must be read before the next one is consumed.
        QString kind = LexString();
        if (Accept(Or)) {
            kind += u' ' + LexString();
            if (ConflictResolutions.Contains(La())) {
                Get();
                kind += u' ' + LexString();
            } else {
                // The unexpected token is not consumed; the kind stays at its first two words and
                // parsing resumes with INTO.
                SynError(223);
            }
        }
        insert->SetInsertKind(kind);
    } else {
        SynError(224);
    }
    Expect(Into);
    QualifiedNameInto(*insert, &TInsertStmt::SetTableName);
    if (Accept(As))
        insert->SetAlias(Name());
    if (Accept(Default)) {
        Expect(Values);
        insert->SetDefaultValues(true);
    } else {
        // A parenthesis here is read as the column list, so a query wrapped in parentheses is not
        // tried at this point.
        if (LaIs(OpenParen))
            insert->SetColumns(NameList());
        insert->SetSelectStmt(SelectOrWith());
    }
    // An INSERT may carry several ON CONFLICT clauses; they are kept in the order written.
    while (LaIs(On))
        insert->UpsertClauses().Add(UpsertClause());
    if (LaIs(Returning))
        insert->SetReturningClause(ReturningClause());
    return insert;
}

// Reads one ON CONFLICT clause. There can be two WHERE conditions, and they are stored apart: in
// ON CONFLICT (id) WHERE a > 0 DO UPDATE SET b = 1 WHERE c < 2, the first limits the conflict
// target and the second the update.
std::unique_ptr<TUpsertClause> TSQLiteBaseParser::UpsertClause()
{
    auto upsert = std::make_unique<TUpsertClause>();
    Expect(On);
    Expect(Conflict);
    // The conflict target is optional, and its WHERE is looked for only when a column list was
    // given; ON CONFLICT DO NOTHING goes straight to DO.
    if (Accept(OpenParen)) {
        upsert->IndexedColumns().Add(IndexedColumn());
        while (Accept(Comma))
            upsert->IndexedColumns().Add(IndexedColumn());
        Expect(CloseParen);
        if (Accept(Where))
            upsert->SetConflictWhereExpr(Expr());
    }
    Expect(Do);
    if (Accept(Nothing)) {
        upsert->SetNothing(true);
    } else if (Accept(Update)) {
        Expect(Set);
        upsert->UpdateList().Add(UpdateItem());
        while (Accept(Comma))
            upsert->UpdateList().Add(UpdateItem());
        if (Accept(Where))
            upsert->SetUpdateWhereExpr(Expr());
    } else {
        SynError(207);
    }
    return upsert;
}

// Reads one assignment of a SET list, for UPDATE and for upserts alike. The right side is always a
// single expression: (a, b) = (1, 2) stores two columns but one entry in Values, the row
// expression.
std::unique_ptr<TUpdateItem> TSQLiteBaseParser::UpdateItem()
{
    auto item = std::make_unique<TUpdateItem>();
    if (LaIs(OpenParen)) {
        // The flag keeps (a) = 1 distinct from a = 1, since both give a list of one column.
        item->SetUseColumnList(true);
        item->SetColumns(NameList());
    } else {
        item->SetColumns({Name()});
    }
    Expect(Equal);
    item->Values().Add(Expr());
    return item;
}

std::unique_ptr<TReturningClause> TSQLiteBaseParser::ReturningClause()
{
    auto clause = std::make_unique<TReturningClause>();
    Expect(Returning);
    clause->ReturningTerms().Add(ReturningTerm());
    while (Accept(Comma))
        clause->ReturningTerms().Add(ReturningTerm());
    return clause;
}

std::unique_ptr<TReturningTerm> TSQLiteBaseParser::ReturningTerm()
{
    auto term = std::make_unique<TReturningTerm>();
    // A star takes no alias, so the term is finished here.
    if (Accept(Star)) {
        term->SetAll(true);
        return term;
    }
    term->SetExpr(Expr());
    QString alias;
    // Alias() returns whether AS was written, not whether an alias was found; a bare alias arrives
    // in the string with the flag false.
    term->SetUseAs(Alias(ReturningAliasExclusions, alias));
    term->SetColumnAlias(alias);
    return term;
}

std::unique_ptr<TQualifiedTableName> TSQLiteBaseParser::QualifiedTableName()
{
    auto table = std::make_unique<TQualifiedTableName>();
    QualifiedNameInto(*table, &TQualifiedTableName::SetTableName);
    // The alias needs AS here, unlike in a FROM clause. In UPDATE t x SET a = 1 the x is left over
    // and fails at the caller's Expect(Set).
    if (Accept(As))
        table->SetAlias(Name());
    for (;;) {
        if (Accept(Indexed)) {
            Expect(By);
            table->SetIndexedBy(Name());
        } else if (Accept(Not)) {
            Expect(Indexed);
            table->SetNotIndexed(true);
        } else {
            break;
        }
    }
    return table;
}

// Shared tail of UPDATE and DELETE; the statement type only needs the ordering, limit and offset
// members used below. The template body lives in this source file, so it can be instantiated
// implicitly only from here.
template <class TStmt> void TSQLiteBaseParser::OrderByAndLimit(TStmt &statement)
{
    if (Accept(Order)) {
        Expect(By);
        statement.OrderingTerms().Add(OrderingTerm());
        while (Accept(Comma))
            statement.OrderingTerms().Add(OrderingTerm());
    }
    if (Accept(Limit)) {
        statement.SetLimit(LexString());
        statement.SetLimitExpr(Expr());
        // Both spellings fill the same fields in text order, and the consumed word or comma is
        // kept as the offset text. LIMIT 5, 10 stores 5 as the limit expression and 10 as the
        // offset expression, although SQLite skips 5 rows and returns 10 for it; a consumer has to
        // look at the stored separator to tell the forms apart.
        if (LaIs(Offset) || LaIs(Comma)) {
            Get();
            statement.SetOffset(LexString());
            statement.SetOffsetExpr(Expr());
        }
    }
}

std::unique_ptr<TUpdateStmt> TSQLiteBaseParser::UpdateStmt()
{
    auto update = std::make_unique<TUpdateStmt>();
    Expect(Update);
    QString kind = LexString();
    if (Accept(Or)) {
        kind += u' ' + LexString();
        if (ConflictResolutions.Contains(La())) {
            Get();
            kind += u' ' + LexString();
        } else {
            SynError(222);
        }
    }
    update->SetUpdateKind(kind);
    update->SetQualifiedTableName(QualifiedTableName());
    Expect(Set);
    update->UpdateList().Add(UpdateItem());
    while (Accept(Comma))
        update->UpdateList().Add(UpdateItem());
    if (Accept(From))
        update->SetJoinSource(JoinSource());
    if (Accept(Where))
        update->SetWhereExpression(Expr());
    // RETURNING comes before ORDER BY and LIMIT, as in SQLite's own grammar; swapping the two
    // steps would reject valid statements.
    if (LaIs(Returning))
        update->SetReturningClause(ReturningClause());
    OrderByAndLimit(*update);
    return update;
}

std::unique_ptr<TDeleteStmt> TSQLiteBaseParser::DeleteStmt()
{
    auto deleteStmt = std::make_unique<TDeleteStmt>();
    Expect(Delete);
    Expect(From);
    deleteStmt->SetQualifiedTableName(QualifiedTableName());
    if (Accept(Where))
        deleteStmt->SetWhereExpression(Expr());
    if (LaIs(Returning))
        deleteStmt->SetReturningClause(ReturningClause());
    OrderByAndLimit(*deleteStmt);
    return deleteStmt;
}

// --- Other statements ---

std::unique_ptr<TExplainStmt> TSQLiteBaseParser::ExplainStmt()
{
    auto explain = std::make_unique<TExplainStmt>();
    Expect(Explain);
    if (Accept(Query)) {
        Expect(Plan);
        explain->SetQueryPlan(true);
    }
    // Queries are handled apart because OtherStmt has no case for SELECT, VALUES or WITH.
    switch (La()) {
    case Select:
    case Values:
        explain->SetStatement(SelectStmt());
        break;
    case With:
        explain->SetStatement(WithStmt());
        break;
    // EXPLAIN is itself in the set of statement starts, so without this case EXPLAIN EXPLAIN would
    // pass the check below and recurse. On an error the explained statement stays unset.
    case Explain:
        SynError(225);
        break;
    default:
        if (StartsOtherStmt(La()))
            explain->SetStatement(OtherStmt());
        else
            SynError(225);
        break;
    }
    return explain;
}

std::unique_ptr<TAttachStmt> TSQLiteBaseParser::AttachStmt()
{
    auto attach = std::make_unique<TAttachStmt>();
    Expect(Attach);
    if (Accept(Database))
        attach->SetFullForm(true);
    // The file name may be any expression, so its text is stored rather than a decoded string.
    attach->SetFileName(Expr()->Text());
    Expect(As);
    attach->SetDatabaseName(Name());
    if (Accept(Key)) {
        if (LaIs(StringLiteral) || LaIs(BlobLiteral)) {
            Get();
            // A key literal the statement cannot turn into bytes is a semantic error of the
            // text, recorded like any other; the parser never raises on bad SQL.
            try {
                attach->SetEncryptionKey(LexString());
            } catch (const ECustomException &error) {
                // After this error the statement is still returned, without a key taken from the
                // literal. Only ECustomException is converted; another exception type would leave
                // the parser.
                SemError(230, error.Message());
            }
        } else {
            // The engine evaluates any expression as the key (a parameter, a function call);
            // its bytes are known only when the statement runs.
            attach->SetKeyExpression(Expr()->Text());
        }
    }
    return attach;
}

std::unique_ptr<TDetachStmt> TSQLiteBaseParser::DetachStmt()
{
    auto detach = std::make_unique<TDetachStmt>();
    Expect(Detach);
    if (Accept(Database))
        detach->SetFullForm(true);
    // The engine takes any expression for the schema; a bare name stands for its own text.
    TPeekToken next;
    // One token beyond the name decides: DETACH aux followed by a semicolon or the end stores a
    // database name, while DETACH aux || 'x' must go through Expr() from its first token. Just one
    // of the two fields is set.
    if (LaIsName()) {
        Peek(&next, 1);
        if (next.Symbol == Semicolon || next.Symbol == EndOfFile) {
            detach->SetDatabaseName(Name());
            return detach;
        }
    }
    detach->SetDatabaseExpression(Expr()->Text());
    return detach;
}

// Called right after TRANSACTION by BEGIN, COMMIT and ROLLBACK. For ROLLBACK TRANSACTION TO sp it
// returns an empty string and leaves TO for RollbackStmt to consume.
QString TSQLiteBaseParser::OptionalTransactionName()
{
    // The engine reads a name after TRANSACTION and ignores it; TO begins a savepoint instead.
    if (LaIs(To) || !LaIsName())
        return QString();
    return Name();
}

std::unique_ptr<TBeginStmt> TSQLiteBaseParser::BeginStmt()
{
    auto begin = std::make_unique<TBeginStmt>();
    Expect(Begin);
    if (LaIs(Deferred) || LaIs(Immediate) || LaIs(Exclusive)) {
        Get();
        begin->SetTransactionKind(LexString());
    }
    if (Accept(Transaction)) {
        begin->SetFullForm(true);
        begin->SetTransactionName(OptionalTransactionName());
    }
    return begin;
}

std::unique_ptr<TCommitStmt> TSQLiteBaseParser::CommitStmt()
{
    auto commit = std::make_unique<TCommitStmt>();
    // COMMIT needs no action beyond consuming the word: the statement keeps the command it was
    // constructed with, and only END replaces it.
    if (Accept(Commit)) {
    } else if (Accept(End)) {
        commit->SetSQLCommand(TSQLCommand::scEnd);
    } else {
        SynError(229);
    }
    if (Accept(Transaction)) {
        commit->SetFullForm(true);
        commit->SetTransactionName(OptionalTransactionName());
    }
    return commit;
}

std::unique_ptr<TRollbackStmt> TSQLiteBaseParser::RollbackStmt()
{
    auto rollback = std::make_unique<TRollbackStmt>();
    Expect(Rollback);
    if (Accept(Transaction)) {
        rollback->SetFullForm(true);
        rollback->SetTransactionName(OptionalTransactionName());
    }
    if (Accept(To)) {
        // The word SAVEPOINT is optional after TO; the flag remembers whether it was written.
        if (Accept(Savepoint))
            rollback->SetFullSavepoint(true);
        rollback->SetSavepointName(Name());
    }
    return rollback;
}

std::unique_ptr<TSavepointStmt> TSQLiteBaseParser::SavepointStmt()
{
    auto savepoint = std::make_unique<TSavepointStmt>();
    Expect(Savepoint);
    savepoint->SetSavepointName(Name());
    return savepoint;
}

std::unique_ptr<TReleaseStmt> TSQLiteBaseParser::ReleaseStmt()
{
    auto release = std::make_unique<TReleaseStmt>();
    Expect(Release);
    // A SAVEPOINT directly after RELEASE is taken as the optional keyword, so the name is expected
    // behind it.
    if (Accept(Savepoint))
        release->SetFullForm(true);
    release->SetSavepointName(Name());
    return release;
}

std::unique_ptr<TPragmaStmt> TSQLiteBaseParser::PragmaStmt()
{
    auto pragma = std::make_unique<TPragmaStmt>();
    Expect(Pragma);
    QualifiedNameInto(*pragma, &TPragmaStmt::SetPragmaName);
    if (Accept(Equal)) {
        pragma->SetValue(PragmaValue());
    } else if (Accept(OpenParen)) {
        pragma->SetUseParen(true);
        pragma->SetValue(PragmaValue());
        Expect(CloseParen);
    }
    return pragma;
}

QString TSQLiteBaseParser::PragmaValue()
{
    // A signed number, a name, a string, ON, DELETE or DEFAULT; anything else (or nothing) is an error,
    // so that a missing value never turns a write into a read.
    QString value;
    if (LaIs(Plus) || LaIs(Minus)) {
        Get();
        // The sign and the number are separate tokens and are joined without a space, so - 5
        // becomes -5. A sign without a number returns just the sign, with an error recorded.
        value = LexString();
        if (!LaIs(IntegerLiteral) && !LaIs(FloatLiteral)) {
            SynError(215);
            return value;
        }
    }
    if (LaIs(IntegerLiteral) || LaIs(FloatLiteral) || LaIs(StringLiteral) || LaIs(On) || LaIs(Delete) ||
        LaIs(Default) || LaIsName()) {
        Get();
        value += LexString();
    } else {
        SynError(Ident);
    }
    return value;
}

std::unique_ptr<TReindexStmt> TSQLiteBaseParser::ReindexStmt()
{
    auto reindex = std::make_unique<TReindexStmt>();
    Expect(Reindex);
    // EXPRESSIONS arrives as an ordinary identifier, so it is recognised by its text, in any
    // letter case. The test must precede the name branch, which would otherwise store it as an
    // object name.
    if (LaIs(Ident) && LookAheadString().compare(u"EXPRESSIONS", Qt::CaseInsensitive) == 0) {
        Get();
        reindex->SetExpressions(true);
    } else if (LaIsName()) {
        const QString first = Name();
        if (Accept(Point)) {
            reindex->SetDatabaseName(first);
            reindex->SetObjectName(Name());
        } else {
            // A single name is stored as the object, and a plain REINDEX leaves all fields unset.
            reindex->SetObjectName(first);
        }
    }
    return reindex;
}

std::unique_ptr<TAnalyzeStmt> TSQLiteBaseParser::AnalyzeStmt()
{
    auto analyze = std::make_unique<TAnalyzeStmt>();
    Expect(Analyze);
    if (LaIsName()) {
        // A single name goes into the database field even if it denotes a table, since the parser
        // cannot tell: ANALYZE t gives database t and no table. ReindexStmt treats a single name
        // the other way round.
        analyze->SetDatabaseName(Name());
        if (Accept(Point))
            analyze->SetTableName(Name());
    }
    return analyze;
}

std::unique_ptr<TVacuumStmt> TSQLiteBaseParser::VacuumStmt()
{
    auto vacuum = std::make_unique<TVacuumStmt>();
    Expect(Vacuum);
    // Schema and INTO part are independent, so VACUUM, VACUUM main, VACUUM INTO 'f' and VACUUM
    // main INTO 'f' are all accepted.
    if (LaIsNameOtherThan(VacuumSchemaExclusions))
        vacuum->SetSchemaName(Name());
    if (Accept(Into))
        vacuum->SetFileName(Expr()->Text());
    return vacuum;
}

} // namespace Tallowin
