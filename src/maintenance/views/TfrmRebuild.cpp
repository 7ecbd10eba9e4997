/*
 * Lets the user pick where a rebuilt database goes, then runs a derived class's engine inside the
 * Start click and shows its log and progress. StartClicked leads to Run, which calls the virtual
 * RunEngine; the engine reports back through the Engine handlers, and EngineLog pumps events so
 * that a second click on the same button reaches AskToStop. FRunning decides what that button
 * does, while FProcessing carries the user's wish to go on back to the engine. UpdateControls
 * derives the enabled state from the input and FRunning, on a timer and again where a run begins
 * and ends.
 */
#include "maintenance/views/TfrmRebuild.h"

#include "foundation/BusyCursor.h"
#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "foundation/IAsync.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "maintenance/views/MaintenanceForms_p.h"
#include "ui/IOpenDialog.h"
#include "ui/TFont.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TMessageForm.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextCursor>
#include <QTime>
#include <QVBoxLayout>

#include <cmath>

namespace Tallowin {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmRebuild", text);
}

} // namespace

// A null settings pointer falls back to the registered service. The body makes no direct call to
// UpdateControls: during base construction its virtual calls would still reach the versions of
// this class, not those of the derived window.
TfrmRebuild::TfrmRebuild(TDLSQLiteDatabase &database, const TRebuildTexts &texts,
                         std::shared_ptr<IKeyValueSettings> settings, QWidget *parent)
    : TQeltForm(parent), FTexts(texts), FSource(TRebuildSource::Of(database)),
      FSettings(settings ? std::move(settings) : GetService<IKeyValueSettings>())
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(texts.Caption);
    PersistPlacementAs(texts.PlacementKey);
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    gbDestination = new QGroupBox(Tr("Destination"), pnlTop);
    gbDestination->setObjectName(QStringLiteral("gbDestination"));
    rbSameDatabase = new QRadioButton(Tr("Same file"), gbDestination);
    rbSameDatabase->setObjectName(QStringLiteral("rbSameDatabase"));
    rbNewDatabase = new QRadioButton(Tr("New file") + QStringLiteral(":"), gbDestination);
    rbNewDatabase->setObjectName(QStringLiteral("rbNewDatabase"));
    // Both radio buttons share gbDestination as their parent, which makes Qt treat them as
    // exclusive. With this one checked, an in-place rebuild takes a deliberate choice.
    rbNewDatabase->setChecked(true);
    edFileName = new TQeltEdit(gbDestination);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    edFileName->setFixedHeight(guide.GetTextBoxHeight());
    edFileName->SetText(DefaultRebuiltFileName(FSource.FileName, texts.Suffix));
    btnFileName = new TQeltButton(gbDestination);
    btnFileName->setObjectName(QStringLiteral("btnFileName"));
    btnFileName->SetCaption(QStringLiteral("..."));
    btnFileName->setFixedSize(guide.GetTextBoxHeight(), guide.GetTextBoxHeight());

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(guide.GetSpacingRelatedControlsHorz());
    fileRow->addWidget(rbNewDatabase);
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btnFileName);
    auto *destination = new QVBoxLayout(gbDestination);
    destination->setSpacing(guide.GetSpacingBetweenControlsInGroupBoxVert());
    destination->addWidget(rbSameDatabase);
    destination->addLayout(fileRow);

    FTopLayout = new QVBoxLayout(pnlTop);
    FTopLayout->setContentsMargins(0, 0, 0, 0);
    FTopLayout->setSpacing(guide.GetSpacingUnrelatedControlsVert());
    FTopLayout->addWidget(gbDestination);

    gbLog = new QGroupBox(Tr(" Log "), this);
    gbLog->setObjectName(QStringLiteral("gbLog"));
    mmoLog = new TQeltMemo(gbLog);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoLog->setMinimumHeight(guide.GetTextBoxHeight() * 4);
    auto *logLayout = new QVBoxLayout(gbLog);
    logLayout->addWidget(mmoLog);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnStart = new TQeltButton(pnlBottom);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->SetCaption(Tr("Start"));
    btnStart->setFixedHeight(guide.GetCommandButtonHeight());
    barProgress = new QProgressBar(pnlBottom);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(true);
    barProgress->setFixedHeight(guide.GetProgressBarHeight());
    barProgress->setRange(0, 100);
    // The bar keeps its place in the row while hidden, so Close stays on the right.
    QSizePolicy barPolicy = barProgress->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    barProgress->setSizePolicy(barPolicy);
    barProgress->hide();
    btnClose = MakeCloseButton(pnlBottom, guide, Tr("Close"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(guide.GetSpacingUnrelatedControlsHorz());
    bottom->addWidget(btnStart);
    bottom->addWidget(barProgress, 1);
    bottom->addWidget(btnClose);

    auto *column = MakeDialogColumn(this, guide, guide.GetSpacingUnrelatedControlsVert());
    column->addWidget(pnlTop);
    column->addWidget(gbLog, 1);
    column->addWidget(pnlBottom);

    connect(btnStart, &QPushButton::clicked, this, &TfrmRebuild::StartClicked);
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(QDialog::Accepted); });
    connect(btnFileName, &QPushButton::clicked, this, &TfrmRebuild::ChooseFile);

    FAsync = CreateAsync(this);
    // The edit and the radio buttons have no change signal connected here; this poll carries their
    // state to the Start button.
    FAsync->DoEvery(
        [this] {
            // A failing update must not end the repetition.
            try {
                UpdateControls();
            } catch (...) {
            }
            return true;
        },
        200);
}

TfrmRebuild::~TfrmRebuild()
{
    // The repeated task captures this, so it has to stop before the members and child widgets it
    // reads are gone.
    FAsync->StopAllTasks();
}

// A group goes to the end of FTopLayout, so several would stand below the destination in the order
// of the calls. pnlTop becomes its parent and thereby its owner.
void TfrmRebuild::InsertGroup(QGroupBox *group)
{
    group->setParent(pnlTop);
    FTopLayout->addWidget(group);
}

void TfrmRebuild::UpdateControls()
{
    const bool newFile = rbNewDatabase->isChecked();
    // During a run this button is Stop, so it stays enabled whatever the destination rules say.
    btnStart->setEnabled(FRunning || (CanRun() && CanStartRebuild(!newFile, edFileName->Text(), FSource.FileName)));
    // The run pumps events inside the click: a file dialog opened meanwhile would hold it.
    gbDestination->setEnabled(!FRunning);
    // Children of a disabled group stay disabled in Qt, so during a run these two calls cannot
    // bring the edit or the button back.
    edFileName->setEnabled(newFile);
    btnFileName->setEnabled(newFile);
    UpdateOwnControls(FRunning);
}

// FLog decides whether the text becomes a new line or takes the place of the last one; the memo
// then repeats that single change instead of being filled again.
void TfrmRebuild::AddLogLine(const QString &text)
{
    const TMaintenanceLog::TChange change = FLog.Add(text);
    const QString &line = FLog.Lines().constLast();
    // An empty document already holds one block, so inserting another for the first line would
    // leave a blank row above it. This branch also serves the replacement of a sole line.
    if (FLog.Count() == 1) {
        mmoLog->setPlainText(line);
    } else {
        // A replacement selects from the end back to the start of the last block, and insertText
        // overwrites the selection: after "A" and "B 1", a replacing "B 2" leaves "A" and "B 2".
        // Moving by block rather than by visual line covers a wrapped line whole.
        QTextCursor cursor(mmoLog->document());
        cursor.movePosition(QTextCursor::End);
        if (change == TMaintenanceLog::TChange::Replaced)
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        else
            cursor.insertBlock();
        cursor.insertText(line);
    }
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
}

// FProcessing is read after the pending events have run, so a stop confirmed while they were
// handled counts at this very line. Reading it earlier would let the engine go on for one more.
void TfrmRebuild::EngineLog(const QString &text, bool &continueRunning)
{
    AddLogLine(text);
    mmoLog->repaint();
    QCoreApplication::processEvents();
    continueRunning = FProcessing;
}

// One call is one tick of the estimate. The number the engines pass along is dropped by the
// lambdas of the derived windows.
void TfrmRebuild::EngineProgress()
{
    if (!FEstimate)
        return;
    FEstimate->Tick();
    ShowFraction(FEstimate->Fraction());
}

// Replaces the zero-unit estimate that Run created, now that the amount of work is known. Ticks
// counted before this call are lost with the old object.
void TfrmRebuild::EngineTotal(qint64 units)
{
    FEstimate = std::make_unique<TProgressEstimate>(units, FSettings);
    FEstimate->AddStep(FTexts.Step);
    FEstimate->BeginStep(FTexts.Step);
}

void TfrmRebuild::EngineBefore()
{
    // The opener may leave the event unset, and calling an empty std::function would throw.
    if (FBeforeRebuild)
        FBeforeRebuild();
}

void TfrmRebuild::EngineAfter()
{
    if (FAfterRebuild)
        FAfterRebuild();
}

// A negative fraction means that no estimate can be given, and the 0 to 0 range makes the bar show
// a busy state. Otherwise the range is set again first, as an earlier call may have left it empty;
// 0.256 then gives 25.6, shown as 26.
void TfrmRebuild::ShowFraction(double fraction)
{
    if (fraction < 0) {
        barProgress->setRange(0, 0);
        return;
    }
    barProgress->setRange(0, 100);
    barProgress->setValue(int(std::lround(fraction * 100)));
}

void TfrmRebuild::StartClicked()
{
    if (FRunning) {
        AskToStop();
        return;
    }
    // No exception may leave a slot into Qt's event loop. By the time the handler runs, the guards
    // in Run have already put the button, the bar and the flags back.
    try {
        Run();
    } catch (...) {
        AddLogLine(ExceptionMessage(std::current_exception()));
        HandleCurrentException();
    }
}

// The question opens from within EngineLog's event processing, so the engine stands still until it
// is answered. Any answer but Yes leaves the run untouched.
void TfrmRebuild::AskToStop()
{
    if (MessageDlg(FTexts.StopQuestion, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, 0) ==
        int(TModalResult::mrYes))
        FProcessing = false;
}

void TfrmRebuild::Run()
{
    const bool inPlace = rbSameDatabase->isChecked();
    const QString newFile = edFileName->Text();
    // The enabling follows the timer; a click that came before it finds the rules here too.
    if (!CanRun() || !CanStartRebuild(inPlace, newFile, FSource.FileName))
        return;
    FProcessing = true;
    // Covers every way out from here on, including a declined overwrite and a file that could not
    // be deleted.
    const auto processingEnds = qScopeGuard([this] { FProcessing = false; });

    const QString destination = inPlace ? FSource.FileName : newFile;
    if (!inPlace && QFileInfo::exists(destination)) {
        if (MessageDlg(Tr("Overwrite existing file?"), TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                       0) != int(TModalResult::mrYes))
            return;
        QFile::remove(destination);
        // The outcome is judged by whether the file is still there, not by the result of remove.
        // The exception ends the run before the engine starts and is reported by StartClicked.
        if (QFileInfo::exists(destination))
            throw ECustomException(Tr("Could not delete file") + QStringLiteral(" ") + destination);
    }

    // Stands in until EngineTotal brings the real amount, and drops the estimate of the previous
    // run. The bar shows a busy state meanwhile.
    FEstimate = std::make_unique<TProgressEstimate>(0, FSettings);
    barProgress->setRange(0, 0);
    barProgress->setValue(0);
    barProgress->show();
    const TBusyCursorScope busy;
    btnStart->SetCaption(Tr("Stop"));
    FRunning = true;
    bool completed = false;
    // Runs on return and on exception alike. Being declared after processingEnds, it is destroyed
    // before it, so FProcessing still tells here whether a stop was confirmed; swapping the two
    // guards would keep the estimate from learning. An exception in RunEngine leaves completed
    // false.
    const auto runEnds = qScopeGuard([this, &completed] {
        FRunning = false;
        btnStart->SetCaption(Tr("Start"));
        // Only completed work teaches the estimate: not a stopped run, nor one that failed.
        if (completed && FProcessing && FEstimate)
            FEstimate->Finish();
        barProgress->hide();
        barProgress->setRange(0, 100);
        UpdateControls();
    });
    // Applied at once, because the next timer tick arrives only when events are processed again.
    UpdateControls();

    QElapsedTimer clock;
    clock.start();
    // RunEngine returns true for a run that stopped early, hence the negation. In place, the
    // destination name is left empty and the flag alone carries the choice.
    completed = !RunEngine(inPlace ? QString() : destination, inPlace);
    // A stopped run gets this line too, a failed one does not. For example, 75250 ms reads
    // 00:01:15.250.
    AddLogLine(Tr("Total time") + QStringLiteral(": ") +
               QTime(0, 0).addMSecs(int(clock.elapsed())).toString(QStringLiteral("hh:mm:ss.zzz")));
}

void TfrmRebuild::ChooseFile()
{
    try {
        const std::shared_ptr<IOpenDialog> dialog = GetRequiredService<IOpenDialog>();
        // Picking an existing file is no commitment yet: Run asks before it overwrites. Cancelling
        // leaves the edit as it was.
        dialog->SetIsSaveDialog(true);
        dialog->SetFileName(edFileName->Text());
        dialog->SetInitialDir(QFileInfo(FSource.FileName).absolutePath());
        dialog->SetFilter(FDatabaseFileFilter);
        dialog->SetOptions(TOpenOptions());
        if (dialog->Execute())
            edFileName->SetText(dialog->GetFileName());
    } catch (...) {
        HandleCurrentException();
    }
}

// Measures the opening size with a tall log, then lowers the log's minimum and lays out again, so
// that the window opens roomy yet can be shrunk further. SetMinimumClientSize has to follow the
// second activate, or the tall log would become the lower limit.
void TfrmRebuild::FitLayout()
{
    IUxGuide &guide = UxGuide();
    // Without a stored placement the log shows ten text-box heights; it keeps four at the least.
    mmoLog->setMinimumHeight(guide.GetTextBoxHeight() * 10);
    layout()->activate();
    // Sizes are in dialog units, a quarter of the horizontal and an eighth of the vertical base
    // unit, unless the layout needs more: a horizontal base unit of 8 gives 90 * 8 / 4 = 180
    // pixels.
    const int width = std::max(MulDiv(90, guide.GetHorzBaseUnits(), 4), layout()->minimumSize().width());
    const int height = std::max(MulDiv(33, guide.GetVertBaseUnits(), 8), layout()->minimumSize().height());
    mmoLog->setMinimumHeight(guide.GetTextBoxHeight() * 4);
    layout()->invalidate();
    layout()->activate();
    SetMinimumClientSize(layout()->minimumSize());
    resize(width, height);
    CentreOnMainForm(this);
}

void TfrmRebuild::showEvent(QShowEvent *event)
{
    // Done at the first show, when the derived constructor has added its groups and they count in
    // the measurement. The button widths come first because they enter the minimum width; later
    // shows keep the size the user chose.
    if (!FLaidOut) {
        FLaidOut = true;
        btnStart->AdjustWidth();
        btnClose->AdjustWidth();
        FitLayout();
        UpdateControls();
    }
    // A stored placement, applied here, takes the place of the size and position above.
    TQeltForm::showEvent(event);
}

void TfrmRebuild::closeEvent(QCloseEvent *event)
{
    if (FRunning) {
        // Takes back the result that the Close button may have set, since the window stays open.
        SetModalResult(0);
        event->ignore();
        return;
    }
    TQeltForm::closeEvent(event);
}

} // namespace Tallowin
