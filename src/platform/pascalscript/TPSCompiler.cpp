/*
 * Turns Pascal script text into a checked program tree that the executor can run. Compile has
 * Begin set up an empty program with the built-in types, lets two callbacks register the host's
 * types, values, routines and classes, and then runs the parser over the script. Registration
 * texts use the same parser and land in the outermost scope, so a script finds host names by the
 * same lookup as its own. Errors are thrown as EPSCompileError: ParseText keeps the first one from
 * a registration, which stops Compile before the script is read, and Compile itself catches those
 * from the script. The program owns its types, routines and classes, and the tree refers to them
 * by raw pointer. After the parse FillConstants walks the finished bodies once to prepare the
 * nodes for running.
 */
#include "platform/pascalscript/TPSCompiler.h"

#include "platform/pascalscript/TPSMessages.h"

#include <QHash>

#include <cmath>
#include <deque>
#include <limits>

// The compiler is a single pass: Pascal declares before use, so each declaration and statement is parsed,
// resolved and type-checked in one go, and the checked tree is built as the parse goes. Implicit conversions
// become Convert nodes, so the run time sees operators applied to operands of one type; constant operands
// are folded as they are met.

namespace Tallowin {

namespace {

QString Msg(const char *text)
{
    return QString::fromLatin1(text);
}

// Does not return, and many callers count on it: the code after a failed check goes on as if the
// condition held, and several functions end in this call instead of a return.
[[noreturn]] void Fail(const TPSSourcePos &pos, const QString &text)
{
    throw EPSCompileError{pos, text};
}

enum class TSymbolKind { Type, Constant, Variable, Routine };

// One name in a scope. Kind decides which of the other fields mean something: Value for a
// constant, Slot and Global for a variable, Routine for a routine, Type for all but routines.
struct TSymbol
{
    TSymbolKind Kind = TSymbolKind::Variable;
    QString Name;
    const TPSType *Type = nullptr;
    /// Constants: the folded value tree (cloned at every use).
    std::shared_ptr<const TPSExpr> Value;
    /// Variables: global or local slot.
    int Slot = -1;
    // Tells which list Slot counts in: the program's globals when set, otherwise the locals of the
    // procedure being parsed.
    bool Global = false;
    bool ReadOnly = false;
    const TPSRoutine *Routine = nullptr;
    TPSSourcePos Pos;
    // Set when a designator or a for statement names the symbol. FinishRoutineChecks reads it to
    // hint at unused variables.
    bool Used = false;
    // Set just for names from a routine's own var section, so parameters and Result do not cause a
    // hint when they are left unused.
    bool IsLocalVar = false;
};

using TScope = QHash<QString, TSymbol>;

// Pascal's precedence levels below the unary operators, each a list of spellings.
struct TOperatorName
{
    const char *Text;
    TPSOp Op;
};
using TOperatorTable = std::initializer_list<TOperatorName>;
const TOperatorTable RelationalOperators = {{"=", TPSOp::Eq},  {"<>", TPSOp::Ne}, {"<", TPSOp::Lt}, {">", TPSOp::Gt},
                                            {"<=", TPSOp::Le}, {">=", TPSOp::Ge}, {"in", TPSOp::In}};
const TOperatorTable AddingOperators = {{"+", TPSOp::Add}, {"-", TPSOp::Sub}, {"or", TPSOp::Or}, {"xor", TPSOp::Xor}};
const TOperatorTable MultiplyingOperators = {{"*", TPSOp::Mul},   {"/", TPSOp::Divide}, {"div", TPSOp::IntDiv},
                                             {"mod", TPSOp::Mod}, {"and", TPSOp::And},  {"shl", TPSOp::Shl},
                                             {"shr", TPSOp::Shr}};

TPSExprPtr MakeExpr(TPSExprKind kind, const TPSType *type, const TPSSourcePos &pos)
{
    auto e = std::make_unique<TPSExpr>();
    e->Kind = kind;
    e->Type = type;
    e->Pos = pos;
    return e;
}

// Copies the whole tree. A constant's tree belongs to its symbol and is shared by all its uses,
// while each use gives its copy an own position and may convert it or move it into another node.
TPSExprPtr Clone(const TPSExpr &e)
{
    auto c = std::make_unique<TPSExpr>();
    c->Kind = e.Kind;
    c->Type = e.Type;
    c->Pos = e.Pos;
    c->Value = e.Value;
    c->Slot = e.Slot;
    c->Op = e.Op;
    c->Intrinsic = e.Intrinsic;
    c->Routine = e.Routine;
    c->Method = e.Method;
    c->Property = e.Property;
    c->Const = e.Const;
    c->HasCall = e.HasCall;
    for (const auto &a : e.Args)
        c->Args.push_back(Clone(*a));
    return c;
}

// Accepts plain constants, nil, and sets built from them. Arithmetic needs no case here: 2 + 3 has
// already been folded to a constant node, and an operator node that is still there means the value
// is not known yet.
bool IsConstTree(const TPSExpr &e)
{
    if (e.Kind == TPSExprKind::Constant || e.Kind == TPSExprKind::Nil)
        return true;
    if (e.Kind == TPSExprKind::SetBuild || e.Kind == TPSExprKind::Range) {
        for (const auto &a : e.Args)
            if (!IsConstTree(*a))
                return false;
        return true;
    }
    return false;
}

// Completes each node for the run time: constants as run-time values, and whether the subtree calls anything.
bool FillConstants(TPSExpr &e)
{
    // Currency is held as a whole number of ten-thousandths, so it goes to the integer field
    // together with the ordinals and not to the real one.
    if (e.Kind == TPSExprKind::Constant) {
        const TPSType *t = e.Type;
        if (t->IsOrdinal() || t->Base == TPSBaseType::Currency)
            e.Const.I = e.Value.toLongLong();
        else if (t->IsReal())
            e.Const.R = e.Value.toDouble();
        else if (t->Base == TPSBaseType::String)
            e.Const.S = e.Value.toString();
    }
    // Intrinsics count as calls as well, so a subtree is marked as free of calls only when it has
    // none of these four kinds.
    e.HasCall = e.Kind == TPSExprKind::Call || e.Kind == TPSExprKind::MethodCall ||
                e.Kind == TPSExprKind::PropertyGet || e.Kind == TPSExprKind::Intrinsic;
    // The recursive call stands on the left of the || on purpose. The other way round, the first
    // argument with a call would cut off the walk, and the constants in later arguments would stay
    // unfilled.
    for (auto &a : e.Args)
        e.HasCall = FillConstants(*a) || e.HasCall;
    return e.HasCall;
}

// Null is allowed because a Body list may hold empty places, for example for an if without else or
// a case without else.
void FillConstants(TPSStmt *s)
{
    if (!s)
        return;
    for (auto &e : s->Exprs)
        FillConstants(*e);
    for (auto &b : s->Body)
        FillConstants(b.get());
    for (auto &br : s->Branches) {
        for (auto &l : br.Labels) {
            // Labels lie outside the statement's Exprs and would be missed without this step. High
            // is null for a label that is a single value.
            FillConstants(*l.Low);
            if (l.High)
                FillConstants(*l.High);
        }
        FillConstants(br.Body.get());
    }
    for (auto &h : s->Handlers)
        FillConstants(h.Body.get());
}

} // namespace

// The working state of the compiler together with the recursive-descent parser. Begin starts a
// run, the Reg functions add host declarations to it, Run parses the script, and TakeProgram hands
// the result over. The parse functions share the token queue, the scope stack and the current
// procedure.
class TPSCompiler::TImpl
{
public:
    explicit TImpl(TPSCompiler &owner) : FOwner(owner) {}

    void Begin();
    void Run(const QString &script);
    // Moves the program out and leaves the member null. Compile also calls this after an error,
    // just to drop what was built so far.
    std::shared_ptr<TPSProgram> TakeProgram() { return std::move(FProg); }

    // Registration.
    const TPSType *RegType(const QString &name, const QString &declaration);
    bool RegConstant(const QString &name, const QString &typeName, const QVariant &value);
    bool RegVariable(const QString &name, const QString &typeName);
    const TPSRoutine *RegFunction(const QString &declaration, TPSNativeFunction binding);
    TPSClass *RegClass(const QString &name, const QString &ancestor);
    const TPSMethod *RegMethod(TPSClass *cls, const QString &declaration, TPSNativeFunction binding, bool ctor);
    TPSProperty *RegProperty(TPSClass *cls, const QString &name, const QString &typeName, bool canRead, bool canWrite,
                             const QString &indexParams, bool isDefault);
    const TPSType *LookupType(const QString &name) const;

    std::vector<TPSMessage> Messages;
    // Holds the first registration failure of a run; later ones do not replace it, since they are
    // often consequences of the first.
    std::optional<EPSCompileError> RegistrationError;

private:
    // --- tokens ---
    const TPSToken &Peek(int ahead = 0);
    TPSToken Take();
    bool IsAt(const char *word) { return Peek().Is(word); }
    bool Accept(const char *word);
    TPSToken Expect(const char *word);
    TPSToken ExpectIdentifier();
    bool AcceptIdentifier(const char *word);

    // --- scopes ---
    TSymbol *Find(const QString &name);
    void Declare(TSymbol sym);
    void CheckUnique(const QString &name, const TPSSourcePos &pos);
    TPSType *NewType(TPSBaseType base, const QString &name = {});
    void DeclareBuiltins();

    // --- registration helper: parse a text with the compiler's own parser ---
    template <typename F> bool ParseText(const QString &text, const QString &what, F &&body);

    // --- types ---
    const TPSType *ParseType(bool inParams = false);
    const TPSType *ParseOrdinalIndex();
    const TPSType *ParseSubrange();
    const TPSType *ParseRecord();
    const TPSType *SetOf(const TPSType *element, const TPSSourcePos &pos);
    // Gives a literal the smallest of the two types that holds it: 2147483647 is Integer,
    // 2147483648 is Int64.
    const TPSType *IntegerType(qint64 v) const { return (v >= INT32_MIN && v <= INT32_MAX) ? FInteger : FInt64; }

    // --- declarations ---
    void ParseProgram();
    void ParseDeclarations(bool global);
    void ParseConstSection();
    void ParseTypeSection();
    void ParseVarSection(bool global);
    void ParseUses();
    std::vector<TPSParam> ParseParams(std::vector<TPSSourcePos> *positions = nullptr);
    // With nameOnly the parameters and the result may be missing from the heading, which a
    // routine's implementation may do after a forward declaration. The caller then judges what was
    // left out.
    void ParseHeading(TPSRoutine &r, bool isFunction, bool nameOnly, std::vector<TPSSourcePos> *paramPos);
    void ParseRoutine();
    void SkipRoutineDirectives(bool registration);

    // --- statements ---
    TPSStmtPtr ParseCompound();
    TPSStmtPtr ParseStatement();
    void ParseStatementList(std::vector<TPSStmtPtr> &list, const char *terminator1, const char *terminator2 = nullptr);
    // A positioned statement gets an entry in the procedure's Positions list and keeps the index.
    // Compound blocks and empty statements pass false, so the list holds just statements that do
    // something themselves.
    TPSStmtPtr NewStmt(TPSStmtKind kind, const TPSSourcePos &pos, bool positioned = true);
    TPSStmtPtr ParseIf(const TPSSourcePos &pos);
    TPSStmtPtr ParseCase(const TPSSourcePos &pos);
    TPSStmtPtr ParseFor(const TPSSourcePos &pos);
    TPSStmtPtr ParseTry(const TPSSourcePos &pos);
    TPSStmtPtr ParseRaise(const TPSSourcePos &pos);
    TPSStmtPtr ParseSimpleStatement();

    // --- expressions ---
    TPSExprPtr ParseExpression();
    TPSExprPtr ParseSimpleExpression();
    TPSExprPtr ParseTerm();
    TPSExprPtr ParseFactor();
    TPSExprPtr ParseDesignator(const TPSToken &name);
    TPSExprPtr ParseSelectors(TPSExprPtr e);
    TPSExprPtr ParseMember(TPSExprPtr object, const TPSToken &name);
    TPSExprPtr ParseSetConstructor(const TPSSourcePos &pos, const TPSType *elementHint);
    TPSExprPtr ParseArrayArgument(const TPSType *formal);
    TPSExprPtr ParseIntrinsic(TPSIntrinsic which, const TPSToken &name);
    TPSExprPtr ParseTypeCast(const TPSType *target, const TPSSourcePos &pos);
    TPSExprPtr ParseConstExpression();
    std::optional<TPSOp> OperatorAt(const TOperatorTable &table);
    TPSExprPtr ClassTest(TPSExprKind kind, TPSExprPtr object);
    void ParseArguments(const std::vector<TPSParam> &params, std::vector<TPSExprPtr> &args, const char *open,
                        const char *close, const TPSSourcePos &pos);
    TPSExprPtr CheckArgument(const TPSParam &formal, TPSExprPtr actual);
    TPSExprPtr Binary(TPSOp op, TPSExprPtr l, TPSExprPtr r, const TPSSourcePos &pos);
    TPSExprPtr Unary(TPSOp op, TPSExprPtr e, const TPSSourcePos &pos);
    TPSExprPtr FoldBinary(TPSOp op, TPSExprPtr l, TPSExprPtr r, const TPSType *type, const TPSSourcePos &pos);
    TPSExprPtr RequireValue(TPSExprPtr e);
    TPSExprPtr RequireBoolean(TPSExprPtr e);
    TPSExprPtr RequireOrdinal(TPSExprPtr e);

    // --- type rules ---
    bool Assignable(const TPSType *target, const TPSExpr &source) const;
    bool SameType(const TPSType *a, const TPSType *b) const;
    bool OrdinalFamilyMatch(const TPSType *a, const TPSType *b) const;
    TPSExprPtr ConvertTo(TPSExprPtr e, const TPSType *target, const TPSSourcePos &pos);
    TPSExprPtr ConvertConstant(TPSExprPtr e, const TPSType *target);
    const TPSType *NumericResult(const TPSType *a, const TPSType *b) const;
    void CheckAssignable(const TPSExpr &target, const TPSSourcePos &pos, bool forVarArgument);
    void MarkResultAssigned(const TPSExpr &target);
    const TPSExpr *RootOf(const TPSExpr &e) const;
    // Reduces a subrange to the type it was cut from and returns other types as they are, so that
    // two subranges of one enumeration can be compared by their host.
    const TPSType *Ordinal(const TPSType *t) const { return t->Host ? t->Host : t; }

    // --- procedures ---
    int AddLocal(const QString &name, const TPSType *type, const TPSSourcePos &pos);
    void FinishRoutineChecks(const TPSSourcePos &endPos);
    void Hint(TPSMessageKind kind, const TPSSourcePos &pos, const QString &text);

    TPSCompiler &FOwner;
    std::shared_ptr<TPSProgram> FProg;
    std::unique_ptr<TPSScanner> FScanner;
    // Tokens that were read from the scanner but not consumed. In a deque, adding at the end
    // leaves references to earlier elements valid, so a reference from Peek() survives a following
    // Peek(1). It ends when Take removes the token.
    std::deque<TPSToken> FAhead;
    // The token consumed last. Its position serves where the caller no longer has the token, such
    // as the end of a routine or the else of a case.
    TPSToken FLast;
    /// 0: built-ins and registrations; 1: the script's globals; 2 and up: a routine and handler scopes.
    std::vector<TScope> FScopes;

    // Receives the locals and positions of whatever is being parsed. Outside a routine it is
    // procedure 0, the main block.
    TPSProcedure *FProc = nullptr;
    // Null while the main block is parsed, so a test for a result must check this pointer first.
    const TPSRoutine *FRoutine = nullptr;
    bool FResultAssigned = false;
    // The number of loops around the current statement; Break and Continue need at least one.
    int FLoopDepth = 0;
    /// Statements and expressions inside each other, bounded so that no text can exhaust the stack.
    int FNesting = 0;
    // Parentheses, operands, types and statements all add to the same count, so one source-level
    // nesting can use up several steps of it.
    static constexpr int MaxNesting = 500;
    // Counts one level up for the life of a parse function. When the constructor throws, the
    // destructor does not run, so that single step stays counted until Begin sets the number back
    // to zero.
    struct TNestingGuard
    {
        TNestingGuard(TImpl &impl, const TPSSourcePos &pos) : Impl(impl)
        {
            if (++Impl.FNesting > MaxNesting)
                Fail(pos, Msg(PSText::NestedTooDeeply));
        }
        ~TNestingGuard() { --Impl.FNesting; }
        TImpl &Impl;
    };
    // The number of except parts around the current statement. A raise without an object is
    // allowed only when it is above zero.
    int FHandlerDepth = 0;
    /// Running for variables: (global, slot).
    QSet<QPair<bool, int>> FForVariables;
    QString FLastName;

    // Built-in types.
    const TPSType *FInteger = nullptr, *FInt64 = nullptr, *FCardinal = nullptr, *FBoolean = nullptr, *FChar = nullptr,
                  *FString = nullptr, *FExtended = nullptr, *FCurrency = nullptr, *FVariant = nullptr, *FNil = nullptr,
                  *FEmptySet = nullptr, *FDouble = nullptr, *FArrayOfConst = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
// Tokens

const TPSToken &TPSCompiler::TImpl::Peek(int ahead)
{
    // Reads just as far as asked, so the scanner does not run ahead of the parser without need.
    while (static_cast<int>(FAhead.size()) <= ahead)
        FAhead.push_back(FScanner->Next());
    return FAhead[ahead];
}

// Returns a copy, because the token in the queue is destroyed here. Callers that hold a reference
// from Peek must copy what they need before this call.
TPSToken TPSCompiler::TImpl::Take()
{
    Peek();
    FLast = FAhead.front();
    FAhead.pop_front();
    return FLast;
}

bool TPSCompiler::TImpl::Accept(const char *word)
{
    if (!IsAt(word))
        return false;
    Take();
    return true;
}

// Reports the error at the token that stands in the way, not at the one before it.
TPSToken TPSCompiler::TImpl::Expect(const char *word)
{
    if (!IsAt(word))
        Fail(Peek().Pos, Msg(PSText::Expected).arg(QString::fromLatin1(word).toUpper(), Peek().Describe()));
    return Take();
}

TPSToken TPSCompiler::TImpl::ExpectIdentifier()
{
    if (Peek().Kind != TPSTokenKind::Identifier)
        Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("Identifier"), Peek().Describe()));
    return Take();
}

// For words that have a meaning in one place but are ordinary identifiers elsewhere, such as out
// and forward. Scripts can still use them as names.
bool TPSCompiler::TImpl::AcceptIdentifier(const char *word)
{
    if (Peek().Kind == TPSTokenKind::Identifier && Peek().Lower == QLatin1String(word)) {
        Take();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Scopes and built-in types

TSymbol *TPSCompiler::TImpl::Find(const QString &name)
{
    // Scopes store lower-case keys because Pascal names ignore case; the spelling of the
    // declaration stays in the symbol.
    const QString key = name.toLower();
    // Looks from the innermost scope outwards, so a local hides a global, and a global hides a
    // built-in or registered name. The pointer leads into the hash and holds until that scope
    // changes.
    for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
        auto found = it->find(key);
        if (found != it->end())
            return &found.value();
    }
    return nullptr;
}

// Looks at the innermost scope alone. A script may therefore redefine a host name, which lives one
// scope further out, but may not declare a name of its own twice.
void TPSCompiler::TImpl::CheckUnique(const QString &name, const TPSSourcePos &pos)
{
    if (FScopes.back().contains(name.toLower()))
        Fail(pos, Msg(PSText::IdentifierRedeclared).arg(name));
}

void TPSCompiler::TImpl::Declare(TSymbol sym)
{
    CheckUnique(sym.Name, sym.Pos);
    FScopes.back().insert(sym.Name.toLower(), std::move(sym));
}

TPSType *TPSCompiler::TImpl::NewType(TPSBaseType base, const QString &name)
{
    auto t = std::make_unique<TPSType>();
    t->Base = base;
    t->Name = name;
    // The program keeps the types behind unique pointers, so this address stays valid while the
    // list grows. Other types, symbols and nodes refer to it without owning it.
    TPSType *raw = t.get();
    FProg->Types.push_back(std::move(t));
    return raw;
}

void TPSCompiler::TImpl::DeclareBuiltins()
{
    struct TOrdinal
    {
        const char *Name;
        TPSBaseType Base;
        qint64 Low, High;
    };
    // The bounds serve more than High and Low: constant conversions, set sizes and subranges are
    // checked against them too.
    static const TOrdinal ordinals[] = {
        {"Byte", TPSBaseType::Byte, 0, 255},
        {"ShortInt", TPSBaseType::ShortInt, -128, 127},
        {"Word", TPSBaseType::Word, 0, 65535},
        {"SmallInt", TPSBaseType::SmallInt, -32768, 32767},
        {"Integer", TPSBaseType::Integer, INT32_MIN, INT32_MAX},
        {"Cardinal", TPSBaseType::Cardinal, 0, UINT32_MAX},
        {"Int64", TPSBaseType::Int64, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
        {"Boolean", TPSBaseType::Boolean, 0, 1},
        {"Char", TPSBaseType::Char, 0, 65535},
    };
    auto declareType = [this](const QString &name, const TPSType *t) {
        TSymbol s;
        s.Kind = TSymbolKind::Type;
        s.Name = name;
        s.Type = t;
        Declare(s);
    };
    for (const TOrdinal &o : ordinals) {
        TPSType *t = NewType(o.Base, QString::fromLatin1(o.Name));
        t->Low = o.Low;
        t->High = o.High;
        declareType(t->Name, t);
        if (o.Base == TPSBaseType::Boolean)
            t->EnumNames = QStringList{QStringLiteral("False"), QStringLiteral("True")};
    }
    // The rules below compare types by address, so these members must hold the very objects that
    // were just declared.
    FInteger = LookupType(QStringLiteral("Integer"));
    FInt64 = LookupType(QStringLiteral("Int64"));
    FCardinal = LookupType(QStringLiteral("Cardinal"));
    FBoolean = LookupType(QStringLiteral("Boolean"));
    FChar = LookupType(QStringLiteral("Char"));
    // An alias is the same type object under a second name. Longint and Integer are thus identical
    // to SameType, also for var parameters, which allow no conversion.
    declareType(QStringLiteral("Longint"), FInteger);
    declareType(QStringLiteral("LongWord"), FCardinal);
    declareType(QStringLiteral("AnsiChar"), FChar);
    FString = NewType(TPSBaseType::String, QStringLiteral("string"));
    declareType(QStringLiteral("string"), FString);
    declareType(QStringLiteral("UnicodeString"), FString);
    declareType(QStringLiteral("AnsiString"), FString);
    declareType(QStringLiteral("WideString"), FString);
    declareType(QStringLiteral("Single"), NewType(TPSBaseType::Single, QStringLiteral("Single")));
    FDouble = NewType(TPSBaseType::Double, QStringLiteral("Double"));
    declareType(QStringLiteral("Double"), FDouble);
    // Extended is a double here: scripts get no more precision than a double gives.
    FExtended = NewType(TPSBaseType::Extended, QStringLiteral("Extended"));
    declareType(QStringLiteral("Extended"), FExtended);
    declareType(QStringLiteral("TDateTime"), NewType(TPSBaseType::DateTime, QStringLiteral("TDateTime")));
    FCurrency = NewType(TPSBaseType::Currency, QStringLiteral("Currency"));
    declareType(QStringLiteral("Currency"), FCurrency);
    FVariant = NewType(TPSBaseType::Variant, QStringLiteral("Variant"));
    declareType(QStringLiteral("Variant"), FVariant);
    // The types of nil, of the empty set and of an array of const parameter get no symbol. A
    // script cannot name them; the parser hands them out where the matching syntax appears.
    FNil = NewType(TPSBaseType::Nil, QStringLiteral("nil"));
    // Has no element type. The set rules compare with this address before they look at Element,
    // which is what lets [] go together with every set type.
    FEmptySet = NewType(TPSBaseType::Set);
    FArrayOfConst = NewType(TPSBaseType::ArrayOfConst);

    auto declareConst = [this](const QString &name, const TPSType *t, const QVariant &v) {
        auto e = MakeExpr(TPSExprKind::Constant, t, {});
        e->Value = v;
        TSymbol s;
        s.Kind = TSymbolKind::Constant;
        s.Name = name;
        s.Type = t;
        s.Value = std::shared_ptr<const TPSExpr>(std::move(e));
        Declare(s);
    };
    // Boolean values are ordinals like the rest, so they are stored as the numbers 0 and 1 in a
    // 64-bit variant, the form the folding code reads.
    declareConst(QStringLiteral("False"), FBoolean, qint64(0));
    declareConst(QStringLiteral("True"), FBoolean, qint64(1));
    declareConst(QStringLiteral("MaxInt"), FInteger, qint64(INT32_MAX));
}

const TPSType *TPSCompiler::TImpl::LookupType(const QString &name) const
{
    const QString key = name.toLower();
    for (auto it = FScopes.rbegin(); it != FScopes.rend(); ++it) {
        auto found = it->find(key);
        // The nearest symbol decides even when it is no type: a variable called Word hides the
        // type Word, and the answer is null rather than the type further out.
        if (found != it->end())
            return found->Kind == TSymbolKind::Type ? found->Type : nullptr;
    }
    return nullptr;
}

// Must run before any registration, because it creates the program, the outermost scope and the
// built-in types that the declaration texts refer to. What an earlier run left in these is thrown
// away.
void TPSCompiler::TImpl::Begin()
{
    FProg = std::make_shared<TPSProgram>();
    FScopes.clear();
    FScopes.emplace_back();
    FNesting = 0;
    Messages.clear();
    RegistrationError.reset();
    FAhead.clear();
    FScanner.reset();
    DeclareBuiltins();
    // The main block takes place 0 of the procedure list before any routine is added; Run and
    // ParseProgram fetch it from the front.
    auto main = std::make_unique<TPSProcedure>();
    main->Number = 0;
    main->ExportName = QStringLiteral("(main)");
    FProg->Procedures.push_back(std::move(main));
}

// ---------------------------------------------------------------------------------------------------------
// Registration: every declaration text goes through the compiler's own parser.

template <typename F> bool TPSCompiler::TImpl::ParseText(const QString &text, const QString &what, F &&body)
{
    // The scanner and the look-ahead are put aside and brought back below. Every compile error is
    // caught in between, so the old state returns on failure as well.
    auto savedScanner = std::move(FScanner);
    auto savedAhead = std::move(FAhead);
    FAhead.clear();
    FScanner = std::make_unique<TPSScanner>(text, TPSScanner::TNeedFile(), QStringList());
    bool ok = true;
    try {
        body();
        // Text left over after the declaration is an error, so a heading with something extra
        // behind it is not accepted in part.
        if (Peek().Kind != TPSTokenKind::EndOfFile)
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("end of declaration"), Peek().Describe()));
    } catch (const EPSCompileError &e) {
        ok = false;
        // The position is left empty because it would point into the registration text and not
        // into the script; the message names the declaration instead.
        if (!RegistrationError)
            RegistrationError = EPSCompileError{TPSSourcePos{}, Msg(PSText::InvalidRegistration).arg(what, e.Text)};
    }
    FScanner = std::move(savedScanner);
    FAhead = std::move(savedAhead);
    return ok;
}

const TPSType *TPSCompiler::TImpl::RegType(const QString &name, const QString &declaration)
{
    const TPSType *result = nullptr;
    ParseText(declaration, name, [&] {
        const TPSType *t = ParseType();
        // A type that already has a name keeps it, so registering an alias of Integer does not
        // rename Integer in later error messages.
        if (t->Name.isEmpty())
            const_cast<TPSType *>(t)->Name = name; // a type made by this declaration takes its name
        TSymbol s;
        s.Kind = TSymbolKind::Type;
        s.Name = name;
        s.Type = t;
        Declare(s);
        result = t;
    });
    return result;
}

bool TPSCompiler::TImpl::RegConstant(const QString &name, const QString &typeName, const QVariant &value)
{
    return ParseText(typeName, name, [&] {
        const TPSType *t = ParseType();
        auto e = MakeExpr(TPSExprKind::Constant, t, {});
        // The value is brought into the form the compiler keeps for each kind of type. Currency
        // counts ten-thousandths, so 1.5 is stored as 15000. Types outside these four groups
        // cannot have a registered constant.
        if (t->IsOrdinal())
            e->Value = value.toLongLong();
        else if (t->IsReal())
            e->Value = value.toDouble();
        else if (t->Base == TPSBaseType::Currency)
            e->Value = PSRoundHalfEven(value.toDouble() * 10000.0);
        else if (t->Base == TPSBaseType::String)
            e->Value = value.toString();
        else
            Fail({}, Msg(PSText::ConstantExpected));
        TSymbol s;
        s.Kind = TSymbolKind::Constant;
        s.Name = name;
        s.Type = t;
        s.Value = std::shared_ptr<const TPSExpr>(std::move(e));
        Declare(s);
        // The program keeps its own list of registered constants, since the scopes belong to the
        // compiler and are not handed over.
        FProg->Constants.push_back(TPSProgram::TConstant{name, t, s.Value->Value});
    });
}

bool TPSCompiler::TImpl::RegVariable(const QString &name, const QString &typeName)
{
    return ParseText(typeName, name, [&] {
        const TPSType *t = ParseType();
        TSymbol s;
        s.Kind = TSymbolKind::Variable;
        s.Name = name;
        s.Type = t;
        s.Global = true;
        // The slot is the index the variable will get when it is added to the list below. Declare
        // comes in between and may throw; nothing has been added then, and the next variable gets
        // the same number.
        s.Slot = static_cast<int>(FProg->Globals.size());
        Declare(s);
        TPSVariable v;
        v.Name = name;
        v.Type = t;
        v.IsRegistered = true;
        FProg->Globals.push_back(v);
    });
}

const TPSRoutine *TPSCompiler::TImpl::RegFunction(const QString &declaration, TPSNativeFunction binding)
{
    const TPSRoutine *result = nullptr;
    ParseText(declaration, declaration.trimmed(), [&] {
        const bool isFunction = IsAt("function");
        if (!isFunction && !IsAt("procedure"))
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("PROCEDURE"), Peek().Describe()));
        // Consumes the word that was just examined, so ParseHeading starts at the routine's name.
        // A text without procedure or function in front fails before anything is created.
        Take();
        auto r = std::make_unique<TPSRoutine>();
        ParseHeading(*r, isFunction, false, nullptr);
        SkipRoutineDirectives(true);
        r->Binding = std::move(binding);
        TSymbol s;
        s.Kind = TSymbolKind::Routine;
        s.Name = r->Name;
        // The symbol points at the object inside the unique pointer. Moving that pointer into the
        // program's list afterwards does not move the object, so the address stays good.
        s.Routine = r.get();
        s.Pos = r->Pos;
        Declare(s);
        result = r.get();
        FProg->Routines.push_back(std::move(r));
    });
    return result;
}

TPSClass *TPSCompiler::TImpl::RegClass(const QString &name, const QString &ancestor)
{
    TPSClass *result = nullptr;
    ParseText(name, name, [&] {
        const TPSToken id = ExpectIdentifier();
        const TPSClass *parent = nullptr;
        if (!ancestor.isEmpty()) {
            // The ancestor must be registered already. A missing one and one that is no class give
            // different messages, and both end up as the registration error.
            const TPSType *a = LookupType(ancestor);
            if (!a)
                Fail(id.Pos, Msg(PSText::UnknownIdentifier).arg(ancestor));
            if (a->Base != TPSBaseType::Class)
                Fail(id.Pos, Msg(PSText::ClassExpected));
            parent = a->Class;
        }
        auto c = std::make_unique<TPSClass>();
        c->Name = id.Text;
        c->Ancestor = parent;
        // The class and its type refer to each other: the type is what expressions carry, the
        // class holds the members.
        TPSType *t = NewType(TPSBaseType::Class, id.Text);
        t->Class = c.get();
        c->Type = t;
        TSymbol s;
        s.Kind = TSymbolKind::Type;
        s.Name = id.Text;
        s.Type = t;
        Declare(s);
        result = c.get();
        FProg->Classes.push_back(std::move(c));
    });
    return result;
}

const TPSMethod *TPSCompiler::TImpl::RegMethod(TPSClass *cls, const QString &declaration, TPSNativeFunction binding,
                                               bool ctor)
{
    // Registering the class has failed in that case and has recorded its error, so its members can
    // be skipped without a second report.
    if (!cls)
        return nullptr;
    const TPSMethod *result = nullptr;
    ParseText(declaration, cls->Name + QLatin1Char('.') + declaration.trimmed(), [&] {
        bool isFunction = IsAt("function");
        if (!isFunction && !IsAt("procedure") && !IsAt("constructor"))
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("PROCEDURE"), Peek().Describe()));
        // Either the word constructor or the caller's flag makes a constructor, so AddConstructor
        // also takes a heading that begins with procedure.
        const bool isCtor = ctor || IsAt("constructor");
        Take();
        auto m = std::make_unique<TPSMethod>();
        ParseHeading(m->Signature, isFunction, false, nullptr);
        SkipRoutineDirectives(true);
        m->IsConstructor = isCtor;
        // A constructor's heading names no result; the class type is filled in here. ParseMember
        // later replaces it by the class that was named in the script.
        if (isCtor)
            m->Signature.Result = cls->Type;
        m->Signature.Binding = std::move(binding);
        result = m.get();
        cls->Methods.push_back(std::move(m));
    });
    return result;
}

TPSProperty *TPSCompiler::TImpl::RegProperty(TPSClass *cls, const QString &name, const QString &typeName, bool canRead,
                                             bool canWrite, const QString &indexParams, bool isDefault)
{
    if (!cls)
        return nullptr;
    TPSProperty *result = nullptr;
    // Index parameters and type are joined into one text, such as (Index: Integer) string, so that
    // a single parse covers both and one error report names the property.
    const QString text = indexParams.isEmpty() ? typeName : QStringLiteral("(%1) %2").arg(indexParams, typeName);
    ParseText(text, cls->Name + QLatin1Char('.') + name, [&] {
        auto p = std::make_unique<TPSProperty>();
        p->Name = name;
        if (!indexParams.isEmpty())
            p->IndexParams = ParseParams();
        p->Type = ParseType();
        p->CanRead = canRead;
        p->CanWrite = canWrite;
        if (isDefault)
            cls->DefaultProperty = name;
        result = p.get();
        cls->Properties.push_back(std::move(p));
    });
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Types

const TPSType *TPSCompiler::TImpl::SetOf(const TPSType *element, const TPSSourcePos &pos)
{
    // The test for an ordinal and for Char goes by the host, while the bounds come from the
    // element itself. So set of Integer is too large, but set of 1..10 is accepted.
    const TPSType *host = Ordinal(element);
    if (!host->IsOrdinal())
        Fail(pos, Msg(PSText::OrdinalExpected));
    // Apart from Char, elements must lie within 0 to 255. Char is let through although its values
    // go up to 65535.
    if (host->Base != TPSBaseType::Char && (element->Low < 0 || element->High > 255))
        Fail(pos, Msg(PSText::SetTooLarge));
    TPSType *t = NewType(TPSBaseType::Set);
    // The element is kept as it was written, as a subrange where it is one; OrdinalFamilyMatch
    // goes back to the host when two sets are compared.
    t->Element = element;
    return t;
}

const TPSType *TPSCompiler::TImpl::ParseSubrange()
{
    const TPSSourcePos pos = Peek().Pos;
    TPSExprPtr low = ParseConstExpression();
    Expect("..");
    TPSExprPtr high = ParseConstExpression();
    // Both ends must be folded ordinals of one family: 'a'..'z' and 1..10 pass, 1..'z' fails.
    if (low->Kind != TPSExprKind::Constant || high->Kind != TPSExprKind::Constant || !low->Type->IsOrdinal() ||
        !OrdinalFamilyMatch(low->Type, high->Type))
        Fail(pos, Msg(PSText::OrdinalExpected));
    const qint64 lo = low->Value.toLongLong();
    const qint64 hi = high->Value.toLongLong();
    if (lo > hi)
        Fail(pos, Msg(PSText::LowGreaterThanHigh));
    const TPSType *host = Ordinal(low->Type);
    // For integers the bounds pick the host, whatever types the two constants had: 1..10 belongs
    // to Integer, and 1..3000000000 to Int64.
    if (host->IsInteger())
        host = FInteger->Low <= lo && hi <= FInteger->High ? FInteger : FInt64;
    TPSType *t = NewType(host->Base);
    t->Host = host;
    t->Low = lo;
    t->High = hi;
    // A subrange of an enumeration keeps the full list of names, because its values still count
    // from the start of the host.
    t->EnumNames = host->EnumNames;
    return t;
}

const TPSType *TPSCompiler::TImpl::ParseOrdinalIndex()
{
    const TPSToken &tok = Peek();
    // A name followed by two dots is the lower bound of a subrange, so it must not be taken for a
    // type here. Looking one token further settles this before anything is consumed.
    if (tok.Kind == TPSTokenKind::Identifier && !Peek(1).Is("..")) {
        if (const TPSType *t = LookupType(tok.Text)) {
            Take();
            if (!t->IsOrdinal())
                Fail(tok.Pos, Msg(PSText::OrdinalExpected));
            return t;
        }
    }
    return ParseSubrange();
}

const TPSType *TPSCompiler::TImpl::ParseRecord()
{
    TPSType *t = NewType(TPSBaseType::Record);
    while (!IsAt("end")) {
        if (IsAt("case"))
            Fail(Peek().Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Variant records")));
        std::vector<TPSToken> names{ExpectIdentifier()};
        while (Accept(","))
            names.push_back(ExpectIdentifier());
        Expect(":");
        // The type is parsed once for all names before it, so the fields in X, Y: Integer share
        // one type object.
        const TPSType *ft = ParseType();
        for (const TPSToken &n : names) {
            // Fields are added one at a time, so this also catches a name that is repeated within
            // the same group.
            if (t->FieldIndex(n.Text) >= 0)
                Fail(n.Pos, Msg(PSText::IdentifierRedeclared).arg(n.Text));
            t->Fields.push_back(TPSType::TField{n.Text, ft});
        }
        // The last field may do without its semicolon; the loop then leaves the check for end to
        // Expect.
        if (!Accept(";"))
            break;
    }
    Expect("end");
    return t;
}

const TPSType *TPSCompiler::TImpl::ParseType(bool inParams)
{
    const TPSToken tok = Peek();
    const TNestingGuard nesting(*this, tok.Pos);
    Accept("packed");
    if (Peek().Is("(")) {
        Take();
        // The elements become constants of the surrounding scope as they are read, numbered from
        // 0: in (Red, Green) Green has the value 1. A name that already exists in that scope
        // fails.
        TPSType *t = NewType(TPSBaseType::Enum);
        for (;;) {
            const TPSToken n = ExpectIdentifier();
            t->EnumNames << n.Text;
            auto e = MakeExpr(TPSExprKind::Constant, t, n.Pos);
            e->Value = qint64(t->EnumNames.size() - 1);
            TSymbol s;
            s.Kind = TSymbolKind::Constant;
            s.Name = n.Text;
            s.Type = t;
            s.Pos = n.Pos;
            s.Value = std::shared_ptr<const TPSExpr>(std::move(e));
            Declare(s);
            if (!Accept(","))
                break;
        }
        Expect(")");
        t->Low = 0;
        t->High = t->EnumNames.size() - 1;
        return t;
    }
    if (Accept("set")) {
        Expect("of");
        const TPSSourcePos pos = Peek().Pos;
        return SetOf(ParseOrdinalIndex(), pos);
    }
    if (Accept("array")) {
        if (Accept("[")) {
            // Several index types are shorthand for nested arrays. They are applied from last to
            // first, so array[1..3, 0..1] of Byte becomes an array 1..3 whose elements are arrays
            // 0..1 of Byte.
            std::vector<const TPSType *> dims{ParseOrdinalIndex()};
            while (Accept(","))
                dims.push_back(ParseOrdinalIndex());
            Expect("]");
            Expect("of");
            const TPSType *element = ParseType();
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                TPSType *a = NewType(TPSBaseType::StaticArray);
                // The bounds are copied from the index type to the array, where Length, High and
                // Low read them.
                a->IndexType = *it;
                a->Low = (*it)->Low;
                a->High = (*it)->High;
                a->Element = element;
                element = a;
            }
            return element;
        }
        Expect("of");
        // Only in a parameter list does array of const have a meaning; elsewhere the word const
        // fails as an element type.
        if (inParams && Accept("const"))
            return FArrayOfConst;
        const TPSType *element = ParseType();
        // The same words give two types: in a parameter list an open array, which accepts static
        // and dynamic arrays of the element, and elsewhere a dynamic array.
        TPSType *a = NewType(inParams ? TPSBaseType::OpenArray : TPSBaseType::DynArray);
        a->Element = element;
        return a;
    }
    if (Accept("record"))
        return ParseRecord();
    if (tok.Is("class") || tok.Is("object"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Script-declared classes")));
    if (tok.Is("interface"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Interfaces")));
    if (tok.Is("^"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Pointers")));
    if (tok.Is("procedure") || tok.Is("function"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Procedural types")));
    if (tok.Is("file"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("File types")));
    if (Accept("string")) {
        if (Accept("[")) { // a short string's length changes nothing here
            ParseConstExpression();
            Expect("]");
        }
        return FString;
    }
    if (tok.Kind == TPSTokenKind::Identifier && !Peek(1).Is("..")) {
        if (const TPSType *t = LookupType(tok.Text)) {
            Take();
            return t;
        }
        // A known name that is no type goes on to the subrange, as in First..Last with constants.
        // An unknown one is reported here, where the message can name it.
        if (!Find(tok.Text))
            Fail(tok.Pos, Msg(PSText::UnknownIdentifier).arg(tok.Text));
    }
    if (tok.Kind == TPSTokenKind::Identifier || tok.Kind == TPSTokenKind::Integer || tok.Kind == TPSTokenKind::String ||
        tok.Is("-") || tok.Is("("))
        return ParseSubrange();
    Fail(tok.Pos, Msg(PSText::Expected).arg(QStringLiteral("Type"), tok.Describe()));
}

// ---------------------------------------------------------------------------------------------------------
// Declarations

void TPSCompiler::TImpl::Run(const QString &script)
{
    FScanner = std::make_unique<TPSScanner>(script, FOwner.OnNeedFile, FOwner.Defines);
    FAhead.clear();
    // The script's own globals get a scope above the registrations, which is why a script may
    // declare a name that the host has used already.
    FScopes.emplace_back();
    FProc = FProg->Procedures.front().get();
    FRoutine = nullptr;
    ParseProgram();
    // Runs when all bodies are complete, because folding and conversion still replace nodes while
    // the parse is going on.
    for (auto &p : FProg->Procedures)
        FillConstants(p->Body.get());
}

// Unit names are read and dropped. What a script can use comes from the registrations, not from
// this list.
void TPSCompiler::TImpl::ParseUses()
{
    Expect("uses");
    do {
        ExpectIdentifier();
        while (Accept(".")) // dotted unit names
            ExpectIdentifier();
        // The token after in is the unit's file name, which is dropped as well.
        if (Accept("in"))
            Take();
    } while (Accept(","));
    Expect(";");
}

void TPSCompiler::TImpl::ParseProgram()
{
    if (Accept("program")) {
        ExpectIdentifier();
        Expect(";");
    }
    if (IsAt("uses"))
        ParseUses();
    ParseDeclarations(true);
    TPSProcedure *main = FProg->Procedures.front().get();
    // A script may consist of declarations alone; it then gets an empty main block, so procedure 0
    // has a body in either case.
    if (Peek().Kind == TPSTokenKind::EndOfFile) {
        main->Body = NewStmt(TPSStmtKind::Compound, Peek().Pos, false);
    } else {
        if (!IsAt("begin"))
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("BEGIN"), Peek().Describe()));
        main->Body = ParseCompound();
        // The parse ends at this dot, so text behind it is not examined.
        Expect(".");
    }
    // Can be checked only now, since the body of a forward routine may come after any other
    // declaration.
    for (const auto &r : FProg->Routines)
        if (r->AwaitingBody)
            Fail(r->Pos, Msg(PSText::UnsatisfiedForward).arg(r->Name));
}

void TPSCompiler::TImpl::ParseDeclarations(bool global)
{
    // Sections may come in any order and repeat. The first token that opens no section ends the
    // loop and stays unread, so the caller decides whether it fits.
    for (;;) {
        const TPSToken &tok = Peek();
        if (tok.Is("const")) {
            Take();
            ParseConstSection();
        } else if (tok.Is("type")) {
            Take();
            ParseTypeSection();
        } else if (tok.Is("var")) {
            Take();
            ParseVarSection(global);
        } else if (tok.Is("procedure") || tok.Is("function")) {
            if (!global)
                Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Nested routines")));
            ParseRoutine();
        } else if (tok.Is("constructor") || tok.Is("destructor")) {
            Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Script-declared classes")));
        } else if (tok.Is("label")) {
            Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Labels")));
        } else {
            return;
        }
    }
}

void TPSCompiler::TImpl::ParseConstSection()
{
    while (Peek().Kind == TPSTokenKind::Identifier) {
        const TPSToken name = Take();
        const TPSType *declared = nullptr;
        if (Accept(":"))
            declared = ParseType();
        Expect("=");
        const TPSSourcePos pos = Peek().Pos;
        TPSExprPtr value = ParseConstExpression();
        // A typed constant takes the declared type, and an ordinal outside that type's bounds
        // fails here.
        if (declared)
            value = ConvertTo(std::move(value), declared, pos);
        // Checked a second time because a conversion that cannot be folded leaves a Convert node,
        // and such a value is not constant.
        if (!IsConstTree(*value))
            Fail(pos, Msg(PSText::ConstantExpected));
        Expect(";");
        TSymbol s;
        s.Kind = TSymbolKind::Constant;
        s.Name = name.Text;
        s.Type = value->Type;
        s.Pos = name.Pos;
        s.Value = std::shared_ptr<const TPSExpr>(std::move(value));
        // Declared after its value has been parsed, so a constant cannot refer to itself.
        Declare(s);
    }
}

void TPSCompiler::TImpl::ParseTypeSection()
{
    while (Peek().Kind == TPSTokenKind::Identifier) {
        const TPSToken name = Take();
        Expect("=");
        Accept("type");
        // Done before the type is parsed, so a repeated name is reported at that name and not
        // after an error inside the type text.
        CheckUnique(name.Text, name.Pos);
        const TPSType *t = ParseType();
        // Just an unnamed type takes the name. After type T = Integer the new name leads to the
        // type Integer, which keeps its own.
        if (t->Name.isEmpty())
            const_cast<TPSType *>(t)->Name = name.Text; // the declaration made this type: it takes the name
        Expect(";");
        TSymbol s;
        s.Kind = TSymbolKind::Type;
        s.Name = name.Text;
        s.Type = t;
        s.Pos = name.Pos;
        Declare(s);
    }
}

// The slot is the index in the procedure's list. Slots are not given back when a scope closes, so
// two exception handlers that both call their variable E get two slots.
int TPSCompiler::TImpl::AddLocal(const QString &name, const TPSType *type, const TPSSourcePos &pos)
{
    TPSVariable v;
    v.Name = name;
    v.Type = type;
    v.Pos = pos;
    FProc->Locals.push_back(v);
    return static_cast<int>(FProc->Locals.size()) - 1;
}

void TPSCompiler::TImpl::ParseVarSection(bool global)
{
    while (Peek().Kind == TPSTokenKind::Identifier) {
        std::vector<TPSToken> names{Take()};
        while (Accept(","))
            names.push_back(ExpectIdentifier());
        Expect(":");
        const TPSType *t = ParseType();
        Expect(";");
        for (const TPSToken &n : names) {
            TSymbol s;
            s.Kind = TSymbolKind::Variable;
            s.Name = n.Text;
            s.Type = t;
            s.Pos = n.Pos;
            // Comes before the variable is stored, so a repeated name does not leave an entry
            // without a symbol in the list.
            CheckUnique(n.Text, n.Pos);
            if (global) {
                s.Global = true;
                s.Slot = static_cast<int>(FProg->Globals.size());
                TPSVariable v;
                v.Name = n.Text;
                v.Type = t;
                v.Pos = n.Pos;
                FProg->Globals.push_back(v);
            } else {
                // Locals are numbered after the parameters and Result, which ParseRoutine adds
                // before it reads the var section.
                s.Slot = AddLocal(n.Text, t, n.Pos);
                s.IsLocalVar = true;
            }
            Declare(s);
        }
    }
}

std::vector<TPSParam> TPSCompiler::TImpl::ParseParams(std::vector<TPSSourcePos> *positions)
{
    std::vector<TPSParam> params;
    // A heading without parentheses and one with an empty pair both give an empty list.
    if (!Accept("("))
        return params;
    if (Accept(")"))
        return params;
    for (;;) {
        TPSParamMode mode = TPSParamMode::Value;
        if (Accept("const"))
            mode = TPSParamMode::Const;
        else if (Accept("var"))
            mode = TPSParamMode::Var;
        else if (AcceptIdentifier("out"))
            mode = TPSParamMode::Out;
        std::vector<TPSToken> names{ExpectIdentifier()};
        while (Accept(","))
            names.push_back(ExpectIdentifier());
        Expect(":");
        // The flag makes array of an open array and allows array of const. It applies to the
        // parameter type itself, not to the types inside it.
        const TPSType *t = ParseType(true);
        for (const TPSToken &n : names) {
            // Earlier groups and earlier names of the same group are already in the list, so one
            // comparison without regard to case covers both.
            for (const TPSParam &p : params)
                if (p.Name.compare(n.Text, Qt::CaseInsensitive) == 0)
                    Fail(n.Pos, Msg(PSText::IdentifierRedeclared).arg(n.Text));
            params.push_back(TPSParam{n.Text, t, mode});
            if (positions)
                positions->push_back(n.Pos);
        }
        if (!Accept(";"))
            break;
    }
    Expect(")");
    return params;
}

void TPSCompiler::TImpl::ParseHeading(TPSRoutine &r, bool isFunction, bool nameOnly,
                                      std::vector<TPSSourcePos> *paramPos)
{
    const TPSToken name = ExpectIdentifier();
    r.Name = name.Text;
    r.Pos = name.Pos;
    // The name stands alone, as allowed in an implementation after forward. The parameters stay
    // empty, and ParseRoutine accepts that when it finds the forward declaration.
    if (nameOnly && !IsAt("(") && !IsAt(":"))
        return;
    r.Params = ParseParams(paramPos);
    if (isFunction) {
        // A function heading without a result is accepted here too; ParseRoutine reports it when
        // no forward declaration supplies the type.
        if (nameOnly && !IsAt(":"))
            return;
        Expect(":");
        r.Result = ParseType();
    }
}

void TPSCompiler::TImpl::SkipRoutineDirectives(bool registration)
{
    // These words are accepted and have no effect on the routine. The set is built once and shared
    // by all calls.
    static const QSet<QString> ignored = {
        QStringLiteral("inline"),   QStringLiteral("overload"), QStringLiteral("stdcall"), QStringLiteral("cdecl"),
        QStringLiteral("register"), QStringLiteral("pascal"),   QStringLiteral("safecall")};
    // A registration text may end right after the heading. Without a semicolon nothing more can
    // follow, and ParseText then checks that the text is at its end.
    if (registration && !Accept(";"))
        return;
    while (Peek().Kind == TPSTokenKind::Identifier && ignored.contains(Peek().Lower)) {
        Take();
        if (registration && Peek().Kind == TPSTokenKind::EndOfFile)
            return;
        Expect(";");
    }
}

void TPSCompiler::TImpl::ParseRoutine()
{
    const bool isFunction = Take().Is("function");
    // The heading goes into a local object first, because it is not yet clear whether it starts a
    // new routine or completes a forward one.
    TPSRoutine heading;
    std::vector<TPSSourcePos> paramPos;
    ParseHeading(heading, isFunction, true, &paramPos);
    Expect(";");

    TPSRoutine *routine = nullptr;
    // Looks at the current scope alone, which is the script's globals. A host routine of the same
    // name is not a forward declaration and is just hidden.
    TSymbol *existing =
        FScopes.back().contains(heading.Name.toLower()) ? &FScopes.back()[heading.Name.toLower()] : nullptr;
    if (existing && existing->Kind == TSymbolKind::Routine && existing->Routine->AwaitingBody) {
        routine = const_cast<TPSRoutine *>(existing->Routine);
        // The headings agree when the implementation leaves out parameters and result, or when
        // number, types and modes of the parameters and the result type are the same. Parameter
        // names may differ.
        const bool sameParams = [&] {
            if (paramPos.empty() && !heading.Result)
                return true; // the implementation may leave out the heading's parameters
            if (heading.Params.size() != routine->Params.size() || heading.Result != routine->Result)
                return false;
            for (size_t i = 0; i < heading.Params.size(); ++i)
                if (!SameType(heading.Params[i].Type, routine->Params[i].Type) ||
                    heading.Params[i].Mode != routine->Params[i].Mode)
                    return false;
            return true;
        }();
        if (!sameParams || (routine->Result != nullptr) != isFunction)
            Fail(heading.Pos, Msg(PSText::DeclarationDiffers).arg(heading.Name));
        // The body uses the names of its own heading, so these replace the ones from the forward
        // declaration.
        if (!paramPos.empty()) {
            for (size_t i = 0; i < heading.Params.size(); ++i)
                routine->Params[i].Name = heading.Params[i].Name;
        }
    } else {
        if (isFunction && !heading.Result)
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral(":"), FLast.Describe()));
        CheckUnique(heading.Name, heading.Pos);
        auto r = std::make_unique<TPSRoutine>(heading);
        routine = r.get();
        // The number is the place in the procedure list and must be taken before the procedure is
        // added.
        routine->Procedure = static_cast<int>(FProg->Procedures.size());
        auto proc = std::make_unique<TPSProcedure>();
        proc->Number = routine->Procedure;
        proc->ExportName = routine->Name;
        proc->Routine = routine;
        FProg->Procedures.push_back(std::move(proc));
        FProg->Routines.push_back(std::move(r));
        TSymbol s;
        s.Kind = TSymbolKind::Routine;
        s.Name = routine->Name;
        s.Routine = routine;
        s.Pos = heading.Pos;
        // Declared before the body is parsed, so the routine can call itself.
        Declare(s);
    }

    // Directives: forward, external, and calling conventions that change nothing here.
    for (;;) {
        // Leaves before a scope is opened: the procedure exists with its number, and callers can
        // refer to it, but its body is still empty. ParseProgram fails if no body ever follows.
        if (AcceptIdentifier("forward")) {
            Expect(";");
            routine->AwaitingBody = true;
            return;
        }
        if (Peek().Kind == TPSTokenKind::Identifier && Peek().Lower == QLatin1String("external"))
            Fail(Peek().Pos, Msg(PSText::DllNotSupported));
        if (Peek().Kind == TPSTokenKind::Identifier &&
            (Peek().Lower == QLatin1String("overload") || Peek().Lower == QLatin1String("stdcall") ||
             Peek().Lower == QLatin1String("cdecl") || Peek().Lower == QLatin1String("register") ||
             Peek().Lower == QLatin1String("inline") || Peek().Lower == QLatin1String("pascal"))) {
            Take();
            Expect(";");
            continue;
        }
        break;
    }
    routine->AwaitingBody = false;

    // From here to the end of the body, all locals, positions and result checks go to this
    // procedure; the reset at the end gives them back to the main block.
    TPSProcedure *proc = FProg->Procedures[routine->Procedure].get();
    FProc = proc;
    FRoutine = routine;
    FResultAssigned = false;
    FScopes.emplace_back();
    // Parameters take the first slots in their order, so slot i is parameter i. The result, if
    // there is one, comes directly after them.
    for (size_t i = 0; i < routine->Params.size(); ++i) {
        const TPSParam &p = routine->Params[i];
        // An implementation that left its parameters out has no positions for them, so the
        // routine's own position stands in.
        const TPSSourcePos pos = i < paramPos.size() ? paramPos[i] : routine->Pos;
        const int slot = AddLocal(p.Name, p.Type, pos);
        proc->Locals[slot].IsParam = true;
        proc->Locals[slot].Mode = p.Mode;
        TSymbol s;
        s.Kind = TSymbolKind::Variable;
        s.Name = p.Name;
        s.Type = p.Type;
        s.Slot = slot;
        s.Pos = pos;
        s.ReadOnly = p.Mode == TPSParamMode::Const;
        Declare(s);
    }
    if (routine->Result) {
        proc->ResultSlot = AddLocal(QStringLiteral("Result"), routine->Result, routine->Pos);
        proc->Locals[proc->ResultSlot].IsResult = true;
        TSymbol s;
        s.Kind = TSymbolKind::Variable;
        s.Name = QStringLiteral("Result");
        s.Type = routine->Result;
        s.Slot = proc->ResultSlot;
        s.Pos = routine->Pos;
        // Result shares the scope with parameters and locals, so a var section that declares a
        // Result of its own is refused as a repeated name.
        Declare(s);
    }
    // Passing false makes nested routines fail and sends variables to the locals of this
    // procedure.
    ParseDeclarations(false);
    if (!IsAt("begin"))
        Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("BEGIN"), Peek().Describe()));
    proc->Body = ParseCompound();
    // ParseCompound has just consumed the closing end, so the last token is that word. It must be
    // read before the semicolon replaces it.
    const TPSSourcePos endPos = FLast.Pos;
    Expect(";");
    // Has to run while the scope is still open and FProc still points to this routine, because it
    // reads both.
    FinishRoutineChecks(endPos);
    FScopes.pop_back();
    FProc = FProg->Procedures.front().get();
    FRoutine = nullptr;
}

void TPSCompiler::TImpl::Hint(TPSMessageKind kind, const TPSSourcePos &pos, const QString &text)
{
    Messages.push_back(TPSMessage{kind, pos, text});
}

void TPSCompiler::TImpl::FinishRoutineChecks(const TPSSourcePos &endPos)
{
    // Goes through the list of locals and not through the hash, so the hints come out in the order
    // of declaration.
    for (const TPSVariable &v : FProc->Locals) {
        auto it = FScopes.back().find(v.Name.toLower());
        if (it != FScopes.back().end() && it->IsLocalVar && !it->Used)
            Hint(TPSMessageKind::Hint, v.Pos, Msg(PSText::VariableNeverUsed).arg(v.Name));
    }
    // One assignment anywhere in the body is enough to silence this; the branches are not
    // followed. A routine that sets Result in just one arm of an if gives no warning.
    if (FRoutine->Result && !FResultAssigned)
        Hint(TPSMessageKind::Warning, endPos, Msg(PSText::ResultMightBeUndefined).arg(FRoutine->Name));
}

// ---------------------------------------------------------------------------------------------------------
// Statements

TPSStmtPtr TPSCompiler::TImpl::NewStmt(TPSStmtKind kind, const TPSSourcePos &pos, bool positioned)
{
    auto s = std::make_unique<TPSStmt>();
    s->Kind = kind;
    s->Pos = pos;
    if (positioned) {
        // The index is taken before the position is added, so it points at this statement's own
        // entry. Creating a statement before its parts are parsed keeps the list in source order.
        s->Position = static_cast<int>(FProc->Positions.size());
        FProc->Positions.push_back(pos);
    }
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseCompound()
{
    const TPSToken begin = Expect("begin");
    auto s = NewStmt(TPSStmtKind::Compound, begin.Pos, false);
    ParseStatementList(s->Body, "end");
    Expect("end");
    return s;
}

void TPSCompiler::TImpl::ParseStatementList(std::vector<TPSStmtPtr> &list, const char *terminator1,
                                            const char *terminator2)
{
    for (;;) {
        // The terminator is not consumed. The caller expects it and so reports its own message
        // when something else stands there.
        if (IsAt(terminator1) || (terminator2 && IsAt(terminator2)))
            return;
        if (Peek().Kind == TPSTokenKind::EndOfFile)
            Fail(Peek().Pos, Msg(PSText::UnexpectedEnd));
        TPSStmtPtr s = ParseStatement();
        // Extra semicolons give empty statements, which are left out so that the run time does not
        // have to step over them.
        if (s->Kind != TPSStmtKind::Empty)
            list.push_back(std::move(s));
        // Without a semicolon the list is over, whatever follows; two statements with none between
        // them fail in the caller's check for the terminator.
        if (!Accept(";"))
            return;
    }
}

TPSStmtPtr TPSCompiler::TImpl::ParseStatement()
{
    // A copy and not a reference, because its position is still needed after Take has removed the
    // token from the queue.
    const TPSToken tok = Peek();
    const TNestingGuard nesting(*this, tok.Pos);
    if (tok.Kind == TPSTokenKind::EndOfFile)
        Fail(tok.Pos, Msg(PSText::UnexpectedEnd));
    if (tok.Is("begin"))
        return ParseCompound();
    // These tokens end an empty statement and belong to the caller, so none of them is consumed.
    if (tok.Is(";") || tok.Is("end") || tok.Is("else") || tok.Is("until") || tok.Is("except") || tok.Is("finally"))
        return NewStmt(TPSStmtKind::Empty, tok.Pos, false);
    if (tok.Is("if"))
        return Take(), ParseIf(tok.Pos);
    if (tok.Is("case"))
        return Take(), ParseCase(tok.Pos);
    if (tok.Is("for"))
        return Take(), ParseFor(tok.Pos);
    if (tok.Is("while")) {
        Take();
        auto s = NewStmt(TPSStmtKind::While, tok.Pos);
        s->Exprs.push_back(RequireBoolean(ParseExpression()));
        Expect("do");
        // Raised after the condition has been parsed and lowered after the body, so exactly the
        // body counts as inside the loop.
        ++FLoopDepth;
        s->Body.push_back(ParseStatement());
        --FLoopDepth;
        return s;
    }
    if (tok.Is("repeat")) {
        Take();
        auto s = NewStmt(TPSStmtKind::Repeat, tok.Pos);
        ++FLoopDepth;
        // The statements between repeat and until form a list without begin and end. The condition
        // comes after the count is lowered.
        ParseStatementList(s->Body, "until");
        --FLoopDepth;
        Expect("until");
        s->Exprs.push_back(RequireBoolean(ParseExpression()));
        return s;
    }
    if (tok.Is("try"))
        return Take(), ParseTry(tok.Pos);
    if (tok.Is("raise"))
        return Take(), ParseRaise(tok.Pos);
    if (tok.Is("with"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("WITH statements")));
    if (tok.Is("goto"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("GOTO statements")));
    if (tok.Is("asm"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Inline assembler blocks")));
    if (tok.Is("inherited"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Script-declared classes")));
    // Break, Continue and Exit are not reserved. A declared symbol of that name wins, and a name
    // followed by := goes on to the ordinary assignment path.
    if (tok.Kind == TPSTokenKind::Identifier && !Find(tok.Text) && !Peek(1).Is(":=")) {
        if (tok.Lower == QLatin1String("break") || tok.Lower == QLatin1String("continue")) {
            Take();
            if (FLoopDepth == 0)
                Fail(tok.Pos, Msg(PSText::BreakOutsideLoop));
            return NewStmt(tok.Lower == QLatin1String("break") ? TPSStmtKind::Break : TPSStmtKind::Continue, tok.Pos);
        }
        if (tok.Lower == QLatin1String("exit")) {
            Take();
            auto s = NewStmt(TPSStmtKind::Exit, tok.Pos);
            // Exit with a value exists just inside a function, and the value counts as an
            // assignment to Result. Elsewhere the parenthesis stays unread and the statement list
            // fails on it.
            if (FRoutine && FRoutine->Result && Accept("(")) {
                const TPSSourcePos pos = Peek().Pos;
                s->Exprs.push_back(ConvertTo(ParseExpression(), FRoutine->Result, pos));
                Expect(")");
                FResultAssigned = true;
            }
            return s;
        }
    }
    return ParseSimpleStatement();
}

TPSStmtPtr TPSCompiler::TImpl::ParseSimpleStatement()
{
    const TPSToken tok = Peek();
    if (tok.Kind != TPSTokenKind::Identifier && !tok.Is("string") && !tok.Is("("))
        Fail(tok.Pos, Msg(PSText::StatementExpected));
    // Created as an assignment before anything is parsed, so its position comes first; the kind is
    // changed below when it turns out to be a call.
    TPSStmtPtr s = NewStmt(TPSStmtKind::Assign, tok.Pos);
    TPSExprPtr target;
    // Only directly before := does the name mean the result. In other places inside the function
    // it is a call of the function itself.
    if (FRoutine && FRoutine->Result && tok.Kind == TPSTokenKind::Identifier &&
        tok.Text.compare(FRoutine->Name, Qt::CaseInsensitive) == 0 && Peek(1).Is(":=")) {
        Take(); // the function's own name on the left stands for its result
        target = MakeExpr(TPSExprKind::Local, FRoutine->Result, tok.Pos);
        target->Slot = FProc->ResultSlot;
    } else if (tok.Is("(")) {
        Fail(tok.Pos, Msg(PSText::StatementExpected));
    } else {
        target = ParseDesignator(Take());
    }
    if (IsAt(":=")) {
        const TPSToken assign = Take();
        // The target is checked before the right side is parsed, so the first error reported is
        // the one further left.
        CheckAssignable(*target, tok.Pos, false);
        MarkResultAssigned(*target);
        const TPSSourcePos rhsPos = Peek().Pos;
        TPSExprPtr value = RequireValue(ParseExpression());
        value = ConvertTo(std::move(value), target->Type, rhsPos);
        s->Exprs.push_back(std::move(target));
        s->Exprs.push_back(std::move(value));
        return s;
    }
    // A call may stand alone even when it returns something; the value is dropped. An intrinsic
    // may do so only without a result type, so Inc(I) is a statement and Length(S) is not.
    const bool isCall = target->Kind == TPSExprKind::Call || target->Kind == TPSExprKind::MethodCall ||
                        (target->Kind == TPSExprKind::Intrinsic && !target->Type);
    if (!isCall)
        Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral(":="), Peek().Describe()));
    s->Kind = TPSStmtKind::Call;
    s->Exprs.push_back(std::move(target));
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseIf(const TPSSourcePos &pos)
{
    auto s = NewStmt(TPSStmtKind::If, pos);
    s->Exprs.push_back(RequireBoolean(ParseExpression()));
    Expect("then");
    TPSStmtPtr thenPart = ParseStatement();
    // Body has exactly two places, then and else, and null marks an empty one. Consumers can rely
    // on the index without asking which parts were written.
    s->Body.push_back(thenPart->Kind == TPSStmtKind::Empty ? nullptr : std::move(thenPart));
    TPSStmtPtr elsePart;
    // The inner statement is parsed first and takes an else that follows it, so an else belongs to
    // the nearest if.
    if (Accept("else"))
        elsePart = ParseStatement();
    s->Body.push_back(elsePart && elsePart->Kind != TPSStmtKind::Empty ? std::move(elsePart) : nullptr);
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseCase(const TPSSourcePos &pos)
{
    auto s = NewStmt(TPSStmtKind::Case, pos);
    const TPSSourcePos selPos = Peek().Pos;
    TPSExprPtr selector = RequireValue(ParseExpression());
    const TPSType *selType = selector->Type;
    // Selectors are ordinals or strings. Strings get their own set for finding repeated labels,
    // since they have no ranges.
    const bool isString = selType->IsStringLike() && selType->Base == TPSBaseType::String;
    if (!isString && !selType->IsOrdinal())
        Fail(selPos, Msg(PSText::OrdinalExpected));
    s->Exprs.push_back(std::move(selector));
    Expect("of");
    std::vector<std::pair<qint64, qint64>> ranges;
    QSet<QString> strings;
    while (!IsAt("else") && !IsAt("end")) {
        TPSCaseBranch branch;
        for (;;) {
            const TPSSourcePos labelPos = Peek().Pos;
            TPSCaseLabel label;
            // Labels are converted to the selector's type, so one outside its bounds fails here,
            // and a label of one character matches a string selector as a string.
            label.Low = ConvertTo(ParseConstExpression(), selType, labelPos);
            if (Accept(".."))
                label.High = ConvertTo(ParseConstExpression(), selType, labelPos);
            if (label.Low->Kind != TPSExprKind::Constant || (label.High && label.High->Kind != TPSExprKind::Constant))
                Fail(labelPos, Msg(PSText::ConstantExpected));
            if (isString) {
                const QString v = label.Low->Value.toString();
                if (label.High)
                    Fail(labelPos, Msg(PSText::OrdinalExpected));
                if (strings.contains(v))
                    Fail(labelPos, Msg(PSText::DuplicateCaseLabel));
                strings.insert(v);
            } else {
                const qint64 lo = label.Low->Value.toLongLong();
                const qint64 hi = label.High ? label.High->Value.toLongLong() : lo;
                if (lo > hi)
                    Fail(labelPos, Msg(PSText::LowGreaterThanHigh));
                // Two ranges overlap when each begins no later than the other ends: 1..5 and 5..9
                // share the 5 and fail. A single label is a range with equal ends.
                for (const auto &r : ranges)
                    if (lo <= r.second && r.first <= hi)
                        Fail(labelPos, Msg(PSText::DuplicateCaseLabel));
                ranges.emplace_back(lo, hi);
            }
            branch.Labels.push_back(std::move(label));
            if (!Accept(","))
                break;
        }
        Expect(":");
        branch.Body = ParseStatement();
        s->Branches.push_back(std::move(branch));
        // The last branch may leave out its semicolon before else or end.
        if (!Accept(";"))
            break;
    }
    if (Accept("else")) {
        // The else part goes into Body as a block; without one Body holds a single null, so the
        // place exists in both cases.
        auto elsePart = NewStmt(TPSStmtKind::Compound, FLast.Pos, false);
        ParseStatementList(elsePart->Body, "end");
        s->Body.push_back(std::move(elsePart));
    } else {
        s->Body.push_back(nullptr);
    }
    Expect("end");
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseFor(const TPSSourcePos &pos)
{
    auto s = NewStmt(TPSStmtKind::For, pos);
    const TPSToken name = ExpectIdentifier();
    TSymbol *sym = Find(name.Text);
    if (!sym)
        Fail(name.Pos, Msg(PSText::UnknownIdentifier).arg(name.Text));
    if (sym->Kind != TSymbolKind::Variable)
        Fail(name.Pos, Msg(PSText::VariableRequired));
    sym->Used = true;
    if (!sym->Type->IsOrdinal())
        Fail(name.Pos, Msg(PSText::OrdinalExpected));
    auto var = MakeExpr(sym->Global ? TPSExprKind::Global : TPSExprKind::Local, sym->Type, name.Pos);
    var->Slot = sym->Slot;
    // Refuses a const parameter and the running variable of a loop around this one, which the
    // inner loop would change.
    CheckAssignable(*var, name.Pos, false);
    MarkResultAssigned(*var);
    Expect(":=");
    TPSSourcePos p = Peek().Pos;
    // Both bounds are converted to the variable's type, so a constant bound outside it is found
    // during compilation.
    TPSExprPtr from = ConvertTo(ParseExpression(), sym->Type, p);
    if (Accept("downto"))
        s->Downto = true;
    else
        Expect("to");
    p = Peek().Pos;
    TPSExprPtr to = ConvertTo(ParseExpression(), sym->Type, p);
    Expect("do");
    const QPair<bool, int> key(sym->Global, sym->Slot);
    s->Exprs.push_back(std::move(var));
    s->Exprs.push_back(std::move(from));
    s->Exprs.push_back(std::move(to));
    // Locked from here on and released after the body, so the body cannot assign the variable,
    // while a later loop may use it again. Slot alone would not do as key, since globals and
    // locals both count from 0.
    FForVariables.insert(key);
    ++FLoopDepth;
    s->Body.push_back(ParseStatement());
    --FLoopDepth;
    FForVariables.remove(key);
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseTry(const TPSSourcePos &pos)
{
    auto block = NewStmt(TPSStmtKind::Compound, pos, false);
    // The try statement's own position comes first so that positions stay in source order.
    auto s = NewStmt(TPSStmtKind::TryExcept, pos);
    ParseStatementList(block->Body, "except", "finally");
    // Body begins with the guarded statements; the second place takes the finally block, the else
    // part, or the general handler.
    s->Body.push_back(std::move(block));
    if (Accept("finally")) {
        // The statement was created as try-except before the parser could know which kind it is,
        // and is corrected here.
        s->Kind = TPSStmtKind::TryFinally;
        auto fin = NewStmt(TPSStmtKind::Compound, FLast.Pos, false);
        ParseStatementList(fin->Body, "end");
        s->Body.push_back(std::move(fin));
        Expect("end");
        return s;
    }
    Expect("except");
    // Covers everything up to the end of the except part, so a raise without an object is also
    // allowed in loops and blocks within a handler.
    ++FHandlerDepth;
    if (Peek().Kind == TPSTokenKind::Identifier && Peek().Lower == QLatin1String("on")) {
        while (Peek().Kind == TPSTokenKind::Identifier && Peek().Lower == QLatin1String("on")) {
            Take();
            TPSHandler h;
            TPSToken varName;
            bool hasVar = false;
            // Tells the form with a variable, on E: EConvertError do, from the one with just the
            // class, by looking one token past the name.
            if (Peek(1).Is(":")) {
                varName = ExpectIdentifier();
                Expect(":");
                hasVar = true;
            }
            const TPSToken className = ExpectIdentifier();
            const TPSType *t = LookupType(className.Text);
            // An unknown name and a name that is no class get different messages.
            if (!t) {
                if (!Find(className.Text))
                    Fail(className.Pos, Msg(PSText::UnknownIdentifier).arg(className.Text));
                Fail(className.Pos, Msg(PSText::ExceptionClassExpected).arg(className.Text));
            }
            if (t->Base != TPSBaseType::Class || !t->Class->IsException())
                Fail(className.Pos, Msg(PSText::ExceptionClassExpected).arg(className.Text));
            h.Class = t->Class;
            Expect("do");
            // Each handler has a scope of its own, so several may use the same variable name, and
            // the name is gone after the handler.
            FScopes.emplace_back();
            if (hasVar) {
                h.Slot = AddLocal(varName.Text, t, varName.Pos);
                TSymbol sym;
                sym.Kind = TSymbolKind::Variable;
                sym.Name = varName.Text;
                sym.Type = t;
                sym.Slot = h.Slot;
                sym.Pos = varName.Pos;
                Declare(sym);
            }
            h.Body = ParseStatement();
            FScopes.pop_back();
            s->Handlers.push_back(std::move(h));
            if (!Accept(";"))
                break;
        }
        // The second place of Body is the else part when handlers were given, or null without one.
        if (Accept("else")) {
            auto elsePart = NewStmt(TPSStmtKind::Compound, FLast.Pos, false);
            ParseStatementList(elsePart->Body, "end");
            s->Body.push_back(std::move(elsePart));
        } else {
            s->Body.push_back(nullptr);
        }
    } else {
        // An except part without on has no handlers and puts its statements where the else part
        // goes. It then reads as: no handler matched, run the rest.
        auto all = NewStmt(TPSStmtKind::Compound, FLast.Pos, false);
        ParseStatementList(all->Body, "end");
        s->Body.push_back(std::move(all));
    }
    --FHandlerDepth;
    Expect("end");
    return s;
}

TPSStmtPtr TPSCompiler::TImpl::ParseRaise(const TPSSourcePos &pos)
{
    auto s = NewStmt(TPSStmtKind::Raise, pos);
    const TPSToken &next = Peek();
    if (next.Is(";") || next.Is("end") || next.Is("else") || next.Is("until") || next.Is("except") ||
        next.Is("finally")) {
        if (FHandlerDepth == 0)
            Fail(pos, Msg(PSText::RaiseOutsideHandler));
        return s;
    }
    // Copied before the expression is parsed, since next refers to the front of the token queue
    // and that token is about to be removed.
    const TPSSourcePos ePos = next.Pos;
    TPSExprPtr e = RequireValue(ParseExpression());
    if (e->Type->Base != TPSBaseType::Class || !e->Type->Class->IsException())
        Fail(ePos, Msg(PSText::ExceptionClassExpected).arg(e->Type->DisplayName()));
    s->Exprs.push_back(std::move(e));
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Type rules

bool TPSCompiler::TImpl::SameType(const TPSType *a, const TPSType *b) const
{
    // Types are equal by identity. Arrays without fixed bounds are the exception and match by
    // their elements, so two separate declarations of array of Integer agree, while two static
    // arrays with equal bounds do not.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const bool arrays = (a->Base == TPSBaseType::DynArray || a->Base == TPSBaseType::OpenArray) &&
                        (b->Base == TPSBaseType::DynArray || b->Base == TPSBaseType::OpenArray);
    if (arrays)
        return SameType(a->Element, b->Element);
    return false;
}

// Integers of all sizes form one family. Other ordinals must come from the same host, so a
// subrange of an enumeration goes with that enumeration but not with another one.
bool TPSCompiler::TImpl::OrdinalFamilyMatch(const TPSType *a, const TPSType *b) const
{
    if (!a || !b || !a->IsOrdinal() || !b->IsOrdinal())
        return false;
    if (a->IsInteger() && b->IsInteger())
        return true;
    return Ordinal(a) == Ordinal(b);
}

bool TPSCompiler::TImpl::Assignable(const TPSType *t, const TPSExpr &source) const
{
    const TPSType *s = source.Type;
    if (!s)
        return false;
    if (SameType(t, s))
        return true;
    // Variants go both ways with every simple type. The conversion itself can fail only at run
    // time, when the value is known.
    if (t->Base == TPSBaseType::Variant)
        return s->IsSimple();
    if (s->Base == TPSBaseType::Variant)
        return t->IsSimple();
    // Integer types of all sizes may be assigned to each other. For constants ConvertTo then
    // checks the bounds.
    if (t->IsInteger())
        return s->IsInteger();
    if (t->IsReal() || t->Base == TPSBaseType::Currency)
        return s->IsNumeric();
    switch (t->Base) {
    // A Char may go into a string, but the case below lets no string into a Char.
    case TPSBaseType::String:
        return s->IsStringLike();
    case TPSBaseType::Char:
    case TPSBaseType::Boolean:
    case TPSBaseType::Enum:
        return OrdinalFamilyMatch(t, s);
    case TPSBaseType::Class:
        // Nil fits every class; otherwise the source must be the target class or a descendant of
        // it.
        return s->Base == TPSBaseType::Nil || (s->Base == TPSBaseType::Class && s->Class->InheritsFrom(t->Class));
    case TPSBaseType::Set:
        return s->Base == TPSBaseType::Set &&
               (s == FEmptySet || t == FEmptySet || OrdinalFamilyMatch(t->Element, s->Element));
    // Dynamic arrays with the same element have already passed the SameType test above, so nil is
    // the one value left to allow.
    case TPSBaseType::DynArray:
        return s->Base == TPSBaseType::Nil;
    case TPSBaseType::OpenArray:
        // Accepts a static array too, since an open array takes its length from the argument. The
        // second half covers the list in brackets that ParseArrayArgument built with the
        // parameter's own type.
        return (s->IsArray() && SameType(t->Element, s->Element)) ||
               (source.Kind == TPSExprKind::ArrayBuild && SameType(t, s));
    case TPSBaseType::ArrayOfConst:
        return s->Base == TPSBaseType::ArrayOfConst;
    default:
        return false;
    }
}

// The type in which two numbers are calculated: a real on either side gives Extended, then
// Currency comes before the integers. Byte and Byte give Integer. Cardinal with a signed type
// gives Int64, because neither 32-bit type holds the values of both.
const TPSType *TPSCompiler::TImpl::NumericResult(const TPSType *a, const TPSType *b) const
{
    if (a->IsReal() || b->IsReal())
        return FExtended;
    if (a->Base == TPSBaseType::Currency || b->Base == TPSBaseType::Currency)
        return FCurrency;
    if (a->Base == TPSBaseType::Int64 || b->Base == TPSBaseType::Int64)
        return FInt64;
    const bool ua = a->Base == TPSBaseType::Cardinal, ub = b->Base == TPSBaseType::Cardinal;
    if (ua && ub)
        return FCardinal;
    if (ua || ub)
        return FInt64;
    return FInteger;
}

TPSExprPtr TPSCompiler::TImpl::ConvertConstant(TPSExprPtr e, const TPSType *target)
{
    const TPSType *s = e->Type;
    const TPSSourcePos pos = e->Pos;
    auto c = MakeExpr(TPSExprKind::Constant, target, pos);
    if (target->IsOrdinal() && s->IsOrdinal()) {
        const qint64 v = e->Value.toLongLong();
        // Bounds come from the target, which may be a subrange: 11 does not fit 1..10 although
        // both are Integer underneath.
        if (v < target->Low || v > target->High)
            Fail(pos, Msg(PSText::ConstantOutOfRange));
        c->Value = v;
    } else if (target->IsReal() && (s->IsInteger() || s->IsReal())) {
        double v = e->Value.toDouble();
        // Rounds to single precision now, so the folded constant equals what a Single variable
        // would hold.
        if (target->Base == TPSBaseType::Single)
            v = static_cast<float>(v);
        c->Value = v;
    } else if (target->Base == TPSBaseType::Currency && (s->IsInteger() || s->IsReal())) {
        // Integers are scaled without going through a real, which keeps large amounts exact: 3
        // becomes 30000.
        c->Value = s->IsInteger() ? e->Value.toLongLong() * 10000 : PSRoundHalfEven(e->Value.toDouble() * 10000.0);
    } else if (target->Base == TPSBaseType::String && s->Base == TPSBaseType::Char) {
        c->Value = QString(QChar(static_cast<char16_t>(e->Value.toLongLong())));
    } else {
        // Pairs without a folding rule here, such as a constant going into a Variant, become a
        // conversion for the run time.
        auto conv = MakeExpr(TPSExprKind::Convert, target, pos);
        conv->Args.push_back(std::move(e));
        return conv;
    }
    return c;
}

TPSExprPtr TPSCompiler::TImpl::ConvertTo(TPSExprPtr e, const TPSType *target, const TPSSourcePos &pos)
{
    e = RequireValue(std::move(e));
    if (!Assignable(target, *e))
        Fail(pos, Msg(PSText::IncompatibleTypes).arg(target->DisplayName(), e->Type->DisplayName()));
    const TPSType *s = e->Type;
    const bool scalar = s->IsSimple() && target->IsSimple();
    // A node is needed when the basic types differ. With equal ones just a constant outside the
    // target's bounds goes on, so that ConvertConstant can reject it: 11 for a 1..10 variable.
    const bool needed = scalar && (s->Base != target->Base ||
                                   (target->IsOrdinal() && e->Kind == TPSExprKind::Constant &&
                                    (e->Value.toLongLong() < target->Low || e->Value.toLongLong() > target->High)));
    if (!needed)
        return e;
    if (e->Kind == TPSExprKind::Constant)
        return ConvertConstant(std::move(e), target);
    auto conv = MakeExpr(TPSExprKind::Convert, target, e->Pos);
    conv->Args.push_back(std::move(e));
    return conv;
}

// Follows fields and elements down to what they belong to: for R.Items[3] that is R. A property or
// a call stops the walk, so parts of their results do not count as variables.
const TPSExpr *TPSCompiler::TImpl::RootOf(const TPSExpr &e) const
{
    const TPSExpr *p = &e;
    while (p->Kind == TPSExprKind::Field || p->Kind == TPSExprKind::Index)
        p = p->Args[0].get();
    return p;
}

void TPSCompiler::TImpl::CheckAssignable(const TPSExpr &target, const TPSSourcePos &pos, bool forVarArgument)
{
    // A property may stand left of := when it can be written. As a var argument it falls through
    // to the error at the end, because there is no variable behind it to refer to.
    if (target.Kind == TPSExprKind::PropertyGet && !forVarArgument) {
        if (!target.Property->CanWrite)
            Fail(pos, Msg(PSText::ReadOnlyProperty));
        return;
    }
    const TPSExpr *root = RootOf(target);
    if (root->Kind == TPSExprKind::Local || root->Kind == TPSExprKind::Global) {
        const bool global = root->Kind == TPSExprKind::Global;
        if (!global) {
            const TPSVariable &v = FProc->Locals[root->Slot];
            // Goes by the root, so the fields and elements of a const parameter are protected as
            // well as the parameter itself.
            if (v.IsParam && v.Mode == TPSParamMode::Const)
                Fail(pos, Msg(PSText::CannotAssign).arg(v.Name));
        }
        if (FForVariables.contains(QPair<bool, int>(global, root->Slot)) && root == &target) {
            const QString name = global ? FProg->Globals[root->Slot].Name : FProc->Locals[root->Slot].Name;
            Fail(pos, Msg(PSText::CannotAssign).arg(name));
        }
        // An open array cannot be replaced as a whole, but its elements may be assigned, since
        // then the target is not the root itself.
        if (root->Type && root->Type->Base == TPSBaseType::OpenArray && root == &target)
            Fail(pos, Msg(PSText::CannotAssign).arg(FProc->Locals[root->Slot].Name));
        return;
    }
    Fail(pos, Msg(PSText::VariableRequired));
}

// Setting one field or element of Result counts as assigning it, since RootOf leads back to the
// same slot.
void TPSCompiler::TImpl::MarkResultAssigned(const TPSExpr &target)
{
    const TPSExpr *root = RootOf(target);
    if (root->Kind == TPSExprKind::Local && FProc->ResultSlot >= 0 && root->Slot == FProc->ResultSlot)
        FResultAssigned = true;
}

TPSExprPtr TPSCompiler::TImpl::RequireValue(TPSExprPtr e)
{
    // An expression without a type is the call of a procedure.
    if (!e->Type)
        Fail(e->Pos, Msg(PSText::ExpressionHasNoValue));
    // A class name is no value by itself; it is good just for what may follow it, such as a
    // constructor call.
    if (e->Kind == TPSExprKind::ClassRef)
        Fail(e->Pos, Msg(PSText::Expected).arg(QStringLiteral("("), e->Type->DisplayName()));
    return e;
}

TPSExprPtr TPSCompiler::TImpl::RequireBoolean(TPSExprPtr e)
{
    e = RequireValue(std::move(e));
    // Whether a Variant can be a Boolean depends on its content, so a conversion is put in and the
    // decision is left to the run time.
    if (e->Type->Base == TPSBaseType::Variant) {
        auto conv = MakeExpr(TPSExprKind::Convert, FBoolean, e->Pos);
        conv->Args.push_back(std::move(e));
        return conv;
    }
    if (e->Type->Base != TPSBaseType::Boolean)
        Fail(e->Pos, Msg(PSText::IncompatibleTypes).arg(FBoolean->Name, e->Type->DisplayName()));
    return e;
}

TPSExprPtr TPSCompiler::TImpl::RequireOrdinal(TPSExprPtr e)
{
    e = RequireValue(std::move(e));
    if (!e->Type->IsOrdinal())
        Fail(e->Pos, Msg(PSText::OrdinalExpected));
    return e;
}

// ---------------------------------------------------------------------------------------------------------
// Operators and constant folding

TPSExprPtr TPSCompiler::TImpl::FoldBinary(TPSOp op, TPSExprPtr l, TPSExprPtr r, const TPSType *type,
                                          const TPSSourcePos &pos)
{
    // Moves both operands into the new node, so they must not be touched after it has been called;
    // each use below returns at once.
    auto node = [&]() {
        auto n = MakeExpr(TPSExprKind::Binary, type, pos);
        n->Op = op;
        n->Args.push_back(std::move(l));
        n->Args.push_back(std::move(r));
        return n;
    };
    if (l->Kind != TPSExprKind::Constant || r->Kind != TPSExprKind::Constant)
        return node();
    const TPSType *operand = l->Type;
    auto result = MakeExpr(TPSExprKind::Constant, type, pos);
    // Depends on the order of the TPSOp values: the comparisons from Eq to Ge must be neighbours,
    // and the arithmetic operators from Add to Shr must be so too for the test below.
    const bool compare = op >= TPSOp::Eq && op <= TPSOp::Ge;
    auto cmp = [op](auto a, auto b) { return PSCompare(op, a, b); };
    if (operand->IsOrdinal()) {
        const qint64 a = l->Value.toLongLong(), b = r->Value.toLongLong();
        if (compare) {
            result->Value = qint64(cmp(a, b));
            return result;
        }
        // In and the real division are no integer operations, so they stay as nodes even with
        // constant operands.
        if (op < TPSOp::Add || op > TPSOp::Shr || op == TPSOp::Divide)
            return node();
        // An empty result is reported as division by zero. The type's basic kind goes along so
        // that the result is cut to the size it would have at run time.
        const std::optional<qint64> v = PSIntegerOp(op, a, b, type->Base);
        if (!v)
            Fail(pos, Msg(PSText::DivisionByZero));
        result->Value = *v;
        return result;
    }
    if (operand->IsReal()) {
        const double a = l->Value.toDouble(), b = r->Value.toDouble();
        if (compare) {
            result->Value = qint64(cmp(a, b));
            return result;
        }
        switch (op) {
        case TPSOp::Add:
            result->Value = a + b;
            break;
        case TPSOp::Sub:
            result->Value = a - b;
            break;
        case TPSOp::Mul:
            result->Value = a * b;
            break;
        case TPSOp::Divide:
            // With two constants a division by zero is an error of the script text and is reported
            // while compiling, not left to the run time.
            if (b == 0)
                Fail(pos, Msg(PSText::DivisionByZero));
            result->Value = a / b;
            break;
        default:
            return node();
        }
        return result;
    }
    if (operand->Base == TPSBaseType::String) {
        const QString a = l->Value.toString(), b = r->Value.toString();
        // The comparison of two strings gives a number below, equal to or above 0, and the
        // operator is then applied to that number and 0.
        if (compare)
            result->Value = qint64(cmp(a.compare(b), 0));
        else if (op == TPSOp::Add)
            result->Value = a + b;
        else
            return node();
        return result;
    }
    // Currency, Variant and set operands end here: even when both sides are constants the
    // operation is left to the run time.
    return node();
}

TPSExprPtr TPSCompiler::TImpl::Binary(TPSOp op, TPSExprPtr l, TPSExprPtr r, const TPSSourcePos &pos)
{
    l = RequireValue(std::move(l));
    r = RequireValue(std::move(r));
    const TPSType *L = l->Type, *R = r->Type;
    // Declared with a return type just so that callers can write return mismatch(); it throws and
    // gives back nothing.
    auto mismatch = [&]() -> TPSExprPtr { Fail(pos, Msg(PSText::OperatorNotApplicable)); };
    const bool compare = op >= TPSOp::Eq && op <= TPSOp::Ge;
    // Brings both operands to one type, since the run time expects operands of equal type. L and R
    // keep the original types for the checks that follow.
    auto both = [&](const TPSType *t) {
        l = ConvertTo(std::move(l), t, pos);
        r = ConvertTo(std::move(r), t, pos);
    };
    if (op == TPSOp::In) {
        // The element is not converted to the set's type. It must only belong to the same family,
        // so asking for an Integer in a set of Byte is allowed.
        l = RequireOrdinal(std::move(l));
        if (R->Base != TPSBaseType::Set || (R != FEmptySet && !OrdinalFamilyMatch(L, R->Element)))
            return mismatch();
        return FoldBinary(op, std::move(l), std::move(r), FBoolean, pos);
    }
    // Comes before the typed rules: a Variant on either side makes the whole operation one on
    // Variants, as long as the other side is a simple type.
    if ((L->Base == TPSBaseType::Variant || R->Base == TPSBaseType::Variant) && L->IsSimple() && R->IsSimple()) {
        both(FVariant);
        return FoldBinary(op, std::move(l), std::move(r), compare ? FBoolean : FVariant, pos);
    }
    switch (op) {
    case TPSOp::Add:
    case TPSOp::Sub:
    case TPSOp::Mul:
        if (L->IsNumeric() && R->IsNumeric()) {
            const TPSType *t = NumericResult(L, R);
            both(t);
            return FoldBinary(op, std::move(l), std::move(r), t, pos);
        }
        if (op == TPSOp::Add && L->IsStringLike() && R->IsStringLike()) {
            both(FString);
            return FoldBinary(op, std::move(l), std::move(r), FString, pos);
        }
        // For sets these operators mean union, difference and intersection. The empty set has no
        // element type, so the result takes the type of the other side.
        if (L->Base == TPSBaseType::Set && R->Base == TPSBaseType::Set &&
            (L == FEmptySet || R == FEmptySet || OrdinalFamilyMatch(L->Element, R->Element)))
            return FoldBinary(op, std::move(l), std::move(r), L == FEmptySet ? R : L, pos);
        return mismatch();
    case TPSOp::Divide:
        if (L->IsNumeric() && R->IsNumeric()) {
            const TPSType *t = NumericResult(L, R);
            // Division gives a real even for integers: 7 / 2 is 3.5. Currency stays Currency
            // unless the other side is a real, for which NumericResult has already chosen
            // Extended.
            if (t != FCurrency)
                t = FExtended;
            both(t);
            return FoldBinary(op, std::move(l), std::move(r), t, pos);
        }
        return mismatch();
    case TPSOp::IntDiv:
    case TPSOp::Mod:
        if (L->IsInteger() && R->IsInteger()) {
            const TPSType *t = NumericResult(L, R);
            both(t);
            return FoldBinary(op, std::move(l), std::move(r), t, pos);
        }
        return mismatch();
    case TPSOp::And:
    case TPSOp::Or:
    case TPSOp::Xor:
        // On Booleans these are logical operators, and on integers they work on the bits in the
        // common type of both sides. A mix of the two is refused.
        if (L->Base == TPSBaseType::Boolean && R->Base == TPSBaseType::Boolean)
            return FoldBinary(op, std::move(l), std::move(r), FBoolean, pos);
        if (L->IsInteger() && R->IsInteger()) {
            const TPSType *t = NumericResult(L, R);
            both(t);
            return FoldBinary(op, std::move(l), std::move(r), t, pos);
        }
        return mismatch();
    case TPSOp::Shl:
    case TPSOp::Shr:
        if (L->IsInteger() && R->IsInteger()) {
            const TPSType *t = L->Base == TPSBaseType::Int64 ? FInt64 : FInteger;
            l = ConvertTo(std::move(l), t, pos);
            r = ConvertTo(std::move(r), FInteger, pos);
            return FoldBinary(op, std::move(l), std::move(r), t, pos);
        }
        return mismatch();
    default:
        break;
    }
    // Comparisons.
    if (L->IsNumeric() && R->IsNumeric()) {
        both(NumericResult(L, R));
    } else if (L->IsStringLike() && R->IsStringLike()) {
        // Two characters are compared as such. Once a string is involved both sides become
        // strings.
        if (L->Base != R->Base)
            both(FString);
    } else if (L->IsOrdinal() && R->IsOrdinal()) {
        if (!OrdinalFamilyMatch(L, R))
            return mismatch();
    } else if (L->Base == TPSBaseType::Set && R->Base == TPSBaseType::Set) {
        // Sets have no strict order, so < and > are refused; <= and >= remain and ask for subset
        // and superset.
        if (op == TPSOp::Lt || op == TPSOp::Gt ||
            !(L == FEmptySet || R == FEmptySet || OrdinalFamilyMatch(L->Element, R->Element)))
            return mismatch();
    } else if (op == TPSOp::Eq || op == TPSOp::Ne) {
        // What is left can only be tested for identity: objects, dynamic arrays and nil.
        const bool lRef =
            L->Base == TPSBaseType::Class || L->Base == TPSBaseType::Nil || L->Base == TPSBaseType::DynArray;
        const bool rRef =
            R->Base == TPSBaseType::Class || R->Base == TPSBaseType::Nil || R->Base == TPSBaseType::DynArray;
        if (!lRef || !rRef)
            return mismatch();
        // Two classes of which neither descends from the other cannot refer to the same object, so
        // the comparison would be pointless and is refused.
        if (L->Base == TPSBaseType::Class && R->Base == TPSBaseType::Class && !L->Class->InheritsFrom(R->Class) &&
            !R->Class->InheritsFrom(L->Class))
            return mismatch();
        if (L->Base == TPSBaseType::DynArray && R->Base != TPSBaseType::Nil && !SameType(L, R))
            return mismatch();
    } else {
        return mismatch();
    }
    return FoldBinary(op, std::move(l), std::move(r), FBoolean, pos);
}

TPSExprPtr TPSCompiler::TImpl::Unary(TPSOp op, TPSExprPtr e, const TPSSourcePos &pos)
{
    e = RequireValue(std::move(e));
    const TPSType *t = e->Type;
    const TPSType *result = nullptr;
    // For a Variant the result type is settled first, because what the operator means depends on
    // the content at run time.
    if (t->Base == TPSBaseType::Variant)
        result = FVariant;
    else if (op == TPSOp::Not && t->Base == TPSBaseType::Boolean)
        result = FBoolean;
    else if (t->IsInteger())
        result =
            t->Base == TPSBaseType::Int64 || (op == TPSOp::Neg && t->Base == TPSBaseType::Cardinal) ? FInt64 : FInteger;
    else if (op == TPSOp::Neg && t->IsReal())
        result = FExtended;
    else if (op == TPSOp::Neg && t->Base == TPSBaseType::Currency)
        result = FCurrency;
    else
        Fail(pos, Msg(PSText::OperatorNotApplicable));
    // Small integers are widened before the operation. The negative of a Cardinal is calculated in
    // Int64, since Cardinal has no negative values.
    if (result != FVariant && result != FBoolean)
        e = ConvertTo(std::move(e), result, pos);
    if (e->Kind == TPSExprKind::Constant && result != FVariant && result != FCurrency) {
        // Not works on the bits of an integer, so not 5 is -6, and on Booleans it swaps 0 and 1.
        // The negative is calculated without sign because the lowest Int64 has no positive
        // counterpart, and a signed negation would overflow.
        auto c = MakeExpr(TPSExprKind::Constant, result, pos);
        if (result == FBoolean)
            c->Value = qint64(!e->Value.toLongLong());
        else if (result->IsReal())
            c->Value = -e->Value.toDouble();
        else
            c->Value =
                PSWrapToType(op == TPSOp::Neg ? static_cast<qint64>(0 - static_cast<quint64>(e->Value.toLongLong()))
                                              : ~e->Value.toLongLong(),
                             result->Base);
        return c;
    }
    auto n = MakeExpr(TPSExprKind::Unary, result, pos);
    n->Op = op;
    n->Args.push_back(std::move(e));
    return n;
}

// ---------------------------------------------------------------------------------------------------------
// Expressions

// `is` or `as` with the class after it: a node of the kind with the object as its argument and the class as its type.
TPSExprPtr TPSCompiler::TImpl::ClassTest(TPSExprKind kind, TPSExprPtr object)
{
    const TPSToken op = Take();
    const TPSToken cls = ExpectIdentifier();
    const TPSType *ct = LookupType(cls.Text);
    if (!ct || ct->Base != TPSBaseType::Class)
        Fail(cls.Pos, Msg(PSText::ClassExpected));
    object = RequireValue(std::move(object));
    // Nil is accepted as the tested object, since it may stand wherever an object may.
    if (object->Type->Base != TPSBaseType::Class && object->Type->Base != TPSBaseType::Nil)
        Fail(op.Pos, Msg(PSText::OperatorNotApplicable));
    // The node has the class as its type, which is right for as. ParseExpression changes it for
    // is.
    auto n = MakeExpr(kind, ct, op.Pos);
    n->Args.push_back(std::move(object));
    return n;
}

// Only looks: the token stays in the queue, and the caller takes it together with its position.
std::optional<TPSOp> TPSCompiler::TImpl::OperatorAt(const TOperatorTable &table)
{
    for (const TOperatorName &o : table)
        if (Peek().Is(o.Text))
            return o.Op;
    return std::nullopt;
}

// Parses a full expression and relies on the folding done meanwhile: 2 * 8 arrives here as one
// constant, while anything that needs a variable or call is still a node and fails.
TPSExprPtr TPSCompiler::TImpl::ParseConstExpression()
{
    const TPSSourcePos pos = Peek().Pos;
    TPSExprPtr e = ParseExpression();
    if (!IsConstTree(*e))
        Fail(pos, Msg(PSText::ConstantExpected));
    return e;
}

TPSExprPtr TPSCompiler::TImpl::ParseExpression()
{
    // Parentheses, arguments and indexes all come back through this function, so the guard here
    // bounds most of the recursion.
    const TNestingGuard nesting(*this, Peek().Pos);
    TPSExprPtr l = ParseSimpleExpression();
    for (;;) {
        if (IsAt("is")) {
            auto n = ClassTest(TPSExprKind::Is, std::move(l));
            // The type of an is test must be Boolean, so the class moves into a second argument,
            // placed at the class name that was consumed last.
            n->Args.push_back(MakeExpr(TPSExprKind::ClassRef, n->Type, FLast.Pos));
            n->Type = FBoolean;
            l = std::move(n);
            continue;
        }
        const std::optional<TPSOp> op = OperatorAt(RelationalOperators);
        if (!op)
            return l;
        const TPSSourcePos pos = Take().Pos;
        // The right side is parsed one level tighter, and the result becomes the next left side.
        // Several comparisons in a row therefore group from the left.
        l = Binary(*op, std::move(l), ParseSimpleExpression(), pos);
    }
}

TPSExprPtr TPSCompiler::TImpl::ParseSimpleExpression()
{
    TPSExprPtr l = ParseTerm();
    // Groups from the left: 10 - 3 - 2 is (10 - 3) - 2 and gives 5. The word or stands on this
    // level, so it binds tighter than a comparison, and A = 1 or B = 2 needs parentheses.
    while (const std::optional<TPSOp> op = OperatorAt(AddingOperators)) {
        const TPSSourcePos pos = Take().Pos;
        l = Binary(*op, std::move(l), ParseTerm(), pos);
    }
    return l;
}

TPSExprPtr TPSCompiler::TImpl::ParseTerm()
{
    TPSExprPtr l = ParseFactor();
    for (;;) {
        if (IsAt("as")) {
            // Selectors directly after the class name apply to the object seen as that class.
            l = ParseSelectors(ClassTest(TPSExprKind::As, std::move(l)));
            continue;
        }
        const std::optional<TPSOp> op = OperatorAt(MultiplyingOperators);
        if (!op)
            return l;
        const TPSSourcePos pos = Take().Pos;
        l = Binary(*op, std::move(l), ParseFactor(), pos);
    }
}

TPSExprPtr TPSCompiler::TImpl::ParseFactor()
{
    const TPSToken tok = Peek();
    const TNestingGuard nesting(*this, tok.Pos);
    switch (tok.Kind) {
    case TPSTokenKind::Integer: {
        Take();
        auto e = MakeExpr(TPSExprKind::Constant, IntegerType(tok.IntValue), tok.Pos);
        e->Value = tok.IntValue;
        return e;
    }
    case TPSTokenKind::Real: {
        Take();
        auto e = MakeExpr(TPSExprKind::Constant, FExtended, tok.Pos);
        e->Value = tok.RealValue;
        return e;
    }
    case TPSTokenKind::String: {
        Take();
        // A literal of one character is a Char, and ConvertTo turns it into a string where one is
        // wanted. The empty literal has no character and so remains a string.
        if (tok.Text.size() == 1) {
            auto e = MakeExpr(TPSExprKind::Constant, FChar, tok.Pos);
            e->Value = qint64(tok.Text.at(0).unicode());
            return e;
        }
        auto e = MakeExpr(TPSExprKind::Constant, FString, tok.Pos);
        e->Value = tok.Text;
        return e;
    }
    case TPSTokenKind::Identifier:
        return ParseDesignator(Take());
    case TPSTokenKind::EndOfFile:
        Fail(tok.Pos, Msg(PSText::UnexpectedEnd));
    default:
        break;
    }
    if (tok.Is("(")) {
        Take();
        TPSExprPtr e = ParseExpression();
        Expect(")");
        return ParseSelectors(std::move(e));
    }
    if (tok.Is("nil")) {
        Take();
        return MakeExpr(TPSExprKind::Nil, FNil, tok.Pos);
    }
    if (tok.Is("[")) {
        Take();
        return ParseSetConstructor(tok.Pos, nullptr);
    }
    if (tok.Is("not")) {
        Take();
        // Takes just the next factor, so not A and B means (not A) and B. The minus below works
        // the same way, which makes -A * B the same as (-A) * B.
        return Unary(TPSOp::Not, ParseFactor(), tok.Pos);
    }
    if (tok.Is("-")) {
        Take();
        return Unary(TPSOp::Neg, ParseFactor(), tok.Pos);
    }
    if (tok.Is("+")) {
        Take();
        TPSExprPtr e = RequireValue(ParseFactor());
        // The plus sign leaves no node behind, so its operand is checked here; otherwise +'a'
        // would pass.
        if (!e->Type->IsNumeric() && e->Type->Base != TPSBaseType::Variant)
            Fail(tok.Pos, Msg(PSText::OperatorNotApplicable));
        return e;
    }
    if (tok.Is("string"))
        return ParseDesignator(Take());
    if (tok.Is("@") || tok.Is("^"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Pointers")));
    if (tok.Is("inherited"))
        Fail(tok.Pos, Msg(PSText::NotSupported).arg(QStringLiteral("Script-declared classes")));
    Fail(tok.Pos, Msg(PSText::Expected).arg(QStringLiteral("Expression"), tok.Describe()));
}

TPSExprPtr TPSCompiler::TImpl::ParseSetConstructor(const TPSSourcePos &pos, const TPSType *elementHint)
{
    auto e = MakeExpr(TPSExprKind::SetBuild, FEmptySet, pos);
    const TPSType *element = elementHint;
    if (!Accept("]")) {
        for (;;) {
            const TPSSourcePos p = Peek().Pos;
            // Elements may be any ordinal expressions, not just constants. Whether the set as a
            // whole is constant is decided by IsConstTree.
            TPSExprPtr a = RequireOrdinal(ParseExpression());
            // The first element fixes the family for the rest. Integers count as Byte because a
            // set holds 0 to 255; other types use their host, so a subrange value does not narrow
            // the set.
            if (!element)
                element = a->Type->IsInteger() ? LookupType(QStringLiteral("Byte")) : Ordinal(a->Type);
            else if (!OrdinalFamilyMatch(element, a->Type))
                Fail(p, Msg(PSText::IncompatibleTypes).arg(element->DisplayName(), a->Type->DisplayName()));
            if (Accept("..")) {
                TPSExprPtr b = RequireOrdinal(ParseExpression());
                if (!OrdinalFamilyMatch(element, b->Type))
                    Fail(p, Msg(PSText::IncompatibleTypes).arg(element->DisplayName(), b->Type->DisplayName()));
                auto range = MakeExpr(TPSExprKind::Range, element, p);
                range->Args.push_back(std::move(a));
                range->Args.push_back(std::move(b));
                e->Args.push_back(std::move(range));
            } else {
                e->Args.push_back(std::move(a));
            }
            if (!Accept(","))
                break;
        }
        Expect("]");
    }
    // An empty pair of brackets keeps the type of the empty set. Otherwise SetOf makes a type here
    // and applies its limit on the number of elements.
    if (element)
        e->Type = SetOf(element, pos);
    return e;
}

TPSExprPtr TPSCompiler::TImpl::ParseArrayArgument(const TPSType *formal)
{
    const TPSToken open = Expect("[");
    auto e = MakeExpr(TPSExprKind::ArrayBuild, formal, open.Pos);
    if (!Accept("]")) {
        for (;;) {
            const TPSSourcePos p = Peek().Pos;
            TPSExprPtr a = RequireValue(ParseExpression());
            // An array of const keeps each element in its own type and so allows mixed lists,
            // objects and nil included. For other open arrays every element is converted to the
            // one element type.
            if (formal->Base == TPSBaseType::ArrayOfConst) {
                const TPSType *t = a->Type;
                if (!t->IsSimple() && t->Base != TPSBaseType::Class && t->Base != TPSBaseType::Nil)
                    Fail(p, Msg(PSText::TypeMismatch));
            } else {
                a = ConvertTo(std::move(a), formal->Element, p);
            }
            e->Args.push_back(std::move(a));
            if (!Accept(","))
                break;
        }
        Expect("]");
    }
    return e;
}

TPSExprPtr TPSCompiler::TImpl::CheckArgument(const TPSParam &formal, TPSExprPtr actual)
{
    const TPSSourcePos pos = actual->Pos;
    // The routine writes back into the argument, so it must be a variable of the same type; a
    // conversion would produce a temporary value. An open array parameter also accepts a static or
    // dynamic array of the same element.
    if (formal.Mode == TPSParamMode::Var || formal.Mode == TPSParamMode::Out) {
        CheckAssignable(*actual, pos, true);
        if (!SameType(formal.Type, actual->Type) &&
            !(formal.Type->Base == TPSBaseType::OpenArray && actual->Type->IsArray() &&
              SameType(formal.Type->Element, actual->Type->Element)))
            Fail(pos, Msg(PSText::IncompatibleTypes).arg(formal.Type->DisplayName(), actual->Type->DisplayName()));
        // Handing Result to such a parameter counts as setting it.
        MarkResultAssigned(*actual);
        return actual;
    }
    return ConvertTo(std::move(actual), formal.Type, pos);
}

void TPSCompiler::TImpl::ParseArguments(const std::vector<TPSParam> &params, std::vector<TPSExprPtr> &args,
                                        const char *open, const char *close, const TPSSourcePos &pos)
{
    // For a method or property the object is already the first entry, so the arguments are counted
    // from here and not from 0.
    const size_t first = args.size();
    // A call without parentheses and one with an empty pair are the same; both go on to the count
    // at the end.
    if (Accept(open) && !Accept(close)) {
        for (;;) {
            const size_t i = args.size() - first;
            if (i >= params.size())
                Fail(Peek().Pos, Msg(PSText::TooManyParameters));
            const TPSParam &formal = params[i];
            TPSExprPtr a;
            // In this place a bracket opens a list of array elements. Everywhere else the same
            // bracket builds a set.
            if ((formal.Type->Base == TPSBaseType::OpenArray || formal.Type->Base == TPSBaseType::ArrayOfConst) &&
                IsAt("["))
                a = ParseArrayArgument(formal.Type);
            else
                a = ParseExpression();
            args.push_back(CheckArgument(formal, std::move(a)));
            if (!Accept(","))
                break;
        }
        Expect(close);
    }
    // Parameters have no default values, so each one needs an argument.
    if (args.size() - first < params.size())
        Fail(pos, Msg(PSText::NotEnoughParameters));
}

TPSExprPtr TPSCompiler::TImpl::ParseTypeCast(const TPSType *target, const TPSSourcePos &pos)
{
    Expect("(");
    TPSExprPtr e = RequireValue(ParseExpression());
    Expect(")");
    const TPSType *s = e->Type;
    // The permitted casts: between ordinals, between classes, from numbers to reals, from text to
    // string, and to and from Variant. Int('5') style changes from text to number are not casts
    // and fail.
    const bool ok =
        SameType(target, s) || (target->IsOrdinal() && s->IsOrdinal()) ||
        (target->Base == TPSBaseType::Class && (s->Base == TPSBaseType::Class || s->Base == TPSBaseType::Nil)) ||
        ((target->IsReal() || target->Base == TPSBaseType::Currency) && s->IsNumeric()) ||
        (target->Base == TPSBaseType::String && s->IsStringLike()) ||
        (target->Base == TPSBaseType::Variant && s->IsSimple()) ||
        (s->Base == TPSBaseType::Variant && target->IsSimple());
    if (!ok)
        Fail(pos, Msg(PSText::IncompatibleTypes).arg(target->DisplayName(), s->DisplayName()));
    // Unlike an assignment, a cast of an integer constant wraps the value to the target's size
    // instead of refusing it. An enumeration still has to stay within its elements, and for
    // Boolean every value other than 0 becomes 1.
    if (e->Kind == TPSExprKind::Constant && target->IsOrdinal() && s->IsOrdinal()) {
        auto c = MakeExpr(TPSExprKind::Constant, target, pos);
        const qint64 v = PSWrapToType(e->Value.toLongLong(), target->Base);
        if (target->Base == TPSBaseType::Enum && (v < target->Low || v > target->High))
            Fail(pos, Msg(PSText::ConstantOutOfRange));
        c->Value = target->Base == TPSBaseType::Boolean ? qint64(v != 0) : v;
        return c;
    }
    // The remaining constants follow the assignment rules and can be folded by them. A cast to
    // Variant stays a node.
    if (e->Kind == TPSExprKind::Constant && Assignable(target, *e) && target->IsSimple() &&
        target->Base != TPSBaseType::Variant)
        return ConvertTo(std::move(e), target, pos);
    auto c = MakeExpr(TPSExprKind::Cast, target, pos);
    c->Args.push_back(std::move(e));
    return c;
}

TPSExprPtr TPSCompiler::TImpl::ParseDesignator(const TPSToken &name)
{
    // The word string is reserved, so it reaches this function as a keyword and has no use as a
    // symbol name; here it can only start a cast.
    TSymbol *sym = name.Is("string") ? nullptr : Find(name.Text);
    if (name.Is("string")) {
        if (!IsAt("("))
            Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("("), Peek().Describe()));
        return ParseSelectors(ParseTypeCast(FString, name.Pos));
    }
    if (!sym) {
        static const QHash<QString, TPSIntrinsic> intrinsics = {
            {QStringLiteral("length"), TPSIntrinsic::Length},   {QStringLiteral("setlength"), TPSIntrinsic::SetLength},
            {QStringLiteral("high"), TPSIntrinsic::High},       {QStringLiteral("low"), TPSIntrinsic::Low},
            {QStringLiteral("inc"), TPSIntrinsic::Inc},         {QStringLiteral("dec"), TPSIntrinsic::Dec},
            {QStringLiteral("ord"), TPSIntrinsic::Ord},         {QStringLiteral("chr"), TPSIntrinsic::Chr},
            {QStringLiteral("succ"), TPSIntrinsic::Succ},       {QStringLiteral("pred"), TPSIntrinsic::Pred},
            {QStringLiteral("copy"), TPSIntrinsic::Copy},       {QStringLiteral("pos"), TPSIntrinsic::Pos},
            {QStringLiteral("delete"), TPSIntrinsic::Delete},   {QStringLiteral("insert"), TPSIntrinsic::Insert},
            {QStringLiteral("include"), TPSIntrinsic::Include}, {QStringLiteral("exclude"), TPSIntrinsic::Exclude},
            {QStringLiteral("abs"), TPSIntrinsic::Abs},         {QStringLiteral("sqr"), TPSIntrinsic::Sqr},
            {QStringLiteral("round"), TPSIntrinsic::Round},     {QStringLiteral("trunc"), TPSIntrinsic::Trunc},
            {QStringLiteral("odd"), TPSIntrinsic::Odd},         {QStringLiteral("assigned"), TPSIntrinsic::Assigned},
            {QStringLiteral("sizeof"), TPSIntrinsic::SizeOf},
        };
        auto it = intrinsics.find(name.Lower);
        // Tried after the symbols, so a script or host routine called Copy replaces the built-in
        // one. Without a parenthesis the name counts as unknown.
        if (it != intrinsics.end() && IsAt("("))
            return ParseSelectors(ParseIntrinsic(it.value(), name));
        Fail(name.Pos, Msg(PSText::UnknownIdentifier).arg(name.Text));
    }
    sym->Used = true;
    FLastName = sym->Name;
    switch (sym->Kind) {
    case TSymbolKind::Variable: {
        auto e = MakeExpr(sym->Global ? TPSExprKind::Global : TPSExprKind::Local, sym->Type, name.Pos);
        e->Slot = sym->Slot;
        return ParseSelectors(std::move(e));
    }
    case TSymbolKind::Constant: {
        // A copy for this place, which then takes the position of the name, so errors point to the
        // use and not to the declaration.
        TPSExprPtr e = Clone(*sym->Value);
        e->Pos = name.Pos;
        return ParseSelectors(std::move(e));
    }
    case TSymbolKind::Type:
        if (IsAt("("))
            return ParseSelectors(ParseTypeCast(sym->Type, name.Pos));
        // A class name without parentheses leads on to a constructor call. With them it is a cast,
        // which the test above has caught.
        if (sym->Type->Base == TPSBaseType::Class)
            return ParseSelectors(MakeExpr(TPSExprKind::ClassRef, sym->Type, name.Pos));
        Fail(Peek().Pos, Msg(PSText::Expected).arg(QStringLiteral("("), Peek().Describe()));
    case TSymbolKind::Routine: {
        // The routine's result type becomes the type of the call and is null for a procedure,
        // which RequireValue later recognises.
        auto e = MakeExpr(TPSExprKind::Call, sym->Routine->Result, name.Pos);
        e->Routine = sym->Routine;
        ParseArguments(sym->Routine->Params, e->Args, "(", ")", name.Pos);
        return ParseSelectors(std::move(e));
    }
    }
    Fail(name.Pos, Msg(PSText::UnknownIdentifier).arg(name.Text));
}

TPSExprPtr TPSCompiler::TImpl::ParseSelectors(TPSExprPtr e)
{
    for (;;) {
        if (IsAt(".")) {
            Take();
            const TPSToken member = Take();
            // Keywords are allowed after a dot, where nothing but a member name can stand, so host
            // classes may use such words for their members.
            if (member.Kind != TPSTokenKind::Identifier && member.Kind != TPSTokenKind::Keyword)
                Fail(member.Pos, Msg(PSText::Expected).arg(QStringLiteral("Identifier"), member.Describe()));
            if (!e->Type)
                Fail(member.Pos, Msg(PSText::RecordOrObjectRequired));
            if (e->Type->Base == TPSBaseType::Record) {
                const int index = e->Type->FieldIndex(member.Text);
                if (index < 0)
                    Fail(member.Pos, Msg(PSText::UnknownIdentifier).arg(member.Text));
                auto f = MakeExpr(TPSExprKind::Field, e->Type->Fields[index].Type, member.Pos);
                // For a field node the slot is the index within the record and not that of a
                // variable.
                f->Slot = index;
                f->Args.push_back(std::move(e));
                e = std::move(f);
            } else if (e->Type->Base == TPSBaseType::Class) {
                e = ParseMember(std::move(e), member);
            } else {
                Fail(member.Pos, Msg(PSText::RecordOrObjectRequired));
            }
            continue;
        }
        if (IsAt("[") && e->Type) {
            const TPSToken open = Take();
            // Brackets after an object address the default property, which FindDefaultProperty
            // looks up for the class.
            if (e->Type->Base == TPSBaseType::Class && e->Kind != TPSExprKind::ClassRef) {
                const TPSProperty *p = e->Type->Class->FindDefaultProperty();
                if (!p)
                    Fail(open.Pos, Msg(PSText::NoDefaultProperty).arg(e->Type->DisplayName()));
                auto g = MakeExpr(TPSExprKind::PropertyGet, p->Type, open.Pos);
                g->Property = p;
                g->Args.push_back(std::move(e));
                FAhead.push_front(open); // ParseArguments reads the bracket itself
                ParseArguments(p->IndexParams, g->Args, "[", "]", open.Pos);
                // A property that cannot be read may appear here just as the target of an
                // assignment, and the := that must follow shows this.
                if (!p->CanRead && !IsAt(":="))
                    Fail(open.Pos, Msg(PSText::WriteOnlyProperty));
                e = std::move(g);
                continue;
            }
            // A[1, 2] means A[1][2]: each round wraps the previous expression and goes one element
            // type deeper, so a comma too many fails on an element that is no array.
            for (;;) {
                const TPSType *t = e->Type;
                const TPSSourcePos p = Peek().Pos;
                TPSExprPtr index = RequireOrdinal(ParseExpression());
                auto n = MakeExpr(TPSExprKind::Index, nullptr, p);
                if (t->Base == TPSBaseType::String) {
                    n->Type = FChar;
                    index = ConvertTo(std::move(index), FInteger, p);
                } else if (t->Base == TPSBaseType::StaticArray) {
                    n->Type = t->Element;
                    // The index type of a static array has the array's bounds, so a constant index
                    // outside them fails during compilation.
                    index = ConvertTo(std::move(index), t->IndexType, p);
                } else if (t->Base == TPSBaseType::DynArray || t->Base == TPSBaseType::OpenArray) {
                    n->Type = t->Element;
                    index = ConvertTo(std::move(index), FInteger, p);
                } else {
                    Fail(open.Pos, Msg(PSText::ArrayTypeRequired));
                }
                n->Args.push_back(std::move(e));
                n->Args.push_back(std::move(index));
                e = std::move(n);
                if (!Accept(","))
                    break;
            }
            Expect("]");
            continue;
        }
        return e;
    }
}

TPSExprPtr TPSCompiler::TImpl::ParseMember(TPSExprPtr object, const TPSToken &name)
{
    const TPSClass *cls = object->Type->Class;
    const bool onClass = object->Kind == TPSExprKind::ClassRef;
    if (const TPSMethod *m = cls->FindMethod(name.Text)) {
        // On a class name, as opposed to an object, just constructors may be called, and
        // properties are refused further down.
        if (onClass && !m->IsConstructor)
            Fail(name.Pos, Msg(PSText::UnknownIdentifier).arg(name.Text));
        // A constructor returns the class named in the script, not the one that declares it, so
        // TChild.Create gives a TChild even when Create was inherited.
        auto e = MakeExpr(TPSExprKind::MethodCall, m->IsConstructor ? object->Type : m->Signature.Result, name.Pos);
        e->Method = m;
        // The object becomes the first argument, and the script's own arguments follow it.
        e->Args.push_back(std::move(object));
        ParseArguments(m->Signature.Params, e->Args, "(", ")", name.Pos);
        return e;
    }
    if (const TPSProperty *p = cls->FindProperty(name.Text); p && !onClass) {
        auto e = MakeExpr(TPSExprKind::PropertyGet, p->Type, name.Pos);
        e->Property = p;
        e->Args.push_back(std::move(object));
        if (!p->IndexParams.empty())
            ParseArguments(p->IndexParams, e->Args, "[", "]", name.Pos);
        // The same rule as for the default property: a property without read access may stand only
        // directly before :=.
        if (!p->CanRead && !IsAt(":="))
            Fail(name.Pos, Msg(PSText::WriteOnlyProperty));
        return e;
    }
    Fail(name.Pos, Msg(PSText::UnknownIdentifier).arg(name.Text));
}

// ---------------------------------------------------------------------------------------------------------
// Intrinsics: routines whose parameter types are generic, checked here rather than registered.

TPSExprPtr TPSCompiler::TImpl::ParseIntrinsic(TPSIntrinsic which, const TPSToken &name)
{
    Expect("(");
    auto e = MakeExpr(TPSExprKind::Intrinsic, nullptr, name.Pos);
    e->Intrinsic = which;
    // High, Low and SizeOf also take a type name.
    const TPSType *typeArg = nullptr;
    // Takes one token followed by the closing parenthesis as a possible type name. For a variable
    // LookupType gives null, nothing is consumed, and the name is parsed as an expression below.
    if ((which == TPSIntrinsic::High || which == TPSIntrinsic::Low || which == TPSIntrinsic::SizeOf) &&
        (Peek().Kind == TPSTokenKind::Identifier || Peek().Is("string")) && Peek(1).Is(")")) {
        typeArg = Peek().Is("string") ? FString : LookupType(Peek().Text);
        if (typeArg)
            Take();
    }
    std::vector<TPSSourcePos> argPos;
    if (!typeArg && !IsAt(")")) {
        for (;;) {
            argPos.push_back(Peek().Pos);
            e->Args.push_back(ParseExpression());
            if (!Accept(","))
                break;
        }
    }
    Expect(")");
    // A type name counts as an argument, so High(Byte) passes the same check as High(X).
    const size_t n = e->Args.size() + (typeArg ? 1 : 0);
    auto arity = [&](size_t lo, size_t hi) {
        if (n < lo)
            Fail(name.Pos, Msg(PSText::NotEnoughParameters));
        if (n > hi)
            Fail(argPos[hi], Msg(PSText::TooManyParameters));
    };
    auto arg = [&](size_t i) -> TPSExpr & { return *e->Args[i]; };
    // Puts the checked expression back in its place and returns its type. It must run before
    // arg(i).Type is relied on, since a procedure call has no type.
    auto value = [&](size_t i) -> const TPSType * {
        e->Args[i] = RequireValue(std::move(e->Args[i]));
        return e->Args[i]->Type;
    };
    auto convert = [&](size_t i, const TPSType *t) { e->Args[i] = ConvertTo(std::move(e->Args[i]), t, argPos[i]); };
    // For arguments that the routine changes. Properties are refused here, and a change to Result
    // counts as setting it.
    auto variable = [&](size_t i) {
        CheckAssignable(arg(i), argPos[i], true);
        MarkResultAssigned(arg(i));
    };
    auto constant = [&](const TPSType *t, const QVariant &v) {
        auto c = MakeExpr(TPSExprKind::Constant, t, name.Pos);
        c->Value = v;
        return c;
    };
    auto mismatch = [&](size_t i) { Fail(argPos[i], Msg(PSText::TypeMismatch)); };

    switch (which) {
    case TPSIntrinsic::Length: {
        arity(1, 1);
        const TPSType *t = value(0);
        if (t->Base == TPSBaseType::Char)
            return constant(FInteger, qint64(1));
        // Known from the type alone: array[1..10] gives 10 - 1 + 1 = 10.
        if (t->Base == TPSBaseType::StaticArray)
            return constant(FInteger, t->High - t->Low + 1);
        if (t->Base != TPSBaseType::String && t->Base != TPSBaseType::DynArray && t->Base != TPSBaseType::OpenArray)
            mismatch(0);
        if (arg(0).Kind == TPSExprKind::Constant)
            return constant(FInteger, qint64(arg(0).Value.toString().size()));
        e->Type = FInteger;
        return e;
    }
    case TPSIntrinsic::SetLength: {
        // One variable and up to seven lengths. The first length belongs to the variable itself.
        arity(2, 8);
        const TPSType *t = value(0);
        variable(0);
        if (t->Base != TPSBaseType::String && t->Base != TPSBaseType::DynArray)
            mismatch(0);
        const TPSType *level = t;
        for (size_t i = 1; i < e->Args.size(); ++i) {
            // Each further length needs another dynamic array inside: for array of array of Byte
            // two lengths fit, and a third fails because Byte is no array. The result type stays
            // null, which makes this a statement.
            if (i > 1 && (!level || level->Base != TPSBaseType::DynArray))
                Fail(argPos[i], Msg(PSText::TooManyParameters));
            convert(i, FInteger);
            level = level ? level->Element : nullptr;
        }
        return e;
    }
    case TPSIntrinsic::High:
    case TPSIntrinsic::Low: {
        arity(1, 1);
        const bool high = which == TPSIntrinsic::High;
        const TPSType *t = typeArg ? typeArg : value(0);
        // For ordinals the bounds of the type answer this, also when a variable was given; its
        // value plays no part.
        if (t->IsOrdinal())
            return constant(t, high ? t->High : t->Low);
        if (t->Base == TPSBaseType::StaticArray)
            return constant(t->IndexType, high ? t->High : t->Low);
        if (t->Base != TPSBaseType::String && t->Base != TPSBaseType::DynArray && t->Base != TPSBaseType::OpenArray)
            Fail(typeArg ? name.Pos : argPos[0], Msg(PSText::TypeMismatch));
        // For strings and dynamic arrays the answer depends on a value, so a type name is not
        // enough.
        if (typeArg)
            Fail(name.Pos, Msg(PSText::TypeMismatch));
        // Strings begin at 1 and dynamic and open arrays at 0, so Low is constant. High has to be
        // asked at run time.
        if (!high)
            return constant(FInteger, qint64(t->Base == TPSBaseType::String ? 1 : 0));
        e->Type = FInteger;
        return e;
    }
    case TPSIntrinsic::Inc:
    case TPSIntrinsic::Dec: {
        arity(1, 2);
        const TPSType *t = value(0);
        variable(0);
        if (!t->IsOrdinal())
            Fail(argPos[0], Msg(PSText::OrdinalExpected));
        // The step is optional. It is converted to Int64 for an Int64 variable and to Integer
        // otherwise.
        if (e->Args.size() == 2)
            convert(1, t->Base == TPSBaseType::Int64 ? FInt64 : FInteger);
        return e;
    }
    case TPSIntrinsic::Ord: {
        arity(1, 1);
        const TPSType *t = value(0);
        if (!t->IsOrdinal())
            Fail(argPos[0], Msg(PSText::OrdinalExpected));
        // The upper half of Cardinal does not fit Integer, so its ordinal number is an Int64.
        const TPSType *r =
            t->Base == TPSBaseType::Int64 ? FInt64 : (t->Base == TPSBaseType::Cardinal ? FInt64 : FInteger);
        if (arg(0).Kind == TPSExprKind::Constant)
            return constant(r, arg(0).Value.toLongLong());
        e->Type = r;
        return e;
    }
    case TPSIntrinsic::Chr: {
        arity(1, 1);
        value(0);
        if (!arg(0).Type->IsInteger())
            mismatch(0);
        if (arg(0).Kind == TPSExprKind::Constant) {
            const qint64 v = arg(0).Value.toLongLong();
            // Checked just for constants; another value is converted to Integer and left to the
            // run time.
            if (v < 0 || v > 65535)
                Fail(argPos[0], Msg(PSText::ConstantOutOfRange));
            return constant(FChar, v);
        }
        convert(0, FInteger);
        e->Type = FChar;
        return e;
    }
    case TPSIntrinsic::Succ:
    case TPSIntrinsic::Pred: {
        arity(1, 1);
        const TPSType *t = value(0);
        if (!t->IsOrdinal())
            Fail(argPos[0], Msg(PSText::OrdinalExpected));
        if (arg(0).Kind == TPSExprKind::Constant) {
            const qint64 v = arg(0).Value.toLongLong() + (which == TPSIntrinsic::Succ ? 1 : -1);
            // The neighbour of a constant must lie within its type: Succ(True) would be 2 and
            // fails.
            if (v < t->Low || v > t->High)
                Fail(argPos[0], Msg(PSText::ConstantOutOfRange));
            return constant(t, v);
        }
        e->Type = t;
        return e;
    }
    case TPSIntrinsic::Copy: {
        arity(2, 3);
        const TPSType *t = value(0);
        if (t->IsStringLike()) {
            convert(0, FString);
            e->Type = FString;
        } else if (t->Base == TPSBaseType::DynArray || t->Base == TPSBaseType::OpenArray) {
            e->Type = t;
            // An open array exists just as a parameter, so its copy gets a new dynamic array type
            // with the same element.
            if (t->Base == TPSBaseType::OpenArray) {
                TPSType *d = NewType(TPSBaseType::DynArray);
                d->Element = t->Element;
                e->Type = d;
            }
        } else {
            mismatch(0);
        }
        // Start and the optional count; without the third argument the run time sees two arguments
        // and no filled-in default.
        for (size_t i = 1; i < e->Args.size(); ++i)
            convert(i, FInteger);
        return e;
    }
    case TPSIntrinsic::Pos: {
        arity(2, 2);
        convert(0, FString);
        convert(1, FString);
        e->Type = FInteger;
        return e;
    }
    case TPSIntrinsic::Delete: {
        arity(3, 3);
        if (value(0)->Base != TPSBaseType::String)
            mismatch(0);
        // Checked after the type test, so a wrong type is reported before a missing variable.
        variable(0);
        convert(1, FInteger);
        convert(2, FInteger);
        return e;
    }
    case TPSIntrinsic::Insert: {
        arity(3, 3);
        convert(0, FString);
        // The changed string is the second argument here, while the first is just text to put in.
        if (value(1)->Base != TPSBaseType::String)
            mismatch(1);
        variable(1);
        convert(2, FInteger);
        return e;
    }
    case TPSIntrinsic::Include:
    case TPSIntrinsic::Exclude: {
        arity(2, 2);
        const TPSType *t = value(0);
        // A set without an element type is the empty set, which cannot be a variable.
        if (t->Base != TPSBaseType::Set || !t->Element)
            mismatch(0);
        variable(0);
        const TPSType *el = value(1);
        if (!OrdinalFamilyMatch(t->Element, el))
            mismatch(1);
        return e;
    }
    case TPSIntrinsic::Abs:
    case TPSIntrinsic::Sqr: {
        arity(1, 1);
        const TPSType *t = value(0);
        const TPSType *r = nullptr;
        if (t->IsInteger())
            r = t->Base == TPSBaseType::Int64 || t->Base == TPSBaseType::Cardinal ? FInt64 : FInteger;
        else if (t->IsReal())
            r = FExtended;
        else if (t->Base == TPSBaseType::Currency || t->Base == TPSBaseType::Variant)
            r = t;
        else
            mismatch(0);
        convert(0, r);
        // Constants are folded except for Currency and Variant, which are left to the run time.
        // The integer branch calculates without sign and then wraps, because overflow in signed
        // numbers is undefined in C++.
        if (arg(0).Kind == TPSExprKind::Constant && r != FCurrency && r != FVariant) {
            const bool sq = which == TPSIntrinsic::Sqr;
            if (r->IsReal()) {
                const double v = arg(0).Value.toDouble();
                return constant(r, sq ? v * v : std::fabs(v));
            }
            const qint64 v = arg(0).Value.toLongLong();
            return constant(r, PSWrapToType(sq ? static_cast<qint64>(static_cast<quint64>(v) * static_cast<quint64>(v))
                                               : (v < 0 ? static_cast<qint64>(0 - static_cast<quint64>(v)) : v),
                                            r->Base));
        }
        e->Type = r;
        return e;
    }
    case TPSIntrinsic::Round:
    case TPSIntrinsic::Trunc: {
        arity(1, 1);
        const TPSType *t = value(0);
        if (!t->IsNumeric() && t->Base != TPSBaseType::Variant)
            mismatch(0);
        // Integers become Extended first, so the run time has to deal with reals, Currency and
        // Variant only. The result is Int64 for all of them.
        if (t->IsInteger())
            convert(0, FExtended);
        if (arg(0).Kind == TPSExprKind::Constant && arg(0).Type->IsReal()) {
            const double v = arg(0).Value.toDouble();
            // Trunc cuts towards zero: -2.7 becomes -2.
            return constant(FInt64,
                            which == TPSIntrinsic::Round ? PSRoundHalfEven(v) : static_cast<qint64>(std::trunc(v)));
        }
        e->Type = FInt64;
        return e;
    }
    case TPSIntrinsic::Odd: {
        arity(1, 1);
        if (!value(0)->IsInteger())
            mismatch(0);
        // The lowest bit decides, which also holds for negative numbers: -3 has it set.
        if (arg(0).Kind == TPSExprKind::Constant)
            return constant(FBoolean, qint64((arg(0).Value.toLongLong() & 1) != 0));
        e->Type = FBoolean;
        return e;
    }
    case TPSIntrinsic::Assigned: {
        arity(1, 1);
        const TPSType *t = value(0);
        // Asks whether a reference is nil, so just types that can be nil are allowed.
        if (t->Base != TPSBaseType::Class && t->Base != TPSBaseType::Nil && t->Base != TPSBaseType::DynArray)
            mismatch(0);
        e->Type = FBoolean;
        return e;
    }
    case TPSIntrinsic::SizeOf: {
        arity(1, 1);
        const TPSType *t = typeArg ? typeArg : value(0);
        qint64 size = 0;
        // The size comes from the type alone, so the result is constant and an expression given as
        // argument is not evaluated. Strings, objects and dynamic arrays count 8 as references;
        // sets, records and static arrays are refused.
        switch (t->Base) {
        case TPSBaseType::Byte:
        case TPSBaseType::ShortInt:
        case TPSBaseType::Boolean:
            size = 1;
            break;
        case TPSBaseType::Word:
        case TPSBaseType::SmallInt:
        case TPSBaseType::Char:
            size = 2;
            break;
        case TPSBaseType::Integer:
        case TPSBaseType::Cardinal:
        case TPSBaseType::Single:
            size = 4;
            break;
        case TPSBaseType::Enum:
            // Goes by the highest ordinal: 256 elements end at 255 and still fit one byte.
            size = t->High < 256 ? 1 : (t->High < 65536 ? 2 : 4);
            break;
        case TPSBaseType::Int64:
        case TPSBaseType::Double:
        case TPSBaseType::Extended:
        case TPSBaseType::DateTime:
        case TPSBaseType::Currency:
        case TPSBaseType::String:
        case TPSBaseType::Class:
        case TPSBaseType::DynArray:
            size = 8;
            break;
        default:
            Fail(typeArg ? name.Pos : argPos[0], Msg(PSText::TypeMismatch));
        }
        return constant(FInteger, size);
    }
    }
    return e;
}

// ---------------------------------------------------------------------------------------------------------
// The public face

QString TPSMessage::ToString() const
{
    // All five values are filled in by one arg call, so a percent sign in a file name or message
    // is not mistaken for a place marker.
    const char *kind = Kind == TPSMessageKind::Error ? "Error" : (Kind == TPSMessageKind::Warning ? "Warning" : "Hint");
    return QStringLiteral("[%1] %2(%3:%4): %5")
        .arg(QLatin1String(kind), Pos.FileName, QString::number(Pos.Row), QString::number(Pos.Col), Text);
}

TPSCompiler::TPSCompiler() : FImpl(std::make_unique<TImpl>(*this)) {}

// Stands here and not in the header because destroying the unique pointer needs the complete
// TImpl.
TPSCompiler::~TPSCompiler() = default;

bool TPSCompiler::Compile(const QString &script)
{
    // The last result goes first, so after a failed run no program from an earlier script is left.
    FResult.reset();
    FMessages.clear();
    FImpl->Begin();
    // Both callbacks run after Begin and before the script is read. Host declarations belong here:
    // Begin discards what was registered earlier, and script code needs the names when it is
    // parsed.
    if (OnCompileImport)
        OnCompileImport(*this);
    if (OnCompile)
        OnCompile(*this);
    // The script is not parsed at all after a failed registration, since its errors would mostly
    // follow from the missing name.
    if (FImpl->RegistrationError) {
        FMessages.push_back(
            TPSMessage{TPSMessageKind::Error, FImpl->RegistrationError->Pos, FImpl->RegistrationError->Text});
        return false;
    }
    try {
        FImpl->Run(script);
    } catch (const EPSCompileError &e) {
        // Hints and warnings found before the error are kept, and the error comes last.
        FMessages = FImpl->Messages;
        FMessages.push_back(TPSMessage{TPSMessageKind::Error, e.Pos, e.Text});
        // Destroys the unfinished program. The pointers that the Add functions returned during
        // this run lead into it and must not be used afterwards.
        FImpl->TakeProgram();
        return false;
    }
    FMessages = FImpl->Messages;
    FResult = FImpl->TakeProgram();
    return true;
}

QStringList TPSCompiler::MessageTexts() const
{
    QStringList texts;
    for (const TPSMessage &m : FMessages)
        texts << m.ToString();
    return texts;
}

const TPSType *TPSCompiler::AddType(const QString &name, const QString &declaration)
{
    return FImpl->RegType(name, declaration);
}

bool TPSCompiler::AddConstant(const QString &name, const QString &typeName, const QVariant &value)
{
    return FImpl->RegConstant(name, typeName, value);
}

bool TPSCompiler::AddVariable(const QString &name, const QString &typeName)
{
    return FImpl->RegVariable(name, typeName);
}

const TPSRoutine *TPSCompiler::AddFunction(const QString &declaration, TPSNativeFunction binding)
{
    return FImpl->RegFunction(declaration, std::move(binding));
}

TPSClass *TPSCompiler::AddClass(const QString &name, const QString &ancestor)
{
    return FImpl->RegClass(name, ancestor);
}

const TPSMethod *TPSCompiler::AddMethod(TPSClass *cls, const QString &declaration, TPSNativeFunction binding)
{
    return FImpl->RegMethod(cls, declaration, std::move(binding), false);
}

// Differs from AddMethod just in the flag, which makes the routine a constructor whichever word
// its heading starts with.
const TPSMethod *TPSCompiler::AddConstructor(TPSClass *cls, const QString &declaration, TPSNativeFunction binding)
{
    return FImpl->RegMethod(cls, declaration, std::move(binding), true);
}

TPSProperty *TPSCompiler::AddProperty(TPSClass *cls, const QString &name, const QString &typeName, bool canRead,
                                      bool canWrite, const QString &indexParams, bool isDefault)
{
    return FImpl->RegProperty(cls, name, typeName, canRead, canWrite, indexParams, isDefault);
}

// Null both for an unknown name and for one that belongs to something other than a type.
const TPSType *TPSCompiler::FindType(const QString &name) const
{
    return FImpl->LookupType(name);
}

} // namespace Tallowin
