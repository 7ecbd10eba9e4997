/*
 * Builds the modal window that runs the chosen database checks through an owned run object and
 * shows their progress and findings. One button either starts a run or, while one is going, asks
 * whether to stop it. A task repeated every 200 ms calls Refresh, which drains the run on the main
 * thread; the run's callbacks fill the dataset behind the grid and the status label, while log and
 * fraction are read from the run. RunFinished puts the controls back to idle. The callbacks write
 * to the dataset and the widgets, so the run has to be destroyed before them.
 */
#include "maintenance/views/TfrmDatabaseCheck.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/IAsync.h"
#include "maintenance/views/MaintenanceForms_p.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TMessageForm.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGridDX.h"
#include "ui/views/TQeltMemo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cmath>

namespace Tallowin {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmDatabaseCheck", text);
}

// Multiplies in double, so the product cannot overflow an int, and rounds halves away from zero:
// 23 * 6 / 4 is 34.5 and gives 35. The denominator must not be zero.
int MulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

} // namespace

TfrmDatabaseCheck::TfrmDatabaseCheck(TDLSQLiteDatabase &database, std::shared_ptr<IKeyValueSettings> settings,
                                     QWidget *parent)
    : TQeltForm(parent), FRun(std::make_unique<TDatabaseCheckRun>(database, std::move(settings)))
{
    setObjectName(QStringLiteral("frmDatabaseCheck"));
    setWindowTitle(Tr("Check database"));
    PersistPlacementAs(QStringLiteral("IntegrityCheck"));
    IUxGuide &guide = UxGuide();

    gbChecks = new QGroupBox(Tr("Checks"), this);
    gbChecks->setObjectName(QStringLiteral("gbChecks"));
    auto *checks = new QVBoxLayout(gbChecks);
    // setChecked comes before connect because toggled calls UpdateControls, which reads all four
    // boxes and btnStart; at this point some of them are still null.
    const auto makeSwitch = [this, checks](TCheckKind kind, const char *name) {
        auto *box = new QCheckBox(CheckTexts(kind).Caption, gbChecks);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        checks->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { UpdateControls(); });
        return box;
    };
    chkIntegrity = makeSwitch(TCheckKind::ckIntegrity, "chkIntegrity");
    chkForeignKeys = makeSwitch(TCheckKind::ckForeignKeys, "chkForeignKeys");
    chkSchema = makeSwitch(TCheckKind::ckSchema, "chkSchema");
    chkIndexes = makeSwitch(TCheckKind::ckIndexes, "chkIndexes");

    gbResults = new QGroupBox(QStringLiteral(" ") + Tr("Results") + QStringLiteral(" "), this);
    gbResults->setObjectName(QStringLiteral("gbResults"));
    pgResults = new QTabWidget(gbResults);
    pgResults->setObjectName(QStringLiteral("pgResults"));
    tabLog = new QWidget(pgResults);
    tabLog->setObjectName(QStringLiteral("tabLog"));
    memLog = new TQeltMemo(tabLog);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->SetWordWrap(false);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *logLayout = new QVBoxLayout(tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(memLog);
    tabResult = new QWidget(pgResults);
    tabResult->setObjectName(QStringLiteral("tabResult"));

    FDataSet = std::make_unique<TDLMemDataSet>();
    FDataSet->setObjectName(QStringLiteral("ResultsDataSet"));
    // The order of these fields is the order of the values that OnResult appends; change both
    // together.
    FDataSet->AddField(QStringLiteral("Check"), TFieldType::ftWideString, 100)->SetDisplayLabel(Tr("Check"));
    FDataSet->AddField(QStringLiteral("Object"), TFieldType::ftWideString, 300)->SetDisplayLabel(Tr("Object"));
    FDataSet->AddField(QStringLiteral("Detail"), TFieldType::ftWideMemo)->SetDisplayLabel(Tr("Detail"));
    FDataSet->Open();
    FDataSource = std::make_unique<TDataSource>();
    FDataSource->SetDataSet(FDataSet.get());

    grdResults = new TQeltDBGridDX(tabResult);
    grdResults->setObjectName(QStringLiteral("grdResults"));
    grdResults->SetReadOnly(true);
    grdResults->SetCellSelect(false);
    grdResults->SetSorting(true);
    grdResults->SetShowCellHints(true);
    grdResults->SetCellAutoHeight(true);
    grdResults->SetStretchColumn(2);
    grdResults->SetDataSource(FDataSource.get());
    auto *resultLayout = new QVBoxLayout(tabResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(grdResults);
    pgResults->addTab(tabLog, Tr("Log"));
    pgResults->addTab(tabResult, Tr("Result"));
    auto *results = new QVBoxLayout(gbResults);
    results->addWidget(pgResults);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnStart = new TQeltButton(pnlBottom);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->SetCaption(Tr("Start"));
    btnStart->setFixedHeight(guide.GetCommandButtonHeight());
    lblStatus = new TElidedLabel(pnlBottom);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    barProgress = new QProgressBar(pnlBottom);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(true);
    barProgress->setRange(0, 100);
    barProgress->setFixedHeight(guide.GetProgressBarHeight());
    // Turns dialog units into pixels, each a quarter of the horizontal base unit: 23 units at a
    // base unit of 8 are 46 pixels.
    barProgress->setFixedWidth(MulDiv(23, guide.GetHorzBaseUnits(), 4));
    barProgress->hide();
    btnClose = MakeCloseButton(pnlBottom, guide, Tr("Close"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(guide.GetSpacingUnrelatedControlsHorz());
    bottom->addWidget(btnStart);
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(barProgress);
    bottom->addWidget(btnClose);

    auto *column = MakeDialogColumn(this, guide, guide.GetSpacingUnrelatedControlsVert());
    column->addWidget(gbChecks);
    column->addWidget(gbResults, 1);
    column->addWidget(pnlBottom);

    // Rows reach the grid only here, on the main thread, through the run's drain.
    FRun->SetTimerEnabled(false);
    FRun->OnResult = [this](const TCheckMessage &message) {
        FDataSet->AppendRecord({message.Check, message.ObjectName, message.Detail});
    };
    // Brackets a batch of appended rows so that the grid does not follow each one. A begin has to
    // be matched by its end, or the grid stays cut off from the dataset.
    FRun->OnResultBatch = [this](bool begins) {
        if (begins)
            FDataSet->DisableControls();
        else
            FDataSet->EnableControls();
    };
    FRun->OnStatus = [this](const QString &status) { lblStatus->setText(status); };
    connect(FRun.get(), &TDatabaseCheckRun::RunFinished, this, &TfrmDatabaseCheck::RunFinished);
    connect(btnStart, &QPushButton::clicked, this, &TfrmDatabaseCheck::StartClicked);
    // A click during a run does nothing, under the same condition by which closeEvent refuses to
    // close.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (!FRun->Running())
            SetModalResult(QDialog::Accepted);
    });

    // The task captures this, so the destructor has to stop it before the members it uses go away.
    // Its lambda returns true even after an exception, which keeps the repetition going.
    FAsync = CreateAsync(this);
    FAsync->DoEvery(
        [this] {
            // A failing update must not end the repetition.
            try {
                Refresh();
            } catch (...) {
            }
            return true;
        },
        200);
    UpdateControls();
}

TfrmDatabaseCheck::~TfrmDatabaseCheck()
{
    // Stopped first, since a tick after the reset below would call Refresh with a null FRun.
    FAsync->StopAllTasks();
    // Stops the run and waits for the worker while the dataset and the controls still exist.
    FRun.reset();
    // The grid is a child widget and is deleted by the base class, after the members FDataSource
    // and FDataSet are gone, so it has to let go of them here.
    grdResults->SetDataSource(nullptr);
}

// Gives null for a value outside the four enumerators. FitLayout uses the result unchecked and so
// relies on AllChecks yielding only kinds that have a box here.
QCheckBox *TfrmDatabaseCheck::Switch(TCheckKind kind) const
{
    switch (kind) {
    case TCheckKind::ckIntegrity:
        return chkIntegrity;
    case TCheckKind::ckForeignKeys:
        return chkForeignKeys;
    case TCheckKind::ckSchema:
        return chkSchema;
    case TCheckKind::ckIndexes:
        return chkIndexes;
    }
    return nullptr;
}

// Sets the smallest width from the widest texts the window can show, and chooses size and position
// only when no stored placement was applied. Runs once, from the first showEvent.
void TfrmDatabaseCheck::FitLayout()
{
    IUxGuide &guide = UxGuide();
    const QMargins margins = layout()->contentsMargins();
    // The widest switch, and the bottom row with the widest running status.
    int widestSwitch = 0;
    for (TCheckKind kind : AllChecks())
        widestSwitch = std::max(widestSwitch, Switch(kind)->sizeHint().width());
    const QFontMetrics metrics = lblStatus->fontMetrics();
    int widestStatus = 0;
    for (TCheckKind kind : AllChecks())
        for (const QString &remaining : TProgressEstimate::RemainingTextCandidates())
            widestStatus =
                std::max(widestStatus, metrics.horizontalAdvance(CheckTexts(kind).Status + QStringLiteral("  ") +
                                                                 TProgressEstimate::WidestTimeText() +
                                                                 QStringLiteral("  --  ") + remaining));
    // Both buttons take their final width before it is read into the row below.
    btnStart->AdjustWidth();
    btnClose->AdjustWidth();
    const int spacing = guide.GetSpacingUnrelatedControlsHorz();
    // Four widgets have three gaps between them. The bar counts although it is hidden when idle,
    // so that the row still fits once a run shows it.
    const int bottomRow = btnStart->width() + widestStatus + barProgress->width() + btnClose->width() + 3 * spacing;
    const int minWidth = std::max(widestSwitch + 2 * guide.GetSpacingDialogBoxMarginHorz(), bottomRow) +
                         margins.left() + margins.right();
    pgResults->setMinimumHeight(guide.GetTextBoxHeight() * 4);
    setMinimumWidth(minWidth);
    if (!PlacementApplied()) {
        // The larger minimum is there only while the size hint is computed, so that the window
        // opens with room for about ten text boxes. It goes back to four below, which lets the
        // user make the window smaller again.
        pgResults->setMinimumHeight(guide.GetTextBoxHeight() * 10);
        layout()->activate();
        const int width = std::max(MulDiv(110, guide.GetHorzBaseUnits(), 4), minWidth);
        const int height = std::max(MulDiv(36, guide.GetVertBaseUnits(), 8), layout()->sizeHint().height());
        resize(width, height);
        pgResults->setMinimumHeight(guide.GetTextBoxHeight() * 4);
        CentreOnMainForm(this);
    }
}

void TfrmDatabaseCheck::showEvent(QShowEvent *event)
{
    // A stored placement, applied by the base, takes the place of the size and position.
    TQeltForm::showEvent(event);
    if (!FLaidOut) {
        FLaidOut = true;
        FitLayout();
    }
}

void TfrmDatabaseCheck::closeEvent(QCloseEvent *event)
{
    if (FRun->Running()) {
        // Clears the modal result along with ignoring the event, so that a refused close leaves no
        // result behind.
        SetModalResult(0);
        event->ignore();
        return;
    }
    TQeltForm::closeEvent(event);
}

void TfrmDatabaseCheck::keyPressEvent(QKeyEvent *event)
{
    // Plain Esc is swallowed during a run so that the base form does not act on it. Esc with a
    // modifier, and Esc when idle, go on to the base.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FRun->Running()) {
        event->accept();
        return;
    }
    TQeltForm::keyPressEvent(event);
}

void TfrmDatabaseCheck::StartClicked()
{
    if (FRun->Running())
        AskToStop();
    else
        Start();
}

void TfrmDatabaseCheck::Start()
{
    TCheckChoice choice;
    choice.Integrity = chkIntegrity->isChecked();
    choice.ForeignKeys = chkForeignKeys->isChecked();
    choice.Schema = chkSchema->isChecked();
    choice.Indexes = chkIndexes->isChecked();
    // UpdateControls already disables the button when no box is ticked; this keeps an empty choice
    // from clearing the last results.
    if (!choice.Any())
        return;
    // Closing and opening again empties the in-memory dataset, so findings of an earlier run do
    // not mix with the new ones.
    FDataSet->Close();
    FDataSet->Open();
    memLog->SetText(QString());
    pgResults->setCurrentWidget(tabLog);
    // With a range of 0 to 0 Qt draws a busy bar instead of a percentage.
    barProgress->setRange(0, 0);
    barProgress->setValue(0);
    barProgress->show();
    btnStart->SetCaption(Tr("Stop"));
    // The caption and the bar take their running state before this call, so that a run ending at
    // once would still have RunFinished applied last. UpdateControls comes after it because it
    // asks whether the run is going.
    FRun->Start(choice);
    UpdateControls();
}

// Leaves caption and bar alone even after a Yes; RunFinished resets them.
void TfrmDatabaseCheck::AskToStop()
{
    // The question is modal while the drain goes on: the run may have ended meanwhile.
    if (MessageDlg(Tr("Stop the check?"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0) ==
            int(TModalResult::mrYes) &&
        FRun->Running())
        FRun->Stop();
}

void TfrmDatabaseCheck::ShowLog()
{
    if (!FRun->TakeLogChanged())
        return;
    // The whole text is replaced, not extended, so the cursor is moved to the end afterwards to
    // keep the newest lines in view.
    memLog->SetText(FRun->Log().Lines().join(QLatin1Char('\n')));
    memLog->moveCursor(QTextCursor::End);
}

// Drain comes first so that log, bar and controls show the state it leaves behind. When idle, the
// log and the controls are still brought up to date.
void TfrmDatabaseCheck::Refresh()
{
    if (FRun->Running())
        FRun->Drain();
    ShowLog();
    UpdateBar();
    UpdateControls();
}

void TfrmDatabaseCheck::UpdateBar()
{
    // Asked again although Refresh has just asked, because the run may have ended in between; the
    // bar then keeps the range that RunFinished gave it.
    if (!FRun->Running())
        return;
    ShowProgressFraction(barProgress, FRun->Fraction());
}

void TfrmDatabaseCheck::UpdateControls()
{
    const bool running = FRun->Running();
    // During a run the button means Stop and stays enabled whatever the boxes say. When idle it
    // needs at least one ticked box.
    btnStart->setEnabled(running || chkIntegrity->isChecked() || chkForeignKeys->isChecked() ||
                         chkSchema->isChecked() || chkIndexes->isChecked());
    gbChecks->setEnabled(!running);
}

void TfrmDatabaseCheck::RunFinished()
{
    // Shows the last log lines now instead of at the next tick.
    ShowLog();
    FDataSet->First();
    // Without problems the user stays on the page they are looking at.
    if (FRun->ProblemCount() > 0)
        pgResults->setCurrentWidget(tabResult);
    btnStart->SetCaption(Tr("Start"));
    barProgress->hide();
    barProgress->setRange(0, 100);
    UpdateControls();
}

} // namespace Tallowin
