// The Search and Replace dialogs of the code editors and the window that confirms each
// replacement beside its match.
#pragma once

#include "ui/views/TViewForm.h"

#include <QRect>

class QLabel;

namespace Tallowin {

class TQeltButton;
class TQeltCheckBox;
class TQeltComboBox;
class TQeltGroupBox;
class TQeltLabel;
class TQeltPanel;
class TQeltRadioButton;

/// The "Search Text" dialog: the search text with its history, five options and the direction.
/// Every property is a view of one control. Laid out from the layout metrics each time it is
/// shown; on OK the search text goes to the top of its history. The data search dialog derives
/// from it. Owned by whoever shows it; main thread.
class TfrmTextSearchDialog : public TViewForm
{
    Q_OBJECT
    Q_PROPERTY(bool SearchBackwards READ SearchBackwards WRITE SetSearchBackwards)
    Q_PROPERTY(bool SearchCaseSensitive READ SearchCaseSensitive WRITE SetSearchCaseSensitive)
    Q_PROPERTY(bool SearchFromCursor READ SearchFromCursor WRITE SetSearchFromCursor)
    Q_PROPERTY(bool SearchInSelectionOnly READ SearchInSelectionOnly WRITE SetSearchInSelectionOnly)
    Q_PROPERTY(bool SearchWholeWords READ SearchWholeWords WRITE SetSearchWholeWords)
    Q_PROPERTY(bool SearchRegularExpression READ SearchRegularExpression WRITE SetSearchRegularExpression)
    Q_PROPERTY(QString SearchText READ SearchText WRITE SetSearchText)
    Q_PROPERTY(QString SearchTextHistory READ SearchTextHistory WRITE SetSearchTextHistory)
public:
    explicit TfrmTextSearchDialog(QWidget *parent = nullptr);

    bool SearchBackwards() const;
    void SetSearchBackwards(bool value);
    bool SearchCaseSensitive() const;
    void SetSearchCaseSensitive(bool value);
    bool SearchFromCursor() const;
    void SetSearchFromCursor(bool value);
    bool SearchInSelectionOnly() const;
    void SetSearchInSelectionOnly(bool value);
    bool SearchWholeWords() const;
    void SetSearchWholeWords(bool value);
    bool SearchRegularExpression() const;
    void SetSearchRegularExpression(bool value);
    QString SearchText() const;
    void SetSearchText(const QString &value);
    /// The first 10 entries of the list, joined by CR LF; setting it replaces the whole list.
    QString SearchTextHistory() const;
    void SetSearchTextHistory(const QString &value);

    TQeltComboBox *SearchCombo() const { return FSearchCombo; }
    TQeltButton *OkButton() const { return FOkButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    TQeltPanel *TopPanel() const { return FTopPanel; }
    TQeltPanel *MiddlePanel() const { return FMiddlePanel; }
    TQeltGroupBox *OptionsGroup() const { return FOptionsGroup; }

    /// Sizes and places every control from the layout metrics; run whenever the form is shown.
    virtual void ArrangeControls();
    /// Closing with OK puts the entered texts at the top of their histories first.
    void done(int result) override;

protected:
    /// On OK: the entered texts go to the top of their histories.
    virtual void CloseQueryHistory();
    /// The height of the panels a descendant adds between the search text and the options.
    virtual int ExtraPanelsHeight() const { return 0; }
    void showEvent(QShowEvent *event) override;
    /// The OK button closes the form: the histories are taken then.
    void closeEvent(QCloseEvent *event) override;

    TQeltLabel *FSearchLabel = nullptr;

private:
    void BuildControls();

    TQeltPanel *FTopPanel = nullptr;
    TQeltComboBox *FSearchCombo = nullptr;
    TQeltPanel *FMiddlePanel = nullptr;
    TQeltGroupBox *FOptionsGroup = nullptr;
    TQeltCheckBox *FCaseSensitive = nullptr;
    TQeltCheckBox *FWholeWords = nullptr;
    TQeltCheckBox *FFromCursor = nullptr;
    TQeltCheckBox *FSelectedOnly = nullptr;
    TQeltCheckBox *FRegularExpression = nullptr;
    TQeltPanel *FRightPanel = nullptr;
    TQeltGroupBox *FDirectionGroup = nullptr;
    TQeltRadioButton *FForward = nullptr;
    TQeltRadioButton *FBackward = nullptr;
    TQeltPanel *FButtonRow = nullptr;
    TQeltButton *FOkButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
};

/// The Search dialog with the replacement text and its history between the search text and
/// the options. Its caption stays "Search Text".
class TfrmTextReplaceDialog : public TfrmTextSearchDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReplaceText READ ReplaceText WRITE SetReplaceText)
    Q_PROPERTY(QString ReplaceTextHistory READ ReplaceTextHistory WRITE SetReplaceTextHistory)
public:
    explicit TfrmTextReplaceDialog(QWidget *parent = nullptr);

    QString ReplaceText() const;
    void SetReplaceText(const QString &value);
    QString ReplaceTextHistory() const;
    void SetReplaceTextHistory(const QString &value);

    TQeltComboBox *ReplaceCombo() const { return FReplaceCombo; }
    TQeltPanel *ReplacePanel() const { return FReplacePanel; }

    void ArrangeControls() override;

protected:
    void CloseQueryHistory() override;
    int ExtraPanelsHeight() const override;

private:
    TQeltPanel *FReplacePanel = nullptr;
    TQeltLabel *FReplaceLabel = nullptr;
    TQeltComboBox *FReplaceCombo = nullptr;
};

/// "Confirm replace": the question for one occurrence with Yes, No, Cancel and Yes to all,
/// placed beside the match (below it, or above it when the match lies in the editor's lower
/// third). Main thread.
class TConfirmReplaceDialog : public TViewForm
{
    Q_OBJECT
public:
    explicit TConfirmReplaceDialog(QWidget *parent = nullptr);

    /// The message for the found text (shortened to fit the screen) and where the match is:
    /// the editor's client rectangle and the match's left, top and bottom, all on the screen.
    void PrepareShow(const QRect &editorRect, int x, int y1, int y2, const QString &found);
    QString Message() const;
    /// Sizes the window and places it beside the match; run when it is shown.
    void ArrangeControls();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *FIcon = nullptr;
    TQeltLabel *FMessage = nullptr;
    TQeltPanel *FButtonRow = nullptr;
    TQeltButton *FButtons[4] = {};
    QRect FEditorRect;
    int FX = 0;
    int FY1 = 0;
    int FY2 = 0;
};

} // namespace Tallowin
