// Menus and toolbars built from the command model: one platform action per command, the main
// menu bar, the toolbars and popup menus of menu models, and recent-file lists under menu entries.
#pragma once

#include "foundation/TEvent.h"
#include "ui/views/IImageTools.h"
#include "ui/views/TControlEvents.h"

#include <QAction>
#include <QFont>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

namespace Tallowin {

class TQeltActionList;
class TQeltMenu;

/// The platform action of one command, with the command's property names so that bindings copy
/// Caption, Hint, Enabled, Visible and ShortCut. Triggering runs the command's execute handler
/// inside the command boundary (RunCommand). Owned by its bar manager; main thread.
class TPlatformAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ text WRITE setText)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int ShortCut READ ShortCut WRITE SetShortCut)
public:
    TPlatformAction(const QString &name, const TNotifyEvent &onExecute, QObject *parent);

    int ShortCut() const { return FShortCut; }
    void SetShortCut(int value);

private:
    TNotifyEvent FOnExecute;
    int FShortCut = 0;
};

/// Calls handler(sender) as a command boundary: an exception that leaves it goes to the
/// application's exception handler.
void RunCommand(const TNotifyEvent &handler, QObject *sender);

/// The bars of one window: the main menu bar and the toolbars in creation order, the platform
/// actions "MainActions" and the glyphs of the small icon size. LargeIcons switches the toolbars'
/// icon size; a size change made by anyone raises OnLargeIconsChange. Font is given to every bar.
/// A QObject child of the window, named "BarManager"; main thread.
class TQeltBarManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool LargeIcons READ LargeIcons WRITE SetLargeIcons)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(Tallowin::TNotifyEvent OnLargeIconsChange READ OnLargeIconsChange WRITE SetOnLargeIconsChange)
public:
    explicit TQeltBarManager(QMainWindow *window);

    /// The window's bar manager, created when it has none.
    static TQeltBarManager *FindOrCreate(QMainWindow *window);

    QMainWindow *Window() const { return FWindow; }
    bool LargeIcons() const { return FLargeIcons; }
    void SetLargeIcons(bool value);
    QFont Font() const { return FFont; }
    void SetFont(const QFont &value);
    TALLOWIN_EVENT_PROPERTY(TNotifyEvent, OnLargeIconsChange)

    /// The main menu bar named name (the window's menu bar).
    QMenuBar *AddMainMenu(const QString &name, const QString &caption);
    /// A toolbar in the top area on that row (0 the first below the menu).
    QToolBar *AddToolBar(const QString &name, const QString &caption, int row);
    /// The bars in creation order (menu bar and toolbars); gone ones are left out.
    std::vector<QWidget *> Bars() const;
    /// The bar of that name (ignoring case); null when none.
    QWidget *FindBar(const QString &name) const;

    /// Frees every platform action and makes one per command, bound to it.
    void SynchronizeActions(TQeltActionList &actions);
    /// The platform action of that name (ignoring case); null when none.
    TPlatformAction *FindAction(const QString &name) const;
    int ActionCount() const { return static_cast<int>(FActions.size()); }
    /// The icon of an image name in the small size; a null icon for an empty or unknown name.
    QIcon Glyph(const QString &imageName);
    int SmallIconSize() const { return FSmallIconSize; }

private:
    void ToolbarIconSizeChanged();
    void ApplyToBar(QWidget *bar) const;

    QMainWindow *FWindow = nullptr;
    std::vector<QPointer<QWidget>> FBars;
    std::vector<QPointer<TPlatformAction>> FActions;
    int FSmallIconSize = 16;
    int FLargeIconSize = 32;
    bool FLargeIcons = false;
    QFont FFont;
    bool FSettingIconSize = false;
};

/// Builds the platform actions, the main menu bar "bar_MainMenu" and one toolbar "bar_" + item per
/// top-level item of the toolbar menu into window. A menu item naming an unknown command fails with
/// "Action not found: " + name, a toolbar button under an unknown toolbar with "Bar not found: " +
/// name (assertion errors). visibleSource, when given, is bound by its ShowToolbar to every toolbar.
void CreateBarsFromMenus(TQeltActionList &actions, TQeltMenu &mainMenu, TQeltMenu &toolbarMenu, QMainWindow *window,
                         QObject *visibleSource);

/// Fills popup from the menu model; its entries are named popup's name + "_" + a running number
/// + "_" + item name, fresh for every filling.
void FillPopupMenu(TQeltActionList &actions, TQeltMenu &menu, QMenu *popup, QMainWindow *window);

/// The recent-file list under one sub-menu: up to ten entries after the sub-menu's own; Items is
/// bound to a string list. Clicking a non-empty entry calls the procedure with it. A child of the
/// sub-menu; main thread.
class TRecentFilesList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
public:
    using TFileNameProc = std::function<void(const QString &fileName)>;

    TRecentFilesList(QMenu *menu, TFileNameProc proc);

    static constexpr int MaxEntries = 10;

    const QStringList &Items() const { return FItems; }
    void SetItems(const QStringList &value);
    /// The entries' actions, in order.
    QList<QAction *> EntryActions() const { return FEntries; }
    void Click(int index) const;

private:
    QMenu *FMenu = nullptr;
    TFileNameProc FProc;
    QStringList FItems;
    QList<QAction *> FEntries;
    QAction *FSeparator = nullptr;
};

/// Adds a recent-file list under every sub-menu whose name ends with suffix (ignoring case), in
/// every bar of the bar manager or inside the popup menu component; binds source's propertyName (a
/// string list) to it. Returns the lists made.
std::vector<TRecentFilesList *> AttachRecentFilesList(QObject *component, const QString &suffix, QObject *source,
                                                      const QString &propertyName,
                                                      const TRecentFilesList::TFileNameProc &proc);

/// Registers the converter that turns a TFont property into a QFont property (once per process).
void RegisterFontPropertyConverter();

} // namespace Tallowin
