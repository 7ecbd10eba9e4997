/*
 * Evaluates one integer operator on 64-bit operands, with shifts of narrower types done on the low
 * 32 bits, and lets PSWrapToType fit the result to base.
 */
#include "platform/pascalscript/TPSSyntax.h"

namespace Tallowin {

std::optional<qint64> PSIntegerOp(TPSOp op, qint64 a, qint64 b, TPSBaseType base)
{
    // Unsigned arithmetic wraps without undefined behaviour; the result is then cut to the type's size.
    const quint64 x = static_cast<quint64>(a), y = static_cast<quint64>(b);
    const bool wide = base == TPSBaseType::Int64;
    qint64 r = 0;
    switch (op) {
    case TPSOp::Add:
        r = static_cast<qint64>(x + y);
        break;
    case TPSOp::Sub:
        r = static_cast<qint64>(x - y);
        break;
    case TPSOp::Mul:
        r = static_cast<qint64>(x * y);
        break;
    case TPSOp::IntDiv:
    case TPSOp::Mod:
        if (b == 0)
            return std::nullopt;
        // The lowest qint64 divided by -1 overflows, which is undefined in C++; negating by
        // unsigned subtraction wraps instead.
        if (b == -1)
            r = op == TPSOp::IntDiv ? static_cast<qint64>(0 - x) : 0;
        else
            r = op == TPSOp::IntDiv ? a / b : a % b;
        break;
    case TPSOp::And:
        r = a & b;
        break;
    case TPSOp::Or:
        r = a | b;
        break;
    case TPSOp::Xor:
        r = a ^ b;
        break;
    case TPSOp::Shl:
        // Masking keeps the count below the width, as C++ requires: 1 shl 33 in 32 bits shifts by
        // 1 and gives 2.
        r = wide ? static_cast<qint64>(x << (b & 63)) : static_cast<qint64>(static_cast<quint32>(x) << (b & 31));
        break;
    case TPSOp::Shr:
        // Zeros enter from the left: -8 shr 1 in 32 bits gives 2147483644.
        r = wide ? static_cast<qint64>(x >> (b & 63)) : static_cast<qint64>(static_cast<quint32>(x) >> (b & 31));
        break;
    default:
        break;
    }
    return PSWrapToType(r, base);
}

} // namespace Tallowin
