/*
 * Turns command lists and menu models into the menu bar, toolbars and popup menus of a main
 * window. One TQeltBarManager per window keeps the bars and one platform action per command;
 * entries find these actions by name, so SynchronizeActions has to run before any menu is built.
 * Property bindings tie captions, states and shortcuts to the models. Built sub-menus carry a
 * prefix and the item's name, which is how later items find their parent and how
 * AttachRecentFilesList finds its menus. Bars and actions are held in QPointers, because Qt may
 * destroy them first.
 */
#include "ui/views/TQeltBarManager.h"

#include "foundation/ECustomException.h"
#include "foundation/ExceptionHandling.h"
#include "ui/TFont.h"
#include "ui/TPropertyBinding.h"
#include "ui/TPropertyConverter.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TUxGuide.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace Tallowin {

namespace {

// A failed build of a bar set is a programming error in the menu models.
[[noreturn]] void FailAssertion(const QString &message)
{
    throw ECustomException(message);
}

bool EndsWithIgnoringCase(const QString &text, const QString &suffix)
{
    return text.endsWith(suffix, Qt::CaseInsensitive);
}

// The sub-menu named name inside target, searched recursively (ignoring case).
QMenu *FindSubMenu(QWidget *target, const QString &name)
{
    // Goes depth first and returns the first match. Only menus already added to target are seen,
    // so in a model a parent has to stand before its children.
    for (QAction *action : target->actions()) {
        QMenu *menu = action->menu();
        if (!menu)
            continue;
        if (menu->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return menu;
        if (QMenu *inner = FindSubMenu(menu, name))
            return inner;
    }
    return nullptr;
}

QString CommandImageName(const TQeltActionList &actions, const QString &actionName)
{
    const TQeltAction *command = actions.GetItemByName(actionName);
    // An unknown command gives an empty name, which Glyph turns into an empty icon.
    return command ? command->ImageName() : QString();
}

// Builds the entries of a menu model with prefix into the root (a menu bar or a menu).
void BuildMenuItems(TQeltBarManager &manager, TQeltActionList &actions, TQeltMenu &menu, const QString &prefix,
                    QWidget *root)
{
    // A separator is only remembered here and drawn in front of the next item, in that item's
    // parent. Several in a row therefore give one line, and one at the end of the model gives
    // none.
    bool afterSeparator = false;
    for (int i = 0; i < menu.Count(); ++i) {
        TQeltMenuItem *item = menu.Items(i);
        const bool isSeparator = item->IsSeparator();
        if (!isSeparator) {
            if (item->Name().isEmpty())
                FailAssertion(QStringLiteral("Menu item without a name"));
            QWidget *parent = root;
            // With the prefix "bar_MainMenu" and the parent name "File" this looks for
            // "bar_MainMenu_File", the name given to that sub-menu as entryName when it was built.
            // An item whose parent is not found is left out.
            if (!item->ParentName().isEmpty())
                parent = FindSubMenu(root, prefix + QLatin1Char('_') + item->ParentName());
            if (parent) {
                // An item becomes a sub-menu when it is marked as one or when the model counts
                // children for it, so the mark is not needed on a parent with children.
                const bool isSubItem = item->IsSubItem() || menu.ChildCount(item->Name()) > 0;
                const QString entryName = prefix + QLatin1Char('_') + item->Name();
                TPlatformAction *action = nullptr;
                if (!item->ActionName().isEmpty()) {
                    action = manager.FindAction(item->ActionName());
                    if (!action)
                        FailAssertion(QStringLiteral("Action not found: ") + item->ActionName());
                }
                // The item's own image comes first; the command's image is the fallback.
                QString imageName = item->ImageName();
                if (imageName.isEmpty() && action)
                    imageName = CommandImageName(actions, action->objectName());
                // An empty parent gets no separator, so a menu does not begin with a line.
                if (afterSeparator && !parent->actions().isEmpty()) {
                    auto *separator = new QAction(parent);
                    separator->setSeparator(true);
                    parent->addAction(separator);
                }
                if (isSubItem) {
                    auto *subMenu = new QMenu(parent);
                    // FindSubMenu compares the name of the menu, not that of its action, so this
                    // is the name that children depend on.
                    subMenu->setObjectName(entryName);
                    subMenu->menuAction()->setObjectName(entryName);
                    subMenu->setTitle(item->Caption());
                    if (action)
                        subMenu->setTitle(action->text());
                    // A caption in the model wins over the command's text, which was set just
                    // before as the fallback.
                    if (!item->Caption().isEmpty())
                        subMenu->setTitle(item->Caption());
                    subMenu->setIcon(manager.Glyph(imageName));
                    // Without a command the title is bound to the item's caption, so it is not
                    // left at the value set above.
                    if (!action)
                        PropertyBinder().Add(item, QStringLiteral("Caption"), subMenu, QStringLiteral("title"));
                    parent->addAction(subMenu->menuAction());
                } else if (action) {
                    // The entry is the command's platform action itself: one QAction per command.
                    parent->addAction(action);
                } else {
                    auto *entry = new QAction(parent);
                    entry->setObjectName(entryName);
                    entry->setIcon(manager.Glyph(imageName));
                    // The text is not set directly; it comes through this binding alone.
                    PropertyBinder().Add(item, QStringLiteral("Caption"), entry, QStringLiteral("text"));
                    parent->addAction(entry);
                }
            }
        }
        afterSeparator = isSeparator;
    }
}

// The converter of a TFont object property to a QFont property.
class TFontToQFontConverter : public TPropertyConverter
{
public:
    bool Handles(const QMetaProperty &source, const QMetaProperty &target) const override
    {
        // Both types must match exactly, so other pairs of properties are left to other
        // converters.
        return source.metaType() == QMetaType::fromType<TFont *>() && target.metaType() == QMetaType::fromType<QFont>();
    }
    void UpdateProperty(QObject *source, const QMetaProperty &sourceProperty, QObject *target,
                        const QMetaProperty &targetProperty) const override
    {
        // A null font leaves the target's font unchanged.
        const auto *font = sourceProperty.read(source).value<TFont *>();
        if (!font)
            return;
        const QFont value = ToQFont(*font);
        // Writing only a different font spares the target a needless change.
        if (targetProperty.read(target).value<QFont>() != value)
            targetProperty.write(target, QVariant::fromValue(value));
    }
};

} // namespace

// --- TPlatformAction ----------------------------------------------------------------------------

TPlatformAction::TPlatformAction(const QString &name, const TNotifyEvent &onExecute, QObject *parent)
    : QAction(parent), FOnExecute(onExecute)
{
    // FindAction looks the action up by this object name.
    setObjectName(name);
    connect(this, &QAction::triggered, this, [this]() { RunCommand(FOnExecute, this); });
}

void TPlatformAction::SetShortCut(int value)
{
    if (FShortCut == value)
        return;
    FShortCut = value;
    // The value is a key and its modifiers combined as Qt encodes them: Ctrl+S is 0x04000000 +
    // 0x53 = 0x04000053. Zero removes the shortcut.
    setShortcut(value ? QKeySequence(QKeyCombination::fromCombined(value)) : QKeySequence());
}

void RunCommand(const TNotifyEvent &handler, QObject *sender)
{
    RunReportingFailure([&] { handler(sender); });
}

// --- TQeltBarManager ----------------------------------------------------------------------------

TQeltBarManager::TQeltBarManager(QMainWindow *window)
    : QObject(window), FWindow(window), FSmallIconSize(Tallowin::SmallIconSize()),
      FLargeIconSize(Tallowin::LargeIconSize())
{
    // FindOrCreate recognises the window's manager by this name, so the two strings must stay the
    // same.
    setObjectName(QStringLiteral("BarManager"));
}

TQeltBarManager *TQeltBarManager::FindOrCreate(QMainWindow *window)
{
    if (auto *existing = window->findChild<TQeltBarManager *>(QStringLiteral("BarManager"), Qt::FindDirectChildrenOnly))
        return existing;
    // The window is the parent and frees the manager.
    return new TQeltBarManager(window);
}

void TQeltBarManager::SetLargeIcons(bool value)
{
    if (FLargeIcons == value)
        return;
    FLargeIcons = value;
    const int size = value ? FLargeIconSize : FSmallIconSize;
    // setIconSize emits iconSizeChanged at once, which calls ToolbarIconSizeChanged. The flag
    // makes that slot ignore the manager's own changes; without it, every resized bar would be
    // taken for a change from outside.
    FSettingIconSize = true;
    for (QWidget *bar : Bars()) {
        // The bar named "HeaderPanel" keeps its own icon size in both modes.
        if (auto *toolbar = qobject_cast<QToolBar *>(bar);
            toolbar && toolbar->objectName() != QLatin1String("HeaderPanel"))
            toolbar->setIconSize(QSize(size, size));
    }
    FSettingIconSize = false;
    // Called once, after the bars have their new size, and not at all when the value was already
    // set.
    FOnLargeIconsChange(this);
}

void TQeltBarManager::ToolbarIconSizeChanged()
{
    if (FSettingIconSize)
        return;
    // A size changed from outside (a customizing user, the style) is the manager's new switch.
    auto *toolbar = qobject_cast<QToolBar *>(sender());
    // A width above FSmallIconSize means large icons, any other width small ones. If that is
    // already the current mode, SetLargeIcons returns at once and the other bars are not touched.
    if (toolbar)
        SetLargeIcons(toolbar->iconSize().width() > FSmallIconSize);
}

void TQeltBarManager::SetFont(const QFont &value)
{
    // The font is kept for toolbars added later, which get it from AddToolBar.
    FFont = value;
    for (QWidget *bar : Bars())
        ApplyToBar(bar);
}

void TQeltBarManager::ApplyToBar(QWidget *bar) const
{
    // The main menu is left out and keeps its own font.
    if (bar->objectName() != QLatin1String("bar_MainMenu"))
        bar->setFont(FFont);
}

QMenuBar *TQeltBarManager::AddMainMenu(const QString &name, const QString &caption)
{
    // QMainWindow::menuBar creates the bar when the window has none yet, so the result is not
    // null.
    QMenuBar *bar = FWindow->menuBar();
    bar->setObjectName(name);
    bar->setWindowTitle(caption);
    FBars.emplace_back(bar);
    return bar;
}

QToolBar *TQeltBarManager::AddToolBar(const QString &name, const QString &caption, int row)
{
    // Ends up as the row of the toolbar added last, or 0 when there is none.
    int lastRow = 0;
    for (QWidget *bar : Bars()) {
        if (qobject_cast<QToolBar *>(bar))
            lastRow = bar->property("TallowinRow").toInt();
    }
    // A break starts a new line of toolbars. With rows 1, 1 and 2 only the third bar gets one: the
    // first finds lastRow 0, and the second finds 1, which is not less than its own row.
    if (row > lastRow && lastRow > 0)
        FWindow->addToolBarBreak(Qt::TopToolBarArea);
    auto *toolbar = new QToolBar(caption, FWindow);
    toolbar->setObjectName(name);
    toolbar->setProperty("TallowinRow", row);
    toolbar->setAllowedAreas(Qt::TopToolBarArea);
    toolbar->setFloatable(false);
    const int size = FLargeIcons ? FLargeIconSize : FSmallIconSize;
    toolbar->setIconSize(QSize(size, size));
    FWindow->addToolBar(Qt::TopToolBarArea, toolbar);
    // Connected after the first setIconSize, so the starting size is not reported as a change from
    // outside.
    connect(toolbar, &QToolBar::iconSizeChanged, this, &TQeltBarManager::ToolbarIconSizeChanged);
    FBars.emplace_back(toolbar);
    ApplyToBar(toolbar);
    return toolbar;
}

// Gives the bars that still exist, in the order they were added. The result is a copy of the list,
// but its plain pointers are good only as long as the bars live.
std::vector<QWidget *> TQeltBarManager::Bars() const
{
    std::vector<QWidget *> bars;
    for (const QPointer<QWidget> &bar : FBars) {
        if (bar)
            bars.push_back(bar);
    }
    return bars;
}

QWidget *TQeltBarManager::FindBar(const QString &name) const
{
    for (QWidget *bar : Bars()) {
        if (bar->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return bar;
    }
    return nullptr;
}

void TQeltBarManager::SynchronizeActions(TQeltActionList &actions)
{
    // Deleting a QAction also takes it out of the menus and toolbars that show it, so bars and
    // popups filled earlier lose their command entries and have to be built again.
    for (const QPointer<TPlatformAction> &action : FActions)
        delete action.data();
    FActions.clear();
    for (int i = 0; i < actions.Count(); ++i) {
        TQeltAction *command = actions.Items(i);
        auto *action = new TPlatformAction(command->Name(), command->OnExecute(), FWindow);
        // The icon is set once; the five properties bound below are tied to the command instead.
        action->setIcon(Glyph(command->ImageName()));
        // The window's shortcuts work wherever the focus is inside it.
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget. Adding it to the window lets
        // a command without a menu entry still answer its keys.
        FWindow->addAction(action);
        TPropertyBinding &binder = PropertyBinder();
        binder.Add(command, QStringLiteral("Caption"), action, QStringLiteral("Caption"));
        binder.Add(command, QStringLiteral("ToolTip"), action, QStringLiteral("Hint"));
        binder.Add(command, QStringLiteral("Enabled"), action, QStringLiteral("Enabled"));
        binder.Add(command, QStringLiteral("Visible"), action, QStringLiteral("Visible"));
        binder.Add(command, QStringLiteral("Shortcut"), action, QStringLiteral("ShortCut"));
        FActions.emplace_back(action);
    }
}

// Ignores case, skips actions destroyed since, and returns null for an unknown name. The builders
// treat that null as an error in the model.
TPlatformAction *TQeltBarManager::FindAction(const QString &name) const
{
    for (const QPointer<TPlatformAction> &action : FActions) {
        if (action && action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}

QIcon TQeltBarManager::Glyph(const QString &imageName)
{
    if (imageName.isEmpty())
        return QIcon();
    TImageList images;
    images.Width = images.Height = FSmallIconSize;
    try {
        // The list is made for this one image, which front then takes out. An ECustomException
        // costs only the icon, and the build of the menus goes on.
        ImageTools().AddImageToImageList(images, imageName, TImageType::itNormal);
    } catch (const ECustomException &) {
        return QIcon();
    }
    return QIcon(QPixmap::fromImage(images.Images.front()));
}

// --- building ----------------------------------------------------------------------------------

void CreateBarsFromMenus(TQeltActionList &actions, TQeltMenu &mainMenu, TQeltMenu &toolbarMenu, QMainWindow *window,
                         QObject *visibleSource)
{
    TQeltBarManager *manager = TQeltBarManager::FindOrCreate(window);
    window->setUpdatesEnabled(false);
    // Also runs when a failed assertion leaves the function by an exception, so the window is not
    // left with painting switched off.
    const auto resume = qScopeGuard([window]() { window->setUpdatesEnabled(true); });
    // Must come first: both the menu and the toolbars below look up their commands with
    // FindAction.
    manager->SynchronizeActions(actions);

    QMenuBar *menuBar = manager->AddMainMenu(QStringLiteral("bar_MainMenu"), QStringLiteral("Main Menu"));
    BuildMenuItems(*manager, actions, mainMenu, QStringLiteral("bar_MainMenu"), menuBar);

    for (int i = 0; i < toolbarMenu.Count(); ++i) {
        TQeltMenuItem *item = toolbarMenu.Items(i);
        if (item->Name().isEmpty())
            FailAssertion(QStringLiteral("Menu item without a name"));
        // An item without a parent is a toolbar itself, and the others are buttons on the bar
        // named after their parent. The bar's item therefore has to come before its buttons. All
        // bars get row 1, so no break is put between them.
        if (item->ParentName().isEmpty()) {
            QToolBar *toolbar = manager->AddToolBar(QStringLiteral("bar_") + item->Name(), item->Caption(), 1);
            if (visibleSource)
                PropertyBinder().Add(visibleSource, QStringLiteral("ShowToolbar"), toolbar, QStringLiteral("visible"));
            continue;
        }
        // FindBar may also return the menu bar: the parent name "MainMenu" finds "bar_MainMenu",
        // the cast then gives null, and the build fails as if no bar existed.
        auto *toolbar = qobject_cast<QToolBar *>(manager->FindBar(QStringLiteral("bar_") + item->ParentName()));
        if (!toolbar)
            FailAssertion(QStringLiteral("Bar not found: ") + item->ParentName());
        TPlatformAction *action = nullptr;
        if (!item->ActionName().isEmpty()) {
            action = manager->FindAction(item->ActionName());
            if (!action)
                FailAssertion(QStringLiteral("Action not found: ") + item->ActionName());
        }
        QString imageName = item->ImageName();
        if (imageName.isEmpty() && action)
            imageName = CommandImageName(actions, action->objectName());
        // A command's button uses the same action as its menu entry, so the two share text and
        // enabled state. Only an item without a command gets an action of its own, owned by the
        // toolbar.
        QAction *button = action;
        if (!button) {
            button = new QAction(toolbar);
            PropertyBinder().Add(item, QStringLiteral("Caption"), button, QStringLiteral("toolTip"));
        }
        toolbar->addAction(button);
        // The widget exists only after addAction, which creates the button for the action.
        if (QWidget *widget = toolbar->widgetForAction(button)) {
            widget->setObjectName(QStringLiteral("tbitem_") + item->Name());
            // The button shows the item's glyph, which may differ from the command's.
            if (!imageName.isEmpty() && action && imageName != CommandImageName(actions, action->objectName())) {
                // The icon goes to this button and not to the action, because the action is shared
                // and its icon would change in the menus as well.
                if (auto *toolButton = qobject_cast<QToolButton *>(widget))
                    toolButton->setIcon(manager->Glyph(imageName));
            }
        }
        // This action belongs to the one button, so its icon can be set directly.
        if (!action)
            button->setIcon(manager->Glyph(imageName));
    }
}

void FillPopupMenu(TQeltActionList &actions, TQeltMenu &menu, QMenu *popup, QMainWindow *window)
{
    // The counter keeps the names of filled menus apart. The first fill of a popup named "popup"
    // uses the prefix "popup_1", the next fill of any popup a prefix ending in "_2".
    static int filledPopupMenus = 0;
    TQeltBarManager *manager = TQeltBarManager::FindOrCreate(window);
    // Existing actions are reused, since synchronizing again would delete those already in the
    // bars. CreateBarsFromMenus always synchronizes, so it has to run before the popups of the
    // same window are filled.
    if (manager->ActionCount() == 0)
        manager->SynchronizeActions(actions);
    ++filledPopupMenus;
    BuildMenuItems(*manager, actions, menu, popup->objectName() + QLatin1Char('_') + QString::number(filledPopupMenus),
                   popup);
}

// --- recent files -------------------------------------------------------------------------------

TRecentFilesList::TRecentFilesList(QMenu *menu, TFileNameProc proc) : QObject(menu), FMenu(menu), FProc(std::move(proc))
{}

void TRecentFilesList::SetItems(const QStringList &value)
{
    // The list is cut before it is compared, so a change beyond MaxEntries does not rebuild the
    // menu.
    const QStringList items = value.mid(0, MaxEntries);
    if (items == FItems)
        return;
    FItems = items;
    for (QAction *entry : std::as_const(FEntries))
        delete entry;
    FEntries.clear();
    // The old entries are already gone here, so a menu that is not empty has items of its own to
    // be set apart. The separator is made once and later only shown or hidden.
    if (!FSeparator && !FMenu->actions().isEmpty()) {
        FSeparator = FMenu->addSeparator();
    }
    for (int i = 0; i < FItems.size(); ++i) {
        QAction *entry = FMenu->addAction(FItems[i]);
        // Capturing the index is enough, because each change of FItems builds the entries anew.
        connect(entry, &QAction::triggered, this, [this, i]() { Click(i); });
        FEntries.append(entry);
    }
    if (FSeparator)
        FSeparator->setVisible(!FItems.isEmpty());
}

void TRecentFilesList::Click(int index) const
{
    if (index < 0 || index >= FItems.size())
        return;
    // A copy, so that the name stays valid if FProc leads to SetItems and FItems is replaced.
    const QString fileName = FItems[index];
    if (!fileName.isEmpty() && FProc)
        FProc(fileName);
}

std::vector<TRecentFilesList *> AttachRecentFilesList(QObject *component, const QString &suffix, QObject *source,
                                                      const QString &propertyName,
                                                      const TRecentFilesList::TFileNameProc &proc)
{
    std::vector<QMenu *> menus;
    const auto collect = [&menus, &suffix](QWidget *root) {
        // The search covers sub-menus at any depth but not root itself. The suffix "_Recent"
        // matches both "bar_MainMenu_Recent" and "popup_1_Recent".
        for (QMenu *menu : root->findChildren<QMenu *>()) {
            if (EndsWithIgnoringCase(menu->objectName(), suffix))
                menus.push_back(menu);
        }
    };
    // A component that is neither a bar manager nor a menu gives an empty result.
    if (auto *manager = qobject_cast<TQeltBarManager *>(component)) {
        for (QWidget *bar : manager->Bars())
            collect(bar);
    } else if (auto *popup = qobject_cast<QMenu *>(component)) {
        collect(popup);
    }
    std::vector<TRecentFilesList *> lists;
    for (QMenu *menu : menus) {
        // The list is a child of its menu and is freed with it, so the caller must not delete the
        // returned pointers or keep them longer than the menu.
        auto *list = new TRecentFilesList(menu, proc);
        PropertyBinder().Add(source, propertyName, list, QStringLiteral("Items"));
        lists.push_back(list);
    }
    return lists;
}

void RegisterFontPropertyConverter()
{
    // Later calls do nothing, so the converter is registered only once.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterPropertyConverter(std::make_unique<TFontToQFontConverter>());
}

} // namespace Tallowin
