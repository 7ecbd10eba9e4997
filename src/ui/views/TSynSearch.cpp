/*
 * Runs the text search and replace that the code editors share. The dialog is preset from the
 * stored options and texts, and on OK hands them back and starts the search. The search turns the
 * stored flags into options and works on a copy of the editor's text, which goes back into the
 * editor before a question is asked and once more at the end if needed. Positions are converted at
 * that border, since Scintilla counts bytes and the search counts QString units.
 */
#include "ui/views/TSynSearch.h"

#include "ui/IMessageDialog.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/ScintillaPositions_p.h"
#include "ui/views/TfrmTextSearchDialog.h"

#include <QApplication>
#include <QScopeGuard>

namespace Tallowin {

namespace {

using B = QsciScintillaBase;

// Replaces from byte 0 to the document's end through Scintilla's target range, so the user's
// selection is not needed for the edit. The length is passed in bytes, not characters.
void ReplaceDocument(QsciScintilla &editor, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(B::SCI_SETTARGETRANGE, 0UL, editor.SendScintilla(B::SCI_GETLENGTH));
    editor.SendScintilla(B::SCI_REPLACETARGET, ulong(bytes.size()), bytes.constData());
}

// The indexes count QString units in text, which must equal the editor's document at that moment,
// or the converted byte positions point elsewhere. With "aéb", index 2 is byte 3, because é takes
// two bytes in UTF-8.
void Select(QsciScintilla &editor, const QString &text, qsizetype start, qsizetype end)
{
    editor.SendScintilla(B::SCI_SETSEL, ulong(UnitsToScintilla(text, start)), UnitsToScintilla(text, end));
}

} // namespace

int TSynSearch::DoSearchReplaceText(QsciScintilla &editor, bool replace, bool backwards)
{
    TSynSearchOptions options;
    if (replace)
        options |= TSynSearchOption::ssoReplace | TSynSearchOption::ssoReplaceAll | TSynSearchOption::ssoPrompt;
    if (backwards)
        options |= TSynSearchOption::ssoBackwards;
    if (gbSearchCaseSensitive)
        options |= TSynSearchOption::ssoMatchCase;
    if (!gbSearchFromCaret)
        options |= TSynSearchOption::ssoEntireScope;
    if (gbSearchSelectionOnly)
        options |= TSynSearchOption::ssoSelectedOnly;
    if (gbSearchWholeWords)
        options |= TSynSearchOption::ssoWholeWord;
    if (gbSearchRegex)
        options |= TSynSearchOption::ssoRegex;

    // The copy is decoded from the same bytes that the selection is converted with, so the
    // positions and target.Text agree.
    const QByteArray bytes = editor.text().toUtf8();
    TSearchText target;
    target.Text = QString::fromUtf8(bytes);
    target.SelStart = ScintillaToUnits(bytes, editor.SendScintilla(B::SCI_GETSELECTIONSTART));
    target.SelEnd = ScintillaToUnits(bytes, editor.SendScintilla(B::SCI_GETSELECTIONEND));
    // The original ends are kept because the selection in target is the search's result, used
    // further down when something was found.
    const qsizetype oldStart = target.SelStart;
    const qsizetype oldEnd = target.SelEnd;

    // The document follows the search's copy before each question, so the user sees the match
    // selected in the text as it is by then.
    bool dirty = false;
    const TPrompt ask =
        FPrompt ? FPrompt
                : TPrompt([this](QsciScintilla &on, const QString &found) { return SynEditorReplaceText(on, found); });
    // The confirmation window lives for this operation only.
    const auto freeConfirm = qScopeGuard([this] { delete FConfirm.data(); });
    const QString original = target.Text;
    // An accepted replacement reaches target.Text only after this callback has returned, so it is
    // just marked here and written at the next question. With two matches both accepted, the
    // second question writes the first replacement, and the code after the search writes the
    // second.
    const TReplacePrompt prompt = [&](qsizetype position, qsizetype length) {
        if (dirty) {
            ReplaceDocument(editor, target.Text);
            dirty = false;
        }
        Select(editor, target.Text, position, position + length);
        editor.ensureCursorVisible();
        const TSynReplaceAction action = ask(editor, target.Text.mid(position, length));
        if (action == TSynReplaceAction::raReplace || action == TSynReplaceAction::raReplaceAll)
            dirty = true;
        return action;
    };

    int count = 0;
    {
        editor.beginUndoAction();
        // The guard closes the undo group even when the search throws for an invalid regular
        // expression.
        const auto undoGroup = qScopeGuard([&editor] { editor.endUndoAction(); });
        count = SearchReplace(target, gsSearchText, gsReplaceText, options, prompt);
        // If the last question was answered with skip or cancel, the earlier replacements are
        // already in the editor; comparing with its text then avoids a second write of the same
        // document.
        if (dirty || (target.Text != original && editor.text() != target.Text))
            ReplaceDocument(editor, target.Text);
    }

    if (count == 0) {
        QApplication::beep();
        if (IMessageDialog *box = MessageDialog())
            box->MessageDlg(QStringLiteral("Text not found"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0,
                            std::nullopt);
        // With 5 to 9 selected, a failed backward search leaves the caret at 5 and a forward one
        // at 9.
        const qsizetype at = backwards ? oldStart : oldEnd;
        Select(editor, target.Text, at, at);
        return 0;
    }
    Select(editor, target.Text, target.SelStart, target.SelEnd);
    editor.ensureCursorVisible();
    return count;
}

TSynReplaceAction TSynSearch::SynEditorReplaceText(QsciScintilla &editor, const QString &found)
{
    // This matters when case is ignored: replacing "foo" by "Foo" asks about "foo" but passes over
    // a "Foo" that is already right.
    if (found == gsReplaceText)
        return TSynReplaceAction::raSkip;
    // The match is selected: its top-left corner and the editor's client area on the screen.
    const long start = editor.SendScintilla(B::SCI_GETSELECTIONSTART);
    // Scintilla gives the point relative to its text area, hence the mapping through the viewport
    // to screen coordinates.
    const int x = int(editor.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, start));
    const int y = int(editor.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, start));
    const long line = editor.SendScintilla(B::SCI_LINEFROMPOSITION, ulong(start));
    const int lineHeight = int(editor.SendScintilla(B::SCI_TEXTHEIGHT, ulong(line)));
    QWidget *area = editor.viewport();
    const QPoint corner = area->mapToGlobal(QPoint(x, y));
    const QRect editorRect(area->mapToGlobal(QPoint(0, 0)), area->size());
    // One window serves all questions of a replace; DoSearchReplaceText deletes it at the end.
    if (!FConfirm)
        FConfirm = new TConfirmReplaceDialog();
    FConfirm->PrepareShow(editorRect, corner.x(), corner.y(), corner.y() + lineHeight, found);
    switch (TModalResult(RunConfirmDialog()(*FConfirm))) {
    case TModalResult::mrYes:
        return TSynReplaceAction::raReplace;
    case TModalResult::mrNo:
        return TSynReplaceAction::raSkip;
    case TModalResult::mrYesToAll:
        return TSynReplaceAction::raReplaceAll;
    // Any other result ends the replace, so an unexpected one never changes text.
    default:
        return TSynReplaceAction::raCancel;
    }
}

TConfirmReplaceDialog *TSynSearch::ConfirmDialog() const
{
    return FConfirm;
}

void TSynSearch::ShowSearchReplaceDialog(QsciScintilla &editor, bool replace)
{
    std::unique_ptr<TfrmTextSearchDialog> dialog =
        replace ? std::make_unique<TfrmTextReplaceDialog>() : std::make_unique<TfrmTextSearchDialog>();
    // Null for a plain search, which therefore leaves the stored replacement text and its history
    // alone.
    auto *replaceDialog = qobject_cast<TfrmTextReplaceDialog *>(dialog.get());
    dialog->SetSearchBackwards(gbSearchBackwards);
    dialog->SetSearchCaseSensitive(gbSearchCaseSensitive);
    dialog->SetSearchFromCursor(gbSearchFromCaret);
    dialog->SetSearchInSelectionOnly(gbSearchSelectionOnly);
    dialog->SetSearchText(gsSearchText);
    dialog->SetSearchTextHistory(gsSearchTextHistory);
    if (replaceDialog) {
        replaceDialog->SetReplaceText(gsReplaceText);
        replaceDialog->SetReplaceTextHistory(gsReplaceTextHistory);
    }
    dialog->SetSearchWholeWords(gbSearchWholeWords);
    dialog->SetSearchRegularExpression(gbSearchRegex);
    if (RunSearchDialog()(*dialog) != int(TModalResult::mrOk))
        return;
    gbSearchBackwards = dialog->SearchBackwards();
    gbSearchCaseSensitive = dialog->SearchCaseSensitive();
    gbSearchFromCaret = dialog->SearchFromCursor();
    gbSearchSelectionOnly = dialog->SearchInSelectionOnly();
    gbSearchWholeWords = dialog->SearchWholeWords();
    gbSearchRegex = dialog->SearchRegularExpression();
    gsSearchText = dialog->SearchText();
    gsSearchTextHistory = dialog->SearchTextHistory();
    if (replaceDialog) {
        gsReplaceText = replaceDialog->ReplaceText();
        gsReplaceTextHistory = replaceDialog->ReplaceTextHistory();
    }
    // The dialog is destroyed before the search, which may open windows of its own.
    dialog.reset();
    if (gsSearchText.isEmpty())
        return;
    DoSearchReplaceText(editor, replace, gbSearchBackwards);
    // Reached only when the search returns normally; after an exception or an empty search text,
    // the user's own choice stays.
    gbSearchFromCaret = true;
}

// Returns a reference to the stored function, so assigning to the result replaces how the dialog
// is run for the whole process.
std::function<int(TfrmTextSearchDialog &)> &TSynSearch::RunSearchDialog()
{
    static std::function<int(TfrmTextSearchDialog &)> run = [](TfrmTextSearchDialog &dialog) {
        return dialog.ShowModal();
    };
    return run;
}

std::function<int(TConfirmReplaceDialog &)> &TSynSearch::RunConfirmDialog()
{
    static std::function<int(TConfirmReplaceDialog &)> run = [](TConfirmReplaceDialog &dialog) {
        return dialog.ShowModal();
    };
    return run;
}

TSynSearch &SharedSynSearch()
{
    static TSynSearch search;
    return search;
}

} // namespace Tallowin
