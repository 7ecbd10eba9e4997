// The typed form of a client filter: the steps of one filter text with their fields resolved to
// record slots and their constants classified once, evaluated against a record without variants.
#pragma once

#include "datasets/TDLExpr.h"
#include "values/TFieldType.h"

#include <QString>

#include <functional>
#include <vector>

namespace Tallowin {

class TDLRecData;
class TField;

/// What a plan answers for one record: the filter's verdict, or Unknown for a combination of
/// values it leaves to a run of the expression (which then gives the verdict, its errors and
/// its calls as always).
enum class TFilterAnswer : quint8 { Reject, Accept, Unknown };

/// Built from the steps of one filter text; used on the dataset's thread. Evaluate gives the
/// verdict a run of the expression would give for the record (accepted exactly when the value is
/// equal to TRUE; a failing conversion rejects).
class TDLFilterPlan
{
public:
    /// The slot and the kind of a field the filter names; Slot -1 when the plan cannot read it.
    struct TFieldSlot
    {
        int Slot = -1;
        TFieldType DataType = TFieldType::ftUnknown;
        bool Null = false; // an empty name: the expression reads null
    };
    using TResolveField = std::function<TFieldSlot(const QString &name)>;

    /// False (and an empty plan) when a step needs the expression's own run: errors, line
    /// reports with a handler, LIKE, arithmetic, BETWEEN, IN, negation, and constants or
    /// fields of kinds other than null, booleans, integers, floats and texts.
    bool Build(const std::vector<TDLExpr::TStep> &steps, bool reportsLines, const TResolveField &resolve);
    bool Valid() const { return !FCode.empty(); }
    void Clear();
    TFilterAnswer Evaluate(const TDLRecData &record) const;

private:
    enum class TKind : quint8 { Null, Bool, Int, Float, Text };
    struct TOperand
    {
        TKind Kind = TKind::Null;
        bool Bool = false;
        qint64 Int = 0;
        double Float = 0;
        const QString *Text = nullptr;
    };
    enum class TOp : quint8 { Field, Constant, Compare, And, Or, Not, IsNull, IsNotNull };
    struct TInstr
    {
        TOp Op = TOp::Constant;
        int Code = 0;
        int Slot = -1;
        TKind FieldKind = TKind::Null;
        TOperand Constant;
    };

    bool ReadField(const TDLRecData &record, const TInstr &instr, TOperand &value, QString &scratch) const;

    std::vector<TInstr> FCode;
    std::vector<QString> FTexts; // the constants' texts, reserved up front so that they stay put
    int FDepth = 0;
    mutable std::vector<TOperand> FStack;
    mutable std::vector<QString> FScratch;
};

} // namespace Tallowin
