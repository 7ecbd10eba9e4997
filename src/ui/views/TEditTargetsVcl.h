// The edit targets of the code editors, memos, rich edits and text edits.
#pragma once

#include "ui/IEditTarget.h"

#include <QPointer>

class QsciScintilla;
class QPlainTextEdit;
class QLineEdit;

namespace Tallowin {

/// Any QScintilla editor (the code memos and the rich edit).
class TSynEditTarget : public IEditTarget
{
public:
    explicit TSynEditTarget(QsciScintilla *editor);
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void SelectAll() override;
    void ClearSelection() override;

private:
    QPointer<QsciScintilla> FEditor;
};

/// The plain memo (`TQeltMemo`).
class TcxMemoTarget : public IEditTarget
{
public:
    explicit TcxMemoTarget(QPlainTextEdit *memo);
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void SelectAll() override;
    void ClearSelection() override;

private:
    QPointer<QPlainTextEdit> FMemo;
};

/// The rich edit (`TQeltRichEdit`); a QScintilla editor, so it is met by `TSynEditTarget`
/// first, as the registration order asks.
class TcxRichEditTarget : public TSynEditTarget
{
public:
    using TSynEditTarget::TSynEditTarget;
};

/// The one-line edit (`TQeltEdit`).
class TcxTextEditTarget : public IEditTarget
{
public:
    explicit TcxTextEditTarget(QLineEdit *edit);
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void SelectAll() override;
    void ClearSelection() override;

private:
    QPointer<QLineEdit> FEdit;
};

/// Registers the factories for QScintilla editors, the memo, the rich edit and the text edit,
/// in that order; called once from main.
void RegisterEditTargets();

} // namespace Tallowin
