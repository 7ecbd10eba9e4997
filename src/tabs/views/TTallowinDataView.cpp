/*
 * Builds the data tab's panel and keeps its two renderings of one data source, an editable grid
 * and a read-only text, in step with the options set on it. One TDataSource feeds the grid, the
 * navigator and a private data link; the link reports state changes, which redraw the text and the
 * state label. Loads reach the progress panel through callbacks that ShowProgressFor installs on
 * the dataset. Around a reload, RefreshBegins must run before RefreshEnds, since the first saves
 * the scroll position that the second restores.
 */
#include "tabs/views/TTallowinDataView.h"

#include "datasets/TDLSQLDataSet.h"
#include "datasets/TJsonbVerdictCache.h"
#include "foundation/BusyCursor.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "shell/ITallowinPopups.h"
#include "tabs/DataTools.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/TFont.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/ViewTools.h"

#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace Tallowin {

namespace {

// Left margin of the progress panel, which sets it apart from the Refresh button.
constexpr int ProgressGap = 100;
constexpr qint64 MiB = 1048576;

} // namespace

// The data source's state changes: the text rendering, the state label and its fit follow.
class TTallowinDataView::TStateLink : public TDataLink
{
public:
    // Holds a plain reference: the view owns the link through FStateLink, so the view outlives it.
    explicit TStateLink(TTallowinDataView &view) : FView(view) {}

protected:
    void ActiveChanged() override { FView.DataSourceStateChanged(); }
    void EditingChanged() override { FView.DataSourceStateChanged(); }

private:
    TTallowinDataView &FView;
};

TTallowinDataView::TTallowinDataView(QWidget *owner)
    : TViewPanel(owner), FJsonbVerdicts(std::make_unique<TJsonbVerdictCache>()),
      FStateLink(std::make_unique<TStateLink>(*this))
{
    setObjectName(QStringLiteral("TallowinDataView"));
    // Created once and kept for the view's lifetime; SetEditorFont copies into this object and
    // never replaces it.
    FEditorFont = new TFont(this);
    if (owner) {
        // Three cases: an owner with a TAlignLayout gets the view as its client, an owner with no
        // layout is given a TAlignLayout first, and an owner with another kind of layout takes the
        // view through plain addWidget.
        auto *ownerLayout = qobject_cast<TAlignLayout *>(owner->layout());
        if (!ownerLayout && !owner->layout())
            ownerLayout = new TAlignLayout(owner);
        if (ownerLayout)
            ownerLayout->AddWidget(this, TAlign::alClient);
        else
            owner->layout()->addWidget(this);
    }
    FStateLink->SetDataSource(&FDataSource);
    auto *layout = new TAlignLayout(this);

    FGridResultsPanel = new TQeltPanel(this);
    FGridResultsPanel->setObjectName(QStringLiteral("GridResultsPanel"));
    layout->AddWidget(FGridResultsPanel, TAlign::alClient);
    auto *gridLayout = new TAlignLayout(FGridResultsPanel);

    FTopPanel = new TQeltPanel(FGridResultsPanel);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    gridLayout->AddWidget(FTopPanel, TAlign::alTop);
    FTopPanel->SetOnResize(
        TNotifyEvent(this, QByteArrayLiteral("TopPanelResize"), [this](QObject *) { CheckStateLabelFits(); }));
    auto *barLayout = new TAlignLayout(FTopPanel);

    FGrid = new TSQLiteDBGrid(FGridResultsPanel);
    FGrid->setObjectName(QStringLiteral("Grid"));
    gridLayout->AddWidget(FGrid, TAlign::alClient);
    FGrid->SetDataSource(&FDataSource);
    FGrid->setProperty("Tag", 999);
    FGrid->SetShowFilter(true);
    FGrid->SetSorting(true);
    FGrid->SetAdjustColumnByText(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup service is looked up at each right-click, so one registered after this view was
    // built is still found, and without one the click does nothing.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [] {
        if (std::shared_ptr<ITallowinMainDataPopup> popup = GetService<ITallowinMainDataPopup>())
            popup->PopupAtCursor();
    });
    FGrid->SetOnSortingChanged(TNotifyEvent(this, QByteArrayLiteral("GridSortingChanged"),
                                            [this](QObject *) { ApplyGridOrderClause(FGrid); }));
    // The lambda reads FOnGridDblClick at the time of the click, so a handler set after
    // construction takes effect. It passes the view as the sender, not the grid.
    FGrid->SetOnCellDblClick(
        TNotifyEvent(this, QByteArrayLiteral("GridCellDblClick"), [this](QObject *) { FOnGridDblClick(this); }));
    FGrid->OnGetBlobDisplayText = [this](TQeltDBGridDX *, TField *field, const QVariant &value, bool needText,
                                         QString &text,
                                         bool &handled) { GetBlobDisplayText(field, value, needText, text, handled); };

    FNavigator = new TQeltDBNavigator(FTopPanel);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    barLayout->AddWidget(FNavigator, TAlign::alLeft);
    FNavigator->SetDataSource(&FDataSource);
    FNavigator->SetButtonVisible(TQeltDBNavigator::nbFilter, false);
    FNavigator->Button(TQeltDBNavigator::nbDelete)->setToolTip(QStringLiteral("Delete selected records"));
    // Delete asks about and removes every selected row, not just the current one.
    FNavigator->OnButtonClick = [this](QObject *, int index, bool &doContinue) {
        // Buttons other than Delete return with doContinue untouched and keep the navigator's own
        // action. For Delete it is set to false before the grid takes over; otherwise the
        // navigator would go on with its own deletion as well.
        if (index != TQeltDBNavigator::nbDelete)
            return;
        doContinue = false;
        FGrid->PromptDeleteSelectedRows();
    };

    FRefreshButton = new TQeltButton(FTopPanel);
    FRefreshButton->setObjectName(QStringLiteral("RefreshButton"));
    FRefreshButton->SetCaption(QStringLiteral("Refresh"));
    FRefreshButton->SetAutoWidth(true);
    barLayout->AddWidget(FRefreshButton, TAlign::alLeft);

    FProgress = new TQeltOperationProgress(FTopPanel);
    FProgress->setObjectName(QStringLiteral("Progress"));
    barLayout->AddWidget(FProgress, TAlign::alLeft);
    // Long copies and pastes of the grid report here.
    FGrid->SetOperationProgress(FProgress);

    FStateLabel = new TQeltLabel(FTopPanel);
    FStateLabel->setObjectName(QStringLiteral("StateLabel"));
    FStateLabel->SetAlignment(TQeltLabel::TAlignment::taRightJustify);
    barLayout->AddWidget(FStateLabel, TAlign::alRight);

    // Shares the client area with GridResultsPanel, so just one of the two may be visible at a
    // time; UpdateResultsMode sees to that.
    FTextResults = new TQeltRichEdit(this);
    FTextResults->setObjectName(QStringLiteral("TextResults"));
    FTextResults->setReadOnly(true);
    FTextResults->setWrapMode(QsciScintilla::WrapNone);
    OpenTextPopupOnRightClick(FTextResults->viewport());
    layout->AddWidget(FTextResults, TAlign::alClient);

    // These two come last because they dereference the controls created above.
    LayoutControls();
    UpdateResultsMode();
}

TTallowinDataView::~TTallowinDataView()
{
    // The link is detached first, so that nothing done below can call back into
    // DataSourceStateChanged on a view that is being torn down.
    FStateLink->SetDataSource(nullptr);
    // Only the dataset attached at this moment is cleared. One that was swapped out earlier may
    // still hold the callbacks, which is why they test a QPointer to the view.
    if (auto *dataSet = dynamic_cast<TDLSQLDataSet *>(FDataSource.DataSet())) {
        dataSet->OnLoadBegin = nullptr;
        dataSet->OnLoadEnd = nullptr;
        dataSet->OnLoadProgress = nullptr;
    }
    // The grid and the navigator are child widgets, which the QWidget base destructor deletes
    // after this class's members are gone. They must let go of FDataSource here or they would hold
    // a pointer to a destroyed member.
    FGrid->SetDataSource(nullptr);
    FNavigator->SetDataSource(nullptr);
}

// --- grid options ----------------------------------------------------------------------------------

bool TTallowinDataView::ShowFilter() const
{
    // The grid is the only store for this option and the ones forwarded like it below; the view
    // keeps no copy, so a change made directly on the grid is seen here too.
    return FGrid->ShowFilter();
}
void TTallowinDataView::SetShowFilter(bool value)
{
    FGrid->SetShowFilter(value);
}
bool TTallowinDataView::CellSelect() const
{
    return FGrid->CellSelect();
}
void TTallowinDataView::SetCellSelect(bool value)
{
    FGrid->SetCellSelect(value);
}
bool TTallowinDataView::ShowCellHints() const
{
    return FGrid->ShowCellHints();
}
void TTallowinDataView::SetShowCellHints(bool value)
{
    FGrid->SetShowCellHints(value);
}
bool TTallowinDataView::CellAutoHeight() const
{
    return FGrid->CellAutoHeight();
}
void TTallowinDataView::SetCellAutoHeight(bool value)
{
    FGrid->SetCellAutoHeight(value);
}
bool TTallowinDataView::ImmediateEditor() const
{
    return FGrid->ImmediateEditor();
}
void TTallowinDataView::SetImmediateEditor(bool value)
{
    FGrid->SetImmediateEditor(value);
}
bool TTallowinDataView::ShowImages() const
{
    return FGrid->ShowImages();
}
void TTallowinDataView::SetShowImages(bool value)
{
    FGrid->SetShowImages(value);
}
bool TTallowinDataView::ShowEditButtons() const
{
    return FGrid->ShowEditButtons();
}
void TTallowinDataView::SetShowEditButtons(bool value)
{
    FGrid->SetShowEditButtons(value);
}
bool TTallowinDataView::ShowNullValues() const
{
    return FGrid->ShowNullValues();
}
void TTallowinDataView::SetShowNullValues(bool value)
{
    FGrid->SetShowNullValues(value);
}
bool TTallowinDataView::ShowHyperlinks() const
{
    return FGrid->ShowHyperlinks();
}
void TTallowinDataView::SetShowHyperlinks(bool value)
{
    FGrid->SetShowHyperlinks(value);
}
bool TTallowinDataView::HighlightSuspiciousValues() const
{
    return FGrid->HighlightSuspiciousValues();
}
void TTallowinDataView::SetHighlightSuspiciousValues(bool value)
{
    FGrid->SetHighlightSuspiciousValues(value);
}
TMetadataList *TTallowinDataView::MetadataList() const
{
    return FGrid->MetadataList();
}
void TTallowinDataView::SetMetadataList(TMetadataList *value)
{
    FGrid->SetMetadataList(value);
}
TQeltHorzAlignment TTallowinDataView::HorzAlignment() const
{
    return FGrid->HorzAlignment();
}
void TTallowinDataView::SetHorzAlignment(TQeltHorzAlignment value)
{
    FGrid->SetHorzAlignment(value);
}
TQeltVertAlignment TTallowinDataView::VertAlignment() const
{
    return FGrid->VertAlignment();
}
void TTallowinDataView::SetVertAlignment(TQeltVertAlignment value)
{
    FGrid->SetVertAlignment(value);
}
QObject *TTallowinDataView::RefreshButtonObject() const
{
    // Defined here and not in the header because converting TQeltButton to QObject needs the
    // complete type, which the header only forward-declares.
    return FRefreshButton;
}
QWidget *TTallowinDataView::TopPanel() const
{
    return FTopPanel;
}

void TTallowinDataView::SetShowJsonbAsText(bool value)
{
    if (value == FShowJsonbAsText)
        return;
    FShowJsonbAsText = value;
    // The dataset is unchanged, but the text that GetBlobDisplayText supplies for a cell may now
    // differ, so the grid has to lay itself out again.
    FGrid->RelayoutForDisplayLimits();
}

void TTallowinDataView::SetFormatJsonbText(bool value)
{
    if (value == FFormatJsonbText)
        return;
    FFormatJsonbText = value;
    FGrid->RelayoutForDisplayLimits();
}

void TTallowinDataView::SetShowResults(TShowResults value)
{
    if (value == FShowResults)
        return;
    FShowResults = value;
    // The mode is switched before rendering. RenderTextResults does nothing in grid mode, so the
    // text may be stale or empty until this call fills it on entering a text mode.
    UpdateResultsMode();
    RenderTextResults();
}

void TTallowinDataView::SetMaxTextSize(int value)
{
    if (value == FMaxTextSize)
        return;
    FMaxTextSize = value;
    UpdateResultsMode();
    RenderTextResults();
}

void TTallowinDataView::SetEditorFont(TFont *value)
{
    if (!value)
        return;
    // Passing the view's own font object skips the copy onto itself but still applies it to the
    // text control. Null is ignored and leaves the current font in place.
    if (value != FEditorFont)
        FEditorFont->Assign(*value);
    FTextResults->setFont(ToQFont(*FEditorFont));
}

QWidget *TTallowinDataView::GetFirstFocusControl() const
{
    return FGrid;
}

// --- reloads ---------------------------------------------------------------------------------------

void TTallowinDataView::RefreshBegins(QObject *)
{
    FSavedScrollPosition = FGrid->SaveScrollPosition();
}

void TTallowinDataView::RefreshEnds(QObject *)
{
    // A negative position means that nothing is waiting to be restored, for instance when
    // RefreshEnds arrives without a RefreshBegins.
    if (FSavedScrollPosition < 0)
        return;
    // The restore runs from the event loop, about 1 ms later, and not inside the reload's own
    // call. A second RefreshEnds before the timer fires restarts it, so the position is restored
    // once.
    if (!FScrollRestoreTimer) {
        FScrollRestoreTimer = new QTimer(this);
        FScrollRestoreTimer->setSingleShot(true);
        FScrollRestoreTimer->setInterval(1);
        connect(FScrollRestoreTimer, &QTimer::timeout, this, [this] { RestoreScrollLater(); });
    }
    FScrollRestoreTimer->start();
}

void TTallowinDataView::RestoreScrollLater()
{
    FScrollRestoreTimer->stop();
    FGrid->RestoreScrollPosition(FSavedScrollPosition);
    // Back to the "nothing saved" value, so that a later RefreshEnds cannot reuse an old position.
    FSavedScrollPosition = -1;
}

QString TTallowinDataView::ProgressText(qint64 count)
{
    // Zero counts as a real row count and gives "Reading rows... 0". Digits are grouped by the
    // default locale, so 12500 reads "12,500" in US English.
    if (count < 0)
        return QStringLiteral("Scanning...");
    return QStringLiteral("Reading rows... ") + QLocale().toString(count);
}

void TTallowinDataView::ShowProgressFor(TDLSQLDataSet *dataSet)
{
    if (!dataSet)
        return;
    // The callbacks are stored in the dataset, which may outlive the view, so each one checks this
    // guarded pointer before use. They replace whatever the dataset's three load events held, so a
    // dataset reports to one view at a time.
    QPointer<TTallowinDataView> self = this;
    dataSet->OnLoadBegin = [self](TDataSet *) {
        if (self)
            self->FProgress->BeginOperation();
    };
    dataSet->OnLoadProgress = [self](TDLSQLDataSet *, qint64 rowsRead, bool &cancel) {
        if (!self)
            return;
        self->FProgress->Report(ProgressText(rowsRead));
        // Written at every report, which is how a cancel in the progress panel reaches the running
        // load: the dataset gets the answer through this reference.
        cancel = self->FProgress->Cancelled();
    };
    dataSet->OnLoadEnd = [self](TDataSet *sender) {
        if (!self)
            return;
        self->FProgress->EndOperation();
        // The label's text is set before the fit is checked, because the check measures the label
        // by its size hint.
        ShowResultInfo(self->FStateLabel, sender);
        self->CheckStateLabelFits();
    };
}

// --- layout ----------------------------------------------------------------------------------------

void TTallowinDataView::resizeEvent(QResizeEvent *event)
{
    TViewPanel::resizeEvent(event);
    CheckStateLabelFits();
}

void TTallowinDataView::LayoutControls()
{
    IUxGuide &guide = UxGuide();
    const int buttonHeight = guide.GetCommandButtonHeight();
    const int spacingVert = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    const int spacingHorz = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    // The bar is one button high plus a gap above and below: a height of 25 and a gap of 4 give 25
    // + 2 * 4 = 33. The navigator's width allows a square of that button height for each of its
    // buttons.
    SetControlHeight(FTopPanel, buttonHeight + 2 * spacingVert);
    SetControlWidth(FNavigator, TQeltDBNavigator::ButtonCount() * buttonHeight);
    SetControlMargins(FNavigator, spacingHorz, spacingVert, 0, spacingVert);
    SetControlMargins(FRefreshButton, spacingHorz, spacingVert, spacingHorz, spacingVert);
    SetControlMargins(FProgress, ProgressGap, spacingVert, spacingHorz, spacingVert);
    SetControlMargins(FStateLabel, spacingHorz, spacingVert, spacingHorz, spacingVert);
    // No top margin, since the bar above already ends with its own vertical gap.
    SetControlMargins(FGrid, spacingHorz, 0, spacingHorz, spacingVert);
}

void TTallowinDataView::CheckStateLabelFits()
{
    int used = 0;
    for (QWidget *control : {static_cast<QWidget *>(FNavigator), static_cast<QWidget *>(FRefreshButton),
                             static_cast<QWidget *>(FProgress)}) {
        // isHidden tells whether the control itself was hidden. isVisible would also be false
        // while a parent is not shown yet, and the controls would then count as taking no room.
        if (!control->isHidden())
            used += OuterWidth(control);
    }
    const int labelWidth =
        FStateLabel->sizeHint().width() + ControlMargins(FStateLabel).left() + ControlMargins(FStateLabel).right();
    // With a bar 600 wide and 450 used, 150 remain: a label needing 148 with its margins is shown,
    // one needing 160 is hidden. The size hint does not depend on visibility, so a hidden label
    // comes back once there is room.
    FStateLabel->setVisible(FTopPanel->contentsRect().width() - used >= labelWidth);
}

void TTallowinDataView::UpdateResultsMode()
{
    const bool grid = FShowResults == TShowResults::srGrid;
    FTextResults->setVisible(!grid);
    FGridResultsPanel->setVisible(grid);
    // Hidden in its own right as well as with its panel, so CheckStateLabelFits leaves it out of
    // the sum in the text modes.
    FNavigator->setVisible(grid);
}

void TTallowinDataView::RenderTextResults()
{
    if (FShowResults == TShowResults::srGrid)
        return;
    QStringList lines;
    {
        // The busy cursor covers the conversion only; the scope ends before the text is put into
        // the control.
        TBusyCursorScope busy;
        // The limit is computed in 64 bits: a MaxTextSize of 4096 gives 4096 * 1048576 =
        // 4294967296 bytes, more than a 32-bit int holds.
        DataSetToText(FDataSource.DataSet(), lines, FShowResults == TShowResults::srTextRecords, {},
                      static_cast<qint64>(FMaxTextSize) * MiB);
    }
    FTextResults->setText(lines.join(QLatin1Char('\n')));
    // Puts the caret at the start, so a new rendering is read from its first line.
    FTextResults->setCursorPosition(0, 0);
}

void TTallowinDataView::DataSourceStateChanged()
{
    // Runs when the data source opens or closes and when editing starts or ends. In a text mode
    // each of these renders the whole text again; in grid mode the call returns at once.
    RenderTextResults();
    ShowResultInfo(FStateLabel, FDataSource.DataSet());
    CheckStateLabelFits();
}

void TTallowinDataView::GetBlobDisplayText(TField *field, const QVariant &value, bool needText, QString &text,
                                           bool &handled)
{
    // Each early return leaves text and handled as they came, so the grid goes on with its own
    // display. Only a non-empty byte array from a TDLSQLDataSet with a database gets as far as the
    // lookup.
    if (!FShowJsonbAsText || !field)
        return;
    auto *dataSet = dynamic_cast<TDLSQLDataSet *>(field->DataSet());
    if (!dataSet || !dataSet->Database())
        return;
    if (value.isNull() || value.typeId() != QMetaType::QByteArray)
        return;
    const QByteArray bytes = value.toByteArray();
    if (bytes.isEmpty())
        return;
    QString json;
    // A value the engine cannot judge shows as a blob.
    RunSwallowingFailure([&] {
        // The lookup fills a local string, and the two outputs are written only after it succeeds.
        // A failure part way therefore cannot leave the grid with half a result marked as handled.
        if (FJsonbVerdicts->Lookup(dataSet->Database(), bytes, needText, FFormatJsonbText, json)) {
            text = json;
            handled = true;
        }
    });
}

} // namespace Tallowin
