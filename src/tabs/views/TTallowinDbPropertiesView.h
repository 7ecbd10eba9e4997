// The Database tab's view: the databases of the connection with their pragmas, the library's and
// the connection's pragmas, the functions, collations and modules, and the maintenance buttons.
#pragma once

#include "tabs/views/DbPropertiesButtonLayout.h"
#include "ui/TQeltAction.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TViewPanel.h"

#include <QAction>
#include <QPointer>

#include <memory>

class QMenu;

namespace Tallowin {

class TDataSource;
class TQeltGroupBox;
class TQeltPageControl;
class TQeltSplitter;
class TQeltTabSheet;
class TUxGuideNotify;

/// The database list's grid, with a Height the persisted view properties keep.
class TDbListGrid : public TQeltDBGrid
{
    Q_OBJECT
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    explicit TDbListGrid(QWidget *parent = nullptr) : TQeltDBGrid(parent) {}
    int Height() const;
    /// The height the top-aligned grid keeps.
    void SetHeight(int value);
};

/// A drop-down menu's item that shows a command (caption, enabled and visible state) and runs it
/// when triggered, inside the command boundary.
class TCommandMenuItem : public QAction
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltAction *Action READ Action WRITE SetAction)
public:
    TCommandMenuItem(const QString &caption, QObject *parent);
    TQeltAction *Action() const { return FAction.data(); }
    /// Follows the command from now on; null detaches.
    void SetAction(TQeltAction *value);

private:
    void ActionChanged(QObject *sender, const QString &propertyName);
    void ShowAction();

    QPointer<TQeltAction> FAction;
};

/// Built inside the tab's container (its owner). The active page is restored from the key/value
/// setting "DatabasePage_TabIndex" (a valid page index; anything else leaves Databases) and
/// written back when the view goes; the database list's height is a persisted view property
/// ("DbPropertiesGridHeight"). Every page change runs NotifyActivePage. The button area is laid
/// out by LayOutButtonArea on every resize, after UpdateButtonAppearance and whenever a button's
/// command changes. Main thread.
class TTallowinDbPropertiesView : public TViewPanel
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TQeltButton *IntegrityCheckButton READ IntegrityCheckButton)
    Q_PROPERTY(Tallowin::TQeltButton *VacuumButton READ VacuumButton)
    Q_PROPERTY(QAction *VacuumIntoItem READ VacuumIntoItem)
    Q_PROPERTY(Tallowin::TQeltButton *ReindexButton READ ReindexButton)
    Q_PROPERTY(Tallowin::TQeltButton *RepairButton READ RepairButton)
    Q_PROPERTY(QAction *RecoverItem READ RecoverItem)
    Q_PROPERTY(Tallowin::TQeltButton *BackupButton READ BackupButton)
    Q_PROPERTY(Tallowin::TQeltButton *RefreshButton READ RefreshButton)
    Q_PROPERTY(Tallowin::TQeltButton *ApplyButton READ ApplyButton)
    Q_PROPERTY(Tallowin::TQeltButton *CancelButton READ CancelButton)
    Q_PROPERTY(
        Tallowin::TNotifyEvent OnRoutinePageActivated READ OnRoutinePageActivated WRITE SetOnRoutinePageActivated)
    Q_PROPERTY(Tallowin::TNotifyEvent OnEditDbProperties READ OnEditDbProperties WRITE SetOnEditDbProperties)
    Q_PROPERTY(Tallowin::TNotifyEvent OnEditLibProperties READ OnEditLibProperties WRITE SetOnEditLibProperties)
public:
    enum TPage { pgDatabases, pgConnection, pgFunctions, pgCollations, pgModules, PageCount };
    static constexpr const char *PageKey = "DatabasePage_TabIndex";
    static constexpr const char *GridHeightKey = "DbPropertiesGridHeight";

    explicit TTallowinDbPropertiesView(QWidget *container);
    ~TTallowinDbPropertiesView() override;

    TDataSource *DbDataSource() const { return FDbDataSource.get(); }
    TDataSource *DbPropertiesDataSource() const { return FDbPropertiesDataSource.get(); }
    TDataSource *LibPropertiesDataSource() const { return FLibPropertiesDataSource.get(); }
    TDataSource *FunctionsDataSource() const { return FFunctionsDataSource.get(); }
    TDataSource *CollationsDataSource() const { return FCollationsDataSource.get(); }
    TDataSource *ModulesDataSource() const { return FModulesDataSource.get(); }

    TQeltButton *IntegrityCheckButton() const { return FIntegrityCheckButton; }
    TQeltButton *VacuumButton() const { return FVacuumButton; }
    TCommandMenuItem *VacuumIntoItem() const { return FVacuumIntoItem; }
    TQeltButton *ReindexButton() const { return FReindexButton; }
    TQeltButton *RepairButton() const { return FRepairButton; }
    TCommandMenuItem *RecoverItem() const { return FRecoverItem; }
    TQeltButton *BackupButton() const { return FBackupButton; }
    TQeltButton *RefreshButton() const { return FRefreshButton; }
    TQeltButton *ApplyButton() const { return FApplyButton; }
    TQeltButton *CancelButton() const { return FCancelButton; }
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnRoutinePageActivated)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnEditDbProperties)
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnEditLibProperties)

    /// The captions "Check" and "Reindex" with their hints, no images, and a new layout (also
    /// whenever a button's command changes later).
    Q_INVOKABLE void UpdateButtonAppearance();
    /// Raises OnRoutinePageActivated while Functions, Collations or Modules is active.
    Q_INVOKABLE void NotifyActivePage();

    TQeltPageControl *PageControl() const { return FPageControl; }
    TDbListGrid *DbGrid() const { return FDbGrid; }
    TQeltDBGrid *DbPropertiesGrid() const { return FDbPropertiesGrid; }
    TQeltDBGrid *LibPropertiesGrid() const { return FLibPropertiesGrid; }
    TQeltDBGrid *FunctionsGrid() const { return FFunctionsGrid; }
    TQeltDBGrid *CollationsGrid() const { return FCollationsGrid; }
    TQeltDBGrid *ModulesGrid() const { return FModulesGrid; }
    TQeltGroupBox *DbPropertiesGroupBox() const { return FDbPropertiesGroupBox; }
    TQeltGroupBox *LibPropertiesGroupBox() const { return FLibPropertiesGroupBox; }
    QWidget *BottomPanel() const { return FBottomPanel; }
    QMenu *VacuumMenu() const { return FVacuumMenu; }
    QMenu *RepairMenu() const { return FRepairMenu; }
    /// The last layout of the button area.
    const TButtonAreaLayout &ButtonLayout() const { return FButtonLayout; }
    /// Lays out the button area for the panel's current width.
    void LayoutButtons();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static void Relayout(QObject *target);
    void LayoutMargins();
    void RaiseEdit(bool databaseGrid);
    /// Read-only, the column stretching, automatic cell height and the data popup.
    void SetUpGrid(TQeltDBGrid *grid, TDataSource *source, int stretchColumn);
    TQeltDBGrid *NewGrid(QWidget *parent, TDataSource *source, int stretchColumn);
    TQeltGroupBox *NewGroupBox(QWidget *page, const QString &name, const QString &caption);
    TQeltButton *NewButton(const QString &name, const QString &caption);
    void ButtonActionChanged(QObject *sender, const QString &propertyName);
    void ApplyButtonAppearance();
    void FollowButtonActions();

    std::unique_ptr<TDataSource> FDbDataSource;
    std::unique_ptr<TDataSource> FDbPropertiesDataSource;
    std::unique_ptr<TDataSource> FLibPropertiesDataSource;
    std::unique_ptr<TDataSource> FFunctionsDataSource;
    std::unique_ptr<TDataSource> FCollationsDataSource;
    std::unique_ptr<TDataSource> FModulesDataSource;
    QWidget *FMainPanel = nullptr;
    TQeltPageControl *FPageControl = nullptr;
    TQeltTabSheet *FDatabasesTab = nullptr;
    TQeltTabSheet *FConnectionTab = nullptr;
    TQeltTabSheet *FFunctionsTab = nullptr;
    TQeltTabSheet *FCollationsTab = nullptr;
    TQeltTabSheet *FModulesTab = nullptr;
    TQeltDBGrid *FFunctionsGrid = nullptr;
    TQeltDBGrid *FCollationsGrid = nullptr;
    TQeltDBGrid *FModulesGrid = nullptr;
    TDbListGrid *FDbGrid = nullptr;
    TQeltSplitter *FHorzSplitter = nullptr;
    TQeltGroupBox *FDbPropertiesGroupBox = nullptr;
    TQeltDBGrid *FDbPropertiesGrid = nullptr;
    TQeltGroupBox *FLibPropertiesGroupBox = nullptr;
    TQeltDBGrid *FLibPropertiesGrid = nullptr;
    QWidget *FBottomPanel = nullptr;
    TQeltButton *FIntegrityCheckButton = nullptr;
    TQeltButton *FVacuumButton = nullptr;
    TQeltButton *FReindexButton = nullptr;
    TQeltButton *FRepairButton = nullptr;
    TQeltButton *FBackupButton = nullptr;
    TQeltButton *FRefreshButton = nullptr;
    TQeltButton *FApplyButton = nullptr;
    TQeltButton *FCancelButton = nullptr;
    QMenu *FVacuumMenu = nullptr;
    TCommandMenuItem *FVacuumIntoItem = nullptr;
    QMenu *FRepairMenu = nullptr;
    TCommandMenuItem *FRecoverItem = nullptr;
    std::unique_ptr<TUxGuideNotify> FUxGuideNotify;
    TButtonAreaLayout FButtonLayout;
    // The commands whose changes are followed (the buttons show their captions again on each).
    std::vector<QPointer<TQeltAction>> FFollowedActions;
    bool FAppearanceUpdated = false;
    bool FApplyingAppearance = false;
};

} // namespace Tallowin
