// The main window's driver: builds every control of the main form and exposes the window's state
// to the main view model by published names; the process-wide progress sink and popup provider.
#pragma once

#include "foundation/IAsync.h"
#include "foundation/IProgress.h"
#include "foundation/TNotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "shell/ITallowinPopups.h"
#include "ui/TWindowEvents.h"
#include "ui/views/IQeltTextPopup.h"
#include "ui/views/TControlEvents.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QMainWindow;
class QMenu;
class QModelIndex;
class QSplitter;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class QToolBar;

namespace Tallowin {

class ITreeViewAdapter;
class TQeltBarManager;
class TQeltComboBox;
class TQeltDBGrid;
class TQeltPageControl;
class TQeltStatusBar;
class TQeltTabSheet;
class TQeltTreeList;

/// Shortens a path to maxWidth (as width measures it) by putting "..." + separator in place of
/// folders: mode 0 keeps the last folders, mode 1 the first ones; a drive ("C:") stays in front.
QString ShortenPathToWidth(const QString &path, QChar separator, const std::function<int(const QString &)> &width,
                           int mode, int maxWidth);

/// The one main window panel of the process (Instance()). Owned by the main form (a QObject
/// child); it builds an inner QMainWindow that fills the form and carries the menu bar, the
/// toolbars and the header panel, the schema tree with its splitter, the page control of the
/// document tabs and the three-panel status bar. While it lives it is the progress sink and the
/// provider of the shared popup menus. Main thread only.
class TTallowinMainViewPanel : public TNotifyPropertyChanged, public IProgress
{
    Q_OBJECT
    Q_PROPERTY(QObject *CurrentItem READ CurrentItem WRITE SetCurrentItem)
    Q_PROPERTY(QString FileDescription READ FileDescription WRITE SetFileDescription)
    Q_PROPERTY(QString QueryStatus READ QueryStatus WRITE SetQueryStatus)
    Q_PROPERTY(QString RecordNumberStatus READ RecordNumberStatus WRITE SetRecordNumberStatus)
    Q_PROPERTY(QString RowsAffectedStatus READ RowsAffectedStatus WRITE SetRowsAffectedStatus)
    Q_PROPERTY(QString DatabaseLabelCaption READ DatabaseLabelCaption WRITE SetDatabaseLabelCaption)
    Q_PROPERTY(QString ItemLabelCaption READ ItemLabelCaption WRITE SetItemLabelCaption)
    Q_PROPERTY(QString DriverLabelCaption READ DriverLabelCaption WRITE SetDriverLabelCaption)
    Q_PROPERTY(QObject *TreeViewAdapter READ TreeViewAdapterObject WRITE SetTreeViewAdapterObject)
    Q_PROPERTY(QString LookAndFeel READ LookAndFeel WRITE SetLookAndFeel)
    Q_PROPERTY(bool ToolbarShown READ ToolbarShown WRITE SetToolbarShown)
    Q_PROPERTY(QObject *ActiveControl READ ActiveControl WRITE SetActiveControl)
    Q_PROPERTY(QObject *CurrentGrid READ CurrentGrid WRITE SetCurrentGrid)
    Q_PROPERTY(QObject *CurrentDataSet READ CurrentDataSet WRITE SetCurrentDataSet)
    Q_PROPERTY(QObject *Selection READ Selection)
    Q_PROPERTY(bool CanCloseTabFromTab READ CanCloseTabFromTab WRITE SetCanCloseTabFromTab)
    Q_PROPERTY(bool IsGridEditing READ IsGridEditing WRITE SetIsGridEditing)
    Q_PROPERTY(Tallowin::TNotifyEvent AfterInitialization READ AfterInitialization WRITE SetAfterInitialization)
    Q_PROPERTY(Tallowin::TNotifyEvent AfterLoadSettings READ AfterLoadSettings WRITE SetAfterLoadSettings)
    Q_PROPERTY(Tallowin::TNotifyEvent OnViewClose READ OnViewClose WRITE SetOnViewClose)
    Q_PROPERTY(Tallowin::TFileEvent OnDropFile READ OnDropFile WRITE SetOnDropFile)
    Q_PROPERTY(Tallowin::TFileEvent OnOpenRecentDatabase READ OnOpenRecentDatabase WRITE SetOnOpenRecentDatabase)
    Q_PROPERTY(Tallowin::TFileEvent OnOpenRecentSQLScript READ OnOpenRecentSQLScript WRITE SetOnOpenRecentSQLScript)
    Q_PROPERTY(Tallowin::TFileEvent OnOpenRecentScript READ OnOpenRecentScript WRITE SetOnOpenRecentScript)
    Q_PROPERTY(Tallowin::TCopyObjectsEvent OnCopyObjects READ OnCopyObjects WRITE SetOnCopyObjects)
    Q_PROPERTY(bool ShowObjectDetails READ ShowObjectDetails WRITE SetShowObjectDetails)
    Q_PROPERTY(bool ShowSystemTables READ ShowSystemTables WRITE SetShowSystemTables)
    Q_PROPERTY(bool ShowShadowTables READ ShowShadowTables WRITE SetShowShadowTables)
    Q_PROPERTY(bool GroupObjectsByType READ GroupObjectsByType WRITE SetGroupObjectsByType)
    Q_PROPERTY(bool GroupObjectsByAttached READ GroupObjectsByAttached WRITE SetGroupObjectsByAttached)
    Q_PROPERTY(bool DisableUI READ DisableUI WRITE SetDisableUI)
    Q_PROPERTY(QObject *LastPopupTab READ LastPopupTab WRITE SetLastPopupTab)
public:
    /// Builds the window inside form (the main form, a TQeltForm) and becomes the live panel.
    explicit TTallowinMainViewPanel(QWidget *form);
    ~TTallowinMainViewPanel() override;

    /// The live panel; null when there is none.
    static TTallowinMainViewPanel *Instance();
    /// Registers the popup services (TTallowinTextPopupServiceFactory); once, at start-up.
    static void RegisterServices();

    QObject *CurrentItem() const { return FCurrentItem; }
    void SetCurrentItem(QObject *value);
    const QString &FileDescription() const { return FFileDescription; }
    void SetFileDescription(const QString &value);
    QString QueryStatus() const;
    void SetQueryStatus(const QString &value);
    QString RecordNumberStatus() const;
    void SetRecordNumberStatus(const QString &value);
    QString RowsAffectedStatus() const;
    void SetRowsAffectedStatus(const QString &value);
    QString DatabaseLabelCaption() const;
    void SetDatabaseLabelCaption(const QString &value);
    QString ItemLabelCaption() const;
    void SetItemLabelCaption(const QString &value);
    QString DriverLabelCaption() const;
    void SetDriverLabelCaption(const QString &value);
    ITreeViewAdapter *TreeViewAdapter() const;
    QObject *TreeViewAdapterObject() const { return FTreeViewAdapter; }
    /// value must implement ITreeViewAdapter (or be null).
    void SetTreeViewAdapterObject(QObject *value);
    const QString &LookAndFeel() const { return FLookAndFeel; }
    void SetLookAndFeel(const QString &value);
    bool ToolbarShown() const { return FToolbarShown; }
    void SetToolbarShown(bool value);
    QObject *ActiveControl() const { return FActiveControl; }
    void SetActiveControl(QObject *value);
    QObject *CurrentGrid() const { return FCurrentGrid; }
    void SetCurrentGrid(QObject *value);
    QObject *CurrentDataSet() const { return FCurrentDataSet; }
    void SetCurrentDataSet(QObject *value);
    TQeltObjectListBase *Selection() const { return FSelection; }
    bool CanCloseTabFromTab() const { return FCanCloseTabFromTab; }
    void SetCanCloseTabFromTab(bool value) { FCanCloseTabFromTab = value; }
    bool IsGridEditing() const { return FIsGridEditing; }
    void SetIsGridEditing(bool value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, AfterInitialization)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, AfterLoadSettings)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnViewClose)
    TALLOWIN_EVENT_PROPERTY(TFileEvent, OnDropFile)
    TALLOWIN_EVENT_PROPERTY(TFileEvent, OnOpenRecentDatabase)
    TALLOWIN_EVENT_PROPERTY(TFileEvent, OnOpenRecentSQLScript)
    TALLOWIN_EVENT_PROPERTY(TFileEvent, OnOpenRecentScript)
    TALLOWIN_EVENT_PROPERTY(TCopyObjectsEvent, OnCopyObjects)
    bool ShowObjectDetails() const { return FShowObjectDetails; }
    void SetShowObjectDetails(bool value);
    bool ShowSystemTables() const { return FShowSystemTables; }
    void SetShowSystemTables(bool value);
    bool ShowShadowTables() const { return FShowShadowTables; }
    void SetShowShadowTables(bool value);
    bool GroupObjectsByType() const { return FGroupObjectsByType; }
    void SetGroupObjectsByType(bool value);
    bool GroupObjectsByAttached() const { return FGroupObjectsByAttached; }
    void SetGroupObjectsByAttached(bool value);
    bool DisableUI() const { return FDisableUI; }
    void SetDisableUI(bool value);
    QObject *LastPopupTab() const { return FLastPopupTab; }
    void SetLastPopupTab(QObject *value);

    // --- controls ---
    QWidget *HostForm() const { return FHostForm; }
    QMainWindow *Window() const { return FWindow; }
    TQeltBarManager *BarManager() const { return FBarManager; }
    TQeltPageControl *PageControl() const { return FPageControl; }
    TQeltTreeList *TreeView() const { return FTreeView; }
    QStandardItemModel *TreeModel() const { return FTreeModel; }
    TQeltStatusBar *StatusBar() const { return FStatusBar; }
    QToolBar *HeaderPanel() const { return FHeaderPanel; }
    QLabel *FileLabel() const { return FFileLabel; }
    QMenu *TreePopupMenu() const { return FTreePopupMenu; }
    QMenu *TextPopupMenu() const { return FTextPopupMenu; }
    QMenu *DataPopupMenu() const { return FDataPopupMenu; }
    QMenu *MainDataPopupMenu() const { return FMainDataPopupMenu; }
    QMenu *SQLTabPopupMenu() const { return FSQLTabPopupMenu; }
    QMenu *LogTabPopupMenu() const { return FLogTabPopupMenu; }
    int TreeWidth() const;
    void SetTreeWidth(int value);
    /// The number of pending BeginUIUpdate calls.
    int UIUpdateCount() const { return FUIUpdateCount; }

    // --- operations bound by name ---
    Q_INVOKABLE QObject *CreateViewContainer();
    Q_INVOKABLE QObject *CreateViewSubContainer(const QString &mainTitle);
    Q_INVOKABLE void ViewModelClose(QObject *sender);
    Q_INVOKABLE void ViewTreePanel(QObject *sender);
    Q_INVOKABLE void BeginUIUpdate(QObject *sender);
    Q_INVOKABLE void EndUIUpdate(QObject *sender);
    Q_INVOKABLE void RefreshTree();
    void TreeViewAdapterNotify(QObject *sender, QObject *item, TQeltCollectionNotification action);

    /// The path of a node: the comma text of the adapter's names from the top level down.
    QString NodePath(const QStandardItem *node) const;
    /// The node holding object (depth-first from the root); null when none.
    QStandardItem *FindNode(const QObject *object) const;
    /// The level at which schema objects sit: 1, plus one for each grouping option.
    int ObjectLevel() const;
    /// A drop of the selected tree objects on target's database (the drag and drop of the tree).
    void DropSelectionOn(QStandardItem *target);
    /// Whether a drag may start from the focused node.
    bool CanDragFocusedNode() const;
    /// Each file dropped on the tree, in order.
    void DropFiles(const QStringList &fileNames);

    void SaveLayout();
    void RestoreLayout();
    void AlignToolbars();
    /// The form's show handler (the theme box, recent lists, the events and the layout).
    void FormShow();
    void UpdateLabels();
    void UpdateStatusPanelWidths();
    void UpdateMetrics();
    void UpdateMinimumSize();
    void ApplyLookAndFeel();
    /// The desktop changed its palette or colour scheme.
    void SystemThemeChanged();

    // --- services ---
    void DoProgress(const QString &message, int value, int total) override;
    /// The popup services this panel serves (their lifetime is the panel's).
    ITallowinTextPopup &TextPopup() { return FTextPopup; }
    IQeltTextPopup &QeltTextPopup() { return FQeltTextPopup; }
    ITallowinDataPopup &DataPopup() { return FDataPopup; }
    ITallowinMainDataPopup &MainDataPopup() { return FMainDataPopup; }

    /// The status timer's tick (public for tests that step time).
    void StatusTimerTimer();
    /// Replaces the tick source of the progress throttle (milliseconds); null restores the clock.
    static void SetTickSource(std::function<qint64()> source);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void BindSettings();
    void FocusChanged(QWidget *old, QWidget *now);
    void PageChanged(TQeltPageControl *pageControl);
    bool PageChanging(TQeltPageControl *pageControl, int index) const;
    TQeltPageControl *NewPageControl(QWidget *parent, bool withContextHandler);
    void UpdateMarkedBox();
    void DeferSelectionNotifications();
    void RebuildSelection();
    void TreeCurrentChanged(const QModelIndex &current);
    void UpdateNode(QStandardItem *node, QObject *object);
    QStandardItem *AddObject(QStandardItem *parent, QObject *object);
    void UpdateObject(QObject *object);
    void FillChildren(QStandardItem *node, QObject *object);
    void CollectExpanded(QStandardItem *parent, QStringList &paths) const;
    void ReExpand(QStandardItem *parent, const QStringList &paths);
    QStandardItem *FindPath(const QString &path) const;
    QStandardItem *FindNodeWhere(const std::function<bool(const QStandardItem *)> &matches) const;
    QStandardItem *TopLevelOf(QStandardItem *node) const;
    QObject *ObjectOf(const QStandardItem *node) const;
    int LevelOf(const QStandardItem *node) const;
    void AdapterTextChange(QObject *sender, QObject *item);
    void AdapterPaintNow(QObject *sender, QObject *item);
    void SetTreeOption(bool &field, bool value);
    void CreateThemeBox();
    qint64 Ticks() const;

    // The popup services: each shows its menu at the mouse position.
    struct TTextPopup : ITallowinTextPopup
    {
        QMenu *Menu = nullptr;
        void PopupAtCursor() override;
    };
    struct TQeltTextPopup : IQeltTextPopup
    {
        QMenu *Menu = nullptr;
        void PopupAtCursor() override;
    };
    struct TDataPopup : ITallowinDataPopup
    {
        QMenu *Menu = nullptr;
        void PopupAtCursor() override;
        QMenu *GetPopupMenu() override { return Menu; }
    };
    struct TMainDataPopup : ITallowinMainDataPopup
    {
        QMenu *Menu = nullptr;
        void PopupAtCursor() override;
        QMenu *GetPopupMenu() override { return Menu; }
    };

    std::shared_ptr<IAsync> FAsync;
    TTextPopup FTextPopup;
    TQeltTextPopup FQeltTextPopup;
    TDataPopup FDataPopup;
    TMainDataPopup FMainDataPopup;
    QPointer<QWidget> FHostForm;
    QMainWindow *FWindow = nullptr;
    TQeltBarManager *FBarManager = nullptr;
    TQeltStatusBar *FStatusBar = nullptr;
    QToolBar *FHeaderPanel = nullptr;
    QLabel *FDatabaseLabel = nullptr;
    QLabel *FItemLabel = nullptr;
    QLabel *FFileLabel = nullptr;
    QLabel *FDriverLabel = nullptr;
    QSplitter *FSplitter = nullptr;
    TQeltTreeList *FTreeView = nullptr;
    QStandardItemModel *FTreeModel = nullptr;
    TQeltPageControl *FPageControl = nullptr;
    QMenu *FTreePopupMenu = nullptr;
    QMenu *FTextPopupMenu = nullptr;
    QMenu *FDataPopupMenu = nullptr;
    QMenu *FMainDataPopupMenu = nullptr;
    QMenu *FSQLTabPopupMenu = nullptr;
    QMenu *FLogTabPopupMenu = nullptr;
    TQeltComboBox *FStylesCombo = nullptr;
    TQeltComboBox *FStylesComboMenuBar = nullptr;
    QTimer *FSplashTimer = nullptr;
    QTimer *FStatusTimer = nullptr;
    // The objects of the selected tree nodes (not owning them; a QObject child).
    TQeltObjectListBase *FSelection = nullptr;
    QPointer<QObject> FTreeViewAdapter;
    QPointer<QObject> FCurrentItem;
    QPointer<QObject> FActiveControl;
    QPointer<QObject> FCurrentGrid;
    QPointer<QObject> FCurrentDataSet;
    QPointer<QGroupBox> FMarkedBox;
    QPointer<QObject> FLastPopupTab;
    QString FFileDescription;
    QString FLookAndFeel;
    // The keys of the tree icons and the icons, in the same order.
    QStringList FTreeImageNames;
    QList<QIcon> FTreeImages;
    qint64 FLastProgressUpdate = -1000000;
    QString FLastProgressText; // what the last progress display showed
    // Where the last left-button press in the tree was.
    QPoint FTreePress;
    int FUIUpdateCount = 0;
    bool FSkinApplied = false;
    bool FCanCloseTabFromTab = false;
    bool FIsGridEditing = false;
    bool FShowObjectDetails = false;
    bool FShowSystemTables = false;
    bool FShowShadowTables = false;
    bool FGroupObjectsByType = false;
    bool FGroupObjectsByAttached = false;
    bool FDisableUI = false;
    bool FTreeLostFocusToDisabling = false;
    bool FToolbarShown = false;
    bool FShown = false;
    bool FApplyingPalette = false;
    TStoredProc FNotifySelection;
    TStoredProc FNotifyCurrentItem;
    TStoredProc FAlignToolbars;
    TStoredProc FApplyLookAndFeel;
};

} // namespace Tallowin
