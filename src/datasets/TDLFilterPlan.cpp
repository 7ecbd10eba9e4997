/*
 * Translates the postfix steps of a parsed filter into compact typed instructions and runs them on
 * a small operand stack, one record at a time. Build makes the translation and refuses the whole
 * filter if any step falls outside what it handles, while Evaluate replays the instructions and
 * gives a verdict. Evaluate may still answer Unknown for a single record, so its caller needs the
 * expression's own run as a fallback. Both stacks are sized in Build from the greatest depth the
 * instructions reach and are overwritten by each evaluation, so two evaluations of one plan must
 * not overlap.
 */
#include "datasets/TDLFilterPlan.h"

#include "datasets/TDLRecData.h"

namespace Tallowin {

namespace {

int Sign(qint64 order)
{
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

// Instructions and texts go together because text constants in FCode point into FTexts. An empty
// FCode is what makes Valid false and Evaluate answer Unknown.
void TDLFilterPlan::Clear()
{
    FCode.clear();
    FTexts.clear();
    FStack.clear();
    FScratch.clear();
    FDepth = 0;
}

// Simulates the stack while translating: identifiers and constants push one operand, Compare and
// Logic replace two with one, and Not and IsNull rewrite the top. For "a = 1 AND b IS NULL" the
// depth runs 1, 2, 1, 2, 2, 1, so FDepth becomes 2. Evaluate has no bounds checks of its own and
// relies on this count.
bool TDLFilterPlan::Build(const std::vector<TDLExpr::TStep> &steps, bool reportsLines, const TResolveField &resolve)
{
    using TStepKind = TDLExpr::TStepKind;
    Clear();
    // A step adds at most one text, so this capacity is enough to keep push_back from
    // reallocating, which would leave the earlier Constant.Text pointers dangling.
    FTexts.reserve(steps.size());
    int depth = 0;
    // Drops what was translated so far, so that a half-built plan can't pass for a valid one.
    const auto fail = [this] {
        Clear();
        return false;
    };
    for (const TDLExpr::TStep &step : steps) {
        TInstr instr;
        switch (step.Kind) {
        case TStepKind::LineReport:
            if (reportsLines)
                return fail();
            // Skips the depth check below too, since a line report may come before the first
            // operand, when the depth is still 0.
            continue;
        case TStepKind::Identifier: {
            const TFieldSlot field = resolve(step.Text);
            if (field.Null) {
                // The instruction's Constant is left at its default, whose kind is Null, so the
                // field reads as a null constant.
                instr.Op = TOp::Constant;
            } else {
                if (field.Slot < 0)
                    return fail();
                instr.Op = TOp::Field;
                instr.Slot = field.Slot;
                switch (field.DataType) {
                case TFieldType::ftInteger:
                case TFieldType::ftLargeint:
                    instr.FieldKind = TKind::Int;
                    break;
                case TFieldType::ftBoolean:
                    instr.FieldKind = TKind::Bool;
                    break;
                case TFieldType::ftFloat:
                    instr.FieldKind = TKind::Float;
                    break;
                case TFieldType::ftString:
                case TFieldType::ftWideString:
                    instr.FieldKind = TKind::Text;
                    break;
                default:
                    return fail();
                }
            }
            ++depth;
            break;
        }
        case TStepKind::Constant: {
            instr.Op = TOp::Constant;
            const QVariant &value = step.Value;
            TOperand &constant = instr.Constant;
            if (value.isNull() || !value.isValid()) {
                constant.Kind = TKind::Null;
            } else {
                switch (value.typeId()) {
                case QMetaType::Bool:
                    constant.Kind = TKind::Bool;
                    constant.Bool = value.toBool();
                    break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                    constant.Kind = TKind::Int;
                    constant.Int = value.toLongLong();
                    break;
                case QMetaType::Double:
                    constant.Kind = TKind::Float;
                    constant.Float = value.toDouble();
                    break;
                case QMetaType::QString:
                    constant.Kind = TKind::Text;
                    FTexts.push_back(value.toString());
                    constant.Text = &FTexts.back();
                    break;
                default:
                    return fail();
                }
            }
            ++depth;
            break;
        }
        case TStepKind::Compare:
            instr.Op = TOp::Compare;
            instr.Code = step.Code;
            --depth;
            break;
        case TStepKind::Logic:
            instr.Op = step.Code == TDLExpr::symAnd ? TOp::And : TOp::Or;
            --depth;
            break;
        case TStepKind::Not:
            instr.Op = TOp::Not;
            break;
        case TStepKind::IsNull:
            instr.Op = step.Negate ? TOp::IsNotNull : TOp::IsNull;
            break;
        default:
            return fail();
        }
        // Catches an operator with too few operands, such as a Compare reached at depth 1, which
        // would index below the stack in Evaluate.
        if (depth < 1)
            return fail();
        FDepth = std::max(FDepth, depth);
        FCode.push_back(std::move(instr));
    }
    // Exactly one operand must remain, because Evaluate takes its verdict from FStack[0] alone.
    if (depth != 1 || FCode.empty())
        return fail();
    FStack.resize(static_cast<size_t>(FDepth));
    FScratch.resize(static_cast<size_t>(FDepth));
    return true;
}

// Returns false only when the value can't be read, which Evaluate turns into Unknown. A missing
// value is a success that leaves the operand Null.
bool TDLFilterPlan::ReadField(const TDLRecData &record, const TInstr &instr, TOperand &value, QString &scratch) const
{
    value = TOperand();
    if (!record.HasValueAt(instr.Slot))
        return true;
    switch (instr.FieldKind) {
    case TKind::Int:
        value.Kind = TKind::Int;
        return record.ReadInt64(instr.Slot, value.Int);
    case TKind::Bool: {
        qint64 flag = 0;
        value.Kind = TKind::Bool;
        const bool ok = record.ReadInt64(instr.Slot, flag);
        value.Bool = flag != 0;
        return ok;
    }
    case TKind::Float:
        value.Kind = TKind::Float;
        return record.ReadDouble(instr.Slot, value.Float);
    case TKind::Text:
        value.Kind = TKind::Text;
        value.Text = record.HeldText(instr.Slot);
        // Without a held text the characters are read into scratch and the operand points there.
        // Evaluate passes the scratch string of the same stack position, so comparing two text
        // fields uses FScratch[0] and FScratch[1] and neither overwrites the other.
        if (!value.Text) {
            if (!record.ReadText(instr.Slot, scratch))
                return false;
            value.Text = &scratch;
        }
        return true;
    default:
        return false;
    }
}

// Both sides of And and Or are computed before they are combined, with no short cut. An operand
// that can't be handled therefore makes the answer Unknown even where the other side alone would
// settle it.
TFilterAnswer TDLFilterPlan::Evaluate(const TDLRecData &record) const
{
    if (FCode.empty() || !record.PlainValues())
        return TFilterAnswer::Unknown;
    // Booleans count as -1 and 0 wherever they meet numbers.
    const auto asInt = [](const TOperand &operand) {
        return operand.Kind == TKind::Bool ? (operand.Bool ? -1 : 0) : operand.Int;
    };
    const auto asDouble = [](const TOperand &operand) {
        switch (operand.Kind) {
        case TKind::Bool:
            return operand.Bool ? -1.0 : 0.0;
        case TKind::Int:
            return static_cast<double>(operand.Int);
        default:
            return operand.Float;
        }
    };
    const auto integral = [](TKind kind) { return kind == TKind::Int || kind == TKind::Bool; };
    size_t top = 0; // the number of operands on the stack
    for (const TInstr &instr : FCode) {
        switch (instr.Op) {
        case TOp::Field:
            if (!ReadField(record, instr, FStack[top], FScratch[top]))
                return TFilterAnswer::Unknown;
            ++top;
            break;
        case TOp::Constant:
            FStack[top++] = instr.Constant;
            break;
        case TOp::Compare: {
            // The reference stays usable after the pop because FStack never shrinks here; only top
            // moves. The result then replaces the left operand in place.
            const TOperand &right = FStack[--top];
            TOperand &value = FStack[top - 1];
            const bool nullSide = value.Kind == TKind::Null || right.Kind == TKind::Null;
            int order = 0;
            // Two nulls get order 0, so =, <= and >= hold between them. With a single null only <>
            // holds: the order of -1 or 1 is kept from satisfying the other operators by the
            // nullSide tests below.
            if (nullSide) {
                order = value.Kind == right.Kind ? 0 : (value.Kind == TKind::Null ? -1 : 1);
            } else if (value.Kind == TKind::Text && right.Kind == TKind::Text) {
                order = Sign(value.Text->compare(*right.Text));
            } else if (value.Kind == TKind::Bool && right.Kind == TKind::Bool) {
                // Two booleans order false before true, unlike booleans against numbers: TRUE >
                // FALSE holds, but TRUE > 0 compares -1 with 0 and fails.
                order = int(value.Bool) - int(right.Bool);
            } else if (value.Kind == TKind::Text || right.Kind == TKind::Text) {
                return TFilterAnswer::Unknown;
            } else if (integral(value.Kind) && integral(right.Kind)) {
                // Integers are compared as integers because a double can't hold every value beyond
                // 2^53 exactly.
                const qint64 p = asInt(value);
                const qint64 q = asInt(right);
                order = p < q ? -1 : (p > q ? 1 : 0);
            } else {
                const double p = asDouble(value);
                const double q = asDouble(right);
                order = p < q ? -1 : (p > q ? 1 : 0);
            }
            bool result = false;
            switch (instr.Code) {
            case TDLExpr::symEqual:
                result = order == 0;
                break;
            case TDLExpr::symNotEqual:
                result = order != 0;
                break;
            case TDLExpr::symLess:
                result = !nullSide && order < 0;
                break;
            case TDLExpr::symLessEqual:
                result = order <= 0 && (!nullSide || order == 0);
                break;
            case TDLExpr::symGreater:
                result = !nullSide && order > 0;
                break;
            // Stands for >=, as the other five comparison operators have their own cases.
            default:
                result = order >= 0 && (!nullSide || order == 0);
                break;
            }
            value = TOperand();
            value.Kind = TKind::Bool;
            value.Bool = result;
            break;
        }
        case TOp::And:
        case TOp::Or: {
            const bool isAnd = instr.Op == TOp::And;
            const TOperand right = FStack[--top];
            TOperand &value = FStack[top - 1];
            if (value.Kind == TKind::Bool && right.Kind == TKind::Bool) {
                value.Bool = isAnd ? (value.Bool && right.Bool) : (value.Bool || right.Bool);
            } else if (value.Kind == TKind::Null || right.Kind == TKind::Null) {
                // Null and false is false, null or true is true; otherwise null.
                const TOperand other = value.Kind == TKind::Null ? right : value;
                value = TOperand();
                // The side that isn't null decides only if it is false for And or true for Or, and
                // the result is then that same boolean. A number beside a null gives null,
                // whatever its value.
                if (other.Kind == TKind::Bool && other.Bool != isAnd) {
                    value.Kind = TKind::Bool;
                    value.Bool = !isAnd;
                }
            } else if (integral(value.Kind) && integral(right.Kind)) {
                // Bitwise, with TRUE as -1, that is all bits set: TRUE AND 6 gives 6, which the
                // final test rejects because it isn't -1.
                const qint64 x = asInt(value);
                const qint64 y = asInt(right);
                value = TOperand();
                value.Kind = TKind::Int;
                value.Int = isAnd ? (x & y) : (x | y);
            } else {
                return TFilterAnswer::Unknown;
            }
            break;
        }
        case TOp::Not: {
            TOperand &operand = FStack[top - 1];
            switch (operand.Kind) {
            case TKind::Null:
                // Not of null stays null, so it ends in a rejection unless a later step changes
                // it.
                break;
            case TKind::Bool:
                operand.Bool = !operand.Bool;
                break;
            case TKind::Int:
                // The complement matches TRUE being -1: NOT 0 gives -1 and is accepted, while NOT
                // 5 gives -6 and is rejected.
                operand.Int = ~operand.Int;
                break;
            default:
                return TFilterAnswer::Unknown;
            }
            break;
        }
        case TOp::IsNull:
        case TOp::IsNotNull: {
            TOperand &operand = FStack[top - 1];
            // Must be read before the operand is reset, as the reset makes its kind Null.
            const bool isNull = operand.Kind == TKind::Null;
            operand = TOperand();
            operand.Kind = TKind::Bool;
            operand.Bool = instr.Op == TOp::IsNull ? isNull : !isNull;
            break;
        }
        }
    }
    // The value passes when it equals TRUE (-1 among numbers).
    const TOperand &value = FStack[0];
    // A filter may end in a bare value instead of a condition. A number other than -1, such as 1,
    // rejects the record, and a text is left to the expression.
    switch (value.Kind) {
    case TKind::Null:
        return TFilterAnswer::Reject;
    case TKind::Bool:
        return value.Bool ? TFilterAnswer::Accept : TFilterAnswer::Reject;
    case TKind::Int:
        return value.Int == -1 ? TFilterAnswer::Accept : TFilterAnswer::Reject;
    case TKind::Float:
        return value.Float == -1.0 ? TFilterAnswer::Accept : TFilterAnswer::Reject;
    default:
        return TFilterAnswer::Unknown;
    }
}

} // namespace Tallowin
