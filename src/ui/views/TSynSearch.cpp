#include "ui/views/TSynSearch.h"

#include "ui/IMessageDialog.h"
#include "ui/views/QsciScintilla_p.h"

#include <QApplication>
#include <QScopeGuard>

namespace Tallowin {

namespace {

using B = QsciScintillaBase;

// Scintilla counts UTF-8 bytes, the search UTF-16 units.
qsizetype ToUnits(const QByteArray &bytes, long position)
{
    return QString::fromUtf8(bytes.constData(), qsizetype(position)).size();
}

long ToBytes(const QString &text, qsizetype position)
{
    return long(QStringView(text).left(position).toUtf8().size());
}

void ReplaceDocument(QsciScintilla &editor, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(B::SCI_SETTARGETRANGE, 0UL, editor.SendScintilla(B::SCI_GETLENGTH));
    editor.SendScintilla(B::SCI_REPLACETARGET, ulong(bytes.size()), bytes.constData());
}

void Select(QsciScintilla &editor, const QString &text, qsizetype start, qsizetype end)
{
    editor.SendScintilla(B::SCI_SETSEL, ulong(ToBytes(text, start)), ToBytes(text, end));
}

TSynReplaceAction AskWithMessageBox(QsciScintilla &, const QString &found)
{
    IMessageDialog *box = MessageDialog();
    if (!box)
        return TSynReplaceAction::raCancel;
    const int answer = box->MessageDlg(
        QStringLiteral("Replace this occurrence of \"%1\"?").arg(found), TMsgDlgType::mtConfirmation,
        TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbYesToAll, 0, TMsgDlgBtn::mbYes);
    switch (TModalResult(answer)) {
    case TModalResult::mrYes:
        return TSynReplaceAction::raReplace;
    case TModalResult::mrNo:
        return TSynReplaceAction::raSkip;
    case TModalResult::mrYesToAll:
        return TSynReplaceAction::raReplaceAll;
    default:
        return TSynReplaceAction::raCancel;
    }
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

    const QByteArray bytes = editor.text().toUtf8();
    TSearchText target;
    target.Text = QString::fromUtf8(bytes);
    target.SelStart = ToUnits(bytes, editor.SendScintilla(B::SCI_GETSELECTIONSTART));
    target.SelEnd = ToUnits(bytes, editor.SendScintilla(B::SCI_GETSELECTIONEND));
    const qsizetype oldStart = target.SelStart;
    const qsizetype oldEnd = target.SelEnd;

    // The document follows the search's copy before each question, so the user sees the match
    // selected in the text as it is by then.
    bool dirty = false;
    const TPrompt &ask = FPrompt ? FPrompt : TPrompt(AskWithMessageBox);
    const QString original = target.Text;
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
        const auto undoGroup = qScopeGuard([&editor] { editor.endUndoAction(); });
        count = SearchReplace(target, gsSearchText, gsReplaceText, options, prompt);
        if (dirty || (target.Text != original && editor.text() != target.Text))
            ReplaceDocument(editor, target.Text);
    }

    if (count == 0) {
        QApplication::beep();
        if (IMessageDialog *box = MessageDialog())
            box->MessageDlg(QStringLiteral("Text not found"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK, 0,
                            std::nullopt);
        const qsizetype at = backwards ? oldStart : oldEnd;
        Select(editor, target.Text, at, at);
        return 0;
    }
    Select(editor, target.Text, target.SelStart, target.SelEnd);
    editor.ensureCursorVisible();
    return count;
}

TSynSearch &SharedSynSearch()
{
    static TSynSearch search;
    return search;
}

} // namespace Tallowin
