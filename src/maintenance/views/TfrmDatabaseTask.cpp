/*
 * Runs one database command in a small modal window and reports how it ended. The static Run
 * builds the window, shows it modally and reads the task's result after it has closed. The first
 * showEvent fits the layout and starts the task, whose signals then feed the label and the bar.
 * When the task finishes, ShowFinalText turns the Stop button into Close and makes room for the
 * final message. The one button serves both stages, and ButtonClicked tells them apart by asking
 * whether the task is still running.
 */
#include "maintenance/views/TfrmDatabaseTask.h"

#include "maintenance/views/MaintenanceForms_p.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TQeltButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace Tallowin {

namespace {

// Rounds to the nearest integer, halves away from zero: 70 * 7 / 4 is 122.5 and gives 123. The
// denominator must not be zero.
int MulDiv(int number, int numerator, int denominator)
{
    return int(std::lround(double(number) * numerator / denominator));
}

} // namespace

TfrmDatabaseTask::TfrmDatabaseTask(TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args,
                                   std::shared_ptr<IKeyValueSettings> settings, QWidget *parent)
    : TQeltForm(parent), FTask(std::make_unique<TDatabaseTask>(database, args, std::move(settings)))
{
    setObjectName(QStringLiteral("frmDatabaseTask"));
    // A dialog border with a caption and no border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(args.Caption);
    IUxGuide &guide = UxGuide();
    setFont(guide.GetMainFont());

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    // The status text never widens the window; a long one is cut until the final text wraps.
    lblStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setTextVisible(true);
    // A range of 0 to 0 makes Qt draw a busy bar until a fraction arrives.
    barProgress->setRange(0, 0);
    barProgress->setFixedHeight(guide.GetProgressBarHeight());
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btnStop = new TQeltButton(pnlBottom);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->SetCaption(QCoreApplication::translate("TfrmDatabaseTask", "Stop"));
    // Cancel and default together let Esc and Enter press the button, both as Stop and later as
    // Close.
    btnStop->SetCancel(true);
    btnStop->SetDefault(true);
    btnStop->setFixedHeight(guide.GetCommandButtonHeight());

    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(btnStop);
    auto *column = MakeDialogColumn(this, guide, guide.GetSpacingRelatedControlsVert());
    column->addWidget(lblStatus);
    column->addWidget(barProgress);
    // The column's own spacing still applies between bar and panel, so only the difference is
    // added: with 7 for related and 11 for unrelated controls, 4 more make 11.
    column->addSpacing(guide.GetSpacingUnrelatedControlsVert() - guide.GetSpacingRelatedControlsVert());
    column->addWidget(pnlBottom);

    // The signals are connected before the task starts in showEvent, so none of them is missed.
    connect(btnStop, &QPushButton::clicked, this, &TfrmDatabaseTask::ButtonClicked);
    connect(FTask.get(), &TDatabaseTask::StatusChanged, this, &TfrmDatabaseTask::ShowStatus);
    connect(FTask.get(), &TDatabaseTask::FractionChanged, this, &TfrmDatabaseTask::ShowFraction);
    connect(FTask.get(), &TDatabaseTask::TaskFinished, this, &TfrmDatabaseTask::ShowFinalText);
    ShowStatus(args.Status);
}

TfrmDatabaseTask::~TfrmDatabaseTask()
{
    // Waits for the worker while the window's children still exist.
    FTask.reset();
}

TTaskResult TfrmDatabaseTask::Run(TDLSQLiteDatabase &database, const QString &caption, const QString &status,
                                  const QString &done, const QString &operation, const QString &sql)
{
    TfrmDatabaseTask form(database, TDatabaseTaskArgs{caption, status, done, operation, sql});
    // Blocks until the window has closed. The form owns the task, so the result is taken while the
    // form still exists.
    form.ShowModal();
    return form.Task().Result();
}

void TfrmDatabaseTask::FitLayout()
{
    IUxGuide &guide = UxGuide();
    // The design width of 70 dialog units, widened so that the status line with the widest
    // elapsed and remaining texts it can show fits; never beyond 90 % of the screen.
    const QFontMetrics metrics = lblStatus->fontMetrics();
    int widestStatus = 0;
    for (const QString &remaining : TProgressEstimate::RemainingTextCandidates())
        widestStatus = std::max(widestStatus, metrics.horizontalAdvance(FTask->Args().Status + QStringLiteral("  ") +
                                                                        TProgressEstimate::WidestTimeText() +
                                                                        QStringLiteral("  --  ") + remaining));
    const QMargins margins = layout()->contentsMargins();
    // With a base unit of 8 the design width is 70 * 8 / 4 = 140 pixels, and a wider status text
    // wins. The screen limit comes last and so beats both: 1000 available pixels allow 900.
    // Without a screen there is no limit.
    int width = std::max(MulDiv(70, guide.GetHorzBaseUnits(), 4), widestStatus + margins.left() + margins.right());
    if (const QScreen *formScreen = screen())
        width = std::min(width, formScreen->availableGeometry().width() * 9 / 10);
    SetMinimumClientSize(QSize(MulDiv(40, guide.GetHorzBaseUnits(), 4), 0));
    btnStop->AdjustWidth();
    // Lets the layout take in the adjusted button width before its size hint is read below.
    layout()->activate();
    // The design height of 12 dialog units, then fitted to what the content needs.
    int height = MulDiv(12, guide.GetVertBaseUnits(), 8);
    height = std::max(height, layout()->sizeHint().height());
    resize(width, height);
    CentreOnMainForm(this);
}

void TfrmDatabaseTask::showEvent(QShowEvent *event)
{
    TQeltForm::showEvent(event);
    // A window can be shown more than once; this keeps a later show from starting the command
    // again or undoing a size the user chose.
    if (FTask->Running() || FTask->Finished())
        return;
    FitLayout();
    FTask->Start();
}

void TfrmDatabaseTask::closeEvent(QCloseEvent *event)
{
    // Still refuses after Stop was pressed, until the task has really ended.
    if (FTask->Running()) {
        event->ignore();
        return;
    }
    TQeltForm::closeEvent(event);
}

void TfrmDatabaseTask::ButtonClicked()
{
    if (FTask->Running()) {
        // Disabled before Stop and Refresh, not after: if the task finishes within these calls,
        // ShowFinalText enables the button as Close, and disabling it later would leave the user
        // without a way to press it.
        btnStop->setEnabled(false);
        FTask->Stop();
        FTask->Refresh();
        return;
    }
    SetModalResult(QDialog::Accepted);
}

void TfrmDatabaseTask::ShowStatus(const QString &text)
{
    // Skips a text that is already shown, so FLabelTextSets counts real changes only.
    if (lblStatus->text() == text)
        return;
    lblStatus->setText(text);
    ++FLabelTextSets;
}

void TfrmDatabaseTask::ShowFraction(double fraction)
{
    ShowProgressFraction(barProgress, fraction);
}

// Switches the window from running to ended. The width stays as it is; only the height may grow.
void TfrmDatabaseTask::ShowFinalText()
{
    barProgress->hide();
    barProgress->setRange(0, 100);
    btnStop->SetCaption(QCoreApplication::translate("TfrmDatabaseTask", "Close"));
    btnStop->AdjustWidth();
    btnStop->setEnabled(true);
    lblStatus->setWordWrap(true);
    QString text = FTask->FinalText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ShowStatus(text);
    // Hiding the bar and wrapping the text change the geometry, so the layout is brought up to
    // date before the label is measured. A label 16 pixels high that needs 48 makes the window 32
    // pixels taller; one that fits changes nothing.
    layout()->activate();
    const int needed = lblStatus->heightForWidth(lblStatus->width());
    if (needed > lblStatus->height())
        resize(width(), height() + needed - lblStatus->height());
}

} // namespace Tallowin
