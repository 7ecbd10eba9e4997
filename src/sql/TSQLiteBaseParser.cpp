/*
 * Turns SQLite script text into statement objects by recursive descent over the scanner's symbols.
 * Parse resets the scanner, loads the first look-ahead symbol and runs Script, which reads the
 * statements between ";" symbols into FSQLList. The productions share the look-ahead in
 * fCurrentInputSymbol: Get advances it, while Peek reads further and then puts the position back.
 * Expressions are read by binding level into item lists that nest at right-hand sides, and
 * TNestingGuard bounds that recursion. A syntax error is reported by number through SynError, the
 * production carries on, and ErrorStr turns the number into text.
 */
#include "sql/TSQLiteBaseParser.h"

#include "sql/SQLQuoting.h"
#include "sql/TExpr.h"
#include "sql/TSelectStmt.h"

namespace Tallowin {

using namespace SQLiteSym;
using K = TSQLItemToken;

namespace {

// The name for error n is at index n - 187, so 193 gives index 6, "operand". The SynError calls
// use these numbers literally, so inserting or moving an entry changes the text of other errors.
const char *const ProductionNames[] = {
    "frame_limit_expr", // 187
    "frame_limit_no_expr",
    "frame_limit_no_expr",
    "operand_inner", // 190
    "expr_current_time",
    "operand",
    "operand",
    "operand",
    "window_defn", // 195
    "select_core",
    "raise_function",
    "join_constraint",
    "join_op",
    "join_op", // 200
    "deferrable_clause",
    "deferrable_clause",
    "foreign_key_rule",
    "foreign_key_rule",
    "foreign_key_rule", // 205
    "foreign_key_rule",
    "upsert_clause",
    "ordering_term",
    "table_constraint",
    "create_trigger_stmt", // 210
    "create_table_stmt",
    "create_table_stmt",
    "compound_operator",
    "literal_value",
    "signed_number", // 215
    "column_constraint",
    "column_constraint",
    "conflict_clause",
    "expr",
    "expr", // 220
    "with_stmt",
    "update_stmt",
    "insert_stmt",
    "insert_stmt",
    "explain_stmt", // 225
    "drop_stmt",
    "create_stmt",
    "create_stmt",
    "commit_stmt",
    "attach_stmt", // 230
    "alter_table_stmt",
    "sql_stmt",
};
constexpr int FirstProductionError = 187;
constexpr int LastProductionError = 232;
// Checks the count only: 232 - 187 + 1 = 46 entries. Two swapped entries would still compile.
static_assert(std::size(ProductionNames) == LastProductionError - FirstProductionError + 1);

// The keyword symbols (those whose name is a word) and the reserved words among them.
struct TWordSymbols
{
    TSQLiteSymbolSet Keywords;
    TSQLiteSymbolSet Reserved;

    TWordSymbols()
    {
        // Symbols numbered below Semicolon never enter Keywords. From there on the second
        // character of the symbol's name decides, and the size test before it keeps at(1) within
        // the name.
        for (int symbol = Semicolon; symbol <= MaxSymbol; ++symbol) {
            const QString name = SQLiteSymbolName(symbol);
            if (name.size() > 2 && name.at(1).isLetter())
                Keywords.Include(symbol);
        }
        for (const QString &word : ReservedWords()) {
            const int symbol = SQLiteKeywordSymbol(word.toUpper());
            // Ident as the result means that the word has no keyword symbol of its own, so there
            // is nothing to include.
            if (symbol != Ident)
                Reserved.Include(symbol);
        }
    }
};

const TWordSymbols &WordSymbols()
{
    // Built on the first call and shared by every parser after that.
    static const TWordSymbols symbols;
    return symbols;
}

// Look-aheads that Operand sends to OperandInner without asking whether they are names. A word
// listed here that also passes the name test would otherwise be taken for a column or, as in
// "CAST(", for a function call.
const TSQLiteSymbolSet OperandExclusions{Select, With, Values, All,   Cast, Case, Distinct,
                                         Exists, Not,  Null,   Raise, True, False};
const TSQLiteSymbolSet CurrentTimeWords{CurrentTime, CurrentDate, CurrentTimestamp};
const TSQLiteSymbolSet SubqueryStarts{Select, Values, With};
// A type name continues only while the look-ahead is none of the words that begin a column constraint.
const TSQLiteSymbolSet ColumnConstraintWords{Constraint, References, Unique, Not,   Null,      Primary, Check,
                                             Default,    Collate,    True,   False, Generated, As};

} // namespace

TSQLiteBaseParser::TSQLiteBaseParser() : TCocoRGrammar(std::make_unique<TSQLiteBaseParserScanner>(this))
{
    // Builds the shared word tables now, so the first name test finds them ready.
    WordSymbols();
    symSet[0] = {EndOfFile};
    symSet[2] = {Natural, Cross, Inner, Left, Right, Full, Outer, Join};
    // Copied before the comma is added, so set 2 holds the join words alone and set 3 the join
    // words plus ",".
    symSet[3] = symSet[2];
    symSet[3].Include(Comma);
    symSet[4] = {Replace, With, Delete, Insert, Update, Values, Select};
    symSet[5] = {Constraint, Check, As, Primary, Not, Null, Unique, Default, Collate, Generated, References};
    // SqlStmtList goes on after a ";" only when the look-ahead is in this set. A new kind of
    // statement needs its first word here as well as in the choice SqlStmt makes, or it is
    // accepted only as the first statement of a script.
    symSet[6] = {Explain, Alter,  Drop,   Analyze, Attach, Begin,  Commit,  End,     Rollback,  Replace, Create, With,
                 Delete,  Insert, Update, Values,  Detach, Pragma, Reindex, Release, Savepoint, Select,  Vacuum};
}

TSQLiteBaseParser::~TSQLiteBaseParser() = default;

// Tries the ranges in turn: a symbol number gives "... expected", 187 to 232 give "invalid ..."
// from the table, and other numbers go to CustomErrorText before the plain "Error: n" form.
// NestingError, 233, lies just past the table and so takes the CustomErrorText path.
QString TSQLiteBaseParser::ErrorStr(int errorCode, const QString &data) const
{
    if (errorCode >= 0 && errorCode <= NoSymbol)
        return SQLiteSymbolName(errorCode) + QStringLiteral(" expected");
    if (errorCode >= FirstProductionError && errorCode <= LastProductionError)
        return QStringLiteral("invalid ") + QLatin1String(ProductionNames[errorCode - FirstProductionError]);
    QString text;
    if (CustomErrorText(errorCode, data, text))
        return text;
    text = QStringLiteral("Error: ") + QString::number(errorCode);
    if (!data.trimmed().isEmpty())
        text += QStringLiteral(" (") + data + u')';
    return text;
}

void TSQLiteBaseParser::HandOverComments()
{
    TCommentList &comments = GetScanner().LastCommentList();
    // The handler is never called with an empty list.
    if (comments.Count() == 0)
        return;
    if (fInternalGrammarComment)
        fInternalGrammarComment(*this, comments);
    // Emptied even without a handler, so the comments before one symbol are not delivered again
    // with the next.
    comments.Clear();
}

void TSQLiteBaseParser::Get()
{
    // Symbols above NoSymbol are passed over and never become the look-ahead; they do not count
    // towards FErrDist either. Comments are handed over before each scanner read, so the handler
    // gets those gathered by the read before.
    do {
        HandOverComments();
        fCurrentInputSymbol = GetScanner().Get();
        if (fCurrentInputSymbol <= NoSymbol)
            ++FErrDist;
    } while (fCurrentInputSymbol > NoSymbol);
    if (FAfterGet)
        FAfterGet(*this, fCurrentInputSymbol);
}

void TSQLiteBaseParser::Parse()
{
    // Starting at 2 keeps an error at the very first symbol from being treated as a follow-up of
    // an earlier one. The Get below must come after the reset and before Script, because every
    // production expects its first symbol to be loaded already.
    FErrDist = 2;
    GetScanner()._Reset();
    Get();
    Script();
}

void TSQLiteBaseParser::DoBeforeParse()
{
    // The parser object is reused, so everything a run leaves behind is cleared here. This
    // destroys the statements of the previous run that are still in the list.
    FSQLList.Clear();
    FCollationStop = 0;
    FNesting = 0;
    FGaveUp = false;
    TCocoRGrammar::DoBeforeParse();
}

// --- Look-ahead predicates ---

bool TSQLiteBaseParser::IsNameToken(int symbol, const TSymbolPosition &position) const
{
    // The symbol and the position must belong to the same token: quoted names, string literals and
    // unrecognised tokens are judged by their text, the others by the symbol alone.
    const TSQLiteBaseParserScanner &scanner = GetScanner();
    switch (symbol) {
    case Ident: {
        // A bare word always passes the identifier test; a quoted one is checked as written.
        const char16_t first = scanner.CharAt(position.FPos);
        if (first == u'[' || first == u'"' || first == u'`')
            return IsIdentifierWord(scanner.GetString(position));
        return true;
    }
    case EndOfFile:
    case IntegerLiteral:
    case FloatLiteral:
    case BlobLiteral:
    case BindParam:
        return false;
    case StringLiteral:
        return IsIdentifierWord(scanner.GetString(position));
    case NoSymbol: {
        // An unterminated quoted token is never a name.
        const char16_t first = scanner.CharAt(position.FPos);
        if (first == u'[' || first == u'"' || first == u'`' || first == u'\'')
            return false;
        const QString text = scanner.GetString(position);
        return IsIdentifierWord(text) && !IsReservedWord(text);
    }
    default:
        // A keyword that is not reserved may serve as a name. Punctuation is not in Keywords and
        // fails the first test.
        return WordSymbols().Keywords.Contains(symbol) && !WordSymbols().Reserved.Contains(symbol);
    }
}

bool TSQLiteBaseParser::LaIsName() const
{
    return IsNameToken(La(), GetScanner().NextSymbol());
}

void TSQLiteBaseParser::Peek(TPeekToken *tokens, int count)
{
    // The same state a bookmark holds, kept as a value: look-ahead runs for almost every name.
    struct TRestore
    {
        TSQLiteBaseParser &Parser;
        TScannerState State;
        int Symbol;
        ~TRestore()
        {
            Parser.GetScanner().SetState(State);
            Parser.fCurrentInputSymbol = Symbol;
        }
    } restore{*this, GetScanner().State(), fCurrentInputSymbol};
    // IsNameToken needs the scanner's current position, so each answer is stored before the next
    // Get; the destructor of restore then rewinds the scanner and the look-ahead on every way out.
    // These reads go through the normal Get, so its comment handover and FAfterGet hook run for
    // peeked tokens too.
    for (int i = 0; i < count; ++i) {
        Get();
        tokens[i].Symbol = fCurrentInputSymbol;
        tokens[i].IsName = IsNameToken(fCurrentInputSymbol, GetScanner().NextSymbol());
    }
}

bool TSQLiteBaseParser::LaIsFunctionCall()
{
    if (!LaIsName())
        return false;
    TPeekToken next;
    Peek(&next, 1);
    return next.Symbol == OpenParen;
}

// --- Root, statement list and the name rule ---

void TSQLiteBaseParser::Script()
{
    SqlStmtList();
    // Reached with text left over when the statement list stopped early. In "SELECT 1; foo" the
    // word foo starts no statement, so the list ends there and "end of file expected" is the kind
    // of error recorded.
    if (!LaIs(EndOfFile))
        SynError(EndOfFile);
    // Get hands over comments only before the next read, so those gathered by the last read would
    // be lost without this call.
    HandOverComments();
}

void TSQLiteBaseParser::SqlStmtList()
{
    for (;;) {
        std::unique_ptr<TSQLStmt> statement = SqlStmt();
        // A null result means that no statement was recognised; it is not stored, so the list
        // holds real statements only.
        if (statement)
            FSQLList.Add(std::move(statement));
        // Keeps a COLLATE stop set inside one statement from reaching the next.
        FCollationStop = 0;
        if (!LaIs(Semicolon))
            return;
        Get();
        // A trailing ";" ends the list here, because the end of the text is not in the set.
        if (!symSet[6].Contains(La()))
            return;
    }
}

std::unique_ptr<TSQLStmt> TSQLiteBaseParser::SqlStmt()
{
    // The data-changing, schema and engine statements join this choice with their productions.
    switch (La()) {
    case Select:
    case Values:
        return SelectStmt();
    case With:
        return WithStmt();
    default:
        if (StartsOtherStmt(La()))
            return OtherStmt();
        SynError(232);
        return nullptr;
    }
}

std::unique_ptr<TSQLStmt> TSQLiteBaseParser::SelectOrWith()
{
    // Anything but WITH goes to SelectStmt, even a symbol that starts no query. EXISTS relies on
    // this, as it calls here without testing SubqueryStarts first.
    if (LaIs(With))
        return WithStmt();
    return SelectStmt();
}

QString TSQLiteBaseParser::Name()
{
    if (!LaIsName())
        SynError(Ident);
    // Runs after an error too, so a caller that loops over names always moves forward. LexString
    // is the text of the symbol just passed, not of the new look-ahead, so it has to follow Get.
    Get();
    return LexString();
}

// --- Expressions ---

void TSQLiteBaseParser::TakeItem(TSQLList &list, TSQLItemToken kind)
{
    Get();
    list.Add(kind, LexString());
}

void TSQLiteBaseParser::ExpectItem(TSQLList &list, int symbol, TSQLItemToken kind)
{
    if (LaIs(symbol))
        TakeItem(list, kind);
    else
        SynError(symbol);
}

void TSQLiteBaseParser::ExprListItems(TSQLList &list)
{
    // At least one expression is required. The commas stay in the list as items, so "a, b" adds
    // three: expression, comma, expression.
    list.Items().Add(Expr());
    while (LaIs(Comma)) {
        TakeItem(list, K::stComma);
        list.Items().Add(Expr());
    }
}

std::unique_ptr<TExpr> TSQLiteBaseParser::Expr()
{
    return ExprFrom(LevelOr);
}

// An expression whose operators all bind at least as tightly as the level. Operators of one
// level follow each other in one list, left to right; a right-hand side that binds tighter is
// a nested expression. So a long chain stays flat and only a nesting the text really has costs
// stack. Every nested expression, sub-query and right-hand side passes through here.
std::unique_ptr<TExpr> TSQLiteBaseParser::ExprFrom(int level)
{
    // Counts this level before the limit is tested, and uncounts it on return. When the limit is
    // passed, callers still get an empty expression, never null.
    TNestingGuard nesting(*this);
    if (nesting.TooDeep())
        return std::make_unique<TExpr>();
    auto expr = std::make_unique<TExpr>();
    for (;;) {
        if (LaIs(Plus) || LaIs(Minus) || LaIs(Tilde)) {
            TakeItem(*expr, K::stOperator);
        } else if (LaIs(Not)) {
            // A prefix NOT takes everything that binds more tightly than AND.
            TakeItem(*expr, K::stKeyword);
            // The operand of NOT takes operators from LevelNot up, so "NOT a = b AND c" gives NOT
            // with the nested "a = b", and the AND is left to the loop below or to an outer
            // expression.
            expr->Items().Add(ExprFrom(LevelNot));
            break;
        } else {
            Operand(*expr);
            break;
        }
    }
    for (;;) {
        // NoOperator is -1 and so ends the loop at any level. For "a - b - c" the right-hand side
        // of the first minus is read at level 7, stops at the second minus (level 6), and both
        // land in this list. For "a + b * c" the star is level 7, so "b * c" becomes a nested
        // expression.
        const int next = OperatorLevel();
        if (next < level)
            break;
        OperatorPart(*expr, next);
    }
    return expr;
}

bool TSQLiteBaseParser::TNestingGuard::TooDeep()
{
    // Level 2000 is still accepted and level 2001 gives up.
    if (FParser.FNesting <= MaxNesting)
        return false;
    // Later calls that are too deep return at once, so the nesting error is recorded once per run.
    if (FParser.FGaveUp)
        return true;
    FParser.FGaveUp = true;
    // Deeper nesting would exhaust the stack: report it once and read the rest of the text
    // unparsed, so that every open production ends at EOF.
    FParser.FErrDist = 2;
    FParser.SemError(NestingError, QStringLiteral("nested more than %1 levels deep").arg(MaxNesting));
    while (!FParser.LaIs(EndOfFile))
        FParser.Get();
    // The Get calls of the skipping loop counted the distance up again; back at 0, the errors of
    // the productions now unwinding count as follow-ups.
    FParser.FErrDist = 0;
    return true;
}

void TSQLiteBaseParser::Operand(TExpr &expr)
{
    if (LaIsNameOtherThan(OperandExclusions)) {
        // The call test comes first, so any name directly before "(" is read as a function,
        // including a current-time word that passes as a name.
        if (LaIsFunctionCall())
            FunctionCall(expr);
        else if (CurrentTimeWords.Contains(La()))
            ExprCurrentTime(expr);
        else
            ColumnRef(expr);
    } else {
        OperandInner(expr);
    }
}

int TSQLiteBaseParser::OperatorLevel()
{
    switch (La()) {
    case Or:
        return LevelOr;
    case And:
        return LevelAnd;
    case Not: {
        // After an operand NOT only begins NOT NULL, NOT LIKE, NOT BETWEEN, NOT IN and the like.
        TPeekToken next;
        Peek(&next, 1);
        switch (next.Symbol) {
        case Null:
        case Like:
        case Glob:
        case Match:
        case Regexp:
        case Between:
        case In:
            return LevelEquality;
        default:
            return NoOperator;
        }
    }
    case Is:
    case Match:
    case Like:
    case Glob:
    case Regexp:
    case Between:
    case In:
    case Isnull:
    case Notnull:
    case Equal:
    case EqualEqual:
    case NotEqual:
    case LessGreater:
        return LevelEquality;
    case Less:
    case LessEqual:
    case Greater:
    case GreaterEqual:
        return LevelComparison;
    case Ampersand:
    case Bar:
    case ShiftLeft:
    case ShiftRight:
        return LevelBits;
    case Plus:
    case Minus:
        return LevelSum;
    case Star:
    case Slash:
    case Percent:
        return LevelProduct;
    case Concat:
    case Arrow:
    case Arrow2:
        return LevelConcat;
    case Collate:
        // Only the expression at exactly the stopping depth leaves COLLATE alone. With a stop of
        // 3, an expression at depth 3 ends before COLLATE while one nested at depth 4 still takes
        // it. Inside ExprFrom the depth is at least 1, so a stop of 0 never matches.
        return FNesting == FCollationStop ? NoOperator : LevelCollate;
    default:
        return NoOperator;
    }
}

void TSQLiteBaseParser::OperatorPart(TExpr &expr, int level)
{
    // Left-associative: the right-hand side binds more tightly than the operator.
    const int right = level + 1;
    // Appends one operator and its right-hand side to the same list as the left operand. Operators
    // that may follow NOT leave this switch by break and are handled by the second one, after the
    // optional NOT has been taken.
    switch (La()) {
    case Or:
    case And:
        TakeItem(expr, K::stKeyword);
        expr.Items().Add(ExprFrom(right));
        return;
    case Isnull:
    case Notnull:
        TakeItem(expr, K::stKeyword);
        return;
    case Is:
        TakeItem(expr, K::stKeyword);
        // IS NOT NULL needs no case of its own: NOT is taken here and NULL is then read as an
        // ordinary right-hand operand.
        if (LaIs(Not))
            TakeItem(expr, K::stKeyword);
        if (LaIs(Distinct)) {
            TakeItem(expr, K::stKeyword);
            ExpectItem(expr, From, K::stKeyword);
        }
        expr.Items().Add(ExprFrom(right));
        return;
    case Collate:
        TakeItem(expr, K::stKeyword);
        expr.Add(K::stCollateOption, Name());
        return;
    case Not:
    case Like:
    case Glob:
    case Match:
    case Regexp:
    case Between:
    case In:
        break;
    default:
        TakeItem(expr, K::stOperator);
        expr.Items().Add(ExprFrom(right));
        return;
    }
    if (LaIs(Not))
        TakeItem(expr, K::stKeyword);
    switch (La()) {
    case Null:
        TakeItem(expr, K::stKeyword);
        break;
    case Like:
    case Glob:
    case Match:
    case Regexp:
        TakeItem(expr, K::stKeyword);
        expr.Items().Add(ExprFrom(right));
        // ESCAPE has no operator level, so the pattern before it ends here by itself.
        if (LaIs(Escape)) {
            TakeItem(expr, K::stKeyword);
            expr.Items().Add(ExprFrom(right));
        }
        break;
    case Between:
        // The lower bound ends at the AND that belongs to BETWEEN.
        TakeItem(expr, K::stKeyword);
        // AND is level 1, below LevelNot, so the lower bound cannot swallow it. In "a BETWEEN 1
        // AND 2 AND b" the first AND is taken below, the upper bound ends after 2, and the second
        // AND goes back to the enclosing expression.
        expr.Items().Add(ExprFrom(LevelNot));
        ExpectItem(expr, And, K::stKeyword);
        expr.Items().Add(ExprFrom(right));
        break;
    case In:
        TakeItem(expr, K::stKeyword);
        // IN accepts a table-valued function, a table name with an optional schema, or a
        // parenthesised list. The call is tested first because a function name would also pass the
        // plain name test.
        if (LaIsFunctionCall()) {
            FunctionCall(expr);
        } else if (LaIsName()) {
            expr.Add(K::stIdentifier, Name());
            if (LaIs(Point)) {
                TakeItem(expr, K::stDot);
                expr.Add(K::stIdentifier, Name());
            }
        } else {
            ExpectItem(expr, OpenParen, K::stOpenParen);
            // An empty list, "x IN ()", is accepted and leaves just the two parentheses as items.
            if (!LaIs(CloseParen)) {
                if (SubqueryStarts.Contains(La()))
                    expr.Items().Add(SelectOrWith());
                else
                    ExprListItems(expr);
            }
            ExpectItem(expr, CloseParen, K::stCloseParen);
        }
        break;
    default:
        SynError(193);
        break;
    }
}

void TSQLiteBaseParser::OperandInner(TExpr &expr)
{
    switch (La()) {
    case IntegerLiteral:
        TakeItem(expr, K::stIntegerLiteral);
        break;
    case FloatLiteral:
        TakeItem(expr, K::stFloatingPointLiteral);
        break;
    case StringLiteral:
    case BlobLiteral:
    case Null:
    case CurrentTime:
    case CurrentDate:
    case CurrentTimestamp:
        LiteralValue(expr);
        break;
    case BindParam:
        TakeItem(expr, K::stBindParam);
        break;
    case OpenParen:
        TakeItem(expr, K::stOpenParen);
        // Covers a grouped expression, a sub-query and a row value such as "(1, 2)", whose
        // parentheses, commas and parts all become items of the surrounding list.
        for (;;) {
            if (SubqueryStarts.Contains(La()))
                expr.Items().Add(SelectOrWith());
            else
                expr.Items().Add(Expr());
            if (!LaIs(Comma))
                break;
            TakeItem(expr, K::stComma);
        }
        ExpectItem(expr, CloseParen, K::stCloseParen);
        break;
    case True:
    case False:
        TakeItem(expr, K::stKeyword);
        break;
    case Exists:
        TakeItem(expr, K::stKeyword);
        ExpectItem(expr, OpenParen, K::stOpenParen);
        expr.Items().Add(SelectOrWith());
        ExpectItem(expr, CloseParen, K::stCloseParen);
        break;
    case Raise:
        expr.Items().Add(RaiseFunction());
        break;
    case Cast: {
        TakeItem(expr, K::stKeyword);
        ExpectItem(expr, OpenParen, K::stOpenParen);
        expr.Items().Add(Expr());
        ExpectItem(expr, As, K::stKeyword);
        // SQLite takes a CAST without a type name ("CAST(x AS)").
        if (!LaIs(CloseParen)) {
            QString typeName = Name();
            // Joins a type name of several words with single blanks, as in "unsigned big int",
            // until a constraint word or something that is no name follows.
            while (LaIsNameOtherThan(ColumnConstraintWords))
                typeName += u' ' + Name();
            expr.Add(K::stIdentifier, typeName);
        }
        if (LaIs(OpenParen)) {
            TakeItem(expr, K::stOpenParen);
            // Every token up to and including the next ")" is an item of its own.
            while (!LaIs(EndOfFile)) {
                const int symbol = La();
                TakeItem(expr, symbol == Comma ? K::stComma : symbol == CloseParen ? K::stCloseParen : K::stNumber);
                if (symbol == CloseParen)
                    break;
            }
        }
        ExpectItem(expr, CloseParen, K::stCloseParen);
        break;
    }
    case Case:
        TakeItem(expr, K::stKeyword);
        // Without WHEN directly after CASE, the expression read here is the value that the
        // branches are compared with. One WHEN branch is required; the loop below takes the
        // others.
        if (!LaIs(When))
            expr.Items().Add(Expr());
        ExpectItem(expr, When, K::stKeyword);
        expr.Items().Add(Expr());
        ExpectItem(expr, Then, K::stKeyword);
        expr.Items().Add(Expr());
        while (LaIs(When)) {
            TakeItem(expr, K::stKeyword);
            expr.Items().Add(Expr());
            ExpectItem(expr, Then, K::stKeyword);
            expr.Items().Add(Expr());
        }
        if (LaIs(Else)) {
            TakeItem(expr, K::stKeyword);
            expr.Items().Add(Expr());
        }
        ExpectItem(expr, End, K::stKeyword);
        break;
    default:
        SynError(190);
        break;
    }
}

void TSQLiteBaseParser::FunctionCall(TExpr &expr)
{
    expr.Add(K::stFunction, Name());
    ExpectItem(expr, OpenParen, K::stOpenParen);
    FunctionArgs(expr);
    ExpectItem(expr, CloseParen, K::stCloseParen);
    // FILTER is looked for before OVER, so "sum(x) FILTER (WHERE x > 0) OVER w" is read whole; the
    // reverse order is not.
    if (LaIs(Filter)) {
        TakeItem(expr, K::stKeyword);
        ExpectItem(expr, OpenParen, K::stOpenParen);
        ExpectItem(expr, Where, K::stKeyword);
        expr.Items().Add(Expr());
        ExpectItem(expr, CloseParen, K::stCloseParen);
    }
    if (LaIs(Over)) {
        TakeItem(expr, K::stKeyword);
        // A name refers to a window defined elsewhere; anything else, normally "(", is left to
        // WindowDefn.
        if (LaIsName())
            expr.Add(K::stIdentifier, Name());
        else
            expr.Items().Add(WindowDefn());
    }
}

void TSQLiteBaseParser::FunctionArgs(TExpr &expr)
{
    if (LaIs(Star)) {
        TakeItem(expr, K::stAll);
        return;
    }
    if (LaIs(Distinct))
        TakeItem(expr, K::stKeyword);
    // Tested after DISTINCT and before the list, because ExprListItems demands at least one
    // expression and a call such as "random()" has none.
    if (LaIs(CloseParen))
        return;
    ExprListItems(expr);
    if (LaIs(Order)) {
        TakeItem(expr, K::stKeyword);
        ExpectItem(expr, By, K::stKeyword);
        expr.Items().Add(OrderingTerm());
        while (LaIs(Comma)) {
            TakeItem(expr, K::stComma);
            expr.Items().Add(OrderingTerm());
        }
    }
}

void TSQLiteBaseParser::ColumnRef(TExpr &expr)
{
    // Reads one to three names joined by dots. Each dot must be followed by a name, so "t.*" is
    // not a form this production accepts.
    expr.Add(K::stIdentifier, Name());
    if (!LaIs(Point))
        return;
    TakeItem(expr, K::stDot);
    expr.Add(K::stIdentifier, Name());
    if (!LaIs(Point))
        return;
    TakeItem(expr, K::stDot);
    expr.Add(K::stIdentifier, Name());
}

void TSQLiteBaseParser::ExprCurrentTime(TExpr &expr)
{
    if (CurrentTimeWords.Contains(La()))
        TakeItem(expr, K::stKeyword);
    else
        SynError(191);
}

void TSQLiteBaseParser::LiteralValue(TExpr &expr)
{
    switch (La()) {
    case StringLiteral:
        TakeItem(expr, K::stStringLiteral);
        break;
    case BlobLiteral:
        TakeItem(expr, K::stBlobLiteral);
        break;
    case Null:
    case CurrentTime:
    case CurrentDate:
    case CurrentTimestamp:
        // NULL and the current-time words are stored as keywords, not as literals.
        TakeItem(expr, K::stKeyword);
        break;
    default:
        SynError(214);
        break;
    }
}

QString TSQLiteBaseParser::SignedNumber()
{
    QString text;
    if (LaIs(Plus) || LaIs(Minus)) {
        Get();
        // The sign and the number are joined without a blank, so "- 5" also returns "-5". When the
        // number is missing, error 215 is reported, nothing more is consumed and the result is the
        // sign alone or empty.
        text = LexString();
    }
    if (LaIs(FloatLiteral) || LaIs(IntegerLiteral)) {
        Get();
        text += LexString();
    } else {
        SynError(215);
    }
    return text;
}

std::unique_ptr<TRaise> TSQLiteBaseParser::RaiseFunction()
{
    auto raise = std::make_unique<TRaise>();
    Expect(Raise);
    Expect(OpenParen);
    // IGNORE stands alone, while ROLLBACK, ABORT and FAIL need a comma and a message, of which
    // only the expression's text is kept. The kind and the message go into the TRaise object
    // instead of an item list, so parentheses and comma are checked but not stored.
    if (Accept(Ignore)) {
        raise->SetRaiseKind(LexString());
    } else if (LaIs(Rollback) || LaIs(Abort) || LaIs(Fail)) {
        Get();
        raise->SetRaiseKind(LexString());
        Expect(Comma);
        raise->SetErrorMessage(Expr()->Text());
    } else {
        SynError(197);
    }
    Expect(CloseParen);
    return raise;
}

} // namespace Tallowin
