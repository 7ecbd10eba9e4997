// The checked syntax tree of a compiled script: expressions and statements with resolved types and places.
#pragma once

#include "platform/pascalscript/TPSTypes.h"
#include "platform/pascalscript/TPSValue.h"

#include <memory>
#include <optional>
#include <vector>

namespace Tallowin {

struct TPSExpr;
struct TPSStmt;
using TPSExprPtr = std::unique_ptr<TPSExpr>;
using TPSStmtPtr = std::unique_ptr<TPSStmt>;

enum class TPSExprKind {
    Constant,    ///< Value holds the constant (qint64, double, QString, bool; a Char as qint64 of its code)
    Nil,         ///< the nil reference
    Global,      ///< Slot is the index into the program's globals
    Local,       ///< Slot is the index into the procedure's locals (parameters first)
    Field,       ///< Args[0] is the record, Slot the field index
    Index,       ///< Args[0] is the array or string, Args[1] the index (one dimension per node)
    Call,        ///< Routine with Args as arguments
    MethodCall,  ///< Args[0] is the object (or a ClassRef for a constructor), then the arguments
    PropertyGet, ///< Args[0] is the object, then the index arguments
    ClassRef,    ///< a class name used for a constructor call; Type is the class type
    Unary,       ///< Op applied to Args[0]
    Binary,      ///< Op applied to Args[0] and Args[1]
    SetBuild,    ///< a set constructor: each Arg is an element or a Range node
    ArrayBuild,  ///< an open-array or array-of-const argument built from a bracket list
    Range,       ///< Args[0]..Args[1] inside a set constructor
    Convert,     ///< implicit conversion of Args[0] to Type
    Cast,        ///< explicit typecast of Args[0] to Type (checked by the run time where it can fail)
    Is,          ///< Args[0] is the class of Args[1] (a ClassRef); Type is Boolean
    As,          ///< Args[0] as Type
    Intrinsic    ///< Intrinsic with Args
};

enum class TPSOp { Neg, Not, Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge, In };

/// An integer operator (arithmetic, div, mod, bitwise and shifts) in the size of base, wrapping as that type
/// does; nothing for a division by zero. Compiler folding and the run time share it.
std::optional<qint64> PSIntegerOp(TPSOp op, qint64 a, qint64 b, TPSBaseType base);

/// A comparison operator (Eq to Ge) applied to two values of one ordered type.
template <typename T> bool PSCompare(TPSOp op, const T &a, const T &b)
{
    switch (op) {
    case TPSOp::Eq:
        return a == b;
    case TPSOp::Ne:
        return a != b;
    case TPSOp::Lt:
        return a < b;
    case TPSOp::Gt:
        return a > b;
    case TPSOp::Le:
        return a <= b;
    default:
        return a >= b;
    }
}

enum class TPSIntrinsic {
    Length,
    SetLength,
    High,
    Low,
    Inc,
    Dec,
    Ord,
    Chr,
    Succ,
    Pred,
    Copy,
    Pos,
    Delete,
    Insert,
    Include,
    Exclude,
    Abs,
    Sqr,
    Round,
    Trunc,
    Odd,
    Assigned,
    SizeOf
};

/// One checked expression. Type is never null except for a procedure call used as a statement.
struct TPSExpr
{
    TPSExprKind Kind = TPSExprKind::Constant;
    const TPSType *Type = nullptr;
    TPSSourcePos Pos;
    QVariant Value;
    int Slot = -1;
    TPSOp Op = TPSOp::Add;
    TPSIntrinsic Intrinsic = TPSIntrinsic::Length;
    const TPSRoutine *Routine = nullptr;
    const TPSMethod *Method = nullptr;
    const TPSProperty *Property = nullptr;
    std::vector<TPSExprPtr> Args;
    /// Constants only: Value as the run time holds it (filled by the compiler).
    TPSValue Const;
    /// The expression calls something (a routine, method, property accessor or intrinsic), which may change
    /// variables while it is evaluated.
    bool HasCall = false;
};

enum class TPSStmtKind {
    Empty,
    Assign,   ///< Exprs[0] := Exprs[1]; a PropertyGet target means a property write
    Call,     ///< Exprs[0] is a call whose result, if any, is dropped
    Compound, ///< Body in order
    If,       ///< Exprs[0] condition; Body[0] then, Body[1] else (either may be null)
    Case,     ///< Exprs[0] selector; Branches; Body[0] the else part (may be null)
    For,      ///< Exprs[0] the variable, Exprs[1] from, Exprs[2] to; Body[0]; Downto
    While,    ///< Exprs[0]; Body[0]
    Repeat,   ///< Body in order; Exprs[0] the until condition
    Break,
    Continue,
    Exit,
    TryExcept,  ///< Body[0] protected block; Handlers; Body[1] the catch-all or else part (may be null)
    TryFinally, ///< Body[0] protected block; Body[1] the finally block
    Raise       ///< Exprs[0] the exception object; none re-raises the current exception
};

struct TPSCaseLabel
{
    TPSExprPtr Low;
    /// Null for a single value.
    TPSExprPtr High;
};

struct TPSCaseBranch
{
    std::vector<TPSCaseLabel> Labels;
    TPSStmtPtr Body;
};

/// An `on E: T do` handler; Slot is the local holding E (-1 without a name).
struct TPSHandler
{
    const TPSClass *Class = nullptr;
    int Slot = -1;
    bool SlotIsGlobal = false;
    TPSStmtPtr Body;
};

/// One checked statement. Position is its index in its procedure's position table (-1 for compound blocks).
struct TPSStmt
{
    TPSStmtKind Kind = TPSStmtKind::Empty;
    TPSSourcePos Pos;
    int Position = -1;
    bool Downto = false;
    std::vector<TPSExprPtr> Exprs;
    std::vector<TPSStmtPtr> Body;
    std::vector<TPSCaseBranch> Branches;
    std::vector<TPSHandler> Handlers;
};

} // namespace Tallowin
