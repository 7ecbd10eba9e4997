/*
 * Turns variants into lists, finds the longest line and compacts white space. Each function makes
 * one pass or less over its input in the common case, and CompactText returns its argument
 * unchanged when IsCompact finds nothing to do and the length fits.
 */
#include "values/TextHelpers.h"

namespace Tallowin {

namespace {

// True when the text is already compact: every white-space character is a single blank with
// a non-blank character on both sides.
bool IsCompact(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsWhitespace(text[i]))
            continue;
        // Looking at the next character for a blank is enough, since a tab or line break there
        // fails on its own turn.
        if (text[i] != u' ' || i == 0 || i == text.size() - 1 || text[i + 1] == u' ')
            return false;
    }
    return true;
}

} // namespace

QVariantList VarToVariantDynArray(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    return {value};
}

QString LongestLine(const QString &text)
{
    qsizetype bestStart = 0;
    qsizetype bestLength = -1;
    qsizetype start = 0;
    // The index runs one past the end so that a last line without a line break is measured too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    return text.mid(bestStart, bestLength);
}

bool IsWhitespace(QChar ch)
{
    return ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ';
}

QString CompactText(const QString &text, int maxLength)
{
    if ((maxLength <= 0 || text.size() <= maxLength) && IsCompact(text))
        return text;

    const qsizetype limit = maxLength < 1 ? -1 : maxLength;
    QString result;
    result.reserve(limit > 0 ? limit : text.size());
    bool pendingBlank = false;
    bool cut = false;
    for (const QChar ch : text) {
        if (IsWhitespace(ch)) {
            pendingBlank = !result.isEmpty();
            continue;
        }
        // The pending blank counts towards the limit, because it would be written before this
        // character.
        if (limit > 0 && result.size() + (pendingBlank ? 1 : 0) >= limit) {
            cut = true;
            break;
        }
        if (pendingBlank)
            result += u' ';
        pendingBlank = false;
        result += ch;
    }
    if (!cut)
        return result;

    const QString ellipsis = QStringLiteral("...");
    if (limit < 4)
        return ellipsis.left(limit);
    // Makes room for the three dots. With "one two three" and limit 7, "one two" is cut to "one ",
    // loses its blank and gives "one...".
    result.truncate(limit - 3);
    while (result.endsWith(u' '))
        result.chop(1);
    return result + ellipsis;
}

} // namespace Tallowin
