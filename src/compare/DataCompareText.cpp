/*
 * Turns values into texts that can be shown or written into a script without raw control
 * characters getting in the way. Visible does the escaping for ShowControlCharacters and
 * ColumnTextBlock, which differ in whether line breaks survive. SQLLiteral works on text that is
 * already quoted and splits it at its line breaks.
 */
#include "compare/DataCompareText.h"

#include <QStringList>

namespace Tallowin {

namespace {

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

QString Visible(const QString &text, bool keepLineBreaks)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 32 || (keepLineBreaks && IsLineBreak(c))) {
            result += c;
            continue;
        }
        switch (code) {
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        default:
            // toUpper applies to the digits alone, so the "x" stays small: code 27 gives "\x1B",
            // code 1 gives "\x01".
            result += QStringLiteral("\\x") + QStringLiteral("%1").arg(int(code), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return result;
}

} // namespace

QString ValueKindText(const QString &kind, qint64 size)
{
    if (kind.compare(QLatin1String("blob"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BLOB, %1 bytes").arg(size);
    if (kind.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    if (kind.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("text, %1 characters").arg(size);
    return kind;
}

QString ShowControlCharacters(const QString &text)
{
    return Visible(text, false);
}

QString ColumnTextBlock(const QString &column, const QString &value)
{
    return QStringLiteral("-- ") + column + QStringLiteral("\r\n") + Visible(value, true) + QStringLiteral("\r\n\r\n");
}

// A text of a, CR, LF, b comes back as 'a' || char(13, 10) || 'b'. Numbers, NULL and blob literals
// do not start with a single quote and pass unchanged.
QString SQLLiteral(const QString &quoted)
{
    if (quoted.size() < 2 || !quoted.startsWith(u'\'') || !quoted.endsWith(u'\'') ||
        !(quoted.contains(u'\r') || quoted.contains(u'\n')))
        return quoted;
    // Doubled quotes inside stay doubled. Cuts fall at line breaks only, so no pair is split and
    // the pieces can be quoted again as they are.
    const QStringView inner = QStringView(quoted).mid(1, quoted.size() - 2);
    QStringList parts;
    qsizetype i = 0;
    while (i < inner.size()) {
        const qsizetype start = i;
        if (IsLineBreak(inner.at(i))) {
            QStringList codes;
            while (i < inner.size() && IsLineBreak(inner.at(i)))
                codes.append(QString::number(inner.at(i++).unicode()));
            parts.append(QStringLiteral("char(") + codes.join(QStringLiteral(", ")) + u')');
        } else {
            while (i < inner.size() && !IsLineBreak(inner.at(i)))
                ++i;
            parts.append(u'\'' + inner.mid(start, i - start).toString() + u'\'');
        }
    }
    return parts.join(QStringLiteral(" || "));
}

} // namespace Tallowin
