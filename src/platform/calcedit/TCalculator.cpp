/*
 * Runs the calculator as a state machine over text: Press edits the entry, which keeps "." as its
 * separator, and Value parses it when a number is needed. An operator key stores the shown number
 * in FAccumulator, and Apply later combines it with the entry that follows. Keys take effect
 * strictly left to right, so 2 + 3 * 4 = gives 20. SetResult turns a result back into text or into
 * the error state, and FNewEntry decides whether the next digit replaces the entry or extends it.
 */
#include "platform/calcedit/TCalculator.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace Tallowin {

QString TCalculator::FormatNumber(double value, QChar decimalSeparator)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Negative zero, as from 0 * -5, would otherwise show a sign.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

void TCalculator::SetValue(double value)
{
    FEntry = FormatNumber(value);
    FAccumulator = 0;
    FOperation.clear();
    FNewEntry = true;
    FError = false;
}

double TCalculator::Value() const
{
    return FError ? 0 : FEntry.toDouble();
}

QString TCalculator::Display(QChar decimalSeparator) const
{
    if (FError)
        return QStringLiteral("Error");
    QString text = FEntry;
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

// Infinity and NaN are how the other methods ask for the error state; a plain overflow arrives
// here the same way.
void TCalculator::SetResult(double value)
{
    if (!std::isfinite(value)) {
        FError = true;
        FEntry = QStringLiteral("0");
        FOperation.clear();
        FAccumulator = 0;
    } else
        FEntry = FormatNumber(value);
    FNewEntry = true;
}

void TCalculator::Apply()
{
    const double operand = Value();
    double result = operand;
    if (FOperation == QLatin1String("+"))
        result = FAccumulator + operand;
    else if (FOperation == QLatin1String("-"))
        result = FAccumulator - operand;
    else if (FOperation == QLatin1String("*"))
        result = FAccumulator * operand;
    else if (FOperation == QLatin1String("/"))
        result = operand == 0 ? std::numeric_limits<double>::infinity() : FAccumulator / operand;
    // Cleared before the result is stored, so a second "=" leaves the number as it is.
    FOperation.clear();
    SetResult(result);
}

void TCalculator::Press(const QString &key)
{
    if (FError) {
        // Any key after an error starts over; C and CE do nothing more.
        FError = false;
        // The memory survives an error. Keys other than C and CE go on to act on this fresh 0.
        FEntry = QStringLiteral("0");
        FAccumulator = 0;
        FOperation.clear();
        FNewEntry = true;
        if (key == QLatin1String("C") || key == QLatin1String("CE"))
            return;
    }
    if (key.size() == 1 && key.at(0).isDigit()) {
        // A lone zero is replaced, so 0 then 7 reads 7. "-0" arises when Back shortens "-0."; a 5
        // then makes it "-5".
        if (FNewEntry || FEntry == QLatin1String("0"))
            FEntry = key;
        else if (FEntry == QLatin1String("-0"))
            FEntry = QLatin1Char('-') + key;
        else
            FEntry += key;
        FNewEntry = false;
    } else if (key == QLatin1String(".")) {
        if (FNewEntry) {
            FEntry = QStringLiteral("0.");
            FNewEntry = false;
        } else if (!FEntry.contains(u'.'))
            FEntry += u'.';
    } else if (key == QLatin1String("+/-")) {
        if (FEntry.startsWith(u'-'))
            FEntry.remove(0, 1);
        else if (FEntry != QLatin1String("0"))
            FEntry.prepend(u'-');
    } else if (key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("*") ||
               key == QLatin1String("/")) {
        // With no digit typed since the last operator, as in 2 + *, the new operator just replaces
        // the old one.
        if (!FOperation.isEmpty() && !FNewEntry)
            Apply();
        if (FError)
            return;
        FAccumulator = Value();
        FOperation = key;
        FNewEntry = true;
    } else if (key == QLatin1String("=")) {
        // Without a second entry the shown number serves as both operands: 5 + = gives 10.
        if (!FOperation.isEmpty())
            Apply();
        FNewEntry = true;
    } else if (key == QLatin1String("%")) {
        // With a pending operation the entry is that percentage of the first operand.
        const double value = Value();
        // 200 + 10 % shows 20 and keeps the "+", so "=" then gives 220.
        SetResult(FOperation.isEmpty() ? value / 100 : FAccumulator * value / 100);
    } else if (key == QLatin1String("sqrt")) {
        const double value = Value();
        SetResult(value < 0 ? std::numeric_limits<double>::quiet_NaN() : std::sqrt(value));
    } else if (key == QLatin1String("1/x")) {
        const double value = Value();
        SetResult(value == 0 ? std::numeric_limits<double>::infinity() : 1 / value);
    } else if (key == QLatin1String("Back")) {
        // Only typed digits can be taken back, not a result.
        if (FNewEntry)
            return;
        FEntry.chop(1);
        if (FEntry.isEmpty() || FEntry == QLatin1String("-"))
            FEntry = QStringLiteral("0");
    } else if (key == QLatin1String("CE")) {
        FEntry = QStringLiteral("0");
        FNewEntry = true;
    } else if (key == QLatin1String("C")) {
        FEntry = QStringLiteral("0");
        FAccumulator = 0;
        FOperation.clear();
        FNewEntry = true;
    } else if (key == QLatin1String("MC")) {
        FMemory = 0;
    } else if (key == QLatin1String("MR")) {
        FEntry = FormatNumber(FMemory);
        FNewEntry = true;
    } else if (key == QLatin1String("MS")) {
        FMemory = Value();
        FNewEntry = true;
    } else if (key == QLatin1String("M+")) {
        FMemory += Value();
        FNewEntry = true;
    }
}

} // namespace Tallowin
