// The find targets of the code memos and the rich edit, and the find dialog the rich edits share.
#pragma once

#include "ui/IFindTarget.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Tallowin {

class TQeltRichEdit;
class TSynMemoDX;

/// The code memos: the shared search state's dialogs and searches (`SharedSynSearch`).
class TSynMemoFindTarget : public IFindTarget
{
public:
    explicit TSynMemoFindTarget(TSynMemoDX *memo);
    bool SearchesBeforeData() override { return true; }
    bool CanFind() override { return true; }
    /// Once a search text was entered.
    bool CanFindNext() override;
    bool CanFindPrev() override;
    /// Unless the memo is read-only.
    bool CanReplace() override;
    void ShowFind() override;
    void FindNext() override;
    void FindPrev() override;
    void ShowReplace() override;

private:
    QPointer<TSynMemoDX> FMemo;
};

/// The small modeless find dialog every rich edit shares: the text, match case, whole word and
/// the direction; "Find Next" raises `FindRequested`. It keeps its text and options for the run.
class TFindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFindDialog(QWidget *parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString &value);
    bool MatchCase() const;
    void SetMatchCase(bool value);
    bool WholeWord() const;
    void SetWholeWord(bool value);
    /// Searching towards the end of the text ("Down").
    bool Down() const;
    void SetDown(bool value);
    /// Set when the dialog was opened by Find Next rather than Find.
    bool FindNextFlag() const { return FFindNext; }
    void SetFindNextFlag(bool value) { FFindNext = value; }
    QPushButton *FindNextButton() const { return FFindButton; }

Q_SIGNALS:
    void FindRequested();

private:
    QLineEdit *FText;
    QCheckBox *FMatchCase;
    QCheckBox *FWholeWord;
    QRadioButton *FUp;
    QRadioButton *FDown;
    QPushButton *FFindButton;
    bool FFindNext = false;
};

/// Runs the shared dialog's searches in the rich edit that opened it: from the selection on
/// (or back), the match selected, the dialog moved off the caret; "Text not found" otherwise.
class TFindDialogHandler : public QObject
{
    Q_OBJECT
public:
    explicit TFindDialogHandler(QObject *parent = nullptr) : QObject(parent) {}

    /// The rich edit the next searches run in.
    void SetEdit(TQeltRichEdit *edit);
    /// Searches once with the dialog's text and options; true when found.
    bool Find();

private:
    QPointer<TQeltRichEdit> FEdit;
};

/// The rich edits: the shared find dialog, no previous and no replace.
class TcxRichEditFindTarget : public IFindTarget
{
public:
    explicit TcxRichEditFindTarget(TQeltRichEdit *edit);
    bool SearchesBeforeData() override { return false; }
    bool CanFind() override { return true; }
    /// Once the shared dialog holds a text.
    bool CanFindNext() override;
    bool CanFindPrev() override { return false; }
    bool CanReplace() override { return false; }
    void ShowFind() override;
    void FindNext() override;
    void FindPrev() override {}
    void ShowReplace() override {}

private:
    void ShowDialog(bool findNext);

    QPointer<TQeltRichEdit> FEdit;
};

/// The find dialog the rich edits share and its handler; created on first use, freed at exit.
TFindDialog &SharedFindDialog();
TFindDialogHandler &SharedFindDialogHandler();

/// Registers the find-target factories for the code memos and the rich edit, in that order.
void RegisterFindTargets();

} // namespace Tallowin
