// The search state every code editor shares, and the search and replace it runs on an editor.
#pragma once

#include "ui/TTextSearch.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class QsciScintilla;

namespace Tallowin {

class TConfirmReplaceDialog;
class TfrmTextSearchDialog;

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

    /// Asks for one occurrence of a prompted replace, the match selected in the editor; by
    /// default `SynEditorReplaceText`. The text is the found text.
    using TPrompt = std::function<TSynReplaceAction(QsciScintilla &editor, const QString &found)>;
    void SetPrompt(TPrompt prompt) { FPrompt = std::move(prompt); }

    /// The Search (or Replace) dialog preset from the state; on OK the options, texts and
    /// histories go back into the state and, for a search text, the search runs, after which
    /// later searches continue from the caret. Cancel changes nothing.
    void ShowSearchReplaceDialog(QsciScintilla &editor, bool replace);
    /// The default prompt: an occurrence equal to the replacement is skipped without asking;
    /// any other is asked for in the "Confirm replace" window beside the match.
    TSynReplaceAction SynEditorReplaceText(QsciScintilla &editor, const QString &found);

    /// Shows a dialog modally and returns its modal result; replaceable so that tests answer.
    static std::function<int(TfrmTextSearchDialog &dialog)> &RunSearchDialog();
    static std::function<int(TConfirmReplaceDialog &dialog)> &RunConfirmDialog();
    /// The confirmation window while a replace runs; null otherwise.
    TConfirmReplaceDialog *ConfirmDialog() const;

    /// Searches (and replaces) `gsSearchText` in editor with the stored options; returns the
    /// number of occurrences found. None found: a beep, "Text not found" and the selection
    /// collapsed towards the search direction. All replacements are one undo step. Throws
    /// ECustomException for an invalid regular expression.
    int DoSearchReplaceText(QsciScintilla &editor, bool replace, bool backwards);

private:
    TPrompt FPrompt;
    QPointer<TConfirmReplaceDialog> FConfirm; // owned, for one replace operation
};

/// The process-wide search state.
TSynSearch &SharedSynSearch();

} // namespace Tallowin
