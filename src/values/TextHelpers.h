// Small text helpers of datasets, importers and grids: variant arrays, the longest line of a
// text and compacting white space. Pure functions, usable from any thread.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Tallowin {

/// Null (or an invalid variant) gives an empty list, a variant list its elements in order, any
/// other value a one-element list.
QVariantList VarToVariantDynArray(const QVariant &value);

/// The longest line; every carriage return and every line feed ends a line (so CR LF also
/// yields an empty line between them); the first of equally long lines wins.
QString LongestLine(const QString &text);

/// True for the digits 0 to 9 of ASCII (not for other scripts' digits).
inline bool IsAsciiDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

/// True for tab, line feed, carriage return and blank.
bool IsWhitespace(QChar ch);

/// Runs of white space become one blank between words, white space at either end goes. With
/// maxLength >= 1 the result is at most maxLength characters: a longer text is cut at a word
/// or character and ends in "..." (trailing blanks before it removed).
QString CompactText(const QString &text, int maxLength);

} // namespace Tallowin
