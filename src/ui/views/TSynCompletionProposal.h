// The completion list of the code editors: a frameless list window at the caret with the kind
// word in a first column and the name in bold in a second, filtered as the user types.
#pragma once

#include "ui/ICompletionProposalWindow.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QListView;
class QStandardItemModel;
class QsciScintilla;
class QFrame;

namespace Tallowin {

/// The window behind the shared SQL completion (ICompletionProposalWindow) over QsciScintilla
/// editors. Ctrl+Space opens it; with AutoInvoke the timer opens it TimerInterval ms after the
/// last typed character while the editor has the focus. The typed word is the run of letters,
/// digits, "_" and "$" before the caret; an item stays while its name or its insert text begins
/// with it (case ignored). Enter, Tab or a double click replaces the word with the insert text;
/// a blank, ".", ",", "(", ")" or ";" puts in the selected item and then the character; Escape
/// closes. Owns its list window; main thread.
class TSynCompletionProposal : public QObject, public ICompletionProposalWindow
{
    Q_OBJECT
public:
    /// The list is 520 pixels wide and 12 lines high, scaled for the screen.
    static constexpr int WindowWidth = 520;
    static constexpr int VisibleLines = 12;

    TSynCompletionProposal();
    ~TSynCompletionProposal() override;

    void SetExecuteHandler(TExecuteHandler handler) override { FExecute = std::move(handler); }
    void AddEditor(QObject *editor) override;
    bool RemoveEditor(QObject *editor) override;
    void SetAutoInvoke(bool value) override;
    void SetTimerInterval(int value) override;
    void SetFont(const TFont &font) override;
    void ApplyColors() override;

    /// Opens the list for the editor (as Ctrl+Space does).
    void Execute(QsciScintilla *editor);
    /// Closes the list.
    void Close();

    bool IsVisible() const;
    /// The list window (for tests and pictures).
    QFrame *Form() const { return FForm; }
    QListView *List() const { return FList; }
    /// The pretty texts of the items left after filtering, in list order.
    QStringList VisibleItems() const;
    int EditorCount() const { return int(FEditors.size()); }
    /// Whether the timer of automatic invocation is running.
    bool IsTimerActive() const { return FTimer.isActive(); }

    /// The kind word and the name of a pretty text ("kind\column{}\style{+B}name\style{-B}").
    static void SplitPrettyText(const QString &display, QString &kind, QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EditorTextChanged(QsciScintilla *editor);
    void TimerFired();
    void Filter();
    void Complete(const QString &endCharacter = QString());
    void MoveSelection(int key);
    QString TypedWord(QsciScintilla *editor, int &wordStart) const;

    TExecuteHandler FExecute;
    QList<QPointer<QsciScintilla>> FEditors;
    QPointer<QsciScintilla> FActiveEditor;
    QPointer<QsciScintilla> FTimerEditor;
    QFrame *FForm = nullptr;
    QListView *FList = nullptr;
    QStandardItemModel *FModel = nullptr;
    QList<TCompletionItem> FItems;
    QTimer FTimer;
    bool FAutoInvoke = true;
    QFont FFont;
    // Where the typed word starts: the caret's line and the word's first column.
    int FWordLine = -1;
    int FWordStart = -1;
    bool FInserting = false;
};

/// Installs the window factory of the shared SQL completion. Start-up.
void RegisterCompletionProposalWindow();

} // namespace Tallowin
