// The search state every code editor shares, and the search and replace it runs on an editor.
#pragma once

#include "ui/TTextSearch.h"

#include <QStringList>

class QsciScintilla;

namespace Tallowin {

/// Options, texts and histories of the editors' searches; they carry over between editors and
/// searches. Main thread.
class TSynSearch
{
public:
    bool gbSearchBackwards = false;
    bool gbSearchCaseSensitive = false;
    bool gbSearchFromCaret = false;
    bool gbSearchSelectionOnly = false;
    bool gbSearchWholeWords = false;
    bool gbSearchRegex = false;
    QString gsSearchText;
    QString gsSearchTextHistory;
    QString gsReplaceText;
    QString gsReplaceTextHistory;

    /// Asks for one occurrence of a prompted replace: by default the message box with Yes,
    /// No, Cancel and Yes to all. The text is the found text.
    using TPrompt = std::function<TSynReplaceAction(QsciScintilla &editor, const QString &found)>;
    void SetPrompt(TPrompt prompt) { FPrompt = std::move(prompt); }

    /// Searches (and replaces) `gsSearchText` in editor with the stored options; returns the
    /// number of occurrences found. None found: a beep, "Text not found" and the selection
    /// collapsed towards the search direction. All replacements are one undo step. Throws
    /// ECustomException for an invalid regular expression.
    int DoSearchReplaceText(QsciScintilla &editor, bool replace, bool backwards);

private:
    TPrompt FPrompt;
};

/// The process-wide search state.
TSynSearch &SharedSynSearch();

} // namespace Tallowin
