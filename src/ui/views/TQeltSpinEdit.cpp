/*
 * Keeps a 64-bit value and the text of the line edit in step. Typing, stepping and new limits all
 * end in SetValue, which clamps, rewrites the text and announces a change. The validator methods
 * use the same Clamp, so they agree with it about what is in range.
 */
#include "ui/views/TQeltSpinEdit.h"

#include <QLineEdit>

#include <limits>

namespace Tallowin {

TQeltSpinEdit::TQeltSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    lineEdit()->setText(QStringLiteral("0"));
    // textEdited fires for the user's edits but not for setText, so the text SetValue writes does
    // not come back here. Text that is no number, such as a lone minus, leaves the value alone.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            SetValue(value);
    });
}

qint64 TQeltSpinEdit::Clamp(qint64 value) const
{
    // std::clamp needs an upper bound no lower than the lower one; with Min 5 and Max 3, every
    // value becomes 5.
    return HasLimits() ? std::clamp(value, FMin, std::max(FMin, FMax)) : value;
}

void TQeltSpinEdit::SetValue(qint64 value)
{
    value = Clamp(value);
    const QString text = QString::number(value);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    if (FValue == value)
        return;
    // Stored before the announcement, so handlers read the new value and setting the same value
    // again from one of them ends at the check above.
    FValue = value;
    Q_EMIT ValueChanged(value);
    FOnChange(this);
}

void TQeltSpinEdit::SetMin(qint64 value)
{
    FMin = value;
    // Setting the current value again pulls it into the new limits, and announces it if it moved.
    SetValue(FValue);
}

void TQeltSpinEdit::SetMax(qint64 value)
{
    FMax = value;
    SetValue(FValue);
}

void TQeltSpinEdit::stepBy(int steps)
{
    // The room left is compared before adding, since signed overflow is undefined; one step up
    // from the largest qint64 stays there.
    const qint64 limit = std::numeric_limits<qint64>::max();
    qint64 next = FValue;
    if (steps > 0)
        next = FValue > limit - steps ? limit : FValue + steps;
    else if (steps < 0)
        next =
            FValue < std::numeric_limits<qint64>::min() - steps ? std::numeric_limits<qint64>::min() : FValue + steps;
    SetValue(next);
}

QValidator::State TQeltSpinEdit::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (input.isEmpty() || input == QLatin1String("-"))
        return QValidator::Intermediate;
    bool ok = false;
    const qint64 value = input.toLongLong(&ok);
    if (!ok)
        return QValidator::Invalid;
    // With limits 10..20, "5" is Intermediate rather than Invalid, and fixup turns it into 10.
    return Clamp(value) == value ? QValidator::Acceptable : QValidator::Intermediate;
}

void TQeltSpinEdit::fixup(QString &input) const
{
    bool ok = false;
    const qint64 value = input.toLongLong(&ok);
    input = QString::number(ok ? Clamp(value) : FValue);
}

QAbstractSpinBox::StepEnabled TQeltSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (!HasLimits() || FValue < FMax)
        enabled |= StepUpEnabled;
    if (!HasLimits() || FValue > FMin)
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace Tallowin
