/*
 * Finds and replaces text in a plain string, and helps the dialogs around that with a message, a
 * window position and a history. SearchReplace turns the options and the selection into a scope,
 * asks TMatcher for the first or last match in it, and shrinks the scope past each hit until
 * nothing is left or the user cancels. TMatcher separates finding a candidate from accepting it,
 * so whole-word and empty-match rules apply to plain and regular expression searches alike.
 */
#include "ui/TTextSearch.h"

#include "foundation/ECustomException.h"

#include <QRegularExpression>

#include <optional>

namespace Tallowin {

namespace {

struct TMatch
{
    qsizetype Position;
    qsizetype Length;
    QRegularExpressionMatch Groups;
};

bool IsWordChar(QChar ch)
{
    return ch.isLetterOrNumber() || ch == u'_';
}

// Looks at the neighbours in the whole text, not just in the scope: with "cat" selected inside
// "concat", the "n" before it still rules the match out.
bool IsWholeWord(const QString &text, qsizetype position, qsizetype length)
{
    const bool startOk = position == 0 || !IsWordChar(text[position - 1]);
    const bool endOk = position + length >= text.size() || !IsWordChar(text[position + length]);
    return startOk && endOk;
}

class TMatcher
{
public:
    TMatcher(const QString &search, TSynSearchOptions options) : FSearch(search), FOptions(options)
    {
        // A plain search leaves FExpression unused. An invalid expression throws here, before
        // SearchReplace has touched the target.
        if (!options.testFlag(TSynSearchOption::ssoRegex))
            return;
        FExpression.setPattern(search);
        FExpression.setPatternOptions(options.testFlag(TSynSearchOption::ssoMatchCase)
                                          ? QRegularExpression::NoPatternOption
                                          : QRegularExpression::CaseInsensitiveOption);
        if (!FExpression.isValid())
            throw ECustomException(QStringLiteral("Invalid regular expression: %1").arg(FExpression.errorString()));
    }

    /// The first match starting in [from, to) and ending by to.
    std::optional<TMatch> First(const QString &text, qsizetype from, qsizetype to) const
    {
        while (from <= to) {
            std::optional<TMatch> match = Raw(text, from, to);
            if (!match)
                return std::nullopt;
            if (Accept(text, *match))
                return match;
            // Goes on one character after the start of the rejected candidate, not after its end,
            // so an overlapping one is not missed. For the whole word "cat" in "concat cat", the
            // hit at 3 is rejected and the search from 4 finds 7.
            from = match->Position + 1;
        }
        return std::nullopt;
    }

    /// The last match lying inside [from, to), of the matches found walking forwards (so the
    /// tail of a word is not a match of its own).
    std::optional<TMatch> Last(const QString &text, qsizetype from, qsizetype to) const
    {
        std::optional<TMatch> last;
        // Ends because Accept refuses empty matches, so each step moves forward. For "aa" in "aaa"
        // it gives 0, not 1, as matches do not overlap.
        for (std::optional<TMatch> match = First(text, from, to); match;
             match = First(text, match->Position + match->Length, to))
            last = match;
        return last;
    }

private:
    std::optional<TMatch> Raw(const QString &text, qsizetype from, qsizetype to) const
    {
        if (FOptions.testFlag(TSynSearchOption::ssoRegex)) {
            // Cuts the text at the end only. Positions stay valid for the whole text, and an
            // expression can still look behind from; no match can run past to.
            const QStringView scope = QStringView(text).left(to);
            QRegularExpressionMatch match = FExpression.match(scope, from);
            if (!match.hasMatch())
                return std::nullopt;
            return TMatch{match.capturedStart(), match.capturedLength(), match};
        }
        const Qt::CaseSensitivity cs =
            FOptions.testFlag(TSynSearchOption::ssoMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const qsizetype at = QStringView(text).left(to).indexOf(FSearch, from, cs);
        if (at < 0)
            return std::nullopt;
        return TMatch{at, FSearch.size(), {}};
    }

    bool Accept(const QString &text, const TMatch &match) const
    {
        // An empty match of an expression would repeat forever and replace nothing visible.
        if (match.Length == 0)
            return false;
        return !FOptions.testFlag(TSynSearchOption::ssoWholeWord) || IsWholeWord(text, match.Position, match.Length);
    }

    QString FSearch;
    TSynSearchOptions FOptions;
    QRegularExpression FExpression;
};

QString Substitute(const QString &replacement, const TMatch &match, bool regex)
{
    // A plain replacement is taken literally, so "$1" stays "$1".
    if (!regex)
        return replacement;
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar ch = replacement[i];
        if (ch == u'$' && i + 1 < replacement.size() && replacement[i + 1].isDigit()) {
            // Reads one digit: "$12" is group 1 followed by "2". A group that did not take part
            // gives an empty string.
            out += match.Groups.captured(replacement[i + 1].digitValue());
            ++i;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

int SearchReplace(TSearchText &target, const QString &search, const QString &replacement, TSynSearchOptions options,
                  const TReplacePrompt &prompt)
{
    if (search.isEmpty())
        return 0;
    const TMatcher matcher(search, options);
    const bool backwards = options.testFlag(TSynSearchOption::ssoBackwards);
    const bool regex = options.testFlag(TSynSearchOption::ssoRegex);
    const bool replace = options.testFlag(TSynSearchOption::ssoReplace);
    bool replaceAll = options.testFlag(TSynSearchOption::ssoReplaceAll);
    // Without a callback ssoPrompt is ignored and replacing goes ahead unasked.
    bool ask = options.testFlag(TSynSearchOption::ssoPrompt) && prompt;

    // The selection may run backwards, with the caret before its anchor.
    const qsizetype selStart = std::min(target.SelStart, target.SelEnd);
    const qsizetype selEnd = std::max(target.SelStart, target.SelEnd);
    qsizetype scopeStart = 0;
    qsizetype scopeEnd = target.Text.size();
    // An empty selection does not count as a scope; the search then falls back to the rules below.
    if (options.testFlag(TSynSearchOption::ssoSelectedOnly) && selEnd > selStart) {
        scopeStart = selStart;
        scopeEnd = selEnd;
    } else if (!options.testFlag(TSynSearchOption::ssoEntireScope)) {
        // Starts beyond the selection, so repeating a search does not find the selected occurrence
        // again.
        if (backwards)
            scopeEnd = selStart;
        else
            scopeStart = selEnd;
    }

    int count = 0;
    while (scopeStart <= scopeEnd) {
        const std::optional<TMatch> match = backwards ? matcher.Last(target.Text, scopeStart, scopeEnd)
                                                      : matcher.First(target.Text, scopeStart, scopeEnd);
        if (!match)
            break;
        // Counts before the answer is known, so skipped and cancelled occurrences are included.
        ++count;
        target.SelStart = match->Position;
        target.SelEnd = match->Position + match->Length;
        if (!replace)
            break;
        TSynReplaceAction action = TSynReplaceAction::raReplace;
        const QString found = target.Text.mid(match->Position, match->Length);
        // Has to run before the text is changed, because the groups of the match refer to that
        // text.
        const QString with = Substitute(replacement, *match, regex);
        // A replacement equal to the found text is skipped without a question.
        if (ask)
            action = found == with ? TSynReplaceAction::raSkip : prompt(match->Position, match->Length);
        if (action == TSynReplaceAction::raCancel)
            break;
        if (action == TSynReplaceAction::raReplaceAll) {
            replaceAll = true;
            ask = false;
        }
        qsizetype next = match->Position + match->Length;
        if (action != TSynReplaceAction::raSkip) {
            target.Text.replace(match->Position, match->Length, with);
            target.SelEnd = match->Position + with.size();
            // Keeps the end on the same character: replacing 3 characters by 5 moves an end of 20
            // to 22.
            scopeEnd += with.size() - match->Length;
            // Continues after the inserted text, so replacing "a" by "aa" does not find its own
            // result.
            next = match->Position + with.size();
        }
        if (!replaceAll && !ask)
            break;
        if (backwards)
            scopeEnd = match->Position;
        else
            scopeStart = next;
    }
    return count;
}

QString ConfirmReplaceMessage(const QString &found, int screenWidth,
                              const std::function<int(const QString &)> &textWidth)
{
    QString message = QStringLiteral("Replace this occurrence of \"%1\"?").arg(found);
    // A screen 1920 pixels wide gives 1840 * 8 / 10 = 1472.
    const int limit = (screenWidth - 80) * 8 / 10;
    const int width = textWidth(message);
    if (width <= limit || width <= 0)
        return message;
    const double ratio = double(limit) / double(width);
    // Takes off the closing quote and question mark, which the return line puts back after the
    // dots.
    message.chop(2);
    // Estimates the length from the average character width: at twice the limit, 198 characters
    // become 99.
    message.truncate(qRound(ratio * double(message.size())));
    return message + QStringLiteral("...\"?");
}

QPoint ConfirmReplacePosition(const QRect &editor, int x, int y1, int y2, const QSize &window)
{
    int left = x;
    if (window.width() < editor.width()) {
        if (left + window.width() > editor.left() + editor.width())
            left = editor.left() + editor.width() - window.width();
    } else {
        // Centres a window at least as wide as the editor: 600 over 400 starts 100 pixels to the
        // left.
        left = editor.left() - (window.width() - editor.width()) / 2;
    }
    // Two thirds of the height, rounded to the nearest pixel.
    const int lowerThird = editor.top() + int((qint64(editor.height()) * 4 + 3) / 6);
    // Goes above a match that ends in the lowest third, else below it, with a gap of 4 pixels.
    const int top = y2 > lowerThird ? y1 - window.height() - 4 : y2 + 4;
    return {left, top};
}

void AddToHistory(QStringList &history, const QString &text, bool caseSensitive)
{
    if (text.isEmpty())
        return;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < history.size(); ++i) {
        // Ignoring case, adding "Foo" to "bar", "foo" gives "Foo", "bar": the new spelling wins.
        if (history[i].compare(text, cs) == 0) {
            history.removeAt(i);
            break;
        }
    }
    history.prepend(text);
}

QString HistoryText(const QStringList &history)
{
    return history.mid(0, 10).join(QStringLiteral("\r\n"));
}

} // namespace Tallowin
