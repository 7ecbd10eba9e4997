/*
 * Builds the database page of a connection: five tabs of read-only grids over six data sources,
 * with a button area underneath that is positioned by hand. The constructor creates the layouts,
 * grids, buttons and menus in dependency order, restores the remembered page and then starts
 * following the spacing metrics. Data reaches the grids through the data sources, whose datasets
 * are set from outside; user input leaves as the three notify events or through the commands
 * attached to buttons and menu items. UpdateButtonAppearance has to be called after the buttons
 * have their commands, because it observes whichever commands they hold at that moment. Resizes,
 * metric changes and command changes all end in LayoutButtons.
 */
#include "tabs/views/TTallowinDbPropertiesView.h"

#include "foundation/ExceptionHandling.h"
#include "foundation/IKeyValueSettings.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSource.h"
#include "shell/ITallowinPopups.h"
#include "tabs/views/TabViewSupport.h"
#include "ui/IUISettings.h"
#include "ui/TFont.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltAction.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltHintParts.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltPanel.h"
#include "ui/views/TQeltSplitter.h"
#include "ui/views/TUxGuide.h"

#include <QKeyEvent>
#include <QMenu>

namespace Tallowin {

// --- database list grid -------------------------------------------------------------------------

int TDbListGrid::Height() const
{
    return height();
}

// The grid is top-aligned, so its height decides where everything below it starts. Invalidating
// the parent's layout makes the splitter and the properties box move with it; without a parent or
// a layout only the height is set.
void TDbListGrid::SetHeight(int value)
{
    SetControlHeight(this, value);
    if (parentWidget() && parentWidget()->layout())
        parentWidget()->layout()->invalidate();
}

// --- command menu item --------------------------------------------------------------------------

TCommandMenuItem::TCommandMenuItem(const QString &caption, QObject *parent) : QAction(caption, parent)
{
    // The command is looked up when the item is triggered, not when it is created, so SetAction
    // may swap it at any time. An item with no command, or whose command has been destroyed or is
    // disabled, does nothing.
    connect(this, &QAction::triggered, this, [this] {
        if (FAction && FAction->Enabled())
            RunCommand(FAction->OnExecute(), FAction);
    });
}

// Setting the same command again returns early, which keeps the item from observing it twice. The
// old command is released before the new one is stored. Passing null leaves the last caption and
// state on show, since nothing is left to read them from.
void TCommandMenuItem::SetAction(TQeltAction *value)
{
    if (FAction == value)
        return;
    if (FAction)
        FAction->RemoveObserver(this, &TCommandMenuItem::ActionChanged);
    FAction = value;
    if (value) {
        value->AddObserver(this, &TCommandMenuItem::ActionChanged);
        ShowAction();
    }
}

// The property name is ignored: whatever changed, all three shown properties are read again.
void TCommandMenuItem::ActionChanged(QObject *, const QString &)
{
    ShowAction();
}

// FAction is a QPointer and turns null when the command is destroyed, hence the test before
// reading from it.
void TCommandMenuItem::ShowAction()
{
    if (!FAction)
        return;
    setText(FAction->Caption());
    setEnabled(FAction->Enabled());
    setVisible(FAction->Visible());
}

// --- view ----------------------------------------------------------------------------------------

namespace {

const QString CheckHint = QStringLiteral("Integrity Check");
const QString CheckDescription = QStringLiteral(
    "Look for damage: pages, indexes, orphaned foreign keys,\r\nand views and triggers naming things that are gone.");
const QString ReindexHint = QStringLiteral("Reindex All Tables");
const QString ReindexDescription =
    QStringLiteral("Rebuild every index from the table data. The repair for\r\nan index out of step with its table.");

// May return null when no such service is registered. Both users test for that: the constructor
// then stays on Databases and the destructor stores nothing.
std::shared_ptr<IKeyValueSettings> KeyValues()
{
    return GetService<IKeyValueSettings>();
}

} // namespace

// The data sources are created in the initializer list because the grids are attached to them in
// the body. Within the body the order matters too: a page needs its layout before controls are
// added to it, and the metrics notification comes last because its callback touches nearly every
// control made here.
TTallowinDbPropertiesView::TTallowinDbPropertiesView(QWidget *container)
    : TViewPanel(container), FDbDataSource(std::make_unique<TDataSource>()),
      FDbPropertiesDataSource(std::make_unique<TDataSource>()),
      FLibPropertiesDataSource(std::make_unique<TDataSource>()), FFunctionsDataSource(std::make_unique<TDataSource>()),
      FCollationsDataSource(std::make_unique<TDataSource>()), FModulesDataSource(std::make_unique<TDataSource>())
{
    FillContainer(container, this);
    auto *viewLayout = new TAlignLayout(this);

    // 1. The main panel, the button area at its bottom and the pages above it.
    FMainPanel = new QWidget(this);
    FMainPanel->setObjectName(QStringLiteral("MainPanel"));
    auto *mainLayout = new TAlignLayout(FMainPanel);
    viewLayout->AddWidget(FMainPanel, TAlign::alClient);
    FBottomPanel = new QWidget(FMainPanel);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    mainLayout->AddWidget(FBottomPanel, TAlign::alBottom);
    FPageControl = new TQeltPageControl(FMainPanel);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    mainLayout->AddWidget(FPageControl, TAlign::alClient);
    FDatabasesTab = FPageControl->AddTab(QStringLiteral("Databases"));
    FConnectionTab = FPageControl->AddTab(QStringLiteral("Connection"));
    FFunctionsTab = FPageControl->AddTab(QStringLiteral("Functions"));
    FCollationsTab = FPageControl->AddTab(QStringLiteral("Collations"));
    FModulesTab = FPageControl->AddTab(QStringLiteral("Modules"));
    // NewGrid and NewGroupBox cast a page's layout to TAlignLayout without a check, so each sheet
    // gets one before either is called.
    for (TQeltTabSheet *sheet : {FDatabasesTab, FConnectionTab, FFunctionsTab, FCollationsTab, FModulesTab})
        new TAlignLayout(sheet);

    // 2. Databases: the list, the splitter, the schema pragmas.
    FDbGrid = new TDbListGrid(FDatabasesTab);
    FDbGrid->setObjectName(QStringLiteral("DbGrid"));
    // This grid does not go through NewGrid, which would make a plain TQeltDBGrid filling its
    // parent; here a TDbListGrid with its Height property is aligned to the top. Column 2 takes
    // the spare width.
    SetUpGrid(FDbGrid, FDbDataSource.get(), 2);
    static_cast<TAlignLayout *>(FDatabasesTab->layout())->AddWidget(FDbGrid, TAlign::alTop);
    // The default is eight text lines: with a text rectangle 16 pixels high, 8 * 16 = 128 pixels.
    // It is in place before Persist ties Height to its setting, so the grid has a usable height
    // when nothing is stored.
    FDbGrid->SetHeight(8 * FDbGrid->fontMetrics().boundingRect(QStringLiteral("Wg")).height());
    PropertyBinder().Persist(FDbGrid, QStringLiteral("Height"), QLatin1String(GridHeightKey),
                             QStringLiteral("OnResize"));
    FHorzSplitter = new TQeltSplitter(FDatabasesTab);
    FHorzSplitter->setObjectName(QStringLiteral("HorzSplitter"));
    FHorzSplitter->SetResizeStyle(QStringLiteral("none"));
    // The splitter works on the list grid; the properties box below is client-aligned and takes
    // whatever height is left.
    FHorzSplitter->SetControl(FDbGrid);
    static_cast<TAlignLayout *>(FDatabasesTab->layout())->AddWidget(FHorzSplitter, TAlign::alTop);
    SetControlTop(FHorzSplitter, 1);
    // The box brings its own TAlignLayout from NewGroupBox, which is what lets the next call use
    // it as a grid's parent.
    FDbPropertiesGroupBox =
        NewGroupBox(FDatabasesTab, QStringLiteral("DbPropertiesGroupBox"), QStringLiteral("Database properties"));
    FDbPropertiesGrid = NewGrid(FDbPropertiesGroupBox, FDbPropertiesDataSource.get(), 1);
    FDbPropertiesGrid->setObjectName(QStringLiteral("DbPropertiesGrid"));

    // 3. Connection: the library, session and connection pragmas, shown whole.
    FLibPropertiesGroupBox = NewGroupBox(FConnectionTab, QStringLiteral("LibPropertiesGroupBox"),
                                         QStringLiteral("Library/Session/Connection properties"));
    FLibPropertiesGrid = NewGrid(FLibPropertiesGroupBox, FLibPropertiesDataSource.get(), 1);
    FLibPropertiesGrid->setObjectName(QStringLiteral("LibPropertiesGrid"));
    FLibPropertiesGrid->SetMaxDisplayTextLength(0);
    FLibPropertiesGrid->SetMaxCellLines(0);

    // 4. The routine pages.
    FFunctionsGrid = NewGrid(FFunctionsTab, FFunctionsDataSource.get(), 1);
    FFunctionsGrid->setObjectName(QStringLiteral("FunctionsGrid"));
    FFunctionsGrid->SetAdjustColumnByText(true);
    FCollationsGrid = NewGrid(FCollationsTab, FCollationsDataSource.get(), 0);
    FCollationsGrid->setObjectName(QStringLiteral("CollationsGrid"));
    FModulesGrid = NewGrid(FModulesTab, FModulesDataSource.get(), 0);
    FModulesGrid->setObjectName(QStringLiteral("ModulesGrid"));

    // 5. Group-box clicks focus their grids; double clicks and Enter edit a pragma.
    for (QWidget *watched : std::initializer_list<QWidget *>{
             FDbPropertiesGroupBox, FLibPropertiesGroupBox, FDbPropertiesGrid->View(), FLibPropertiesGrid->View(),
             FDbPropertiesGrid->View()->viewport(), FLibPropertiesGrid->View()->viewport()})
        watched->installEventFilter(this);

    // 6. The buttons, in tab order Apply, Cancel, Refresh, Check, Vacuum, Reindex, Repair, Backup.
    FApplyButton = NewButton(QStringLiteral("ApplyButton"), QStringLiteral("Apply"));
    FCancelButton = NewButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    FRefreshButton = NewButton(QStringLiteral("RefreshButton"), QStringLiteral("Refresh"));
    FIntegrityCheckButton = NewButton(QStringLiteral("IntegrityCheckButton"), QStringLiteral("Check"));
    FVacuumButton = NewButton(QStringLiteral("VacuumButton"), QStringLiteral("Vacuum"));
    FReindexButton = NewButton(QStringLiteral("ReindexButton"), QStringLiteral("Reindex"));
    FRepairButton = NewButton(QStringLiteral("RepairButton"), QStringLiteral("Repair"));
    FBackupButton = NewButton(QStringLiteral("BackupButton"), QStringLiteral("Backup"));
    // Qt's tab chain is built pair by pair, each call placing the second button after the first.
    // It differs from the order on screen, where LayoutButtons hands Refresh over as the first
    // maintenance button and treats Apply and Cancel separately.
    QWidget::setTabOrder(FApplyButton, FCancelButton);
    QWidget::setTabOrder(FCancelButton, FRefreshButton);
    QWidget::setTabOrder(FRefreshButton, FIntegrityCheckButton);
    QWidget::setTabOrder(FIntegrityCheckButton, FVacuumButton);
    QWidget::setTabOrder(FVacuumButton, FReindexButton);
    QWidget::setTabOrder(FReindexButton, FRepairButton);
    QWidget::setTabOrder(FRepairButton, FBackupButton);
    FVacuumMenu = new QMenu(this);
    FVacuumMenu->setObjectName(QStringLiteral("VacuumMenu"));
    // The item belongs to the menu and the menu to the view, so neither needs deleting by hand.
    // The caption given here shows until SetAction supplies the command's own.
    FVacuumIntoItem = new TCommandMenuItem(QStringLiteral("Vacuum Into..."), FVacuumMenu);
    FVacuumIntoItem->setObjectName(QStringLiteral("VacuumIntoItem"));
    FVacuumMenu->addAction(FVacuumIntoItem);
    FVacuumButton->SetKind(TQeltButton::TButtonKind::cbkDropDownButton);
    FVacuumButton->setMenu(FVacuumMenu);
    FRepairMenu = new QMenu(this);
    FRepairMenu->setObjectName(QStringLiteral("RepairMenu"));
    FRecoverItem = new TCommandMenuItem(QStringLiteral("Recover"), FRepairMenu);
    FRecoverItem->setObjectName(QStringLiteral("RecoverItem"));
    FRepairMenu->addAction(FRecoverItem);
    FRepairButton->SetKind(TQeltButton::TButtonKind::cbkDropDownButton);
    FRepairButton->setMenu(FRepairMenu);
    // Without the settings service or a menu font the menus keep Qt's default font.
    if (const auto settings = GetService<IUISettings>(); settings && settings->MenuFont()) {
        const QFont menuFont = ToQFont(*settings->MenuFont());
        FVacuumMenu->setFont(menuFont);
        FRepairMenu->setFont(menuFont);
    }

    // The remembered page, when it names one.
    FPageControl->SetTabIndex(pgDatabases);
    if (const auto settings = KeyValues()) {
        bool isNumber = false;
        const int page = settings->GetValues(QLatin1String(PageKey)).toInt(&isNumber);
        // Text that is no number fails toInt, and the range test stops the rest: "2" opens
        // Functions, while "-1" and "5" are refused because PageCount is 5.
        if (isNumber && page >= 0 && page < PageCount)
            FPageControl->SetTabIndex(page);
    }
    // Connected only after the page is restored, so restoring does not raise an event before a
    // handler is bound. The factory makes up for it by calling NotifyActivePage once its bindings
    // are in place.
    connect(FPageControl, &QTabWidget::currentChanged, this, [this] { NotifyActivePage(); });

    // 7. Margins now and on every change of the metrics (the button area follows).
    FUxGuideNotify = std::make_unique<TUxGuideNotify>();
    FUxGuideNotify->Add(this, &TTallowinDbPropertiesView::Relayout);
}

// The guide and the commands can outlive the view, so both observations are undone here; commands
// already destroyed have become null in their QPointers and are skipped. Child widgets are deleted
// later, by the QWidget destructor, which is why the page control can still be asked for its page.
TTallowinDbPropertiesView::~TTallowinDbPropertiesView()
{
    FUxGuideNotify->Remove(this, &TTallowinDbPropertiesView::Relayout);
    for (const QPointer<TQeltAction> &action : FFollowedActions)
        if (action)
            action->RemoveObserver(this, &TTallowinDbPropertiesView::ButtonActionChanged);
    // The view is going: a failure to store the page must not stop that.
    RunSwallowingFailure([this] {
        if (const auto settings = KeyValues())
            settings->SetValues(QLatin1String(PageKey), QString::number(FPageControl->TabIndex()));
    });
}

// Every grid of the view passes through here, so a common setting belongs in this method. The
// popup service is fetched on each request rather than kept; when there is none, a right click
// shows nothing.
void TTallowinDbPropertiesView::SetUpGrid(TQeltDBGrid *grid, TDataSource *source, int stretchColumn)
{
    grid->SetDataSource(source);
    grid->SetReadOnly(true);
    grid->SetStretchColumn(stretchColumn);
    grid->SetCellAutoHeight(true);
    grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->View(), &QWidget::customContextMenuRequested, this, [] {
        if (const auto popup = GetService<ITallowinDataPopup>())
            popup->PopupAtCursor();
    });
}

// The parent must already have a TAlignLayout, as the cast is unchecked. The grid fills the space
// that the parent's other controls leave.
TQeltDBGrid *TTallowinDbPropertiesView::NewGrid(QWidget *parent, TDataSource *source, int stretchColumn)
{
    auto *grid = new TQeltDBGrid(parent);
    SetUpGrid(grid, source, stretchColumn);
    static_cast<TAlignLayout *>(parent->layout())->AddWidget(grid, TAlign::alClient);
    return grid;
}

TQeltGroupBox *TTallowinDbPropertiesView::NewGroupBox(QWidget *page, const QString &name, const QString &caption)
{
    auto *box = new TQeltGroupBox(page);
    box->setObjectName(name);
    box->SetCaption(caption);
    new TAlignLayout(box);
    static_cast<TAlignLayout *>(page->layout())->AddWidget(box, TAlign::alClient);
    return box;
}

// The bottom panel has no layout, so a new button has no useful position until LayoutButtons sets
// its geometry.
TQeltButton *TTallowinDbPropertiesView::NewButton(const QString &name, const QString &caption)
{
    auto *button = new TQeltButton(FBottomPanel);
    button->setObjectName(name);
    button->SetCommandButton(false);
    button->SetCaption(caption);
    return button;
}

// Call this again if a button is given another command later, since only the commands held now are
// followed. Following comes first and the captions second, so that the final layout measures the
// texts actually shown.
void TTallowinDbPropertiesView::UpdateButtonAppearance()
{
    FAppearanceUpdated = true;
    FollowButtonActions();
    ApplyButtonAppearance();
}

// The old observers are removed before new ones are added, which makes repeated calls harmless: a
// command is not left with a stale registration from an earlier round. Buttons without a command
// are passed over.
void TTallowinDbPropertiesView::FollowButtonActions()
{
    for (const QPointer<TQeltAction> &action : FFollowedActions)
        if (action)
            action->RemoveObserver(this, &TTallowinDbPropertiesView::ButtonActionChanged);
    FFollowedActions.clear();
    for (TQeltButton *button : {FIntegrityCheckButton, FVacuumButton, FReindexButton, FRepairButton, FBackupButton,
                                FRefreshButton, FApplyButton, FCancelButton}) {
        if (TQeltAction *action = button->Action()) {
            // Added after the button's own observer, so this runs after it shows the command.
            action->AddObserver(this, &TTallowinDbPropertiesView::ButtonActionChanged);
            FFollowedActions.emplace_back(action);
        }
    }
}

void TTallowinDbPropertiesView::ButtonActionChanged(QObject *, const QString &)
{
    if (FAppearanceUpdated)
        ApplyButtonAppearance();
    else
        LayoutButtons();
}

// Puts the short captions back over those the commands supply, for Check and Reindex only; Vacuum,
// Repair, Backup and the others keep their command's caption. The flag turns away a nested call
// arriving while captions, hints or icons are being set.
void TTallowinDbPropertiesView::ApplyButtonAppearance()
{
    if (FApplyingAppearance)
        return;
    FApplyingAppearance = true;
    FIntegrityCheckButton->SetCaption(QStringLiteral("Check"));
    SetHintParts(FIntegrityCheckButton, CheckHint, CheckDescription);
    FReindexButton->SetCaption(QStringLiteral("Reindex"));
    SetHintParts(FReindexButton, ReindexHint, ReindexDescription);
    for (TQeltButton *button : {FIntegrityCheckButton, FVacuumButton, FReindexButton, FRepairButton, FBackupButton,
                                FRefreshButton, FApplyButton, FCancelButton})
        button->setIcon(QIcon());
    FApplyingAppearance = false;
    // Runs after the captions and icons are final, because the button widths are derived from
    // them.
    LayoutButtons();
}

// Databases and Connection raise nothing. The page is read from the control, so the method works
// the same for a tab change and for a direct call.
void TTallowinDbPropertiesView::NotifyActivePage()
{
    const int page = FPageControl->TabIndex();
    if (page == pgFunctions || page == pgCollations || page == pgModules)
        FOnRoutinePageActivated(this);
}

// Measures the buttons, lets LayOutButtonArea compute the rectangles and applies them. The visible
// list and MaintenanceWidths are filled together, so rectangle i belongs to visible[i]; a hidden
// button enters neither and leaves no gap. Apply and Cancel are always measured and placed.
void TTallowinDbPropertiesView::LayoutButtons()
{
    IUxGuide &guide = UxGuide();
    TButtonAreaInput input;
    std::vector<TQeltButton *> visible;
    for (TQeltButton *button :
         {FRefreshButton, FIntegrityCheckButton, FVacuumButton, FReindexButton, FRepairButton, FBackupButton}) {
        // isHidden tells whether the button itself was hidden. isVisible would also be false while
        // the tab or window is not showing, and would drop every button from the layout.
        if (button->isHidden())
            continue;
        visible.push_back(button);
        input.MaintenanceWidths.push_back(button->GetOptimalWidth());
    }
    input.ApplyWidth = FApplyButton->GetOptimalWidth();
    input.CancelWidth = FCancelButton->GetOptimalWidth();
    input.ButtonHeight = guide.GetCommandButtonHeight();
    input.HorzSpacing = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    input.VertSpacing = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    // Before its first layout the panel may have no width yet; the view's own width stands in for
    // it.
    input.ClientWidth = FBottomPanel->width() > 0 ? FBottomPanel->width() : width();
    FButtonLayout = LayOutButtonArea(input);
    for (size_t i = 0; i < visible.size(); ++i)
        visible[i]->setGeometry(FButtonLayout.MaintenanceRects[i]);
    FApplyButton->setGeometry(FButtonLayout.ApplyRect);
    FCancelButton->setGeometry(FButtonLayout.CancelRect);
    // The height is touched only when it differs, so an ordinary resize does not invalidate the
    // main layout each time. When it does change, the pages above must give up or regain the
    // difference.
    if (FBottomPanel->height() != FButtonLayout.PanelHeight) {
        SetControlHeight(FBottomPanel, FButtonLayout.PanelHeight);
        FMainPanel->layout()->invalidate();
    }
}

// The notification hands back the object it was registered with. This view registers only itself,
// so the downcast holds.
void TTallowinDbPropertiesView::Relayout(QObject *target)
{
    static_cast<TTallowinDbPropertiesView *>(target)->LayoutMargins();
}

void TTallowinDbPropertiesView::LayoutMargins()
{
    IUxGuide &guide = UxGuide();
    const int h = guide.GetSpacingSmallestSpaceBetweenControlsHorz();
    const int v = guide.GetSpacingSmallestSpaceBetweenControlsVert();
    for (QWidget *control : std::initializer_list<QWidget *>{
             FPageControl, FDbGrid, FDbPropertiesGroupBox, FDbPropertiesGrid, FLibPropertiesGroupBox,
             FLibPropertiesGrid, FFunctionsGrid, FCollationsGrid, FModulesGrid})
        SetControlMargins(control, h, v, h, v);
    // The splitter is inset four times as far as the grids at each side: with a spacing of 6 that
    // is 24 pixels left and right, and none above or below.
    SetControlMargins(FHorzSplitter, 4 * h, 0, 4 * h, 0);
    SetControlHeight(FHorzSplitter, guide.GetDefaultSplitterHeight());
    // Button height and spacing come from the same guide, so the button area is recomputed along
    // with the margins.
    LayoutButtons();
}

void TTallowinDbPropertiesView::resizeEvent(QResizeEvent *event)
{
    TViewPanel::resizeEvent(event);
    LayoutButtons();
}

void TTallowinDbPropertiesView::RaiseEdit(bool databaseGrid)
{
    // An input event is a boundary: a failure is shown by the application's handler.
    RunReportingFailure([this, databaseGrid] { (databaseGrid ? FOnEditDbProperties : FOnEditLibProperties)(this); });
}

// View and viewport are both watched because Qt delivers mouse events of a scroll area to its
// viewport and key presses to the view that has focus. Both grid pointers are used on every event,
// so the filters may be installed only once the grids exist.
bool TTallowinDbPropertiesView::eventFilter(QObject *watched, QEvent *event)
{
    const bool dbGrid = watched == FDbPropertiesGrid->View() || watched == FDbPropertiesGrid->View()->viewport();
    const bool libGrid = watched == FLibPropertiesGrid->View() || watched == FLibPropertiesGrid->View()->viewport();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == FDbPropertiesGroupBox)
            FDbPropertiesGrid->View()->setFocus(Qt::MouseFocusReason);
        else if (watched == FLibPropertiesGroupBox)
            FLibPropertiesGrid->View()->setFocus(Qt::MouseFocusReason);
        // The press is not consumed: after the focus has moved, the box still gets the event
        // through the base class.
        break;
    case QEvent::MouseButtonDblClick:
        if (dbGrid || libGrid) {
            // At most one of the two flags is true, so dbGrid alone selects the event. Returning
            // true keeps the grid from also acting on the double click.
            RaiseEdit(dbGrid);
            return true;
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; either starts
        // the edit.
        if ((dbGrid || libGrid) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RaiseEdit(dbGrid);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return TViewPanel::eventFilter(watched, event);
}

} // namespace Tallowin
