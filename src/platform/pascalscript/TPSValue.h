// One run-time value of the Pascal Script kit. What its parts mean follows from the static type the compiler
// gave the expression or variable holding it.
#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace Tallowin {

struct TPSValue;
using TPSValues = std::vector<TPSValue>;

/// Kinds a Variant holds.
enum class TPSVarType : quint8 { Empty, Null, Integer, Real, String, Boolean, Currency, Date };

/// A value. By type:
/// - ordinals (integers, Boolean, Char, enumerations): I; Currency: I in ten-thousandths; object references: I
///   as the handle into the run's object table (0 is nil);
/// - reals (Single, Double, Extended, TDateTime): R;
/// - strings: S (Qt's implicit sharing gives value semantics); sets: S as 16 UTF-16 units, one bit a member;
/// - records, static arrays: A, copied element by element on assignment; dynamic arrays: A, shared by
///   assignment (null when empty); open arrays and array of const: A;
/// - Variant: VarType with I, R or S;
/// - array of const elements: VarType plus ConstTag (the argument's static type kind).
struct TPSValue
{
    qint64 I = 0;
    double R = 0;
    QString S;
    std::shared_ptr<TPSValues> A;
    TPSVarType VarType = TPSVarType::Empty;
    quint8 ConstTag = 0;
};

} // namespace Tallowin
