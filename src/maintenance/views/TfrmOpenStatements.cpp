/*
 * Lists what currently holds the open databases, in a modeless window that keeps itself up to date
 * while it can be seen. Showing the window, the timer, the Refresh button and the Show all switch
 * all lead to RefreshStatements, which collects the state anew, rebuilds the dataset behind the
 * grid and returns to the former record. The same FFirstSeen object goes into each collection
 * together with the current time, so it has to live as long as the window. ShowOpenStatements
 * creates a window that deletes itself when closed.
 */
#include "maintenance/views/TfrmOpenStatements.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "maintenance/OpenStatementsRefresh.h"
#include "maintenance/TStatementHoldTimes.h"
#include "maintenance/views/MaintenanceForms_p.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "schema/TMetadataList.h"
#include "shell/ITallowinPopups.h"
#include "sqlite/TLockWatch.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Tallowin {

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("TfrmOpenStatements", text);
}

// The stored value is "1" or "0". Whatever is not "1", a missing value included, reads as off.
const QString ShowAllKey = QStringLiteral("OpenStatements.ShowAll");
constexpr int RefreshInterval = 500;

} // namespace

TfrmOpenStatements::TfrmOpenStatements(QWidget *parent)
    : TViewForm(parent), FFirstSeen(std::make_unique<TStatementHoldTimes>()),
      FDataSet(std::make_unique<TDLMemDataSet>()), FDataSource(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmOpenStatements"));
    setWindowTitle(Tr("Open Statements"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    PersistPlacementAs(QStringLiteral("OpenStatements"));
    IUxGuide &guide = UxGuide();

    FDataSet->setObjectName(QStringLiteral("StatementsDataSet"));
    // RefreshStatements appends its values in the order of these fields; change both together.
    FDataSet->AddField(QStringLiteral("Database"), TFieldType::ftWideString, 80)->SetDisplayLabel(Tr("Database"));
    FDataSet->AddField(QStringLiteral("Holding"), TFieldType::ftWideString, 20)->SetDisplayLabel(Tr("Holding"));
    FDataSet->AddField(QStringLiteral("Held"), TFieldType::ftWideString, 20)->SetDisplayLabel(Tr("For"));
    FDataSet->AddField(QStringLiteral("SQL"), TFieldType::ftWideMemo)->SetDisplayLabel(Tr("Statement"));
    FDataSet->Open();
    FDataSource->SetDataSet(FDataSet.get());

    FSummary = new TElidedLabel(this);
    FSummary->setObjectName(QStringLiteral("lblSummary"));
    FSummary->setTextFormat(Qt::PlainText);

    FGrid = new TSQLiteDBGrid(this);
    FGrid->setObjectName(QStringLiteral("grdStatements"));
    FGrid->SetReadOnly(true);
    FGrid->SetStretchColumn(3);
    FGrid->SetShowCellHints(true);
    FGrid->SetCellSelect(false);
    FGrid->SetSorting(true);
    FGrid->SetDataSource(FDataSource.get());
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup service is looked up at each request, and without one the right click does
    // nothing.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [] {
        if (const auto popup = GetService<ITallowinDataPopup>())
            popup->PopupAtCursor();
    });

    FButtonPanel = new QWidget(this);
    FButtonPanel->setObjectName(QStringLiteral("pnlBottom"));
    const int margin = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    // Room for the button and one margin above and below it: a button of 23 and a margin of 3 make
    // 29.
    FButtonPanel->setFixedHeight(guide.GetCommandButtonHeight() + 2 * margin);
    FShowAll = new TQeltToggleSwitch(FButtonPanel);
    FShowAll->setObjectName(QStringLiteral("chkShowAll"));
    FShowAll->SetCaption(Tr("Show all statements"));
    FRefreshButton = new TQeltButton(FButtonPanel);
    FRefreshButton->setObjectName(QStringLiteral("btnRefresh"));
    FRefreshButton->SetCaption(Tr("Refresh"));
    FRefreshButton->SetAutoWidth(true);
    FRefreshButton->setFixedHeight(guide.GetCommandButtonHeight());
    FCloseButton = MakeCloseButton(FButtonPanel, guide, Tr("Close"));
    FCloseButton->SetAutoWidth(true);
    auto *bottom = new QHBoxLayout(FButtonPanel);
    bottom->setContentsMargins(0, margin, 0, margin);
    bottom->setSpacing(guide.GetSpacingBetweenButtonsHorz());
    bottom->addWidget(FShowAll);
    bottom->addStretch(1);
    bottom->addWidget(FRefreshButton);
    bottom->addWidget(FCloseButton);

    auto *column = MakeDialogColumn(this, guide, guide.GetSpacingRelatedControlsVert());
    column->addWidget(FSummary);
    column->addWidget(FGrid, 1);
    column->addWidget(FButtonPanel);

    // The stored state is set before CheckedChanged is connected; otherwise restoring it would run
    // ShowAllChanged, which writes the setting back and refreshes before the window is shown.
    if (const auto settings = GetService<IKeyValueSettings>())
        FShowAll->SetChecked(settings->GetValues(ShowAllKey) == QLatin1String("1"));
    connect(FShowAll, &TQeltToggleSwitch::CheckedChanged, this, [this](bool on) { ShowAllChanged(on); });
    connect(FRefreshButton, &QPushButton::clicked, this, [this] { RefreshStatements(); });
    connect(FCloseButton, &QPushButton::clicked, this, [this] { close(); });

    // Only sets the timer up; showEvent starts it.
    FTimer.setInterval(RefreshInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    // Counts whole base units here, so a horizontal unit of 8 gives a width of 960 pixels.
    resize(120 * guide.GetHorzBaseUnits(), 30 * guide.GetVertBaseUnits());
}

TfrmOpenStatements::~TfrmOpenStatements()
{
    FTimer.stop();
    // The grid is a child widget and outlives the members FDataSource and FDataSet, so it is
    // detached before they are destroyed.
    FGrid->SetDataSource(nullptr);
}

// Returns a reference to one shared function, so assigning to it changes the time source of every
// such window from its next refresh on.
std::function<double()> &TfrmOpenStatements::Clock()
{
    static std::function<double()> clock = [] { return NowAsDayCount(); };
    return clock;
}

void TfrmOpenStatements::RefreshStatements()
{
    ++FRefreshCount;
    const bool showAll = FShowAll->Checked();
    TBookmark bookmark;
    // A bookmark is taken only when there is a record to return to, which is not so before the
    // first rows have arrived.
    const bool onRecord = FDataSet->Active() && !FDataSet->IsEmpty();
    if (onRecord)
        bookmark = FDataSet->GetBookmark();
    TOpenStatementsState state;
    {
        // Keeps the grid still while the rows are replaced; it follows the dataset again when this
        // block ends, by then on the right record.
        TControlsDisabled disabled(*FDataSet);
        FDataSet->Close();
        FDataSet->Open();
        // The metadata list is held by a QPointer and is null here if it was never set or has been
        // destroyed. Clock()() first fetches the time function and then calls it.
        state = CollectOpenStatements(StatementSources(FMetadataList.data()), LockWatch().Snapshot(), showAll,
                                      *FFirstSeen, Clock()());
        for (const TOpenStatementRow &row : state.Rows)
            FDataSet->AppendRecord({row.Database, row.Holding, row.Held, row.SQL});
        // Going to the first row comes before the bookmark, since appending leaves the dataset
        // elsewhere and the bookmark may no longer be valid.
        FDataSet->First();
        // A record that is gone leaves the grid on the first row.
        if (onRecord && FDataSet->BookmarkValid(bookmark))
            FDataSet->GotoBookmark(bookmark);
    }
    FSummary->setText(state.Summary);
    // The label can cut a long summary short, so the tooltip carries the whole text.
    FSummary->setToolTip(state.Summary);
}

void TfrmOpenStatements::TimerTick()
{
    // The timer goes on while the window is hidden or minimised, but no statements are collected.
    // After a restore the next tick, at most about 500 ms later, brings the rows up to date.
    if (isVisible() && !isMinimized())
        RefreshStatements();
}

void TfrmOpenStatements::ShowAllChanged(bool on)
{
    // Without a settings service the choice holds for this window only. The refresh below happens
    // either way, so the rows match the switch at once.
    if (const auto settings = GetService<IKeyValueSettings>())
        settings->SetValues(ShowAllKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    RefreshStatements();
}

void TfrmOpenStatements::FitLayout()
{
    IUxGuide &guide = UxGuide();
    const QMargins margins = layout()->contentsMargins();
    FRefreshButton->AdjustWidth();
    FCloseButton->AdjustWidth();
    // The smallest width holds the switch, both buttons and the gaps between them, with the width
    // of one letter to spare.
    const int width = FShowAll->sizeHint().width() + QFontMetrics(font()).horizontalAdvance(QLatin1Char('R')) +
                      guide.GetSpacingUnrelatedControlsHorz() + FRefreshButton->width() + FCloseButton->width() +
                      guide.GetSpacingBetweenButtonsHorz() + margins.left() + margins.right();
    // The grid gets at least the height of four text boxes; the two gaps lie between summary, grid
    // and button panel.
    const int height = FSummary->sizeHint().height() + 4 * guide.GetTextBoxHeight() + FButtonPanel->height() +
                       2 * guide.GetSpacingRelatedControlsVert() + margins.top() + margins.bottom();
    setMinimumSize(width, height);
}

void TfrmOpenStatements::showEvent(QShowEvent *event)
{
    TViewForm::showEvent(event);
    // Layout and centring happen on the first show only, so a later show keeps the size and
    // position the user gave the window.
    if (!FLaidOut) {
        FLaidOut = true;
        FitLayout();
        if (!PlacementApplied())
            CentreOnMainForm(this);
    }
    // Refreshes before the timer starts, so that the rows are there at once and not only after the
    // first interval.
    RefreshStatements();
    FTimer.start();
}

void TfrmOpenStatements::closeEvent(QCloseEvent *event)
{
    // Stops the ticks until a later showEvent starts them again.
    FTimer.stop();
    TViewForm::closeEvent(event);
}

TfrmOpenStatements *ShowOpenStatements(TMetadataList *metadataList)
{
    auto *form = new TfrmOpenStatements(ApplicationMainForm());
    // The window deletes itself on closing, so the returned pointer dangles from then on; a caller
    // that keeps it should hold it in a QPointer.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setFont(UxGuide().GetMainFont());
    // Set before show, because showEvent already reads the list for its first refresh.
    form->SetMetadataList(metadataList);
    form->show();
    return form;
}

} // namespace Tallowin
