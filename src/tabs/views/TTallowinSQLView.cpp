/*
 * Builds and runs the SQL tab: an editor with its button bar above a splitter, and a Results and a
 * Plan page below it. Editor changes are compared with cached texts and reported through
 * FOnChange; a query run reports back through QueryStarted, QueryStopped and the dataset's load
 * callbacks, which share one progress panel and its cancel flag. Grid, navigator and state link
 * all read the one FDataSource, and text mode renders that same dataset into a read-only editor.
 * ExplainQueryPlan builds FPlan, and ShowPlan must follow to turn it into tree rows and findings.
 * Sizes and margins are set in LayoutControls, which runs again on resizes and metric changes.
 */
#include "tabs/views/TTallowinSQLView.h"

#include "datasets/TDLSQLDataSet.h"
#include "foundation/BusyCursor.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "schema/TMetadataList.h"
#include "shell/ITallowinPopups.h"
#include "shell/ToolRoutines.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "tabs/DataTools.h"
#include "tabs/TCompletionProposal.h"
#include "tabs/TQueryPlan.h"
#include "tabs/TQueryPlanBuilder.h"
#include "tabs/views/TQeltDBNavigator.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TTallowinDataView.h"
#include "ui/Localization.h"
#include "ui/TFont.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltSynSQLiteSyn.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltLabel.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TQeltOperationProgress.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSynMemo.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/ViewTools.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

namespace Tallowin {

namespace {

// RenderTextResults multiplies the text size setting by this, so the setting counts units of
// 1048576 bytes.
constexpr qint64 MiB = 1048576;
// Bounds the search in SQLErrorPosition when a script repeats the same statement; past 64 tries
// the error is left without a highlight.
constexpr int MaxErrorMatches = 64;
constexpr int MinSplitterHeight = 8;
// An editor lower than this makes CheckEditorHeight divide the splitter anew.
constexpr int MinEditorHeight = 20;

// The width a button takes: its caption's, but never below the minimum it has kept.
int ButtonWidth(const TQeltButton *button)
{
    return std::max(button->GetOptimalWidth(), button->minimumWidth());
}

// Measures sample letters in the control's current font, so a font change shows up the next time
// the layout asks.
int TextHeight(const QWidget *control)
{
    return control->fontMetrics().boundingRect(QStringLiteral("Wg")).height();
}

// Tabs of a set height; zero leaves the style's own.
class TFixedHeightTabBar : public QTabBar
{
public:
    explicit TFixedHeightTabBar(QWidget *parent) : QTabBar(parent) {}

    // LayoutControls calls this on every resize, so an unchanged height must return before the bar
    // is measured again.
    void SetTabHeight(int value)
    {
        if (value == FTabHeight)
            return;
        FTabHeight = value;
        // Drops the measured tabs and asks the page control to place the bar again.
        setIconSize(iconSize());
    }

protected:
    // Keeps the width the style asks for and replaces only the height.
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        if (FTabHeight > 0)
            size.setHeight(FTabHeight);
        return size;
    }
    // Has to agree with tabSizeHint, or the minimum size would still go by the style's height.
    QSize minimumTabSizeHint(int index) const override
    {
        QSize size = QTabBar::minimumTabSizeHint(index);
        if (FTabHeight > 0)
            size.setHeight(FTabHeight);
        return size;
    }

private:
    int FTabHeight = 0;
};

// A page control with the bar above. The bar is put in by the constructor because QTabWidget
// requires setTabBar before the first page is added.
class TPageTabs : public QTabWidget
{
public:
    explicit TPageTabs(QWidget *parent) : QTabWidget(parent)
    {
        FTabBar = new TFixedHeightTabBar(this);
        setTabBar(FTabBar);
    }

    void SetTabHeight(int value) { FTabBar->SetTabHeight(value); }

private:
    TFixedHeightTabBar *FTabBar;
};

// A "\r\n" pair counts once, as only the line feed is looked at.
int CountLineFeeds(const QString &text)
{
    return static_cast<int>(text.count(QLatin1Char('\n')));
}

// Makes a read-only tree that keeps its rows in the order they are added, which for a plan carries
// meaning.
QTreeWidget *MakeTree(QWidget *parent, const QString &name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setSortingEnabled(false);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->header()->setSectionsMovable(false);
    return tree;
}

} // namespace

// The statement may straddle the caret: its part before the caret comes back as head and its part
// after it as tail, so joining the two gives the whole statement.
QString StatementUnderCaret(const QString &before, const QString &after)
{
    // 2. and 3.
    QString head;
    QString tail;
    SplitStatementAtCaret(before, after, head, tail);
    // 4.
    return head + tail;
}

// The data source's state changes: the text rendering and the state label follow.
class TTallowinSQLView::TStateLink : public TDataLink
{
public:
    explicit TStateLink(TTallowinSQLView &view) : FView(view) {}

protected:
    void ActiveChanged() override { Changed(); }
    void EditingChanged() override { Changed(); }

private:
    // In grid mode RenderTextResults returns at once, so there only the label is refreshed.
    void Changed()
    {
        FView.RenderTextResults();
        ShowResultInfo(FView.FStateLabel, FView.FDataSource.DataSet());
    }

    // The view owns the link through FStateLink, so the reference stays valid as long as the link
    // exists.
    TTallowinSQLView &FView;
};

// FUxGuideNotify is created near the end on purpose: resizeEvent and eventFilter test it, so
// resizes during construction do not reach controls that do not exist yet.
TTallowinSQLView::TTallowinSQLView(QWidget *owner) : TViewPanel(owner), FStateLink(std::make_unique<TStateLink>(*this))
{
    setObjectName(QStringLiteral("TallowinSQLView"));
    // Fills the owner by one of three ways: its existing TAlignLayout, a new one when it has no
    // layout, or a plain addWidget when it has a layout of another kind.
    if (owner) {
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
    FSplitter = new QSplitter(Qt::Vertical, this);
    FSplitter->setObjectName(QStringLiteral("Splitter"));
    FSplitter->setChildrenCollapsible(true);
    layout->AddWidget(FSplitter, TAlign::alClient);

    // The editor with its bar.
    FTopPanel = new QWidget(FSplitter);
    FTopPanel->setObjectName(QStringLiteral("TopPanel"));
    auto *topLayout = new TAlignLayout(FTopPanel);
    FButtonBar = new TQeltPanel(FTopPanel);
    FButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    topLayout->AddWidget(FButtonBar, TAlign::alBottom);
    FSynMemo = new TQeltSynMemo(FTopPanel);
    FSynMemo->setObjectName(QStringLiteral("SynMemo"));
    FSynMemo->setFrameStyle(QFrame::NoFrame);
    FSynMemo->SetShowLineNumbers(true);
    // Reserves the width of ten digits, so the margin need not grow with the line count.
    FSynMemo->setMarginWidth(TQeltSynMemo::LineNumberMargin, QString(10, u'0'));
    FHighlighter = new TQeltSynSQLiteSyn(this);
    FSynMemo->SetHighlighter(FHighlighter);
    // The editor's own line cut would take Ctrl+L from Explain Query Plan.
    if (QsciCommand *lineCut = FSynMemo->standardCommands()->boundTo(Qt::CTRL | Qt::Key_L))
        lineCut->setKey(0);
    FSynMemo->setAcceptDrops(true);
    // Both objects are watched because keys arrive at the editor itself, while mouse and drop
    // events arrive at its viewport.
    FSynMemo->installEventFilter(this);
    FSynMemo->viewport()->installEventFilter(this);
    FSynMemo->viewport()->setAcceptDrops(true);
    topLayout->AddWidget(FSynMemo, TAlign::alClient);
    FSQLPopupMenu = new QMenu(this);
    FSQLPopupMenu->setObjectName(QStringLiteral("SQLPopupMenu"));
    FSynMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FSynMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (EnsurePopupMenu() && !FSQLPopupMenu->isEmpty())
            FSQLPopupMenu->popup(FSynMemo->mapToGlobal(at));
    });
    // --- the shared SQL completion ---
    if (TCompletionProposal *proposal = CompletionProposal())
        proposal->AddEditor(FSynMemo);
    // --- end of the shared SQL completion ---
    connect(FSynMemo, &QsciScintilla::textChanged, this, [this] {
        // One keystroke can raise FOnChange twice, here and again in UpdateEditorTexts when the
        // cached texts differ, so handlers must bear repeated calls.
        FOnChange(this);
        UpdateEditorTexts();
    });
    connect(FSynMemo, &QsciScintilla::selectionChanged, this, [this] { UpdateEditorTexts(); });
    connect(FSynMemo, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateEditorTexts(); });

    auto *barLayout = new TAlignLayout(FButtonBar);
    FNavigator = new TQeltDBNavigator(FButtonBar);
    FNavigator->setObjectName(QStringLiteral("Navigator"));
    barLayout->AddWidget(FNavigator, TAlign::alLeft);
    FNavigator->SetDataSource(&FDataSource);
    FNavigator->SetButtonVisible(TQeltDBNavigator::nbFilter, false);
    FNavigator->Button(TQeltDBNavigator::nbDelete)->setToolTip(Localize(QStringLiteral("Delete selected records")));
    // Clearing doContinue holds back the navigator's own delete, and the grid asks about the
    // selected rows instead. FGrid is created further down, which is fine because this runs only
    // on a click.
    FNavigator->OnButtonClick = [this](QObject *, int index, bool &doContinue) {
        if (index != TQeltDBNavigator::nbDelete)
            return;
        doContinue = false;
        FGrid->PromptDeleteSelectedRows();
    };
    FExecuteButton = new TQeltButton(FButtonBar);
    FExecuteButton->setObjectName(QStringLiteral("ExecuteButton"));
    FExecuteButton->SetCaption(Localize(QStringLiteral("Execute")));
    FExecuteButton->SetAutoWidth(true);
    barLayout->AddWidget(FExecuteButton, TAlign::alLeft);
    FExplainButton = new TQeltButton(FButtonBar);
    FExplainButton->setObjectName(QStringLiteral("ExplainButton"));
    FExplainButton->SetCaption(Localize(QStringLiteral("Explain")));
    FExplainButton->SetAutoWidth(true);
    barLayout->AddWidget(FExplainButton, TAlign::alLeft);
    FProgress = new TQeltOperationProgress(FButtonBar);
    FProgress->setObjectName(QStringLiteral("Progress"));
    barLayout->AddWidget(FProgress, TAlign::alLeft);
    FStateLabel = new TQeltLabel(FButtonBar);
    FStateLabel->setObjectName(QStringLiteral("StateLabel"));
    FStateLabel->SetAlignment(TQeltLabel::TAlignment::taRightJustify);
    barLayout->AddWidget(FStateLabel, TAlign::alRight);
    FFileNameLabel = new TQeltLabel(FButtonBar);
    FFileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FFileNameLabel->SetAlignment(TQeltLabel::TAlignment::taRightJustify);
    barLayout->AddWidget(FFileNameLabel, TAlign::alClient);

    // The results and the plan.
    FBottomPanel = new QWidget(FSplitter);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottomLayout = new TAlignLayout(FBottomPanel);
    // LayoutControls casts FPages back to TPageTabs without a check, so the object must stay of
    // that type.
    FPages = new TPageTabs(FBottomPanel);
    FPages->setObjectName(QStringLiteral("Pages"));
    bottomLayout->AddWidget(FPages, TAlign::alClient);
    auto *results = new QWidget(FPages);
    results->setObjectName(QStringLiteral("ResultsPage"));
    auto *resultsLayout = new TAlignLayout(results);
    // The text view and the grid both fill the page; UpdateResultsMode shows one and hides the
    // other.
    FTextResults = new TQeltRichEdit(results);
    FTextResults->setObjectName(QStringLiteral("TextResults"));
    FTextResults->setReadOnly(true);
    FTextResults->setWrapMode(QsciScintilla::WrapNone);
    resultsLayout->AddWidget(FTextResults, TAlign::alClient);
    FGrid = new TSQLiteDBGrid(results);
    FGrid->setObjectName(QStringLiteral("Grid"));
    // The grid's own operations report in the same progress panel as queries and reads.
    FGrid->SetOperationProgress(FProgress);
    resultsLayout->AddWidget(FGrid, TAlign::alClient);
    FGrid->SetDataSource(&FDataSource);
    FGrid->SetShowFilter(true);
    FGrid->SetSorting(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this, [] {
        if (std::shared_ptr<ITallowinMainDataPopup> popup = GetService<ITallowinMainDataPopup>())
            popup->PopupAtCursor();
    });
    FGrid->SetOnSortingChanged(TNotifyEvent(this, QByteArrayLiteral("GridSortingChanged"),
                                            [this](QObject *) { ApplyGridOrderClause(FGrid); }));
    FGrid->SetOnCellDblClick(
        TNotifyEvent(this, QByteArrayLiteral("GridCellDblClick"), [this](QObject *) { FOnGridDblClick(this); }));
    FPages->addTab(results, Localize(QStringLiteral("Results")));

    auto *plan = new QWidget(FPages);
    plan->setObjectName(QStringLiteral("PlanPage"));
    // The page owns this layout; code below fetches it again through plan->layout() and casts it
    // to TAlignLayout.
    new TAlignLayout(plan);
    FPlanHeaderBar = AddAlignedPanel(plan, QStringLiteral("PlanHeaderBar"), TAlign::alTop);
    auto *headerLayout = static_cast<TAlignLayout *>(FPlanHeaderBar->layout());
    FCopyPlanButton = new TQeltButton(FPlanHeaderBar);
    FCopyPlanButton->setObjectName(QStringLiteral("CopyPlanButton"));
    FCopyPlanButton->SetCaption(Localize(QStringLiteral("Copy")));
    FCopyPlanButton->SetAutoWidth(true);
    headerLayout->AddWidget(FCopyPlanButton, TAlign::alRight);
    // Copies the header, an empty line and the plan's text. Before the first plan there is nothing
    // to copy and the clipboard is left alone.
    connect(FCopyPlanButton, &QAbstractButton::clicked, this, [this] {
        if (!FPlan)
            return;
        QStringList lines{FPlanHeader->text(), QString()};
        FPlan->GetText(lines);
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    FPlanHeader = new QLabel(FPlanHeaderBar);
    FPlanHeader->setObjectName(QStringLiteral("PlanHeader"));
    headerLayout->AddWidget(FPlanHeader, TAlign::alClient);

    FFindingsPanel = AddAlignedPanel(plan, QStringLiteral("FindingsPanel"), TAlign::alBottom);
    // Stays hidden until ShowPlan has findings to list.
    FFindingsPanel->hide();
    FFindingsBar = AddAlignedPanel(FFindingsPanel, QStringLiteral("FindingsBar"), TAlign::alBottom);
    FCreateIndexButton = new TQeltButton(FFindingsBar);
    FCreateIndexButton->setObjectName(QStringLiteral("CreateIndexButton"));
    FCreateIndexButton->SetCaption(Localize(QStringLiteral("Create Index...")));
    FCreateIndexButton->SetAutoWidth(true);
    FCreateIndexButton->setEnabled(false);
    static_cast<TAlignLayout *>(FFindingsBar->layout())->AddWidget(FCreateIndexButton, TAlign::alLeft);
    FFindings = MakeTree(FFindingsPanel, QStringLiteral("Findings"));
    FFindings->setHeaderHidden(true);
    FFindings->setRootIsDecorated(false);
    FFindings->setColumnWidth(0, 600);
    static_cast<TAlignLayout *>(FFindingsPanel->layout())->AddWidget(FFindings, TAlign::alClient);

    FPlanTree = MakeTree(plan, QStringLiteral("PlanTree"));
    FPlanTree->setHeaderLabels(
        {Localize(QStringLiteral("Operation")), Localize(QStringLiteral("Object")), Localize(QStringLiteral("Notes"))});
    FPlanTree->setColumnWidth(0, 500);
    FPlanTree->setColumnWidth(1, 160);
    FPlanTree->setColumnWidth(2, 120);
    FPlanTree->hide();
    static_cast<TAlignLayout *>(plan->layout())->AddWidget(FPlanTree, TAlign::alClient);

    FPlanEmptyPanel = AddAlignedPanel(plan, QStringLiteral("PlanEmptyPanel"), TAlign::alClient);
    FPlanEmptyLabel = new QLabel(FPlanEmptyPanel);
    FPlanEmptyLabel->setObjectName(QStringLiteral("PlanEmptyLabel"));
    FPlanEmptyLabel->setWordWrap(true);
    FPlanEmptyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FPlanEmptyLabel->setText(
        Localize(QStringLiteral("No plan yet. Explain the statement the cursor is in, or the selected text.")));
    static_cast<TAlignLayout *>(FPlanEmptyPanel->layout())->AddWidget(FPlanEmptyLabel, TAlign::alTop);
    FExplainBar = AddAlignedPanel(FPlanEmptyPanel, QStringLiteral("ExplainBar"), TAlign::alTop);
    FPlanExplainButton = new TQeltButton(FExplainBar);
    FPlanExplainButton->setObjectName(QStringLiteral("PlanExplainButton"));
    FPlanExplainButton->SetCaption(Localize(QStringLiteral("Explain")));
    FPlanExplainButton->SetAutoWidth(true);
    static_cast<TAlignLayout *>(FExplainBar->layout())->AddWidget(FPlanExplainButton, TAlign::alLeft);
    connect(FPlanExplainButton, &QAbstractButton::clicked, this, [this] { ExplainQueryPlan(this); });

    // ShowPlan stores a finding's SQL in the item's UserRole. The result is empty both when no
    // item is current and when the finding has no SQL, and either case disables the button.
    const auto focusedSQL = [this]() {
        QTreeWidgetItem *item = FFindings->currentItem();
        return item ? item->data(0, Qt::UserRole).toString() : QString();
    };
    connect(FFindings, &QTreeWidget::currentItemChanged, this,
            [this, focusedSQL] { FCreateIndexButton->setEnabled(!focusedSQL().isEmpty()); });
    // Shared by the button and a double-click, which can also hit a finding without SQL, hence the
    // test. The statement is handed to a new SQL tab and is not run here.
    const auto createIndex = [this, focusedSQL] {
        const QString sql = focusedSQL();
        if (!sql.isEmpty())
            FOnNewSQLTab(this, sql);
    };
    connect(FCreateIndexButton, &QAbstractButton::clicked, this, createIndex);
    connect(FFindings, &QTreeWidget::itemDoubleClicked, this, createIndex);
    FPages->addTab(plan, Localize(QStringLiteral("Plan")));
    // The navigator belongs to the grid, so its visibility depends on the current page as well as
    // on the results mode.
    connect(FPages, &QTabWidget::currentChanged, this, [this] { UpdateResultsMode(); });

    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    // Gives the editor all the height; the lower part stays collapsed until RevealBottomPanel
    // opens it.
    FSplitter->setSizes({1, 0});
    UpdateResultsMode();

    // The layout, now, on every change of the metrics and whenever a button sizes itself to a new
    // caption or font (as when it takes a command's caption).
    FUxGuideNotify = std::make_unique<TUxGuideNotify>();
    FUxGuideNotify->Add(this, &TTallowinSQLView::Relayout);
    for (TQeltButton *button : Buttons())
        button->installEventFilter(this);
}

// Undoes the registrations and callbacks that lead back to this view while its members still
// exist.
TTallowinSQLView::~TTallowinSQLView()
{
    FUxGuideNotify->Remove(this, &TTallowinSQLView::Relayout);
    // --- the shared SQL completion ---
    if (TCompletionProposal *proposal = CompletionProposal())
        proposal->RemoveEditor(FSynMemo);
    // --- end of the shared SQL completion ---
    if (FProgressConnection)
        FProgressConnection->OnProgress = nullptr;
    // The state link is cut first, so later changes of the source no longer render into a view
    // being torn down.
    FStateLink->SetDataSource(nullptr);
    // Clears what ShowProgressFor installed on the attached dataset. A dataset that is no longer
    // attached keeps its callbacks, whose QPointer test then makes them do nothing.
    if (auto *dataSet = dynamic_cast<TDLSQLDataSet *>(FDataSource.DataSet())) {
        dataSet->OnLoadBegin = nullptr;
        dataSet->OnLoadEnd = nullptr;
        dataSet->OnLoadProgress = nullptr;
    }
    // Child widgets are deleted by the base class, after the members and so after FDataSource is
    // gone; they must let go of it here.
    FGrid->SetDataSource(nullptr);
    FNavigator->SetDataSource(nullptr);
}

QWidget *TTallowinSQLView::GetFirstFocusControl() const
{
    return FSynMemo;
}

QWidget *TTallowinSQLView::ButtonBar() const
{
    return FButtonBar;
}

// The buttons that size themselves to their caption. The constructor installs the event filter on
// them, LayoutControls fixes their widths and eventFilter watches them, so a button added here
// gets all three; the array size must follow.
std::array<TQeltButton *, 5> TTallowinSQLView::Buttons() const
{
    return {FExecuteButton, FExplainButton, FCopyPlanButton, FPlanExplainButton, FCreateIndexButton};
}

// --- texts -----------------------------------------------------------------------------------------

QString TTallowinSQLView::SQL() const
{
    return FSynMemo->Text();
}

// Setting the text it already has returns early, which keeps the caret and selection and stops a
// two-way binding from echoing.
void TTallowinSQLView::SetSQL(const QString &value)
{
    if (FSynMemo->Text() == value)
        return;
    FSynMemo->SetText(value);
    UpdateEditorTexts();
}

// Caches the selected text and the caret's line and reports only a real difference. Without a
// selection the whole text counts as selected. Moving the caret within a line therefore raises
// nothing, while moving it to a line with other text does.
void TTallowinSQLView::UpdateEditorTexts()
{
    const QString selected = FSynMemo->hasSelectedText() ? FSynMemo->selectedText() : FSynMemo->Text();
    int line = 0;
    int index = 0;
    FSynMemo->getCursorPosition(&line, &index);
    QString current = FSynMemo->text(line);
    // The editor returns a line with its ending, so "SELECT 1\r\n" loses two characters here and
    // becomes "SELECT 1".
    while (current.endsWith(QLatin1Char('\n')) || current.endsWith(QLatin1Char('\r')))
        current.chop(1);
    if (selected == FSelectedSQL && current == FCurrentSQLLine)
        return;
    // Stored before the notification, so a handler that leads back here finds nothing new and the
    // chain ends.
    FSelectedSQL = selected;
    FCurrentSQLLine = current;
    FOnChange(this);
}

void TTallowinSQLView::SetFileNameCaption(const QString &value)
{
    FFileNameCaption = value;
    FFileNameLabel->setText(value);
}

void TTallowinSQLView::SetFileNameHint(const QString &value)
{
    FFileNameHint = value;
    FFileNameLabel->setToolTip(value);
}

// --- grid options ----------------------------------------------------------------------------------

bool TTallowinSQLView::ShowFilter() const
{
    // The grid alone holds this option and the ones below; the view keeps no copy that could drift
    // from it.
    return FGrid->ShowFilter();
}
void TTallowinSQLView::SetShowFilter(bool value)
{
    FGrid->SetShowFilter(value);
}
bool TTallowinSQLView::CellSelect() const
{
    return FGrid->CellSelect();
}
void TTallowinSQLView::SetCellSelect(bool value)
{
    FGrid->SetCellSelect(value);
}
bool TTallowinSQLView::ShowImages() const
{
    return FGrid->ShowImages();
}
void TTallowinSQLView::SetShowImages(bool value)
{
    FGrid->SetShowImages(value);
}
bool TTallowinSQLView::ShowCellHints() const
{
    return FGrid->ShowCellHints();
}
void TTallowinSQLView::SetShowCellHints(bool value)
{
    FGrid->SetShowCellHints(value);
}
bool TTallowinSQLView::CellAutoHeight() const
{
    return FGrid->CellAutoHeight();
}
void TTallowinSQLView::SetCellAutoHeight(bool value)
{
    FGrid->SetCellAutoHeight(value);
}
bool TTallowinSQLView::ImmediateEditor() const
{
    return FGrid->ImmediateEditor();
}
void TTallowinSQLView::SetImmediateEditor(bool value)
{
    FGrid->SetImmediateEditor(value);
}
bool TTallowinSQLView::ShowEditButtons() const
{
    return FGrid->ShowEditButtons();
}
void TTallowinSQLView::SetShowEditButtons(bool value)
{
    FGrid->SetShowEditButtons(value);
}
bool TTallowinSQLView::ShowHyperlinks() const
{
    return FGrid->ShowHyperlinks();
}
void TTallowinSQLView::SetShowHyperlinks(bool value)
{
    FGrid->SetShowHyperlinks(value);
}
bool TTallowinSQLView::HighlightSuspiciousValues() const
{
    return FGrid->HighlightSuspiciousValues();
}
void TTallowinSQLView::SetHighlightSuspiciousValues(bool value)
{
    FGrid->SetHighlightSuspiciousValues(value);
}
TQeltHorzAlignment TTallowinSQLView::HorzAlignment() const
{
    return FGrid->HorzAlignment();
}
void TTallowinSQLView::SetHorzAlignment(TQeltHorzAlignment value)
{
    FGrid->SetHorzAlignment(value);
}
TQeltVertAlignment TTallowinSQLView::VertAlignment() const
{
    return FGrid->VertAlignment();
}
void TTallowinSQLView::SetVertAlignment(TQeltVertAlignment value)
{
    FGrid->SetVertAlignment(value);
}

TFont *TTallowinSQLView::EditorFont() const
{
    return FSynMemo->Font();
}

// A null font is ignored. The text results take the same font as the editor.
void TTallowinSQLView::SetEditorFont(TFont *value)
{
    if (!value)
        return;
    FSynMemo->SetFont(value);
    FTextResults->setFont(ToQFont(*value));
}
bool TTallowinSQLView::ShowNullValues() const
{
    return FGrid->ShowNullValues();
}
void TTallowinSQLView::SetShowNullValues(bool value)
{
    FGrid->SetShowNullValues(value);
}

// CurrentConnection finds the database through this list, and the grid gets the same one.
void TTallowinSQLView::SetMetadataList(TMetadataList *value)
{
    FMetadataList = value;
    FGrid->SetMetadataList(value);
}

// Text is not rendered while the grid is shown, so a switch to a text mode has to render it
// afresh; after a switch to the grid the second call returns at once.
void TTallowinSQLView::SetShowResults(TShowResults value)
{
    if (FShowResults == value)
        return;
    FShowResults = value;
    UpdateResultsMode();
    RenderTextResults();
}

// The limit is in MiB. In a text mode a new value renders the results again right away.
void TTallowinSQLView::SetMaxTextSize(int value)
{
    if (FMaxTextSize == value)
        return;
    FMaxTextSize = value;
    UpdateResultsMode();
    RenderTextResults();
}

// The navigator needs both conditions: with the grid mode on but the Plan page in front it is
// hidden, and it returns with page 0.
void TTallowinSQLView::UpdateResultsMode()
{
    const bool grid = FShowResults == TShowResults::srGrid;
    FTextResults->setVisible(!grid);
    FGrid->setVisible(grid);
    FNavigator->setVisible(grid && FPages->currentIndex() == 0);
}

// Writes the whole dataset out as text, which can take a while; grid mode skips that cost.
void TTallowinSQLView::RenderTextResults()
{
    if (FShowResults == TShowResults::srGrid)
        return;
    QStringList lines;
    {
        TBusyCursorScope busy;
        // The limit is computed in 64 bits: a setting of 2048 gives 2147483648 bytes, one more
        // than an int can hold.
        DataSetToText(FDataSource.DataSet(), lines, FShowResults == TShowResults::srTextRecords, {},
                      static_cast<qint64>(FMaxTextSize) * MiB);
    }
    FTextResults->setText(lines.join(QLatin1Char('\n')));
    // Puts the caret at the start, so the first rows are in view.
    FTextResults->setCursorPosition(0, 0);
}

// --- the statement under the caret and errors --------------------------------------------------

void TTallowinSQLView::GetCurrentSQLStatement(QObject *, QString &sql)
{
    // Cuts the text at the caret and lets StatementUnderCaret join the parts that belong to one
    // statement.
    const QString text = FSynMemo->Text();
    int line = 0;
    int index = 0;
    FSynMemo->getCursorPosition(&line, &index);
    // This is a UTF-8 byte offset. With the caret behind a leading "é" it is 2, while the text
    // must be cut after 1 character, hence the decoding below.
    const int position = static_cast<int>(FSynMemo->positionFromLineIndex(line, index));
    // Scintilla counts bytes; the text counts characters.
    const int characters = QString::fromUtf8(FSynMemo->bytes(0, position)).size();
    sql = StatementUnderCaret(text.left(characters), text.mid(characters));
}

// Finds the executed statement in the editor's text and marks the error in it. Position counts
// from 1 within executedSQL, and a smaller value or an empty statement means there is nothing to
// mark. Whitespace may differ between the two texts; if the statement is not found, the editor
// stays as it is.
void TTallowinSQLView::SQLErrorPosition(QObject *, const QString &executedSQL, int position, int length)
{
    if (executedSQL.isEmpty() || position < 1)
        return;
    const QString text = FSynMemo->Text();
    int selectionStart = 0;
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    FSynMemo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    // Without a selection getSelection gives -1, and the caret stands in for its start.
    if (lineFrom < 0)
        FSynMemo->getCursorPosition(&lineFrom, &indexFrom);
    selectionStart = QString::fromUtf8(FSynMemo->bytes(0, FSynMemo->positionFromLineIndex(lineFrom, indexFrom))).size();
    // Counts from 1, like the positions in the matches it is compared with.
    const int caret = selectionStart + 1;
    int from = 1;
    // The same statement may occur several times; the one around the caret is meant. Say the
    // matches span 1 to 8 and 11 to 18 and the caret is 13: the first fails 13 <= 9, the search
    // goes on from 2, and the second holds 11 <= 13 <= 19. The added 1 lets a caret right behind
    // the statement count.
    for (int i = 0; i < MaxErrorMatches; ++i) {
        const TWhitespaceMatch match = FindTextIgnoringWhitespace(text, executedSQL, from, position);
        if (!match.Found)
            return;
        if (match.Mapped > 0 && match.Start <= caret && caret <= match.End + 1) {
            // Turns the 1-based match into a 0-based half-open range: Mapped 15 with length 4
            // becomes 14 to 18.
            FHighlightStart = match.Mapped - 1;
            FHighlightEnd = match.Mapped - 1 + length;
            // Waits until control is back in the event loop, so what the caller still does to the
            // editor comes first. Passing this as context drops the call if the view is destroyed
            // before then.
            QTimer::singleShot(0, this, [this] { ApplyErrorHighlight(); });
            return;
        }
        // Moves on by one character from the match's start, so the search makes progress and
        // overlapping matches are still found.
        from = match.Start + 1;
    }
}

void TTallowinSQLView::ApplyErrorHighlight()
{
    // A negative start means nothing is pending, as when an earlier queued call has already
    // applied the highlight.
    if (FHighlightStart < 0)
        return;
    const QString text = FSynMemo->Text();
    // The reverse of the conversion in SQLErrorPosition: characters are encoded to UTF-8, since
    // the editor's positions count bytes.
    const auto toLineIndex = [this, &text](int characters, int &line, int &index) {
        const int bytes = static_cast<int>(text.left(characters).toUtf8().size());
        FSynMemo->lineIndexFromPosition(bytes, &line, &index);
    };
    int startLine = 0, startIndex = 0, endLine = 0, endIndex = 0;
    toLineIndex(FHighlightStart, startLine, startIndex);
    // An error without a length has nothing to select, so only the caret goes there.
    if (FHighlightEnd <= FHighlightStart)
        FSynMemo->setCursorPosition(startLine, startIndex);
    else {
        toLineIndex(FHighlightEnd, endLine, endIndex);
        FSynMemo->setSelection(startLine, startIndex, endLine, endIndex);
    }
    // Marks the highlight as used; a further queued call then leaves the user's selection alone.
    FHighlightStart = -1;
    FSynMemo->ensureCursorVisible();
    if (FSynMemo->isVisible() && FSynMemo->isEnabled())
        FSynMemo->setFocus();
}

// --- running -------------------------------------------------------------------------------------

TDLSQLiteDatabase *TTallowinSQLView::CurrentConnection() const
{
    // Any missing link in the chain, or a database that is not connected, gives null, and the
    // callers then do nothing.
    TDLSQLiteMetadata *metadata = FMetadataList ? FMetadataList->CurrentMetadata() : nullptr;
    TDLSQLiteDatabase *database = metadata ? metadata->Database() : nullptr;
    return database && database->Connected() ? database : nullptr;
}

// Starts the progress display and hooks the connection's OnProgress so the user can cancel.
// Without an open connection nothing begins, and FQueryInProgress is left unset for QueryStopped
// to see.
void TTallowinSQLView::QueryStarted(QObject *)
{
    TDLSQLiteDatabase *database = CurrentConnection();
    if (!database)
        return;
    // Remembered because the current connection may be another one when the query ends;
    // QueryStopped must unhook this one.
    FProgressConnection = database;
    QPointer<TTallowinSQLView> self = this;
    // The connection can outlive the view, so the callback holds a QPointer and tests it before
    // use.
    database->OnProgress = [self](TDLSQLiteDatabase *, bool &continueRunning) {
        if (!self || !self->FQueryInProgress)
            return;
        // While rows are being read, OnLoadProgress reports their number, and this general text
        // must not overwrite it.
        if (self->FRunningReads == 0)
            self->FProgress->Report(Localize(QStringLiteral("Executing...")));
        if (self->FProgress->Cancelled())
            continueRunning = false;
    };
    FQueryInProgress = true;
    FProgress->BeginOperation();
}

// Ends the progress only if QueryStarted began it, which keeps BeginOperation and EndOperation
// paired, and unhooks the connection whether or not a result came back.
void TTallowinSQLView::QueryStopped(QObject *)
{
    if (FQueryInProgress)
        FProgress->EndOperation();
    FQueryInProgress = false;
    if (FProgressConnection)
        FProgressConnection->OnProgress = nullptr;
    FProgressConnection = nullptr;
    // Only an open dataset brings the Results page forward; after a statement without rows the
    // user's page and pane heights stay.
    if (FDataSource.DataSet() && FDataSource.DataSet()->Active()) {
        RevealBottomPanel(true);
        FPages->setCurrentIndex(0);
        // Focusing is a courtesy; the run is over either way.
        RunSwallowingFailure([&] {
            if (FSynMemo->isVisible() && FSynMemo->isEnabled())
                FSynMemo->setFocus();
        });
    }
}

// Splits the height evenly between the editor and the pages. With onlyWhenLow set, a lower part
// that is already high enough keeps the height the user gave it.
void TTallowinSQLView::RevealBottomPanel(bool onlyWhenLow)
{
    // With text boxes 21 high the limit is 63: a lower part of 62 is enlarged, one of 63 is left
    // alone.
    const int low = 3 * UxGuide().GetTextBoxHeight();
    const QList<int> sizes = FSplitter->sizes();
    const int bottom = sizes.size() > 1 ? sizes[1] : 0;
    if (onlyWhenLow && bottom >= low)
        return;
    // At least 2, so each half gets one unit even before the view has a height. A height of 501
    // gives the editor 251 and the pages 250.
    const int total = std::max(height(), 2);
    FSplitter->setSizes({total - total / 2, total / 2});
}

void TTallowinSQLView::ShowSQLResults(QObject *)
{
    RevealBottomPanel(false);
    FPages->setCurrentIndex(0);
}

// Replaces the dataset's three load callbacks with ones that drive the progress panel. Each tests
// its QPointer first, as the dataset may outlive the view.
void TTallowinSQLView::ShowProgressFor(TDLSQLDataSet *dataSet)
{
    if (!dataSet)
        return;
    QPointer<TTallowinSQLView> self = this;
    dataSet->OnLoadBegin = [self](TDataSet *) {
        if (!self)
            return;
        // Counts reads under way, because the OnProgress handler of QueryStarted stays silent
        // while there are any.
        ++self->FRunningReads;
        self->FProgress->BeginOperation();
    };
    dataSet->OnLoadProgress = [self](TDLSQLDataSet *, qint64 rowsRead, bool &cancel) {
        if (!self)
            return;
        self->FProgress->Report(TTallowinDataView::ProgressText(rowsRead));
        // Reading stops through this flag, just as a running query stops through continueRunning.
        cancel = self->FProgress->Cancelled();
    };
    dataSet->OnLoadEnd = [self](TDataSet *sender) {
        if (!self)
            return;
        // Held at zero, so an end without a begin cannot push the count negative and defeat the
        // test for 0 in QueryStarted.
        self->FRunningReads = std::max(0, self->FRunningReads - 1);
        self->FProgress->EndOperation();
        // Uses the dataset that finished loading, which need not be the attached one.
        ShowResultInfo(self->FStateLabel, sender);
    };
}

void TTallowinSQLView::HighlightersChange(QObject *)
{
    FSynMemo->ApplyHighlighterTheme();
}

void TTallowinSQLView::HighlighterListChanged(QObject *sender, const QString &)
{
    HighlightersChange(sender);
}

// Keeps the settings for EnsurePopupMenu, which needs them for the recent files list, so this
// should run before the editor's menu is first opened.
void TTallowinSQLView::AfterBinding(QObject *settings)
{
    FSettings = settings;
    if (!settings)
        return;
    // Registered ahead of the binding that carries a font property to the menu.
    RegisterFontPropertyConverter();
    PropertyBinder().Add(settings, QStringLiteral("MenuFont"), FSQLPopupMenu, QStringLiteral("font"));
}

// Fills the editor's menu when it is first asked for. A false result leaves the flag unset, so the
// next request tries again, for instance once the view has been placed inside a main window.
bool TTallowinSQLView::EnsurePopupMenu()
{
    if (FPopupMenuFilled)
        return true;
    // The main form holds its menus and toolbars in a main window inside it.
    QMainWindow *mainWindow = nullptr;
    // Walks up the parents and stops at the nearest QMainWindow.
    for (QWidget *parent = parentWidget(); parent && !mainWindow; parent = parent->parentWidget())
        mainWindow = qobject_cast<QMainWindow *>(parent);
    if (!FPopupMenuFiller || !mainWindow)
        return false;
    FPopupMenuFiller(FSQLPopupMenu, mainWindow);
    FPopupMenuFilled = true;
    // The fill happens once, so a menu filled without settings stays without its list of recent
    // scripts.
    if (FSettings) {
        QPointer<TTallowinSQLView> self = this;
        AttachRecentFilesList(FSQLPopupMenu, QStringLiteral("_miOpenRecentSQLScript"), FSettings,
                              QStringLiteral("RecentSQLScripts"), [self](const QString &fileName) {
                                  if (self && self->FOnOpenRecentSQLScript)
                                      self->FOnOpenRecentSQLScript(self, fileName);
                              });
    }
    return true;
}

// --- the plan page -------------------------------------------------------------------------------

void TTallowinSQLView::ExplainQueryPlan(QObject *)
{
    // Explains the selected text, or else the statement at the caret, and brings up the Plan page
    // with the result.
    TDLSQLiteDatabase *database = CurrentConnection();
    if (!database)
        return;
    // 1.
    QString source;
    int firstLine = 0;
    const bool selection = FSynMemo->hasSelectedText();
    if (selection) {
        source = FSynMemo->selectedText();
        int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
        FSynMemo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // The editor counts lines from 0, the header and the plan from 1.
        firstLine = lineFrom + 1;
    } else {
        GetCurrentSQLStatement(this, source);
        int line = 0;
        int index = 0;
        FSynMemo->getCursorPosition(&line, &index);
        const QString text = FSynMemo->Text();
        const int position = static_cast<int>(FSynMemo->positionFromLineIndex(line, index));
        const int characters = QString::fromUtf8(FSynMemo->bytes(0, position)).size();
        QString head;
        QString tail;
        SplitStatementAtCaret(text.left(characters), text.mid(characters), head, tail);
        // Steps back from the caret's line to the line where the statement begins. With the caret
        // on line index 4 and 2 line feeds in head, that is 4 + 1 - 2 = 3.
        firstLine = line + 1 - CountLineFeeds(head);
    }
    // 2.
    if (source.trimmed().isEmpty())
        return;
    // Reached only with something to explain; an empty source returned above and left the previous
    // plan on show.
    FPlanTree->clear();
    FPlan.reset();
    FPlan = TQueryPlanBuilder::Build(*database, source, firstLine);
    // For a single statement the header names the line the builder recorded for it, which may
    // differ from where the passed text starts.
    if (FPlan->Statements.size() == 1)
        firstLine = FPlan->Statements.front()->Line;
    // 3.
    QString header;
    if (FPlan->Statements.size() >= 2)
        header = Localize(QStringLiteral("Plan for %1 statements, from line %2"))
                     .arg(static_cast<int>(FPlan->Statements.size()))
                     .arg(firstLine);
    else if (selection)
        header = Localize(QStringLiteral("Plan for the selection, from line %1")).arg(firstLine);
    else
        header = Localize(QStringLiteral("Plan for the statement at line %1")).arg(firstLine);
    FPlanHeader->setText(header);
    FPlanHeader->setToolTip(header);
    // 4.
    ShowPlan();
    // Leaves the heights alone if the lower part is already high enough. Index 1 is the Plan page,
    // the second one the constructor adds.
    RevealBottomPanel(true);
    FPages->setCurrentIndex(1);
}

// Fills the tree, the empty-plan message and the findings from FPlan, which must be set.
void TTallowinSQLView::ShowPlan()
{
    // A std::function, because the lambda calls itself for the children. Each item belongs to the
    // parent it is created with, so clearing the tree frees them.
    const std::function<void(QTreeWidgetItem *, const TQueryPlanNode &)> addNode = [&](QTreeWidgetItem *parent,
                                                                                       const TQueryPlanNode &node) {
        auto *item = new QTreeWidgetItem(parent, {node.Detail, node.ObjectName, node.Note});
        for (const auto &child : node.Children)
            addNode(item, *child);
    };
    bool anyNode = false;
    // Two or more statements each get a caption row with their nodes below it; a single one puts
    // its nodes at the top level.
    const bool several = FPlan->Statements.size() >= 2;
    for (const auto &statement : FPlan->Statements) {
        QTreeWidgetItem *parent = FPlanTree->invisibleRootItem();
        if (several) {
            parent = new QTreeWidgetItem(FPlanTree, {statement->Caption()});
            anyNode = true;
        }
        // A failed statement shows its message in place of nodes, and the statements after it are
        // still listed.
        if (!statement->ErrorMessage.isEmpty()) {
            new QTreeWidgetItem(parent, {statement->ErrorMessage});
            anyNode = true;
            continue;
        }
        for (const auto &root : statement->Roots) {
            addNode(parent, *root);
            anyNode = true;
        }
    }
    FPlanTree->expandAll();
    FPlanTree->setVisible(anyNode);
    FPlanEmptyPanel->setVisible(!anyNode);
    // The extra Explain button serves only the page's first state; from the first plan on, the
    // empty panel carries just a message.
    FExplainBar->hide();
    if (!anyNode) {
        const QString error = FPlan->GetErrorMessage();
        FPlanEmptyLabel->setText(
            !error.isEmpty() ? error
                             : Localize(QStringLiteral(
                                   "This statement has no query plan -- it does not scan or search any table.")));
    }
    FFindings->clear();
    // The first finding gets the focus, unless the loop below finds one that has SQL. If only the
    // second of three has SQL, the second is chosen and Create Index is ready to use.
    QTreeWidgetItem *focus = nullptr;
    for (const auto &finding : FPlan->Findings) {
        auto *item = new QTreeWidgetItem(FFindings, {finding->Text});
        item->setData(0, Qt::UserRole, finding->SQL);
        if (!focus)
            focus = item;
    }
    for (int i = 0; i < FFindings->topLevelItemCount(); ++i) {
        if (!FFindings->topLevelItem(i)->data(0, Qt::UserRole).toString().isEmpty()) {
            focus = FFindings->topLevelItem(i);
            break;
        }
    }
    const bool findings = !FPlan->Findings.empty();
    FFindingsPanel->setVisible(findings);
    if (focus)
        FFindings->setCurrentItem(focus);
    // Set here as well, since currentItemChanged is not raised when there is no finding to make
    // current.
    FCreateIndexButton->setEnabled(focus && !focus->data(0, Qt::UserRole).toString().isEmpty());
    // The panel's height depends on the number of findings, which has just changed.
    LayoutFindings();
}

// --- layout --------------------------------------------------------------------------------------

void TTallowinSQLView::Relayout(QObject *target)
{
    // Called by TUxGuideNotify with the object registered in the constructor, so the cast relies
    // on only views of this type being added with this method.
    static_cast<TTallowinSQLView *>(target)->LayoutControls();
}

void TTallowinSQLView::resizeEvent(QResizeEvent *event)
{
    TViewPanel::resizeEvent(event);
    if (!FUxGuideNotify)
        return; // still being built
    LayoutControls();
    CheckEditorHeight();
}

// Applies the current metrics to every part of the view. It can be repeated at will, since it sets
// values outright and adds nothing to earlier ones. Button widths must come before the left
// positions, which are summed from them.
void TTallowinSQLView::LayoutControls()
{
    IUxGuide &guide = UxGuide();
    const int buttonHeight = guide.GetCommandButtonHeight();
    const int h = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    const int v = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    FSplitter->setHandleWidth(std::max(MinSplitterHeight, guide.GetDefaultSplitterHeight()));

    // The editor panel and its bar.
    SetControlMargins(FSynMemo, h, v, h, 0);
    SetControlHeight(FButtonBar, buttonHeight);
    SetControlMargins(FButtonBar, h, v, h, v);
    // Reserves a square for each button: with a command button height of 25, ten buttons would
    // take 250.
    SetControlWidth(FNavigator, TQeltDBNavigator::ButtonCount() * buttonHeight);
    SetControlMargins(FNavigator, 0, 0, 0, 0);
    SetControlMargins(FExecuteButton, h, 0, 0, 0);
    SetControlMargins(FExplainButton, h, 0, 0, 0);
    SetControlMargins(FProgress, h, 0, 0, 0);
    SetControlMargins(FStateLabel, h, 0, 0, 0);
    SetControlMargins(FFileNameLabel, h, 0, h, 0);
    // The layout places buttons by the width they keep, which must be the width they take.
    for (TQeltButton *button : Buttons())
        SetControlWidth(button, ButtonWidth(button));
    // Left to right: the navigator, Execute, Explain, the progress panel.
    int left = 0;
    for (QWidget *control : {static_cast<QWidget *>(FNavigator), static_cast<QWidget *>(FExecuteButton),
                             static_cast<QWidget *>(FExplainButton), static_cast<QWidget *>(FProgress)}) {
        // Each control starts where the outer widths before it end: outer widths of 250 and 80 put
        // the third control at 330.
        SetControlLeft(control, left);
        left += OuterWidth(control);
    }

    // The Results page.
    static_cast<TPageTabs *>(FPages)->SetTabHeight(TextHeight(FPages->tabBar()) + 2);
    SetControlMargins(FGrid, h, v, h, v);
    SetControlMargins(FTextResults, h, v, h, v);

    // The Plan page.
    SetControlHeight(FPlanHeaderBar, buttonHeight);
    SetControlMargins(FPlanHeaderBar, h, v, h, 0);
    SetControlMargins(FPlanHeader, 0, 0, h, 0);
    SetControlMargins(FCopyPlanButton, h, 0, 0, 0);
    SetControlMargins(FPlanTree, h, v, h, v);
    SetControlMargins(FPlanEmptyPanel, h, v, h, v);
    // Room for two lines of the wrapped message: a text height of 15 gives 2 * (15 + 2) = 34.
    SetControlHeight(FPlanEmptyLabel, 2 * (TextHeight(FPlanEmptyLabel) + 2));
    SetControlMargins(FPlanEmptyLabel, 0, 0, 0, 0);
    SetControlHeight(FExplainBar, buttonHeight);
    SetControlMargins(FExplainBar, 0, v, 0, 0);
    SetControlMargins(FFindingsPanel, h, 0, h, v);
    SetControlHeight(FFindingsBar, buttonHeight);
    SetControlMargins(FFindingsBar, 0, v, 0, 0);
    LayoutFindings();

    // Makes the nested layouts, too, compute their geometry again with the new sizes and margins.
    for (TAlignLayout *alignLayout : findChildren<TAlignLayout *>())
        alignLayout->invalidate();
}

// Sizes the findings panel to its content, up to three findings, and to its bar. It runs from
// LayoutControls before any plan exists, hence the null test.
void TTallowinSQLView::LayoutFindings()
{
    const int count = FPlan ? static_cast<int>(FPlan->Findings.size()) : 0;
    // Allows two lines per finding. Five findings count as three, giving 6 lines; at a text height
    // of 15 the list gets (15 + 4) * 6 = 114, and the rest is reached by scrolling.
    const int lines = std::min(count, 3) * 2;
    SetControlHeight(FFindingsPanel, (TextHeight(FFindings) + 4) * lines + OuterHeight(FFindingsBar) +
                                         UxGuide().GetSpacingSmallestSpaceBetweenControlsVert());
    // The panel's height also decides how much the plan tree above it gets, so the page's layout
    // has to run again.
    if (QLayout *planLayout = FFindingsPanel->parentWidget()->layout())
        planLayout->invalidate();
}

// Rescues an editor that came out too low to use, by giving it a quarter of the splitter.
void TTallowinSQLView::CheckEditorHeight()
{
    // Only a laid-out splitter tells the editor's real height.
    if (FEditorHeightChecked || !FSplitter->isVisible() || FSplitter->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    const int clientHeight = FSplitter->contentsRect().height();
    // Returning here leaves the flag unset, so later resizes keep checking until one correction
    // has been made.
    if (FTopPanel->height() >= MinEditorHeight || clientHeight <= 0)
        return;
    // Set once for good, so an editor the user later drags low is not pushed open again.
    FEditorHeightChecked = true;
    // With a client height of 400 and a handle of 8, the editor gets 100 and the pages 292.
    const int editor = clientHeight / 4;
    FSplitter->setSizes({editor, std::max(0, clientHeight - FSplitter->handleWidth() - editor)});
}

// --- events --------------------------------------------------------------------------------------

bool TTallowinSQLView::eventFilter(QObject *watched, QEvent *event)
{
    // FUxGuideNotify is null while the view is being built, and button resizes are ignored until
    // then.
    if (event->type() == QEvent::Resize && FUxGuideNotify) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        for (TQeltButton *button : Buttons()) {
            // Reacts only when a button has just taken the width its caption asks for.
            // LayoutControls then sets that same width, which changes nothing, so the two do not
            // call each other without end.
            if (watched == button && resize->size().width() != resize->oldSize().width() &&
                resize->size().width() == ButtonWidth(button))
                LayoutControls();
        }
    }
    if (watched == FSynMemo || watched == FSynMemo->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto *drag = static_cast<QDragEnterEvent *>(event);
            // One dragged item is accepted whatever kind of URL it has; whether it is a local file
            // is decided at the drop.
            if (drag->mimeData()->hasUrls() && drag->mimeData()->urls().size() == 1) {
                drag->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QList<QUrl> urls = drop->mimeData()->urls();
            // Opens exactly one local file through FOnDropFile. Other drops, such as plain text,
            // go on to the editor's own handling.
            if (urls.size() == 1 && urls.first().isLocalFile()) {
                drop->acceptProposedAction();
                FOnDropFile(this, urls.first().toLocalFile());
                return true;
            }
            break;
        }
        // Checks the texts again after the user's action and does not consume the event; the
        // comparison in UpdateEditorTexts drops repeats.
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            UpdateEditorTexts();
            break;
        default:
            break;
        }
    }
    return TViewPanel::eventFilter(watched, event);
}

} // namespace Tallowin
