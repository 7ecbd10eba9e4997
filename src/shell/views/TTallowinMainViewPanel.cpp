/*
 * Runs the main window's content: it builds the bars, object tree, tab pages and status bar inside
 * a form and turns user actions there into properties and events for the view model. The form's
 * events arrive through eventFilter; the first Show runs FormShow and Close saves the layout. The
 * tree mirrors an adapter, whose notifications add, update or remove nodes, while SetCurrentItem
 * and RebuildSelection keep focus, selection and current object in step. Changes that come in
 * bursts are announced later through FAsync. The live panel is also the progress sink and supplies
 * the popup services.
 */
#include "shell/views/TTallowinMainViewPanel.h"

#include "foundation/IKeyValueSettings.h"
#include "foundation/TServices.h"
#include "platform/dataaccess/TDataSet.h"
#include "shell/SplashScreen.h"
#include "shell/TTallowinSettings.h"
#include "ui/ITreeViewAdapter.h"
#include "ui/TFont.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/SkinThemes.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TQeltStatusBar.h"
#include "ui/views/TQeltTreeList.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/TViewPanel.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace Tallowin {

namespace {

// A tree node keeps its object under this role; UpdateNode writes it and ObjectOf reads it back.
constexpr int ObjectRole = Qt::UserRole + 1;
// Labels the data of a drag that starts in the tree. The drop side does not read it; it recognises
// a tree drag by its source.
const char *const TreeDragFormat = "application/x-tallowin-tree-nodes";

// A function's static is ready at the first use, whatever order the program's other statics start
// in. The constructor sets the pointer, and the destructor clears it if it still names that panel.
TTallowinMainViewPanel *&LivePanel()
{
    static TTallowinMainViewPanel *panel = nullptr;
    return panel;
}

std::function<qint64()> &TickSource()
{
    static std::function<qint64()> source;
    return source;
}

// Counts milliseconds from its own first call, so the value is useful as a difference between two
// calls and not as a time of day.
qint64 SteadyTicks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// The service factory of the popup services: its class is the panel, and every service is the
// live panel's (none while there is no panel).
class TTallowinTextPopupServiceFactory : public TServiceFactory
{
public:
    QString ClassName() const override { return QStringLiteral("TTallowinMainViewPanel"); }
    // This list and the branches of CreateService must name the same interfaces; one listed here
    // without a branch would be claimed and then come back as null.
    bool Implements(std::string_view interfaceId) const override
    {
        return Detail::SameInterfaceId(interfaceId, ITallowinTextPopup::InterfaceId) ||
               Detail::SameInterfaceId(interfaceId, IQeltTextPopup::InterfaceId) ||
               Detail::SameInterfaceId(interfaceId, ITallowinDataPopup::InterfaceId) ||
               Detail::SameInterfaceId(interfaceId, ITallowinMainDataPopup::InterfaceId);
    }
    std::shared_ptr<void> CreateService(std::string_view interfaceId) const override
    {
        // Looked up at each request, so a caller before the window's start or after its end gets
        // null instead of an old panel.
        TTallowinMainViewPanel *panel = TTallowinMainViewPanel::Instance();
        if (!panel)
            return nullptr;
        // The interfaces are not counted: their lifetime is the panel's.
        const auto unowned = [](void *service) { return std::shared_ptr<void>(service, [](void *) {}); };
        // A void pointer drops the type, so each branch has to hand over the address that belongs
        // to exactly the interface asked for.
        if (Detail::SameInterfaceId(interfaceId, ITallowinTextPopup::InterfaceId))
            return unowned(&panel->TextPopup());
        if (Detail::SameInterfaceId(interfaceId, IQeltTextPopup::InterfaceId))
            return unowned(&panel->QeltTextPopup());
        if (Detail::SameInterfaceId(interfaceId, ITallowinDataPopup::InterfaceId))
            return unowned(&panel->DataPopup());
        if (Detail::SameInterfaceId(interfaceId, ITallowinMainDataPopup::InterfaceId))
            return unowned(&panel->MainDataPopup());
        return nullptr;
    }
};

void PopupMenuAtCursor(QMenu *menu)
{
    if (menu)
        menu->popup(QCursor::pos());
}

// A comma text as a string list writes it: items quoted where they hold a comma, a quote or a blank.
QString CommaText(const QStringList &items)
{
    // The names My DB, a"b and main come out as "My DB","a""b",main. An empty name becomes a pair
    // of quotes, so it still counts as an item.
    QStringList quoted;
    for (const QString &item : items) {
        if (item.isEmpty() || item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"')) ||
            item.contains(QLatin1Char(' ')))
            quoted.append(QLatin1Char('"') + QString(item).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                          QLatin1Char('"'));
        else
            quoted.append(item);
    }
    return quoted.join(QLatin1Char(','));
}

int LabelWidth(const QLabel *label)
{
    // The fixed 5 leaves some slack: a text 80 wide with side margins of 4 and 4 gives 93.
    const QMargins margins = label->contentsMargins();
    return label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() + 5;
}

} // namespace

// --- ShortenPathToWidth -------------------------------------------------------------------------

QString ShortenPathToWidth(const QString &path, QChar separator, const std::function<int(const QString &)> &width,
                           int mode, int maxWidth)
{
    // 1. The parts, and whether the first one is a drive.
    const QStringList parts = path.split(separator);
    // An empty path splits into one empty part, so first is valid here even before the test for an
    // empty path. A drive needs at least two characters, so C: counts and a lone colon does not.
    const bool hasDrive = parts.first().size() > 1 && parts.first().endsWith(QLatin1Char(':'));
    // 2. A path that fits.
    if (path.isEmpty() || width(path) <= maxWidth)
        return path;
    // 3. Only the file name.
    const QString ellipsis = QStringLiteral("...") + separator;
    // The file name is never cut. When it does not fit together with the ellipsis it comes back
    // alone, even if it is wider than maxWidth.
    const QString last = parts.last();
    if (width(last) + width(ellipsis) >= maxWidth)
        return last;
    // 4. The drive in front.
    const QString prefix = hasDrive ? parts.first() + separator : QString();
    if (width(last) + width(ellipsis) + width(prefix) >= maxWidth)
        return ellipsis + last;
    // 5. As many folders as fit.
    const int used = width(last) + width(ellipsis) + width(prefix);
    // The drive is already in the prefix, so the folder loops must leave it out.
    const int first = hasDrive ? 1 : 0;
    QString middle;
    // Mode 0 keeps the folders nearest the file. With each character 1 wide,
    // /home/user/data/db.sqlite takes 25. For a maxWidth of 22 the name and ellipsis use 13, data/
    // makes 18 and user/data/ would make 23, so the result is .../data/db.sqlite.
    if (mode == 0) {
        for (int i = parts.size() - 2; i >= first; --i) {
            const QString candidate = parts[i] + separator + middle;
            if (used + width(candidate) > maxWidth)
                break;
            middle = candidate;
        }
        return prefix + ellipsis + middle + last;
    }
    // Other modes keep the folders nearest the root. The same path begins with an empty part that
    // adds just its separator: / makes 14, /home/ makes 19 and /home/user/ would make 24, so the
    // result is /home/.../db.sqlite.
    for (int i = first; i <= parts.size() - 2; ++i) {
        const QString candidate = middle + parts[i] + separator;
        if (used + width(candidate) > maxWidth)
            break;
        middle = candidate;
    }
    return prefix + middle + ellipsis + last;
}

// --- popup services -----------------------------------------------------------------------------

void TTallowinMainViewPanel::TTextPopup::PopupAtCursor()
{
    PopupMenuAtCursor(Menu);
}

void TTallowinMainViewPanel::TQeltTextPopup::PopupAtCursor()
{
    PopupMenuAtCursor(Menu);
}

void TTallowinMainViewPanel::TDataPopup::PopupAtCursor()
{
    PopupMenuAtCursor(Menu);
}

void TTallowinMainViewPanel::TMainDataPopup::PopupAtCursor()
{
    PopupMenuAtCursor(Menu);
}

// --- construction -------------------------------------------------------------------------------

TTallowinMainViewPanel::TTallowinMainViewPanel(QWidget *form) : TNotifyPropertyChanged(form), FHostForm(form)
{
    // 1. and 3. The deferred calls; the form becomes the layout metrics' main form and this
    // panel the live one.
    FAsync = CreateAsync(this);
    // Stored once, so that later DoLater calls pass the same procedure and toIfNotQueued can
    // recognise one that is already waiting.
    FNotifySelection = StoreProc([this]() { NotifyPropertyChanged(QStringLiteral("Selection")); });
    FNotifyCurrentItem = StoreProc([this]() { NotifyPropertyChanged(QStringLiteral("CurrentItem")); });
    FAlignToolbars = StoreProc([this]() { AlignToolbars(); });
    FApplyLookAndFeel = StoreProc([this]() { ApplyLookAndFeel(); });
    // Must precede CreateControls, which binds the settings' fonts to Qt font properties.
    RegisterFontPropertyConverter();
    if (const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>())
        guide->SetMainForm(form);
    LivePanel() = this;
    // 4. and 5. Focus tracking and the selection.
    connect(qApp, &QApplication::focusChanged, this, &TTallowinMainViewPanel::FocusChanged);
    // Needed before CreateControls, because the tree's selection handler fills this list.
    FSelection = new TQeltObjectListBase(false, this);
    // 6. The controls.
    CreateControls();
    // 7. The form's events.
    form->installEventFilter(this);
    // 9. The progress sink is this panel while it lives.
    SetProgress(std::shared_ptr<IProgress>(static_cast<IProgress *>(this), [](IProgress *) {}));
    // Needs the finished controls, as it sizes the status bar, the splitter and the form's minimum
    // width.
    UpdateMetrics();
}

TTallowinMainViewPanel::~TTallowinMainViewPanel()
{
    // Goes first, since the stored procedures call back into this object.
    FAsync.reset();
    // If a newer panel has taken over, its place and its progress sink are left alone.
    if (LivePanel() == this) {
        LivePanel() = nullptr;
        SetProgress(nullptr);
    }
    if (TTallowinSettings *settings = ApplicationSettings())
        PropertyBinder().RemoveBindingsForObject(settings);
    // The adapter holds callbacks into this panel; left in place, they could run on a destroyed
    // object.
    if (ITreeViewAdapter *adapter = TreeViewAdapter()) {
        adapter->RemoveObserver(
            TQeltCollectionNotifyEvent::FromMethod(this, &TTallowinMainViewPanel::TreeViewAdapterNotify));
        adapter->SetOnTextChange(TTextChangeEvent());
        adapter->SetOnPaintNow(TTextChangeEvent());
    }
}

TTallowinMainViewPanel *TTallowinMainViewPanel::Instance()
{
    return LivePanel();
}

void TTallowinMainViewPanel::RegisterServices()
{
    // A second call is ignored, so the factory is registered once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterServiceFactory(std::make_shared<TTallowinTextPopupServiceFactory>());
}

void TTallowinMainViewPanel::SetTickSource(std::function<qint64()> source)
{
    TickSource() = std::move(source);
}

qint64 TTallowinMainViewPanel::Ticks() const
{
    // A source set with SetTickSource replaces the built-in clock for both the progress throttle
    // and the idle check.
    return TickSource() ? TickSource()() : SteadyTicks();
}

TQeltPageControl *TTallowinMainViewPanel::NewPageControl(QWidget *parent, bool withContextHandler)
{
    auto *pageControl = new TQeltPageControl(parent);
    pageControl->setMovable(true);
    // The filter sees a press on the strip before the tab bar does, which lets it refuse a page
    // change.
    pageControl->tabBar()->installEventFilter(this);
    pageControl->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    // True for the main page control and false for a tab group; the context menu handler below
    // reads it to tell them apart.
    pageControl->setProperty("TallowinContextHandler", withContextHandler);
    connect(pageControl, &QTabWidget::currentChanged, this, [this, pageControl]() { PageChanged(pageControl); });
    connect(pageControl->tabBar(), &QWidget::customContextMenuRequested, this, [this, pageControl](const QPoint &at) {
        // The tab strip's menu is suppressed while closing from the tab is not allowed, except in
        // the tab group, whose strip always offers it.
        if (pageControl->property("TallowinContextHandler").toBool() && !FCanCloseTabFromTab)
            return;
        // Chosen at click time, because the SQL tab menu is created after the main page control.
        QMenu *menu = pageControl == FPageControl ? FLogTabPopupMenu : FSQLTabPopupMenu;
        if (menu && !menu->isEmpty())
            menu->popup(pageControl->tabBar()->mapToGlobal(at));
    });
    return pageControl;
}

void TTallowinMainViewPanel::CreateControls()
{
    // 1. No look and feel applied yet.
    FSkinApplied = false;
    QWidget *form = FHostForm;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    FWindow = new QMainWindow(form);
    // A main window is a top-level window of its own unless told otherwise: this one is embedded.
    FWindow->setWindowFlags(Qt::Widget);
    FWindow->setObjectName(QStringLiteral("MainWindow"));
    formLayout->addWidget(FWindow);

    // 2. The bar manager, its large-icon switch and font following the settings.
    FBarManager = TQeltBarManager::FindOrCreate(FWindow);
    TTallowinSettings *settings = ApplicationSettings();
    TPropertyBinding &binder = PropertyBinder();
    if (settings) {
        // Two bindings make the switch work both ways: the settings set the bar manager, and its
        // OnLargeIconsChange carries a change made there back.
        binder.Add(settings, QStringLiteral("LargeToolbarIcons"), FBarManager, QStringLiteral("LargeIcons"));
        binder.Add(FBarManager, QStringLiteral("LargeIcons"), settings, QStringLiteral("LargeToolbarIcons"),
                   QStringLiteral("OnLargeIconsChange"));
        binder.Add(settings, QStringLiteral("ApplicationFont"), form, QStringLiteral("font"));
        binder.Add(settings, QStringLiteral("ApplicationFont"), FBarManager, QStringLiteral("Font"));
    }

    // 3. The status bar with its three panels.
    FStatusBar = new TQeltStatusBar;
    FStatusBar->setObjectName(QStringLiteral("StatusBar"));
    FStatusBar->SetParentFont(true);
    // The order counts: the status properties read and write these as panels 0, 1 and 2.
    for (const char *name : {"QueryStatus", "RecordNumberStatus", "RowsAffectedStatus"})
        FStatusBar->AddPanel()->setObjectName(QString::fromLatin1(name));

    // 4. and 5. The header panel with the database, item, file and driver labels.
    FHeaderPanel = FBarManager->AddToolBar(QStringLiteral("HeaderPanel"), QStringLiteral("Header panel"), 2);
    FHeaderPanel->setMovable(false);
    // Keeps the user from hiding the header through the toolbar's own show and hide action.
    FHeaderPanel->toggleViewAction()->setEnabled(false);
    const auto addLabel = [this](const QString &name) {
        auto *label = new QLabel(FHeaderPanel);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(4, 0, 4, 0);
        return label;
    };
    FDatabaseLabel = addLabel(QStringLiteral("DatabaseLabel"));
    FItemLabel = addLabel(QStringLiteral("ItemLabel"));
    FFileLabel = addLabel(QStringLiteral("FileLabel"));
    FDriverLabel = addLabel(QStringLiteral("DriverLabel"));
    FHeaderPanel->addWidget(FDatabaseLabel);
    FHeaderPanel->addWidget(FItemLabel);
    FHeaderPanel->addWidget(FFileLabel);
    auto *spacer = new QWidget(FHeaderPanel);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    FHeaderPanel->addWidget(spacer);
    FHeaderPanel->addWidget(FDriverLabel);

    // 6. The tree's popup menu.
    FTreePopupMenu = new QMenu(form);
    FTreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    if (settings)
        binder.Add(settings, QStringLiteral("MenuFont"), FTreePopupMenu, QStringLiteral("font"));

    // 7. and 8. The tree and its splitter.
    auto *central = new QWidget(FWindow);
    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    FSplitter = new QSplitter(Qt::Horizontal, central);
    FSplitter->setObjectName(QStringLiteral("LeftSplitter"));
    FSplitter->setChildrenCollapsible(false);
    FTreeView = new TQeltTreeList(FSplitter);
    FTreeView->setObjectName(QStringLiteral("TreeView"));
    FTreeModel = new QStandardItemModel(FTreeView);
    FTreeView->setModel(FTreeModel);
    FTreeView->setHeaderHidden(true);
    FTreeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTreeView->setSortingEnabled(false);
    FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    FTreeView->setIconSize(QSize(SmallIconSize(), SmallIconSize()));
    // Drops arrive at the viewport, so it must accept them, and the filter there handles presses,
    // moves and drops before the tree does.
    FTreeView->viewport()->setAcceptDrops(true);
    FTreeView->viewport()->installEventFilter(this);
    connect(FTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!FTreePopupMenu->isEmpty())
            FTreePopupMenu->popup(FTreeView->viewport()->mapToGlobal(at));
    });
    // setModel gives the view a new selection model, so these connections must come after it.
    connect(FTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { TreeCurrentChanged(current); });
    connect(FTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() {
        // The selection list is rebuilt at once, while its announcement waits for the deferred
        // call.
        RebuildSelection();
        DeferSelectionNotifications();
    });
    connect(FSplitter, &QSplitter::splitterMoved, this, [this]() { UpdateMinimumSize(); });

    // 9. The log-tab popup and the main page control.
    FLogTabPopupMenu = new QMenu(form);
    FLogTabPopupMenu->setObjectName(QStringLiteral("LogTabPopupMenu"));
    FPageControl = NewPageControl(FSplitter, true);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FSplitter->addWidget(FTreeView);
    FSplitter->addWidget(FPageControl);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setSizes({250, 800});
    centralLayout->addWidget(FSplitter, 1);
    centralLayout->addWidget(FStatusBar);
    FWindow->setCentralWidget(central);

    // 11. The shared popup menus.
    const auto popup = [this, settings, &binder](const QString &name) {
        auto *menu = new QMenu(FHostForm);
        menu->setObjectName(name);
        if (settings)
            binder.Add(settings, QStringLiteral("MenuFont"), menu, QStringLiteral("font"));
        return menu;
    };
    FTextPopupMenu = popup(QStringLiteral("TextPopupMenu"));
    FMainDataPopupMenu = popup(QStringLiteral("MainDataPopupMenu"));
    FDataPopupMenu = popup(QStringLiteral("DataPopupMenu"));
    FSQLTabPopupMenu = popup(QStringLiteral("SQLTabPopupMenu"));
    // Both text services share one menu, so an entry added to it shows up for either of them.
    FTextPopup.Menu = FTextPopupMenu;
    FQeltTextPopup.Menu = FTextPopupMenu;
    FDataPopup.Menu = FDataPopupMenu;
    FMainDataPopup.Menu = FMainDataPopupMenu;

    // 12. The timers.
    FSplashTimer = new QTimer(this);
    FSplashTimer->setInterval(1000);
    FSplashTimer->setSingleShot(true);
    connect(FSplashTimer, &QTimer::timeout, this,
            []() { CloseSplashScreen(QStringLiteral("TTallowinMainViewPanel.SplashTimerTimer")); });
    FStatusTimer = new QTimer(this);
    // Repeats until StatusTimerTimer stops it; DoProgress is what starts it.
    FStatusTimer->setInterval(100);
    connect(FStatusTimer, &QTimer::timeout, this, &TTallowinMainViewPanel::StatusTimerTimer);

    // 13. The header's and the status bar's font.
    if (settings) {
        binder.Add(settings, QStringLiteral("ApplicationFont"), FHeaderPanel, QStringLiteral("font"));
        binder.Add(settings, QStringLiteral("ApplicationFont"), FStatusBar, QStringLiteral("font"));
    }
}

// --- events -------------------------------------------------------------------------------------

bool TTallowinMainViewPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // The form's events are watched but not consumed: this branch returns false, so the form still
    // handles them itself.
    if (watched == FHostForm) {
        // A form that is hidden and shown again must not run FormShow twice; that would add
        // further theme boxes and restore the saved layout over the user's current one.
        if (type == QEvent::Show && !FShown) {
            FShown = true;
            FormShow();
        } else if (type == QEvent::Resize) {
            UpdateLabels();
            UpdateStatusPanelWidths();
        } else if (type == QEvent::Close) {
            // Saved before OnViewClose is raised, so what its handler does to the tabs or the tree
            // cannot get into the saved layout.
            SaveLayout();
            FOnViewClose(this);
        } else if ((type == QEvent::ApplicationPaletteChange || type == QEvent::ThemeChange) && !FApplyingPalette) {
            // The desktop's palette or colour scheme changed: the counterpart of the system's
            // colour-set message.
            SystemThemeChanged();
        }
        return false;
    }
    if (FTreeView && watched == FTreeView->viewport()) {
        switch (type) {
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                FTreePress = mouse->position().toPoint();
            break;
        }
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint pressAt = FTreePress;
            if ((mouse->buttons() & Qt::LeftButton) && mouse->position().toPoint().x() != pressAt.x() &&
                mouse->position().toPoint().y() != pressAt.y() && CanDragFocusedNode()) {
                auto *drag = new QDrag(FTreeView);
                auto *data = new QMimeData;
                data->setData(QString::fromLatin1(TreeDragFormat), QByteArray("1"));
                drag->setMimeData(data);
                // exec runs its own event loop and returns after the drop, so a drop on the tree
                // is handled by the Drop case inside this call.
                drag->exec(Qt::CopyAction);
                return true;
            }
            break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
                return true;
            }
            // A tree drag is taken over another database's nodes and refused over its own: with
            // the focus under the first top-level node, nodes under the second accept and nodes
            // under the first do not. Empty space accepts too, but a drop there copies nothing.
            bool accept = drag->source() == FTreeView && CanDragFocusedNode();
            if (accept) {
                const QModelIndex at = FTreeView->indexAt(drag->position().toPoint());
                if (at.isValid()) {
                    QStandardItem *focused = FTreeModel->itemFromIndex(FTreeView->currentIndex());
                    accept = TopLevelOf(FTreeModel->itemFromIndex(at)) != TopLevelOf(focused);
                }
            }
            if (accept)
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps the tree's own drag handling out, so it cannot override this
            // answer.
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls()) {
                QStringList files;
                // A URL that is not a local file is left out; if none remains, DropFiles raises no
                // event.
                for (const QUrl &url : drop->mimeData()->urls()) {
                    if (url.isLocalFile())
                        files.append(url.toLocalFile());
                }
                DropFiles(files);
                drop->acceptProposedAction();
                return true;
            }
            if (drop->source() == FTreeView) {
                QStandardItem *dragged = FTreeModel->itemFromIndex(FTreeView->currentIndex());
                const QModelIndex at = FTreeView->indexAt(drop->position().toPoint());
                if (at.isValid())
                    DropSelectionOn(FTreeModel->itemFromIndex(at));
                // The tree never moves nodes itself: the dragged node keeps the focus.
                if (dragged)
                    FTreeView->setCurrentIndex(dragged->index());
                FTreeView->scrollTo(FTreeView->currentIndex());
                drop->acceptProposedAction();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    // Tab strips: the press records the tab under the mouse; changing pages is refused while the
    // interface is disabled, except to pages whose Tag is 1.
    if (auto *tabBar = qobject_cast<QTabBar *>(watched); tabBar && type == QEvent::MouseButtonPress) {
        auto *pageControl = qobject_cast<TQeltPageControl *>(tabBar->parentWidget());
        const int index = tabBar->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (pageControl) {
            // tabAt gives -1 for a press beside the tabs, and then no tab is recorded.
            SetLastPopupTab(index >= 0 ? pageControl->widget(index) : nullptr);
            // Swallowing the press keeps the tab bar from switching to the refused page.
            if (index >= 0 && !PageChanging(pageControl, index))
                return true;
        }
    }
    return TNotifyPropertyChanged::eventFilter(watched, event);
}

void TTallowinMainViewPanel::FormShow()
{
    // 2. The theme box and the toolbars' visibility.
    CreateThemeBox();
    // 3. The recent-file lists.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        // Turns a pointer to one of the panel's events into the callback a recent-file list wants.
        // The event is read when a file is picked, so a handler bound later still gets it.
        const auto pick = [this](TFileEvent TTallowinMainViewPanel::*event) {
            return [this, event](const QString &fileName) { (this->*event)(this, fileName); };
        };
        const auto attach = [&](QObject *component, const char *suffix, const char *list,
                                TFileEvent TTallowinMainViewPanel::*event) {
            AttachRecentFilesList(component, QString::fromLatin1(suffix), settings, QString::fromLatin1(list),
                                  pick(event));
        };
        attach(FBarManager, "_miFileReopen", "RecentDatabases", &TTallowinMainViewPanel::FOnOpenRecentDatabase);
        attach(FTreePopupMenu, "_miFileReopen", "RecentDatabases", &TTallowinMainViewPanel::FOnOpenRecentDatabase);
        attach(FBarManager, "_miOpenRecentSQLScript", "RecentSQLScripts",
               &TTallowinMainViewPanel::FOnOpenRecentSQLScript);
        attach(FSQLTabPopupMenu, "_miOpenRecentSQLScript", "RecentSQLScripts",
               &TTallowinMainViewPanel::FOnOpenRecentSQLScript);
        attach(FBarManager, "_miOpenRecentScript", "RecentScripts", &TTallowinMainViewPanel::FOnOpenRecentScript);
    }
    // 4. The header panel goes to its own row below the toolbars.
    FWindow->removeToolBar(FHeaderPanel);
    FWindow->addToolBarBreak(Qt::TopToolBarArea);
    FWindow->addToolBar(Qt::TopToolBarArea, FHeaderPanel);
    // removeToolBar hides the bar as well, so it must be shown again.
    FHeaderPanel->show();
    // 5. to 7.
    FAfterInitialization(this);
    // Runs between the two events: tabs and nodes added by the first one's handler are there to be
    // restored, and the second one's handler finds the restored layout.
    RestoreLayout();
    FAfterLoadSettings(this);
    // 8. The splash goes a second after the window has shown.
    FSplashTimer->start();
    // 9.
    UpdateLabels();
    UpdateStatusPanelWidths();
    UpdateMetrics();
}

void TTallowinMainViewPanel::CreateThemeBox()
{
    TTallowinSettings *settings = ApplicationSettings();
    const auto makeBox = [settings](QWidget *parent) {
        auto *box = new TQeltComboBox(parent);
        box->setObjectName(QStringLiteral("StylesCombo"));
        box->SetStyle(TQeltComboBox::TComboBoxStyle::csDropDownList);
        box->SetItems({QStringLiteral("Light"), QStringLiteral("Dark"), QStringLiteral("System")});
        box->SetDropDownCount(16);
        box->setToolTip(QStringLiteral("Theme"));
        box->setAccessibleName(QStringLiteral("Theme"));
        if (settings) {
            // The current mode is filled in before the bindings are made, so it is not reported
            // back as a change by the user.
            box->SetText(settings->ThemeMode());
            // Box to settings runs on OnChange. The second binding brings a mode set elsewhere,
            // for example in the other theme box, into this one.
            PropertyBinder().Add(box, QStringLiteral("Text"), settings, QStringLiteral("ThemeMode"),
                                 QStringLiteral("OnChange"));
            PropertyBinder().Add(settings, QStringLiteral("ThemeMode"), box, QStringLiteral("Text"));
        }
        return box;
    };
    // The loop leaves lastToolbar at the final toolbar in the bar manager's order, the header
    // panel excepted. Without such a toolbar there can be just the box in the menu bar.
    std::vector<QWidget *> bars = FBarManager->Bars();
    QToolBar *lastToolbar = nullptr;
    for (QWidget *bar : bars) {
        if (auto *toolbar = qobject_cast<QToolBar *>(bar); toolbar && toolbar != FHeaderPanel)
            lastToolbar = toolbar;
    }
    if (lastToolbar) {
        auto *holder = new QWidget(lastToolbar);
        auto *layout = new QHBoxLayout(holder);
        layout->setContentsMargins(8, 0, 2, 0);
        layout->addWidget(new QLabel(QStringLiteral("Theme"), holder));
        FStylesCombo = makeBox(holder);
        layout->addWidget(FStylesCombo);
        lastToolbar->addWidget(holder);
    }
    if (auto *menuBar = qobject_cast<QMenuBar *>(FBarManager->FindBar(QStringLiteral("bar_MainMenu")))) {
        FStylesComboMenuBar = makeBox(menuBar);
        menuBar->setCornerWidget(FStylesComboMenuBar, Qt::TopRightCorner);
    }
    if (settings)
        PropertyBinder().Add(settings, QStringLiteral("ShowToolbar"), this, QStringLiteral("ToolbarShown"));
    // The box in the menu bar stands in while the toolbar with the other one is hidden.
    if (FStylesComboMenuBar)
        FStylesComboMenuBar->setVisible(!FToolbarShown);
}

void TTallowinMainViewPanel::SetToolbarShown(bool value)
{
    if (FToolbarShown == value)
        return;
    FToolbarShown = value;
    if (FStylesComboMenuBar)
        FStylesComboMenuBar->setVisible(!value);
    // Toolbars that have just become visible need a layout pass before their positions can be
    // compared, so the check is deferred.
    if (value)
        FAsync->DoLater(FAlignToolbars, TTaskOption::toIfNotQueued);
}

void TTallowinMainViewPanel::AlignToolbars()
{
    // The toolbars of the first row, in the bar manager's order; a gap left by a user who dragged
    // one apart puts them back side by side.
    std::vector<QToolBar *> row;
    for (QWidget *bar : FBarManager->Bars()) {
        auto *toolbar = qobject_cast<QToolBar *>(bar);
        if (toolbar && toolbar != FHeaderPanel && toolbar->isVisible())
            row.push_back(toolbar);
    }
    bool aligned = true;
    for (size_t i = 1; i < row.size() && aligned; ++i) {
        const QRect previous = row[i - 1]->geometry();
        const QRect current = row[i]->geometry();
        // QRect's right is left + width - 1, so a bar at 0 that is 200 wide ends at 199 and its
        // neighbour must start at 200. A bar with a different top stands in another row and is not
        // held against its predecessor.
        aligned = current.top() != previous.top() || current.left() == previous.right() + 1;
    }
    if (aligned)
        return;
    for (QToolBar *toolbar : row) {
        // Taking the toolbars out and adding them again in order closes the gaps.
        FWindow->removeToolBar(toolbar);
        FWindow->addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->show();
    }
    // The header goes back last, behind a new break, so that it keeps a row of its own below the
    // toolbars just added.
    FWindow->removeToolBar(FHeaderPanel);
    FWindow->addToolBarBreak(Qt::TopToolBarArea);
    FWindow->addToolBar(Qt::TopToolBarArea, FHeaderPanel);
    FHeaderPanel->show();
}

// --- layout, header and status ------------------------------------------------------------------

void TTallowinMainViewPanel::UpdateStatusPanelWidths()
{
    const int count = FStatusBar->PanelCount();
    if (count == 0)
        return;
    // Whole-number division: 1000 pixels over 3 panels give 333 each, with 1 left over.
    const int width = FStatusBar->width() / count;
    for (int i = 0; i < count; ++i) {
        FStatusBar->Panel(i)->SetPanelWidth(width);
        FStatusBar->Panel(i)->setFixedWidth(width);
    }
}

void TTallowinMainViewPanel::UpdateLabels()
{
    if (!FHostForm)
        return;
    for (QLabel *label : {FDatabaseLabel, FItemLabel, FDriverLabel})
        label->setFixedWidth(LabelWidth(label));
    const QMargins margins = FFileLabel->contentsMargins();
    // What the other labels leave for the path: a form 1000 wide with labels of 100, 80 and 60,
    // the fixed 32 and this label's 4 + 4 + 5 leaves 715.
    const int room = FHostForm->width() - LabelWidth(FDatabaseLabel) - LabelWidth(FItemLabel) -
                     LabelWidth(FDriverLabel) - 32 - margins.left() - margins.right() - 5;
    const QFontMetrics metrics = FHostForm->fontMetrics();
    // The full path stays in FFileDescription, so a resize shortens from it again and not from a
    // text already cut. Growing the window brings folders back.
    FFileLabel->setText(ShortenPathToWidth(
        FFileDescription, QLatin1Char('/'), [&metrics](const QString &text) { return metrics.horizontalAdvance(text); },
        0, room));
    FFileLabel->setToolTip(FFileDescription);
}

void TTallowinMainViewPanel::UpdateMetrics()
{
    const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>();
    if (guide) {
        FStatusBar->setFixedHeight(guide->GetTextLabelHeight() +
                                   2 * guide->GetSpacingSmallestSpaceBetweenControlsVert());
        FSplitter->setHandleWidth(std::max(1, guide->GetDefaultSplitterWidth()));
    }
    const QFontMetrics metrics = FHostForm->fontMetrics();
    int widest = 0;
    for (const char *mode : {"Light", "Dark", "System"})
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(mode)));
    // Room for the longest mode, four letters M and a scroll bar: 50 + 40 + 16 would give 106.
    const int boxWidth = widest + metrics.horizontalAdvance(QStringLiteral("MMMM")) +
                         qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The boxes do not exist yet at the constructor's call, which is why FormShow calls this
    // method again.
    for (TQeltComboBox *box : {FStylesCombo, FStylesComboMenuBar}) {
        if (box)
            box->setFixedWidth(boxWidth);
    }
    UpdateMinimumSize();
}

void TTallowinMainViewPanel::UpdateMinimumSize()
{
    auto *form = qobject_cast<QWidget *>(FHostForm.data());
    if (!form || !FTreeView)
        return;
    int barsWidth = 0;
    const QFontMetrics metrics = form->fontMetrics();
    for (QWidget *bar : FBarManager->Bars()) {
        if (bar->objectName() == QLatin1String("bar_MainMenu"))
            continue;
        for (QAction *action : bar->actions()) {
            // The & that marks a shortcut letter is not drawn, so it is removed before measuring.
            if (action->isVisible())
                barsWidth += metrics.horizontalAdvance(QString(action->text()).remove(QLatin1Char('&'))) +
                             metrics.horizontalAdvance(QStringLiteral("MM"));
        }
    }
    int units = 4;
    if (const std::shared_ptr<IUxGuide> guide = GetService<IUxGuide>())
        units = guide->GetHorzBaseUnits();
    // The 68 grows with the guide's base units: 4 units leave it at 68 and 6 make it 102.
    const int treeWidth = MulDiv(68, units, 4) + FTreeView->width() + FSplitter->handleWidth();
    // The bars wrap in Qt, so their sum is only a lower bound for one screen width.
    const int minimum = std::min(std::max(barsWidth, treeWidth), 1024);
    // The cap of 1024 takes effect here: bars of 1500 and a tree part of 400 give 1024, not 1500.
    form->setMinimumWidth(minimum);
}

QString TTallowinMainViewPanel::QueryStatus() const
{
    return FStatusBar->Panel(0)->text();
}

void TTallowinMainViewPanel::SetQueryStatus(const QString &value)
{
    // DoProgress writes to the same panel, so a later progress message replaces this text.
    FStatusBar->Panel(0)->setText(value);
}

QString TTallowinMainViewPanel::RecordNumberStatus() const
{
    return FStatusBar->Panel(1)->text();
}

void TTallowinMainViewPanel::SetRecordNumberStatus(const QString &value)
{
    FStatusBar->Panel(1)->setText(value);
}

QString TTallowinMainViewPanel::RowsAffectedStatus() const
{
    return FStatusBar->Panel(2)->text();
}

void TTallowinMainViewPanel::SetRowsAffectedStatus(const QString &value)
{
    FStatusBar->Panel(2)->setText(value);
}

QString TTallowinMainViewPanel::DatabaseLabelCaption() const
{
    return FDatabaseLabel->text();
}

void TTallowinMainViewPanel::SetDatabaseLabelCaption(const QString &value)
{
    if (FDatabaseLabel->text() == value)
        return;
    FDatabaseLabel->setText(value);
    // A longer caption takes width from the file label, so the whole header is measured again.
    UpdateLabels();
}

QString TTallowinMainViewPanel::ItemLabelCaption() const
{
    return FItemLabel->text();
}

void TTallowinMainViewPanel::SetItemLabelCaption(const QString &value)
{
    if (FItemLabel->text() == value)
        return;
    // The item changes with every click in the tree: the header follows once the click is done.
    QPointer<QLabel> label = FItemLabel;
    FAsync->DoLater(TThreadProcedure([this, label, value]() {
        // The call runs later, so the label is checked through a weak pointer in case it has been
        // destroyed.
        if (!label)
            return;
        label->setText(value);
        UpdateLabels();
    }));
}

QString TTallowinMainViewPanel::DriverLabelCaption() const
{
    return FDriverLabel->text();
}

void TTallowinMainViewPanel::SetDriverLabelCaption(const QString &value)
{
    if (FDriverLabel->text() == value)
        return;
    FDriverLabel->setText(value);
    UpdateLabels();
}

void TTallowinMainViewPanel::SetFileDescription(const QString &value)
{
    if (FFileDescription == value)
        return;
    // UpdateLabels reads the field, so it is set first; the label itself may show a shortened
    // form.
    FFileDescription = value;
    UpdateLabels();
}

// --- progress -----------------------------------------------------------------------------------

void TTallowinMainViewPanel::DoProgress(const QString &message, int value, int total)
{
    const qint64 now = Ticks();
    // Counted progress is drawn when more than 100 ms have passed since the last drawing, so a
    // fast loop does not spend its time painting. A message with total 0 is drawn at once.
    if (total == 0 || now - FLastProgressUpdate > 100) {
        // Pending input is noticed, so the window counts as responsive, without being handled here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QString text = message;
        // Message Copying with value 50 and total 200 reads Copying 50 of 200, 25.00%. Multiplying
        // by 100.0 keeps the sum in floating point, so small shares do not drop to 0 and large
        // values do not overflow an int.
        if (total != 0)
            text += QStringLiteral(" %1 of %2, %3%").arg(value).arg(total).arg(value * 100.0 / total, 0, 'f', 2);
        else if (value != 0)
            text += QStringLiteral(" %1").arg(value);
        FStatusBar->Panel(0)->setText(text);
        // repaint draws now; update would wait for the event loop, which the working caller may be
        // holding up.
        FStatusBar->Panel(0)->repaint();
        FLastProgressUpdate = now;
        FLastProgressText = text;
    }
    // Restarts the interval at each message, drawn or not, so a fast run of messages keeps the
    // idle check back.
    FStatusTimer->start();
}

void TTallowinMainViewPanel::StatusTimerTimer()
{
    // The timer polls: the text goes at the first tick that comes more than a second after the
    // last drawn message.
    if (Ticks() - FLastProgressUpdate > 1000) {
        // Only a progress text gives way to the idle text: what was shown since (a query's
        // timing) stays.
        if (FStatusBar->Panel(0)->text() == FLastProgressText)
            FStatusBar->Panel(0)->setText(QStringLiteral("Ready!"));
        FStatusTimer->stop();
    }
}

// --- redraw freeze ------------------------------------------------------------------------------

void TTallowinMainViewPanel::BeginUIUpdate(QObject *)
{
    // Calls nest: the first one freezes the page control and the tree, the second just counts, and
    // then two ends are needed before they are painted again.
    if (FUIUpdateCount++ == 0) {
        FPageControl->setUpdatesEnabled(false);
        FTreeView->setUpdatesEnabled(false);
    }
}

void TTallowinMainViewPanel::EndUIUpdate(QObject *)
{
    // An end without a begin is ignored, so the count cannot go below 0 and upset the next pair.
    if (FUIUpdateCount == 0)
        return;
    if (--FUIUpdateCount == 0) {
        FPageControl->setUpdatesEnabled(true);
        FTreeView->setUpdatesEnabled(true);
        // Changes made while frozen were not drawn, so both parts are asked to repaint.
        FPageControl->update();
        FTreeView->viewport()->update();
    }
}

// --- containers and pages -----------------------------------------------------------------------

QObject *TTallowinMainViewPanel::CreateViewContainer()
{
    return FPageControl->AddTab(QString());
}

QObject *TTallowinMainViewPanel::CreateViewSubContainer(const QString &mainTitle)
{
    TQeltPageControl *group = nullptr;
    // Searched from the last tab back, ignoring case. A tab counts as the group when a page
    // control is its direct child, so one with the same title but other content does not end the
    // search.
    for (int i = FPageControl->count() - 1; i >= 0 && !group; --i) {
        if (FPageControl->tabText(i).compare(mainTitle, Qt::CaseInsensitive) == 0)
            group = FPageControl->widget(i)->findChild<TQeltPageControl *>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (!group) {
        TQeltTabSheet *sheet = FPageControl->AddTab(mainTitle);
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        group = NewPageControl(sheet, false);
        group->setObjectName(QStringLiteral("SubPageControl"));
        layout->addWidget(group);
    }
    return group->AddTab(QString());
}

bool TTallowinMainViewPanel::PageChanging(TQeltPageControl *pageControl, int index) const
{
    // The index and the Tag matter just while the interface is disabled; an index without a page
    // is then refused.
    if (!FDisableUI)
        return true;
    QWidget *page = pageControl->widget(index);
    return page && page->property("Tag").toInt() == 1;
}

void TTallowinMainViewPanel::PageChanged(TQeltPageControl *pageControl)
{
    QWidget *page = pageControl->currentWidget();
    if (!page)
        return;
    const QList<QWidget *> children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // A tab can become current before a view has been placed in it, and then there is nothing to
    // select.
    if (children.isEmpty())
        return;
    if (auto *view = qobject_cast<TViewPanel *>(children.first())) {
        view->SetSelected(true);
        // findChild gives null for a view without a grid, which clears the current grid and its
        // data set.
        SetCurrentGrid(view->findChild<TQeltDBGrid *>());
    } else if (auto *inner = qobject_cast<TQeltPageControl *>(children.first())) {
        // The page holds a tab group, so the group's own current page is handled in the same way.
        PageChanged(inner);
    }
}

void TTallowinMainViewPanel::ViewModelClose(QObject *)
{
    if (FHostForm)
        FHostForm->close();
}

void TTallowinMainViewPanel::ViewTreePanel(QObject *)
{
    // Widens a tree narrower than 200 and leaves a wider one as it is: 120 becomes 200 and 350
    // stays.
    SetTreeWidth(std::max(TreeWidth(), 200));
    FTreeView->setFocus();
}

int TTallowinMainViewPanel::TreeWidth() const
{
    const QList<int> sizes = FSplitter->sizes();
    return sizes.isEmpty() ? FTreeView->width() : sizes.first();
}

void TTallowinMainViewPanel::SetTreeWidth(int value)
{
    QList<int> sizes = FSplitter->sizes();
    if (sizes.size() < 2)
        return;
    // Both sizes come out of one total, the larger of their sum and the splitter's width without
    // its handle. With 1000 in all, a tree of 250 leaves 750 for the pages and one of 1200 leaves
    // 0 instead of a negative size.
    const int total = std::max(sizes[0] + sizes[1], FSplitter->width() - FSplitter->handleWidth());
    sizes[0] = value;
    sizes[1] = std::max(0, total - value);
    FSplitter->setSizes(sizes);
}

void TTallowinMainViewPanel::SetDisableUI(bool value)
{
    if (FDisableUI == value)
        return;
    FDisableUI = value;
    // The focus must be read before the tree is disabled, because disabling a widget takes its
    // focus away.
    if (value)
        FTreeLostFocusToDisabling = FTreeView->hasFocus();
    FTreeView->setEnabled(!value);
    if (!value && FTreeLostFocusToDisabling) {
        FTreeLostFocusToDisabling = false;
        QWidget *focused = QApplication::focusWidget();
        // The focus returns to the tree when nothing or the form itself has it; a control the user
        // has moved to in the meantime keeps it.
        if (FTreeView->isVisible() && (!focused || focused == FHostForm))
            FTreeView->setFocus();
    }
}

void TTallowinMainViewPanel::SetLastPopupTab(QObject *value)
{
    if (FLastPopupTab == value)
        return;
    FLastPopupTab = value;
    NotifyPropertyChanged(QStringLiteral("LastPopupTab"));
}

// --- focus tracking -----------------------------------------------------------------------------

void TTallowinMainViewPanel::FocusChanged(QWidget *, QWidget *now)
{
    // There is no focus widget while, for example, another application is in front; the last
    // control then stays the active one.
    if (!now || FActiveControl == now)
        return;
    SetActiveControl(now);
    // Climbs from the focused widget to the grid around it. Outside a grid the loop ends without a
    // change, so the last grid and its data set stay current while the user is in another control.
    for (QWidget *widget = now; widget; widget = widget->parentWidget()) {
        if (auto *grid = qobject_cast<TQeltDBGrid *>(widget)) {
            SetCurrentGrid(grid);
            // Focus on the grid, its view or the viewport is navigation; a deeper child, such as a
            // cell's editor, counts as editing.
            SetIsGridEditing(now != grid && now != grid->View() && now != grid->View()->viewport());
            break;
        }
    }
}

void TTallowinMainViewPanel::SetActiveControl(QObject *value)
{
    if (FActiveControl == value)
        return;
    FActiveControl = value;
    NotifyPropertyChanged(QStringLiteral("ActiveControl"));
}

void TTallowinMainViewPanel::SetCurrentGrid(QObject *value)
{
    if (FCurrentGrid == value)
        return;
    FCurrentGrid = value;
    auto *grid = qobject_cast<TQeltDBGrid *>(value);
    // The data set is updated before CurrentGrid is announced, so listeners to either property see
    // a matching pair.
    SetCurrentDataSet(grid ? grid->DataSet() : nullptr);
    // The shared data menu is attached once per grid: the policy and the property both mark a grid
    // already handled. A grid that came with a custom menu of its own is left alone.
    if (grid && grid->contextMenuPolicy() != Qt::CustomContextMenu && !grid->property("TallowinPopup").isValid()) {
        grid->setProperty("TallowinPopup", true);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The connection lives with the grid and may outlast the menu, hence the weak pointer.
        QPointer<QMenu> menu = FDataPopupMenu;
        connect(grid, &QWidget::customContextMenuRequested, grid, [menu, grid](const QPoint &at) {
            if (menu && !menu->isEmpty())
                menu->popup(grid->mapToGlobal(at));
        });
    }
    UpdateMarkedBox();
    NotifyPropertyChanged(QStringLiteral("CurrentGrid"));
}

void TTallowinMainViewPanel::SetCurrentDataSet(QObject *value)
{
    if (FCurrentDataSet == value)
        return;
    FCurrentDataSet = value;
    NotifyPropertyChanged(QStringLiteral("CurrentDataSet"));
}

void TTallowinMainViewPanel::SetIsGridEditing(bool value)
{
    if (FIsGridEditing == value)
        return;
    FIsGridEditing = value;
    NotifyPropertyChanged(QStringLiteral("IsGridEditing"));
}

void TTallowinMainViewPanel::UpdateMarkedBox()
{
    QGroupBox *box = nullptr;
    if (auto *grid = qobject_cast<QWidget *>(FCurrentGrid.data())) {
        // Looks for a group box around the grid but stops at the view panel, so a box outside the
        // view is not marked.
        for (QWidget *parent = grid->parentWidget(); parent && !qobject_cast<TViewPanel *>(parent);
             parent = parent->parentWidget()) {
            if ((box = qobject_cast<QGroupBox *>(parent)))
                break;
        }
    }
    if (box == FMarkedBox)
        return;
    // An empty palette drops the colours set here before, and the old box takes the inherited ones
    // again.
    if (FMarkedBox)
        FMarkedBox->setPalette(QPalette());
    FMarkedBox = box;
    if (box) {
        QPalette palette = box->palette();
        QColor highlight = palette.color(QPalette::Highlight);
        if (IsDarkColor(palette.color(QPalette::Base))) {
            // On a dark base the highlight is mixed with white to stand out: alpha is about 0.63,
            // so a channel of 0.2 becomes 0.2 * 0.63 + 0.37, about 0.50.
            const double alpha = 160.0 / 255.0;
            highlight =
                QColor::fromRgbF(highlight.redF() * alpha + (1 - alpha), highlight.greenF() * alpha + (1 - alpha),
                                 highlight.blueF() * alpha + (1 - alpha));
        }
        palette.setColor(QPalette::WindowText, highlight);
        box->setPalette(palette);
    }
}

// --- look and feel ------------------------------------------------------------------------------

void TTallowinMainViewPanel::SetLookAndFeel(const QString &value)
{
    FLookAndFeel = value;
    // The first value is applied at once. Later ones are deferred, and several in a row can end in
    // one pass with the last value, because FLookAndFeel is read when the call runs.
    if (!FSkinApplied) {
        FSkinApplied = true;
        ApplyLookAndFeel();
    } else {
        FAsync->DoLater(FApplyLookAndFeel, TTaskOption::toIfNotQueued);
    }
}

void TTallowinMainViewPanel::ApplyLookAndFeel()
{
    if (FLookAndFeel.isEmpty())
        return;
    // Setting the palette sends the form a palette change event too. The flag makes eventFilter
    // ignore it; otherwise the program's own change would be taken for the desktop's and reported
    // to the settings.
    FApplyingPalette = true;
    const auto done = qScopeGuard([this]() { FApplyingPalette = false; });
    // The desktop's palette is remembered before ours replaces it.
    ReadSystemAppsTheme();
    const bool native = FLookAndFeel.compare(QLatin1String("Native"), Qt::CaseInsensitive) == 0;
    bool ownSkin = false;
    if (native) {
        const QStringList keys = QStyleFactory::keys();
        const QString desktopStyle = keys.isEmpty() ? QStringLiteral("Fusion") : keys.first();
        QApplication::setStyle(QStyleFactory::create(desktopStyle));
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        const QString skin = IsDarkSkin(FLookAndFeel) ? QStringLiteral("DeepBlack") : QStringLiteral("DeepWhite");
        // The palette is set after the style, because a new style can bring its own standard
        // palette with it.
        QApplication::setPalette(SkinPalette(skin));
        ownSkin = true;
    }
    // The own skins round the corners of the tree and the tabs.
    TQeltTreeList::SetCornerRadiusHook([ownSkin]() { return ownSkin ? 4 : 0; });
    SetTabCornerRadius(ownSkin ? 4 : 0);
    for (TQeltComboBox *box : {FStylesCombo, FStylesComboMenuBar}) {
        if (box)
            if (TTallowinSettings *settings = ApplicationSettings())
                box->SetText(settings->ThemeMode());
    }
    // A form whose Tag is 9999 keeps its own light palette (it set it explicitly). The marked
    // box takes the new highlight.
    if (FMarkedBox)
        FMarkedBox->setPalette(QPalette());
    // UpdateMarkedBox returns early when the box is unchanged, so the field is cleared to make it
    // colour the box afresh from the new palette.
    FMarkedBox = nullptr;
    UpdateMarkedBox();
}

void TTallowinMainViewPanel::SystemThemeChanged()
{
    // Runs after the event that announced it has been handled.
    QTimer::singleShot(0, this, []() {
        if (TTallowinSettings *settings = ApplicationSettings())
            settings->OnSystemThemeChanged();
    });
}

// --- layout save and restore --------------------------------------------------------------------

void TTallowinMainViewPanel::SaveLayout()
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    QStringList expanded;
    CollectExpanded(FTreeModel->invisibleRootItem(), expanded);
    settings->SetExpandedNodes(expanded);
    IKeyValueSettings &values = *settings;
    QStandardItem *focused = FTreeModel->itemFromIndex(FTreeView->currentIndex());
    // Stored as a path of names, since pointers mean nothing at the next start; with no focused
    // node an empty text is written.
    values.SetValues(QStringLiteral("SelectedNode"), focused ? NodePath(focused) : QString());
    values.SetValues(QStringLiteral("TreeWidth"), QString::number(TreeWidth()));
    values.SetValues(QStringLiteral("SelectedTab"), QString::number(FPageControl->currentIndex()));
    QStringList hidden;
    for (QWidget *bar : FBarManager->Bars()) {
        // isHidden is asked and not isVisible, because a bar inside a window that is not shown is
        // invisible without having been hidden itself.
        if (bar->isHidden())
            hidden.append(bar->objectName());
    }
    settings->SetHiddenToolbars(hidden);
}

void TTallowinMainViewPanel::RestoreLayout()
{
    TTallowinSettings *settings = ApplicationSettings();
    if (!settings)
        return;
    FTreeView->scrollToTop();
    // Saved paths without a matching node have no effect, so the tree has to be filled by now.
    ReExpand(FTreeModel->invisibleRootItem(), settings->ExpandedNodes());
    const IKeyValueSettings &values = *settings;
    if (QStandardItem *node = FindPath(values.GetValues(QStringLiteral("SelectedNode")))) {
        FTreeView->setCurrentIndex(node->index());
        FTreeView->scrollTo(node->index());
    }
    bool ok = false;
    const int treeWidth = values.GetValues(QStringLiteral("TreeWidth")).toInt(&ok);
    // A missing or unreadable width leaves the splitter as it is.
    if (ok)
        SetTreeWidth(treeWidth);
    int tab = values.GetValues(QStringLiteral("SelectedTab")).toInt(&ok);
    if (!ok || tab < 0)
        tab = 0;
    // A saved 5 with three tabs becomes 2; with no tabs the result is -1 and nothing is selected.
    tab = std::min(tab, FPageControl->count() - 1);
    if (tab >= 0)
        FPageControl->setCurrentIndex(tab);
    const QStringList hidden = settings->HiddenToolbars();
    for (QWidget *bar : FBarManager->Bars()) {
        const QString name = bar->objectName();
        // The main menu and the header are shown even if the saved list names them.
        const bool alwaysVisible = name == QLatin1String("bar_MainMenu") || name == QLatin1String("HeaderPanel");
        bar->setVisible(alwaysVisible || !hidden.contains(name));
    }
}

// --- tree ---------------------------------------------------------------------------------------

ITreeViewAdapter *TTallowinMainViewPanel::TreeViewAdapter() const
{
    // The property holds a plain QObject, and the cast finds the interface beside it. The result
    // is null when no object is set, when it has been destroyed or when it is no adapter.
    return dynamic_cast<ITreeViewAdapter *>(FTreeViewAdapter.data());
}

void TTallowinMainViewPanel::SetTreeViewAdapterObject(QObject *value)
{
    if (FTreeViewAdapter == value)
        return;
    static const char *const options[] = {"ShowObjectDetails", "GroupObjectsByType", "GroupObjectsByAttached",
                                          "ShowSystemTables", "ShowShadowTables"};
    // The old adapter is detached before the new one is stored, or it would go on changing a tree
    // that no longer shows it.
    if (ITreeViewAdapter *old = TreeViewAdapter()) {
        old->RemoveObserver(
            TQeltCollectionNotifyEvent::FromMethod(this, &TTallowinMainViewPanel::TreeViewAdapterNotify));
        old->SetOnTextChange(TTextChangeEvent());
        old->SetOnPaintNow(TTextChangeEvent());
        for (const char *option : options) {
            const QString name = QString::fromLatin1(option);
            if (FTreeViewAdapter->metaObject()->indexOfProperty(option) >= 0)
                PropertyBinder().Remove(FTreeViewAdapter, name, this, name);
        }
    }
    FTreeViewAdapter = value;
    ITreeViewAdapter *adapter = TreeViewAdapter();
    if (!adapter)
        return;
    // Nothing here asks for a rebuild directly; BindMainView calls RefreshTree itself once its
    // bindings stand.
    adapter->AddObserver(TQeltCollectionNotifyEvent::FromMethod(this, &TTallowinMainViewPanel::TreeViewAdapterNotify));
    adapter->SetOnTextChange(TTextChangeEvent::FromMethod(this, &TTallowinMainViewPanel::AdapterTextChange));
    adapter->SetOnPaintNow(TTextChangeEvent::FromMethod(this, &TTallowinMainViewPanel::AdapterPaintNow));
    for (const char *option : options) {
        // An adapter without the display options (a plain one) keeps the panel's.
        if (value->metaObject()->indexOfProperty(option) >= 0) {
            const QString name = QString::fromLatin1(option);
            PropertyBinder().Add(value, name, this, name);
        }
    }
}

void TTallowinMainViewPanel::SetTreeOption(bool &field, bool value)
{
    if (field == value)
        return;
    // The new value has to stand before the rebuild, and ObjectLevel reads the same grouping flags
    // to know how deep the objects lie.
    field = value;
    RefreshTree();
}

void TTallowinMainViewPanel::SetShowObjectDetails(bool value)
{
    SetTreeOption(FShowObjectDetails, value);
}

void TTallowinMainViewPanel::SetShowSystemTables(bool value)
{
    SetTreeOption(FShowSystemTables, value);
}

void TTallowinMainViewPanel::SetShowShadowTables(bool value)
{
    SetTreeOption(FShowShadowTables, value);
}

void TTallowinMainViewPanel::SetGroupObjectsByType(bool value)
{
    SetTreeOption(FGroupObjectsByType, value);
}

void TTallowinMainViewPanel::SetGroupObjectsByAttached(bool value)
{
    SetTreeOption(FGroupObjectsByAttached, value);
}

QObject *TTallowinMainViewPanel::ObjectOf(const QStandardItem *node) const
{
    return node ? node->data(ObjectRole).value<QObject *>() : nullptr;
}

int TTallowinMainViewPanel::LevelOf(const QStandardItem *node) const
{
    // A null node gives -1 and a top-level one 0, because parent is null for items directly under
    // the invisible root.
    int level = -1;
    for (const QStandardItem *at = node; at; at = at->parent())
        ++level;
    return level;
}

QStandardItem *TTallowinMainViewPanel::TopLevelOf(QStandardItem *node) const
{
    while (node && node->parent())
        node = node->parent();
    return node;
}

void TTallowinMainViewPanel::UpdateNode(QStandardItem *node, QObject *object)
{
    ITreeViewAdapter *adapter = TreeViewAdapter();
    // An adapter must be set, as it is not tested here. The node keeps a bare pointer, so it has
    // to be removed or updated when its object goes away.
    node->setData(QVariant::fromValue(object), ObjectRole);
    node->setText(adapter->GetText(object));
    const QString iconName = adapter->GetIconName(object);
    if (iconName.isEmpty()) {
        node->setIcon(QIcon());
        return;
    }
    const int size = FTreeView->iconSize().width();
    // The size is part of the key, so another icon size loads its own picture: table at 16 is
    // table_16, at 24 it is table_24.
    const QString key = iconName + QLatin1Char('_') + QString::number(size);
    int index = FTreeImageNames.indexOf(key);
    if (index < 0) {
        const QIcon icon = FBarManager->Glyph(iconName);
        if (icon.isNull()) {
            // An icon that cannot be loaded is tried again at the next fill.
            node->setIcon(QIcon());
            return;
        }
        // Names and images are two lists with matching positions, so they must grow together.
        FTreeImageNames.append(key);
        FTreeImages.append(icon);
        index = static_cast<int>(FTreeImageNames.size()) - 1;
    }
    node->setIcon(FTreeImages.at(index));
}

void TTallowinMainViewPanel::FillChildren(QStandardItem *node, QObject *object)
{
    ITreeViewAdapter *adapter = TreeViewAdapter();
    // AddObject calls back here for each child, so a branch is built depth-first and ends where
    // the adapter gives a count of 0. An adapter whose items led back to their owner would never
    // end it.
    const int count = adapter->GetItemCount(object);
    for (int i = 0; i < count; ++i)
        AddObject(node, adapter->GetItem(object, i));
}

QStandardItem *TTallowinMainViewPanel::AddObject(QStandardItem *parent, QObject *object)
{
    auto *node = new QStandardItem;
    node->setEditable(false);
    UpdateNode(node, object);
    parent->appendRow(node);
    FillChildren(node, object);
    // parent is null for a node directly under the invisible root, and such nodes open by default.
    // The row must be in the model by now, since expanding needs a valid index.
    if (!node->parent())
        FTreeView->expand(node->index());
    return node;
}

void TTallowinMainViewPanel::UpdateObject(QObject *object)
{
    QStandardItem *root = FTreeModel->invisibleRootItem();
    QStandardItem *node = nullptr;
    // Looks at the top level alone, so a notification for a deeper object changes nothing.
    for (int i = root->rowCount() - 1; i >= 0 && !node; --i) {
        if (ObjectOf(root->child(i)) == object)
            node = root->child(i);
    }
    if (!node)
        return;
    UpdateNode(node, object);
    ITreeViewAdapter *adapter = TreeViewAdapter();
    const int count = adapter->GetItemCount(object);
    // Existing children are refilled in place, surplus ones deleted, missing ones added.
    const std::function<void(QStandardItem *, QObject *, int)> refill = [&](QStandardItem *parent, QObject *owner,
                                                                            int childCount) {
        // From 5 children to 3, the first 3 are refilled and rows 3 and 4 removed; from 3 to 5,
        // the 3 are refilled and items 3 and 4 added. Nodes that stay keep their expansion, which
        // a rebuild would have to restore.
        const int common = std::min(childCount, parent->rowCount());
        for (int i = 0; i < common; ++i) {
            QObject *child = adapter->GetItem(owner, i);
            UpdateNode(parent->child(i), child);
            refill(parent->child(i), child, adapter->GetItemCount(child));
        }
        if (parent->rowCount() > childCount)
            parent->removeRows(childCount, parent->rowCount() - childCount);
        for (int i = common; i < childCount; ++i)
            AddObject(parent, adapter->GetItem(owner, i));
    };
    refill(node, object, count);
    FTreeView->expand(node->index());
}

QStandardItem *TTallowinMainViewPanel::FindNodeWhere(const std::function<bool(const QStandardItem *)> &matches) const
{
    // Depth-first from the root, parents before their children.
    const std::function<QStandardItem *(QStandardItem *)> search = [&](QStandardItem *parent) -> QStandardItem * {
        for (int i = 0; i < parent->rowCount(); ++i) {
            QStandardItem *child = parent->child(i);
            if (matches(child))
                return child;
            if (QStandardItem *inner = search(child))
                return inner;
        }
        return nullptr;
    };
    // The first match ends the search, so of two nodes with the same path the upper one is found.
    return search(FTreeModel->invisibleRootItem());
}

QStandardItem *TTallowinMainViewPanel::FindNode(const QObject *object) const
{
    // A node without an object would match null, so null is answered up front.
    if (!object)
        return nullptr;
    return FindNodeWhere([this, object](const QStandardItem *node) { return ObjectOf(node) == object; });
}

QString TTallowinMainViewPanel::NodePath(const QStandardItem *node) const
{
    ITreeViewAdapter *adapter = TreeViewAdapter();
    QStringList names;
    // Names are put in front while climbing, so a node t under main reads main,t. The path uses
    // the adapter's GetName and not the displayed text from GetText.
    for (const QStandardItem *at = node; at; at = at->parent())
        names.prepend(adapter ? adapter->GetName(ObjectOf(at)) : at->text());
    return CommaText(names);
}

void TTallowinMainViewPanel::CollectExpanded(QStandardItem *parent, QStringList &paths) const
{
    for (int i = 0; i < parent->rowCount(); ++i) {
        QStandardItem *child = parent->child(i);
        if (FTreeView->isExpanded(child->index()))
            paths.append(NodePath(child));
        // Children are visited under a collapsed node too, so their state is not lost.
        CollectExpanded(child, paths);
    }
}

void TTallowinMainViewPanel::ReExpand(QStandardItem *parent, const QStringList &paths)
{
    for (int i = 0; i < parent->rowCount(); ++i) {
        QStandardItem *child = parent->child(i);
        // Works in both directions: a node missing from the list is collapsed, even one that
        // AddObject opened by default.
        FTreeView->setExpanded(child->index(), paths.contains(NodePath(child)));
        ReExpand(child, paths);
    }
}

QStandardItem *TTallowinMainViewPanel::FindPath(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    return FindNodeWhere([this, &path](const QStandardItem *node) { return NodePath(node) == path; });
}

void TTallowinMainViewPanel::RefreshTree()
{
    ITreeViewAdapter *adapter = TreeViewAdapter();
    if (!adapter)
        return;
    Progress().DoProgress(QStringLiteral("Rebuilding tree..."), 0, 0);
    FTreeView->setUpdatesEnabled(false);
    QStringList expanded;
    // Clearing the model destroys the nodes, so the open ones are remembered by path and not by
    // pointer.
    CollectExpanded(FTreeModel->invisibleRootItem(), expanded);
    {
        // The nodes come back expanded as they were even when the rebuild fails.
        const auto reExpand = qScopeGuard([&]() {
            ReExpand(FTreeModel->invisibleRootItem(), expanded);
            if (TTallowinSettings *settings = ApplicationSettings()) {
                const IKeyValueSettings &values = *settings;
                // The focus goes to the node last saved in the settings, which need not be the one
                // focused before the rebuild.
                if (QStandardItem *node = FindPath(values.GetValues(QStringLiteral("SelectedNode")))) {
                    FTreeView->setCurrentIndex(node->index());
                    FTreeView->scrollTo(node->index());
                }
            }
            // Part of the guard too, so that an exception from the adapter does not leave the tree
            // frozen.
            FTreeView->setUpdatesEnabled(true);
        });
        FTreeModel->clear();
        // The root itself gets no node; its items become the top level.
        QObject *root = adapter->GetRoot();
        const int count = adapter->GetItemCount(root);
        for (int i = 0; i < count; ++i)
            AddObject(FTreeModel->invisibleRootItem(), adapter->GetItem(root, i));
    }
    Progress().DoProgress(QStringLiteral("Finished rebuilding tree."), 0, 0);
}

void TTallowinMainViewPanel::TreeViewAdapterNotify(QObject *, QObject *item, TQeltCollectionNotification action)
{
    if (action == TQeltCollectionNotification::qnBeginUpdate || action == TQeltCollectionNotification::qnEndUpdate)
        return;
    Progress().DoProgress(QStringLiteral("Updating tree..."), 0, 0);
    FTreeView->setUpdatesEnabled(false);
    // Removing rows can move the view's current index and with it FCurrentItem, so the item is
    // remembered before the tree changes.
    QPointer<QObject> current = FCurrentItem;
    switch (action) {
    case TQeltCollectionNotification::qnAdded:
        AddObject(FTreeModel->invisibleRootItem(), item);
        break;
    case TQeltCollectionNotification::qnRemoved:
    case TQeltCollectionNotification::qnExtracted:
        if (QStandardItem *node = FindNode(item)) {
            QStandardItem *parent = node->parent() ? node->parent() : FTreeModel->invisibleRootItem();
            parent->removeRow(node->row());
        }
        // The removed object must not be made current again below.
        if (current == item)
            current = nullptr;
        break;
    case TQeltCollectionNotification::qnModified:
        UpdateObject(item);
        FTreeView->clearSelection();
        break;
    case TQeltCollectionNotification::qnListModified:
        RefreshTree();
        break;
    default:
        break;
    }
    // Focus and selection are synchronised again.
    SetCurrentItem(nullptr);
    // SetCurrentItem returns early on an equal value, so the step through null makes it look up
    // the node and select it again even if the item is the same as before.
    SetCurrentItem(current);
    FTreeView->setUpdatesEnabled(true);
    Progress().DoProgress(QStringLiteral("Finished updating tree."), 0, 0);
}

void TTallowinMainViewPanel::AdapterTextChange(QObject *, QObject *item)
{
    if (QStandardItem *node = FindNode(item))
        UpdateNode(node, item);
}

void TTallowinMainViewPanel::AdapterPaintNow(QObject *sender, QObject *item)
{
    AdapterTextChange(sender, item);
    // Draws at once instead of at the next pass of the event loop, and limits the work to the
    // node's own rectangle.
    if (QStandardItem *node = FindNode(item))
        FTreeView->viewport()->repaint(FTreeView->visualRect(node->index()));
}

void TTallowinMainViewPanel::TreeCurrentChanged(const QModelIndex &current)
{
    // An invalid index, as after clearing the current one, becomes a null item.
    SetCurrentItem(ObjectOf(FTreeModel->itemFromIndex(current)));
}

void TTallowinMainViewPanel::SetCurrentItem(QObject *value)
{
    if (FCurrentItem == value)
        return;
    // Stored before the view is touched: setCurrentIndex comes back through TreeCurrentChanged
    // with the same object, and the test above then ends the round trip.
    FCurrentItem = value;
    QStandardItem *node = FindNode(value);
    if (node) {
        if (FTreeView->currentIndex() != node->index())
            FTreeView->setCurrentIndex(node->index());
        FTreeView->scrollTo(node->index());
    } else {
        // An item without a node, null included, leaves the tree with neither focus nor selection.
        FTreeView->selectionModel()->clearCurrentIndex();
        FTreeView->clearSelection();
    }
    RebuildSelection();
    DeferSelectionNotifications();
}

void TTallowinMainViewPanel::RebuildSelection()
{
    FSelection->BeginUpdate();
    const auto end = qScopeGuard([this]() { FSelection->EndUpdate(); });
    FSelection->Clear();
    for (const QModelIndex &index : FTreeView->selectionModel()->selectedRows()) {
        if (QObject *object = ObjectOf(FTreeModel->itemFromIndex(index)))
            FSelection->Add(object);
    }
}

void TTallowinMainViewPanel::DeferSelectionNotifications()
{
    // One click can change the current item and the selection several times. With toIfNotQueued a
    // waiting announcement is not queued again, and it reports the state as it is when it runs.
    FAsync->DoLater(FNotifySelection, TTaskOption::toIfNotQueued);
    FAsync->DoLater(FNotifyCurrentItem, TTaskOption::toIfNotQueued);
}

int TTallowinMainViewPanel::ObjectLevel() const
{
    // Each grouping flag that is on adds a level: with neither, objects lie at 1, right under
    // their database; with both they lie at 3.
    return 1 + (FGroupObjectsByType ? 1 : 0) + (FGroupObjectsByAttached ? 1 : 0);
}

bool TTallowinMainViewPanel::CanDragFocusedNode() const
{
    QStandardItem *focused = FTreeModel->itemFromIndex(FTreeView->currentIndex());
    // A drag needs a focused object; a database, a group or a detail below an object does not
    // qualify.
    return focused && LevelOf(focused) == ObjectLevel();
}

void TTallowinMainViewPanel::DropSelectionOn(QStandardItem *target)
{
    QStandardItem *focused = FTreeModel->itemFromIndex(FTreeView->currentIndex());
    if (!target || !focused)
        return;
    QStandardItem *targetDatabase = TopLevelOf(target);
    // Without grouping the object's parent is its database, so this ends a drop on the own
    // database early. With grouping the parent is a group, and the comparison at the end catches
    // the case.
    if (targetDatabase == focused->parent())
        return;
    QList<QObject *> selection;
    const int objectLevel = ObjectLevel();
    for (const QModelIndex &index : FTreeView->selectionModel()->selectedRows()) {
        QStandardItem *node = FTreeModel->itemFromIndex(index);
        // With objects at level 2, a selected database at 0 or group at 1 is skipped, and a detail
        // at 3 climbs to its object.
        if (LevelOf(node) < objectLevel)
            continue;
        while (LevelOf(node) > objectLevel)
            node = node->parent();
        selection.append(ObjectOf(node));
    }
    QStandardItem *sourceDatabase = TopLevelOf(focused);
    // The source is the focused node's database. The objects go out through OnCopyObjects, which
    // BindMainView ties to the view model's CopyObjects.
    if (sourceDatabase != targetDatabase)
        FOnCopyObjects(this, selection, ObjectOf(sourceDatabase), ObjectOf(targetDatabase));
}

void TTallowinMainViewPanel::DropFiles(const QStringList &fileNames)
{
    // Raises one event per file, in the order given; an empty list raises none.
    for (const QString &fileName : fileNames)
        FOnDropFile(this, fileName);
}

} // namespace Tallowin
