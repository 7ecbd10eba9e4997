// The generic comparisons a connection installs for collations that a database names but
// the engine lacks: numbers in text, and the user locale's linguistic order.
#pragma once

#include <QStringView>

namespace Tallowin {

/// -1, 0 or 1. When both texts are numbers (the user's number format), by value; when either
/// is not a number, or either is NaN, as CompareTextNoCase. So "9" sorts before "10".
int CompareNumericStrings(QStringView a, QStringView b);

/// The user locale's linguistic order, ignoring case. Any thread.
int CompareTextNoCase(QStringView a, QStringView b);

/// The user locale's linguistic order, case-sensitive. Any thread.
int CompareTextCase(QStringView a, QStringView b);

} // namespace Tallowin
