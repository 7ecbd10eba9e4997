/*
 * Lays out the backup window and serves a TDatabaseBackup as its view. Clicks, edits, showing and
 * attempts to close are passed to that object, which decides what happens and answers through the
 * IBackupView methods that set captions, progress and the busy state or ask the user. The window
 * itself keeps little more than the file dialog and the busy flag. Because the backup object works
 * on the widgets, it is created after them and before the handlers that call it.
 */
#include "maintenance/views/TfrmBackupDatabase.h"

#include "foundation/ECustomException.h"
#include "ui/IMessageDialog.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltProgressBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>

namespace Tallowin {

namespace {

int Ask(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    IMessageDialog *dialog = MessageDialog();
    // Without a message dialog service the answer is mrNo: a question counts as declined, and a
    // notice or error passes without being shown.
    return dialog ? dialog->MessageDlg(text, type, buttons, 0, std::nullopt) : static_cast<int>(TModalResult::mrNo);
}

} // namespace

TfrmBackupDatabase::TfrmBackupDatabase(TDLSQLiteDatabase &database, std::shared_ptr<IOpenDialog> openDialog,
                                       QWidget *parent)
    : TQeltForm(parent), FOpenDialog(std::move(openDialog))
{
    setObjectName(QStringLiteral("frmBackupDatabase"));
    setWindowTitle(QStringLiteral("Backup database"));
    IUxGuide &guide = UxGuide();
    const int marginH = guide.GetSpacingDialogBoxMarginHorz();
    const int marginV = guide.GetSpacingDialogBoxMarginVert();
    auto *layout = new TAlignLayout(this);
    layout->setContentsMargins(marginH, marginV, marginH, marginV);

    auto *top = new TQeltPanel(this);
    top->setObjectName(QStringLiteral("pnlTop"));
    layout->AddWidget(top, TAlign::alTop);
    SetControlHeight(top, guide.GetTextBoxHeight());
    auto *topLayout = new TAlignLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    FSaveAsLabel = new TQeltLabel(top);
    FSaveAsLabel->setObjectName(QStringLiteral("lblSaveAs"));
    FSaveAsLabel->SetCaption(QStringLiteral("Save to:"));
    topLayout->AddWidget(FSaveAsLabel, TAlign::alLeft);
    SetControlWidth(FSaveAsLabel, FSaveAsLabel->sizeHint().width());
    SetControlMargins(FSaveAsLabel, 0, 0, guide.GetSpacingTextLabelHorz(), 0);
    FFileNameButton = new TQeltButton(top);
    FFileNameButton->setObjectName(QStringLiteral("btnFileName"));
    FFileNameButton->SetCaption(QStringLiteral("..."));
    topLayout->AddWidget(FFileNameButton, TAlign::alRight);
    SetControlWidth(FFileNameButton, guide.GetTextBoxHeight());
    FFileNameEdit = new TQeltEdit(top);
    FFileNameEdit->setObjectName(QStringLiteral("edFileName"));
    FFileNameEdit->setMinimumWidth(60 * guide.GetHorzBaseUnits());
    topLayout->AddWidget(FFileNameEdit, TAlign::alClient);
    FSaveAsLabel->setBuddy(FFileNameEdit);

    FProgress = new TQeltProgressBar(this);
    FProgress->setObjectName(QStringLiteral("pbProgress"));
    FProgress->SetPercentText(true);
    layout->AddWidget(FProgress, TAlign::alTop);
    SetControlTop(FProgress, 2000);
    SetControlHeight(FProgress, guide.GetProgressBarHeight());
    SetControlMargins(FProgress, 0, guide.GetSpacingUnrelatedControlsVert(), 0, 0);
    FProgressLabel = new TQeltLabel(this);
    FProgressLabel->setObjectName(QStringLiteral("lblProgress"));
    layout->AddWidget(FProgressLabel, TAlign::alTop);
    SetControlTop(FProgressLabel, 4000);
    SetControlHeight(FProgressLabel, guide.GetTextLabelHeight());
    SetControlMargins(FProgressLabel, 0, guide.GetSpacingRelatedControlsVert(), 0, 0);

    auto *bottom = new TQeltPanel(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    layout->AddWidget(bottom, TAlign::alBottom);
    SetControlHeight(bottom, guide.GetCommandButtonHeight() + guide.GetSpacingUnrelatedControlsVert());
    auto *bottomLayout = new TAlignLayout(bottom);
    bottomLayout->setContentsMargins(0, guide.GetSpacingUnrelatedControlsVert(), 0, 0);
    FStartButton = new TQeltButton(bottom);
    FStartButton->setObjectName(QStringLiteral("btnStart"));
    FStartButton->SetCaption(QStringLiteral("Start"));
    bottomLayout->AddWidget(FStartButton, TAlign::alLeft);
    SetControlWidth(FStartButton, guide.GetCommandButtonWidth());
    FCloseButton = new TQeltButton(bottom);
    FCloseButton->setObjectName(QStringLiteral("btnClose"));
    FCloseButton->SetCaption(QStringLiteral("Close"));
    FCloseButton->SetCancel(true);
    FCloseButton->SetModalResult(static_cast<int>(TModalResult::mrOk));
    bottomLayout->AddWidget(FCloseButton, TAlign::alRight);
    SetControlWidth(FCloseButton, guide.GetCommandButtonWidth());

    // The backup object receives this window as its view, so every widget the view methods touch
    // has to exist by now. The handlers connected below use FBackup without a null check.
    FBackup = std::make_unique<TDatabaseBackup>(database, *this);
    FFileNameButton->SetOnClick(TNotifyEvent(this, "BrowseClick", [this](QObject *) { BrowseClick(); }));
    FStartButton->SetOnClick(TNotifyEvent(this, "StartClick", [this](QObject *) { StartClick(); }));
    connect(FFileNameEdit, &TQeltEdit::TextChanged, this, [this] { FBackup->UpdateControls(); });
    // Lets eventFilter see the edit lose the focus, the moment at which the typed name is
    // completed.
    FFileNameEdit->installEventFilter(this);
    resize(sizeHint());
}

TfrmBackupDatabase::~TfrmBackupDatabase()
{
    // The edit is a child widget and is deleted by the base class, after FBackup is gone. Without
    // its filter, a focus change during destruction no longer leads to CompleteFileName.
    FFileNameEdit->removeEventFilter(this);
}

void TfrmBackupDatabase::showEvent(QShowEvent *event)
{
    TQeltForm::showEvent(event);
    FBackup->Show();
    FFileNameEdit->setFocus();
}

void TfrmBackupDatabase::closeEvent(QCloseEvent *event)
{
    // The backup object may refuse, as the window has to stay while it is still being used as the
    // view of a running copy.
    if (!FBackup->CanClose()) {
        event->ignore();
        return;
    }
    TQeltForm::closeEvent(event);
}

void TfrmBackupDatabase::reject()
{
    // Escape reaches a QDialog through reject() without a close event, so the check in closeEvent
    // alone would not cover it.
    if (FBackup->CanClose())
        TQeltForm::reject();
}

bool TfrmBackupDatabase::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event goes on to the base class, so the edit still handles its loss of
    // focus.
    if (watched == FFileNameEdit && event->type() == QEvent::FocusOut)
        FBackup->CompleteFileName();
    return TQeltForm::eventFilter(watched, event);
}

void TfrmBackupDatabase::BrowseClick()
{
    if (!FOpenDialog)
        return;
    const QString current = FOpenDialog->GetFileName();
    // Starting from /data/a.db, the dialog opens in /data. With no name held, the folder set by
    // the opener stays in force.
    if (!current.isEmpty())
        FOpenDialog->SetInitialDir(QFileInfo(current).absolutePath());
    if (FOpenDialog->Execute())
        FFileNameEdit->SetText(FOpenDialog->GetFileName());
    // Runs after a cancelled dialog too, where the edit was left as it was.
    FBackup->UpdateControls();
}

void TfrmBackupDatabase::StartClick()
{
    // The click is the boundary where a failure is shown; the state was reset before it arrives.
    try {
        // Also reached by the click on "Cancel", so Start() has to tell the two cases apart by its
        // own state. Exceptions other than ECustomException are not caught here.
        FBackup->Start();
    } catch (const ECustomException &error) {
        Ask(error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
}

QString TfrmBackupDatabase::FileName() const
{
    return FFileNameEdit->Text();
}

void TfrmBackupDatabase::SetFileName(const QString &value)
{
    FFileNameEdit->SetText(value);
}

QString TfrmBackupDatabase::InitialDir() const
{
    // Reads the dialog that BrowseClick also changes: after browsing from a named file this is
    // that file's folder, no longer the one the opener set. Without a dialog it is empty.
    return FOpenDialog ? FOpenDialog->GetInitialDir() : QString();
}

void TfrmBackupDatabase::SetStartEnabled(bool value)
{
    FStartButton->setEnabled(value);
}

void TfrmBackupDatabase::SetStartCaption(const QString &value)
{
    FStartButton->SetCaption(value);
}

void TfrmBackupDatabase::SetCloseEnabled(bool value)
{
    FCloseButton->setEnabled(value);
}

void TfrmBackupDatabase::SetBusy(bool value)
{
    // Qt stacks override cursors, so a second SetBusy(true) would push another wait cursor that a
    // single restore leaves in place. Ignoring repeats keeps one push to one restore.
    if (FBusy == value)
        return;
    FBusy = value;
    if (value)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TfrmBackupDatabase::SetProgress(int maximum, int position)
{
    // The range is set before the position, so that the position is read against the new maximum:
    // 50 of 200 shows as 25 percent.
    FProgress->SetMin(0);
    FProgress->SetMax(maximum);
    FProgress->SetPosition(position);
}

void TfrmBackupDatabase::SetProgressText(const QString &value)
{
    FProgressLabel->SetCaption(value);
}

void TfrmBackupDatabase::ProcessEvents()
{
    // Handles waiting events before returning to the backup object. When called in the middle of a
    // copy, a click or a close request can arrive here, so StartClick and closeEvent may run while
    // an earlier Start() has not returned.
    QCoreApplication::processEvents();
}

bool TfrmBackupDatabase::AskYesNo(const QString &text)
{
    // Only an explicit Yes gives true. Any other result, the mrNo used without a dialog service
    // included, counts as no.
    return Ask(text, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) ==
           static_cast<int>(TModalResult::mrYes);
}

void TfrmBackupDatabase::Notify(TNotice kind, const QString &text)
{
    // The result is dropped, since there is only an OK button. A kind other than Warning is shown
    // as information.
    Ask(text, kind == TNotice::Warning ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

} // namespace Tallowin
