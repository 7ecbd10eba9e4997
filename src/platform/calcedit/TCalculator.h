// The arithmetic of the drop-down calculator: a display, one pending operation and a memory,
// as a pocket calculator works them, in doubles.
#pragma once

#include <QChar>
#include <QString>

namespace Tallowin {

/// A pocket calculator. Keys are the texts on its buttons: "0" to "9", ".", "+/-", "+", "-",
/// "*", "/", "=", "%", "sqrt", "1/x", "Back", "CE", "C", "MC", "MR", "MS", "M+". A division by
/// zero, the root of a negative number or an overflow shows "Error" until the next key. A value;
/// main thread.
class TCalculator
{
public:
    /// Runs one key; unknown keys do nothing.
    void Press(const QString &key);
    /// Starts over showing value (memory kept).
    void SetValue(double value);
    /// The number shown (0 while "Error" is shown).
    double Value() const;
    /// The display in the given decimal separator.
    QString Display(QChar decimalSeparator = u'.') const;
    bool HasError() const { return FError; }
    double Memory() const { return FMemory; }

    /// The shortest text of value that reads back the same, with the given separator.
    static QString FormatNumber(double value, QChar decimalSeparator = u'.');

private:
    void Apply();
    void SetResult(double value);

    // The entry as typed, always with "." as separator.
    QString FEntry = QStringLiteral("0");
    double FAccumulator = 0;
    QString FOperation;
    double FMemory = 0;
    bool FNewEntry = true;
    bool FError = false;
};

} // namespace Tallowin
