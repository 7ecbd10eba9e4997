// The text search and replace of the code editors, over plain text: the options, the search
// without wrap-around, the prompted replace, and the confirmation window's message and place.
#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tallowin {

enum class TSynSearchOption {
    ssoMatchCase = 1 << 0,
    ssoWholeWord = 1 << 1,
    ssoBackwards = 1 << 2,
    ssoEntireScope = 1 << 3,
    ssoSelectedOnly = 1 << 4,
    ssoReplace = 1 << 5,
    ssoReplaceAll = 1 << 6,
    ssoPrompt = 1 << 7,
    ssoRegex = 1 << 8
};
Q_DECLARE_FLAGS(TSynSearchOptions, TSynSearchOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSynSearchOptions)

/// The answer for one occurrence of a prompted replace.
enum class TSynReplaceAction { raCancel, raSkip, raReplace, raReplaceAll };

/// The text and selection a search works on, in UTF-16 positions; the search leaves the found
/// (or last replaced) occurrence selected, the caret at the selection's end.
struct TSearchText
{
    QString Text;
    qsizetype SelStart = 0;
    qsizetype SelEnd = 0;
};

/// Asked for each occurrence of a prompted replace with its position and length.
using TReplacePrompt = std::function<TSynReplaceAction(qsizetype position, qsizetype length)>;

/// Searches, and with `ssoReplace` replaces, in target; returns the number of occurrences found.
/// There is no wrap-around: from the caret (the selection's end forwards, its beginning
/// backwards) the search stops at the end of the scope, which is the selection with
/// `ssoSelectedOnly` and else the whole text, searched from its start with `ssoEntireScope`.
/// With `ssoRegex` the search text is a Perl-compatible regular expression (QRegularExpression)
/// and "$0" to "$9" in the replacement stand for its groups. Throws ECustomException for an
/// invalid expression.
int SearchReplace(TSearchText &target, const QString &search, const QString &replacement, TSynSearchOptions options,
                  const TReplacePrompt &prompt = {});

/// The confirmation message for a found text, shortened when it is wider than
/// (screenWidth − 80) × 8 / 10 pixels as measured by textWidth.
QString ConfirmReplaceMessage(const QString &found, int screenWidth,
                              const std::function<int(const QString &)> &textWidth);

/// The top-left corner of the confirmation window of size window for a match at x with top y1
/// and bottom y2, all in screen coordinates, beside the editor rectangle.
QPoint ConfirmReplacePosition(const QRect &editor, int x, int y1, int y2, const QSize &window);

/// Puts text at the top of a history (removing an equal entry first); caseSensitive decides
/// what is equal. Nothing for an empty text.
void AddToHistory(QStringList &history, const QString &text, bool caseSensitive);
/// The first 10 entries joined by CR LF.
QString HistoryText(const QStringList &history);

} // namespace Tallowin
