#include "ui/GridDisplayTexts.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace Tallowin {

QString CutDisplayText(const QString &text, int limit)
{
    if (limit <= 0 || text.size() <= limit)
        return text;
    // A text that wraps or breaks within the limit is left whole: the cell shows its start anyway.
    qsizetype first = -1;
    for (const QChar c : {QLatin1Char(' '), QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    if (first >= 0 && first < limit)
        return text;
    return text.left(limit) + QStringLiteral("(...)");
}

namespace {

// Whether text holds "www." in any case. Each dot is looked at behind; most texts hold none, and
// the numbers that do hold one or two.
bool HoldsWwwDot(const QString &text)
{
    for (qsizetype dot = text.indexOf(u'.', 3); dot >= 0; dot = text.indexOf(u'.', dot + 1)) {
        // Only "w" and "W" give "w" with the case bit set.
        const auto isW = [&text](qsizetype at) { return (text.at(at).unicode() | 0x20) == u'w'; };
        if (isW(dot - 3) && isW(dot - 2) && isW(dot - 1))
            return true;
    }
    return false;
}

} // namespace

// The length up to which a text is looked through character by character for a link.
constexpr qsizetype ShortLinkText = 64;

bool LooksLikeLink(const QString &text)
{
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    if (size >= 2 && data[0] == u'\\' && data[1] == u'\\')
        return true;
    // Every marker but one holds a colon, that one a dot (after three letters, which the search
    // for it tests). A short text (most cells) is looked through once for both; a longer one by
    // Qt's faster search for the colon.
    bool colon = false;
    bool dot = true;
    if (size <= ShortLinkText) {
        dot = false;
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t c = data[i].unicode();
            colon |= c == u':';
            dot |= c == u'.';
        }
    } else {
        colon = text.contains(QLatin1Char(':'));
    }
    if (colon) {
        for (const char *marker : {"://", "mailto:", "callto:", "notes:"}) {
            if (text.contains(QLatin1String(marker), Qt::CaseInsensitive))
                return true;
        }
    }
    return dot && HoldsWwwDot(text);
}

QString WrapHintText(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.size() / 40);
    qsizetype lineStart = 0;  // in result
    qsizetype lastBlank = -1; // in result, within the current line
    int nonBlank = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result.append(c);
            lineStart = result.size();
            lastBlank = -1;
            nonBlank = 0;
            continue;
        }
        result.append(c);
        if (c == QLatin1Char(' ')) {
            lastBlank = result.size() - 1;
            continue;
        }
        if (++nonBlank >= 80 && lastBlank >= lineStart) {
            result.replace(lastBlank, 1, QStringLiteral("\r\n"));
            lineStart = lastBlank + 2;
            lastBlank = -1;
            nonBlank = 0;
            for (qsizetype i = lineStart; i < result.size(); ++i)
                nonBlank += result.at(i) != QLatin1Char(' ');
        }
    }
    return result;
}

int HintDisplayTime(const QString &wrappedText, int hidePause)
{
    const qint64 time = 100 * qint64(wrappedText.size());
    return static_cast<int>(std::clamp<qint64>(time, hidePause, 10 * qint64(hidePause)));
}

QString OpenableLinkAddress(const QString &text)
{
    // The first address-like word of the text.
    static const QRegularExpression address(QStringLiteral("(?i)\\b(https?://|mailto:|www\\.)[^\\s<>\"]+"));
    const QRegularExpressionMatch match = address.match(text);
    if (!match.hasMatch())
        return QString();
    QString found = match.captured(0);
    if (found.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        found.prepend(QStringLiteral("http://"));
    const QUrl url(found, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() ||
        (scheme != QStringLiteral("http") && scheme != QStringLiteral("https") && scheme != QStringLiteral("mailto")))
        return QString();
    if (scheme != QStringLiteral("mailto") && url.host().isEmpty())
        return QString();
    return url.toString();
}

} // namespace Tallowin
