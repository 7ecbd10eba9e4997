/*
 * Connects the find and replace commands to two kinds of editor. Code memos hand their calls to
 * the shared TSynSearch object. Rich edits share one dialog and one handler: opening the dialog
 * points the handler at the edit, and each FindRequested signal makes the handler run one search
 * from that edit's selection and select the match. The edit searched is thus the one that opened
 * the dialog last.
 */
#include "ui/views/TFindTargetsVcl.h"

#include "foundation/BusyCursor.h"
#include "ui/IMessageDialog.h"
#include "ui/Localization.h"
#include "ui/TTextSearch.h"
#include "ui/views/QsciScintilla_p.h"
#include "ui/views/ScintillaPositions_p.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TSynMemoDX.h"
#include "ui/views/TSynSearch.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

using B = QsciScintillaBase;

/// Collapses the editor's selection to its start.
void CollapseToStart(QsciScintilla &editor)
{
    // Find starts a downward search at the selection's end, so collapsing to the start lets it
    // match the formerly selected text again.
    const long start = editor.SendScintilla(B::SCI_GETSELECTIONSTART);
    editor.SendScintilla(B::SCI_SETSEL, ulong(start), start);
}

} // namespace

// --- code memos ---

TSynMemoFindTarget::TSynMemoFindTarget(TSynMemoDX *memo) : FMemo(memo) {}

bool TSynMemoFindTarget::CanFindNext()
{
    // The text belongs to the shared search state, so a search in one memo enables this for the
    // others as well.
    return !SharedSynSearch().gsSearchText.isEmpty();
}

bool TSynMemoFindTarget::CanFindPrev()
{
    return !SharedSynSearch().gsSearchText.isEmpty();
}

bool TSynMemoFindTarget::CanReplace()
{
    return FMemo && !FMemo->isReadOnly();
}

void TSynMemoFindTarget::ShowFind()
{
    if (FMemo)
        SharedSynSearch().ShowSearchReplaceDialog(*FMemo, false);
}

void TSynMemoFindTarget::FindNext()
{
    // The last argument is the direction; FindPrev makes the same call with true.
    if (FMemo)
        SharedSynSearch().DoSearchReplaceText(*FMemo, false, false);
}

void TSynMemoFindTarget::FindPrev()
{
    if (FMemo)
        SharedSynSearch().DoSearchReplaceText(*FMemo, false, true);
}

void TSynMemoFindTarget::ShowReplace()
{
    if (!FMemo)
        return;
    // The prompt of a replace is the shared state's own confirmation window.
    TSynSearch &search = SharedSynSearch();
    search.SetPrompt({});
    search.ShowSearchReplaceDialog(*FMemo, true);
}

// --- the shared find dialog ---

TFindDialog::TFindDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(Localize(QStringLiteral("Find")));
    setModal(false);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout();
    auto *textRow = new QHBoxLayout();
    FText = new QLineEdit(this);
    FText->setObjectName(QStringLiteral("edtFindText"));
    auto *label = new QLabel(Localize(QStringLiteral("Fi&nd what:")), this);
    // The buddy lets the label's shortcut letter move the focus into the text field.
    label->setBuddy(FText);
    textRow->addWidget(label);
    textRow->addWidget(FText, 1);
    left->addLayout(textRow);
    auto *optionsRow = new QHBoxLayout();
    auto *checks = new QVBoxLayout();
    FWholeWord = new QCheckBox(Localize(QStringLiteral("Match &whole word only")), this);
    FWholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    FMatchCase = new QCheckBox(Localize(QStringLiteral("Match &case")), this);
    FMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    checks->addWidget(FWholeWord);
    checks->addWidget(FMatchCase);
    optionsRow->addLayout(checks);
    auto *direction = new QGroupBox(Localize(QStringLiteral("Direction")), this);
    auto *directionLayout = new QHBoxLayout(direction);
    FUp = new QRadioButton(Localize(QStringLiteral("&Up")), direction);
    FUp->setObjectName(QStringLiteral("rbUp"));
    FDown = new QRadioButton(Localize(QStringLiteral("&Down")), direction);
    FDown->setObjectName(QStringLiteral("rbDown"));
    // One button of the pair has to start checked, since Down reads this one alone and a fresh
    // dialog would otherwise search upward.
    FDown->setChecked(true);
    directionLayout->addWidget(FUp);
    directionLayout->addWidget(FDown);
    optionsRow->addWidget(direction);
    left->addLayout(optionsRow);
    layout->addLayout(left, 1);
    auto *buttons = new QVBoxLayout();
    FFindButton = new QPushButton(Localize(QStringLiteral("&Find Next")), this);
    FFindButton->setObjectName(QStringLiteral("btnFindNext"));
    FFindButton->setDefault(true);
    auto *cancel = new QPushButton(Localize(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(FFindButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    const auto enable = [this] { FFindButton->setEnabled(!FText->text().isEmpty()); };
    connect(FText, &QLineEdit::textChanged, this, enable);
    // Called once by hand: no textChanged has come yet, and the field starts empty, so the button
    // must start disabled.
    enable();
    connect(FFindButton, &QPushButton::clicked, this, &TFindDialog::FindRequested);
    // Hiding instead of destroying keeps the shared dialog alive with its text and options.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString TFindDialog::FindText() const
{
    return FText->text();
}

void TFindDialog::SetFindText(const QString &value)
{
    FText->setText(value);
}

bool TFindDialog::MatchCase() const
{
    return FMatchCase->isChecked();
}

void TFindDialog::SetMatchCase(bool value)
{
    FMatchCase->setChecked(value);
}

bool TFindDialog::WholeWord() const
{
    return FWholeWord->isChecked();
}

void TFindDialog::SetWholeWord(bool value)
{
    FWholeWord->setChecked(value);
}

bool TFindDialog::Down() const
{
    return FDown->isChecked();
}

// Checks the wanted button instead of clearing the other, because Qt does not let the checked
// button of an exclusive group be cleared directly.
void TFindDialog::SetDown(bool value)
{
    (value ? FDown : FUp)->setChecked(true);
}

// --- the handler ---

void TFindDialogHandler::SetEdit(TQeltRichEdit *edit)
{
    FEdit = edit;
}

bool TFindDialogHandler::Find()
{
    // Null when no edit was set, or when the edit was destroyed while the dialog stayed open.
    if (!FEdit)
        return false;
    TFindDialog &dialog = SharedFindDialog();
    TQeltRichEdit &edit = *FEdit;
    TSynSearchOptions options;
    if (!dialog.Down())
        options |= TSynSearchOption::ssoBackwards;
    if (dialog.MatchCase())
        options |= TSynSearchOption::ssoMatchCase;
    if (dialog.WholeWord())
        options |= TSynSearchOption::ssoWholeWord;
    // Scintilla counts positions in UTF-8 bytes, QString in UTF-16 units, so the selection has to
    // be converted. In "éa" the end is byte 3 but unit 2, as "é" takes two bytes.
    const QByteArray bytes = edit.text().toUtf8();
    TSearchText target;
    target.Text = QString::fromUtf8(bytes);
    target.SelStart = ScintillaToUnits(bytes, edit.SendScintilla(B::SCI_GETSELECTIONSTART));
    target.SelEnd = ScintillaToUnits(bytes, edit.SendScintilla(B::SCI_GETSELECTIONEND));
    int found = 0;
    {
        // The inner block ends the busy cursor before a message box can open.
        TBusyCursorScope busy;
        // Down from the selection's end, up from its start, to the end of the text.
        found = SearchReplace(target, dialog.FindText(), QString(), options);
    }
    if (found == 0) {
        if (IMessageDialog *box = MessageDialog())
            box->MessageDlg(QStringLiteral("Text not found"), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK, 0,
                            std::nullopt);
        return false;
    }
    edit.setFocus();
    // SearchReplace has moved target's selection onto the match, and its offsets go back into
    // bytes here. The second position becomes the caret, so the caret stands at the match's end.
    edit.SendScintilla(B::SCI_SETSEL, ulong(UnitsToScintilla(target.Text, target.SelStart)),
                       UnitsToScintilla(target.Text, target.SelEnd));
    // Scrolling has to come before the caret's screen point is taken, because the point shifts
    // with the view.
    edit.ensureCursorVisible();
    // A dialog over the caret moves away from it: below in the upper half of the screen,
    // above in the lower half.
    const long caret = edit.SendScintilla(B::SCI_GETCURRENTPOS);
    const QPoint point =
        edit.viewport()->mapToGlobal(QPoint(int(edit.SendScintilla(B::SCI_POINTXFROMPOSITION, 0UL, caret)),
                                            int(edit.SendScintilla(B::SCI_POINTYFROMPOSITION, 0UL, caret))));
    // The caret is taken as a box 2 wide and 20 high. On a screen 1080 high the middle is 539: a
    // caret at 300 puts the dialog's top at 340, while one at 800 with a dialog 150 high puts it
    // at 630, ending 20 above the caret. The left edge stays.
    if (dialog.isVisible() && QRect(point, QSize(2, 20)).intersects(dialog.frameGeometry())) {
        const QScreen *screen = edit.screen();
        const int middle = screen ? screen->geometry().center().y() : 0;
        const int top = point.y() < middle ? point.y() + 40 : point.y() - dialog.frameGeometry().height() - 20;
        dialog.move(dialog.frameGeometry().left(), top);
    }
    return true;
}

// --- rich edits ---

TcxRichEditFindTarget::TcxRichEditFindTarget(TQeltRichEdit *edit) : FEdit(edit) {}

bool TcxRichEditFindTarget::CanFindNext()
{
    return !SharedFindDialog().FindText().isEmpty();
}

void TcxRichEditFindTarget::ShowFind()
{
    ShowDialog(false);
}

void TcxRichEditFindTarget::FindNext()
{
    // This opens the dialog as ShowFind does, with the flag set; the search itself waits for the
    // dialog's button.
    ShowDialog(true);
}

void TcxRichEditFindTarget::ShowDialog(bool findNext)
{
    if (!FEdit)
        return;
    CollapseToStart(*FEdit);
    // Set before the dialog is shown, so a request from it reaches this edit and not the one that
    // used the dialog before.
    SharedFindDialogHandler().SetEdit(FEdit);
    TFindDialog &dialog = SharedFindDialog();
    dialog.SetFindNextFlag(findNext);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

TFindDialog &SharedFindDialog()
{
    // Kept on the heap because a static widget would be destroyed after the application object,
    // which Qt does not allow.
    static TFindDialog *dialog = [] {
        auto *created = new TFindDialog();
        // The handler is looked up at each request, so creating the dialog does not create the
        // handler.
        QObject::connect(created, &TFindDialog::FindRequested, created, [] { SharedFindDialogHandler().Find(); });
        // Freed with the application, before the widgets' world ends.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, created, &QObject::deleteLater);
        return created;
    }();
    return *dialog;
}

TFindDialogHandler &SharedFindDialogHandler()
{
    // It may outlive the edits, as it refers to them only through a QPointer.
    static TFindDialogHandler handler;
    return handler;
}

void RegisterFindTargets()
{
    RegisterFindTargetFactory([](QObject *control) -> std::shared_ptr<IFindTarget> {
        auto *memo = qobject_cast<TSynMemoDX *>(control);
        return memo ? std::make_shared<TSynMemoFindTarget>(memo) : nullptr;
    });
    RegisterFindTargetFactory([](QObject *control) -> std::shared_ptr<IFindTarget> {
        auto *edit = qobject_cast<TQeltRichEdit *>(control);
        return edit ? std::make_shared<TcxRichEditFindTarget>(edit) : nullptr;
    });
}

} // namespace Tallowin
