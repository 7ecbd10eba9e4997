/*
 * Passes clipboard and selection commands on to the widget that a target wraps.
 * RegisterEditTargets supplies one factory for each kind of control; a factory answers with a new
 * target when its cast fits and with null otherwise. The targets hold their widget through a
 * QPointer, so a command that arrives after the widget is destroyed does nothing.
 */
#include "ui/views/TEditTargetsVcl.h"

#include "ui/views/QsciScintilla_p.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"

namespace Tallowin {

TSynEditTarget::TSynEditTarget(QsciScintilla *editor) : FEditor(editor) {}

TcxMemoTarget::TcxMemoTarget(QPlainTextEdit *memo) : FMemo(memo) {}

TcxTextEditTarget::TcxTextEditTarget(QLineEdit *edit) : FEdit(edit) {}

void TSynEditTarget::CopyToClipboard()
{
    if (FEditor)
        FEditor->copy();
}

void TSynEditTarget::CutToClipboard()
{
    if (FEditor)
        FEditor->cut();
}

void TSynEditTarget::PasteFromClipboard()
{
    if (FEditor)
        FEditor->paste();
}

void TSynEditTarget::SelectAll()
{
    if (FEditor)
        FEditor->selectAll();
}

void TSynEditTarget::ClearSelection()
{
    if (FEditor && !FEditor->isReadOnly())
        FEditor->removeSelectedText();
}

void TcxMemoTarget::CopyToClipboard()
{
    if (FMemo)
        FMemo->copy();
}

void TcxMemoTarget::CutToClipboard()
{
    if (FMemo)
        FMemo->cut();
}

void TcxMemoTarget::PasteFromClipboard()
{
    if (FMemo)
        FMemo->paste();
}

void TcxMemoTarget::SelectAll()
{
    if (FMemo)
        FMemo->selectAll();
}

void TcxMemoTarget::ClearSelection()
{
    // The cursor returned here is a copy, yet it edits the memo's document. Such an edit ignores
    // the widget's read-only state, hence the test.
    if (FMemo && !FMemo->isReadOnly())
        FMemo->textCursor().removeSelectedText();
}

void TcxTextEditTarget::CopyToClipboard()
{
    if (FEdit)
        FEdit->copy();
}

void TcxTextEditTarget::CutToClipboard()
{
    if (FEdit)
        FEdit->cut();
}

void TcxTextEditTarget::PasteFromClipboard()
{
    if (FEdit)
        FEdit->paste();
}

void TcxTextEditTarget::SelectAll()
{
    if (FEdit)
        FEdit->selectAll();
}

void TcxTextEditTarget::ClearSelection()
{
    // Without a selection, del would remove the character to the right of the cursor.
    if (FEdit && !FEdit->isReadOnly() && FEdit->hasSelectedText())
        FEdit->del();
}

void RegisterEditTargets()
{
    // A rich edit is a QsciScintilla as well, so this cast accepts it too.
    RegisterEditTargetFactory([](QObject *control) -> std::shared_ptr<IEditTarget> {
        auto *editor = qobject_cast<QsciScintilla *>(control);
        return editor ? std::make_shared<TSynEditTarget>(editor) : nullptr;
    });
    RegisterEditTargetFactory([](QObject *control) -> std::shared_ptr<IEditTarget> {
        // A bare QPlainTextEdit gets no target here, although TcxMemoTarget could wrap one.
        auto *memo = qobject_cast<TQeltMemo *>(control);
        return memo ? std::make_shared<TcxMemoTarget>(memo) : nullptr;
    });
    RegisterEditTargetFactory([](QObject *control) -> std::shared_ptr<IEditTarget> {
        auto *edit = qobject_cast<TQeltRichEdit *>(control);
        return edit ? std::make_shared<TcxRichEditTarget>(edit) : nullptr;
    });
    RegisterEditTargetFactory([](QObject *control) -> std::shared_ptr<IEditTarget> {
        auto *edit = qobject_cast<TQeltEdit *>(control);
        return edit ? std::make_shared<TcxTextEditTarget>(edit) : nullptr;
    });
}

} // namespace Tallowin
