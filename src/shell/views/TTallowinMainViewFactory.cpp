/*
 * Connects the main window's panel with the main view model and keeps the tab views in line with
 * its tab list. BindViewModelToView creates the panel in the form and hands it to BindMainView,
 * which gives the panel to the shared TViewModelEvents object, fills the bars, places the views of
 * open tabs and adds bindings by property and event name. From then on TViewModelEvents hears of
 * tabs added or removed and places or deletes their views. The order matters: placing a view needs
 * the panel, and the tree build at the end needs the adapter binding.
 */
#include "shell/views/TTallowinMainViewFactory.h"

#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "shell/views/MainExceptionHandler.h"
#include "shell/views/TTallowinExtensionsViewFactory.h"
#include "shell/views/TTallowinHelpAboutViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TfrmExtensionCatalog.h"
#include "ui/ICompletionProposalWindow.h"
#include "ui/Localization.h"
#include "ui/TActionBinding.h"
#include "ui/TPropertyBinding.h"
#include "ui/TQeltActionList.h"
#include "ui/TQeltMenu.h"
#include "ui/TViewModelList.h"
#include "ui/views/TQeltBarManager.h"
#include "ui/views/TQeltPageControl.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace Tallowin {

// --- TViewModelEvents --------------------------------------------------------------------------

TViewModelEvents &TViewModelEvents::Instance()
{
    // Built at the first call and shared from then on, so BindMainView and the tab list's observer
    // work with the same panel pointer.
    static TViewModelEvents events;
    return events;
}

TTallowinMainViewPanel *TViewModelEvents::MainViewPanel() const
{
    // The cast needs no check, because SetMainViewPanel is the one writer of the field; a
    // destroyed panel reads as null.
    return static_cast<TTallowinMainViewPanel *>(FMainViewPanel.data());
}

void TViewModelEvents::SetMainViewPanel(TTallowinMainViewPanel *value)
{
    FMainViewPanel = value;
}

void TViewModelEvents::PlaceView(TViewModel *viewModel)
{
    TTallowinMainViewPanel *panel = MainViewPanel();
    // Without a live panel there is no page control to take a tab, so the view model is left
    // unplaced.
    if (!panel || !viewModel)
        return;
    QObject *container = IsSQLTab(viewModel) ? panel->CreateViewSubContainer(Localize(QStringLiteral("SQL")))
                                             : panel->CreateViewContainer();
    // The tab shows the view model's title.
    PropertyBinder().Add(viewModel, QStringLiteral("Title"), container, QStringLiteral("Caption"));
    // Comes last because the view is built inside the container made above.
    TViewFactory::InitializeView(viewModel, container);
}

void TViewModelEvents::ViewModelsNotify(QObject *, QObject *item, TQeltCollectionNotification action)
{
    switch (action) {
    case TQeltCollectionNotification::qnAdded:
        // An item of another class casts to null, which PlaceView ignores.
        PlaceView(qobject_cast<TViewModel *>(item));
        break;
    case TQeltCollectionNotification::qnRemoved:
    case TQeltCollectionNotification::qnExtracted:
        // Deleting the container takes the view inside it and its page away; for a view model
        // without a container the delete has no effect.
        if (auto *viewModel = qobject_cast<TViewModel *>(item))
            delete viewModel->ViewContainer();
        break;
    default:
        break;
    }
}

// --- TTallowinMainViewFactory ------------------------------------------------------------------

const QMetaObject &TTallowinMainViewFactory::ViewModelClass() const
{
    return TTallowinMainViewModel::staticMetaObject;
}

void TTallowinMainViewFactory::BindViewModelToView(TViewModel *viewModel, TViewModel *, QObject *view) const
{
    auto *form = qobject_cast<QWidget *>(view);
    auto *mainViewModel = qobject_cast<TTallowinMainViewModel *>(viewModel);
    // A view that is no widget, or a view model of another class, leaves the form without a panel
    // and without bindings.
    if (!form || !mainViewModel)
        return;
    auto *panel = new TTallowinMainViewPanel(form);
    BindMainView(panel, mainViewModel);
    // The Options dialog has the system menu and the maximize box only.
    if (auto *options = qobject_cast<QWidget *>(mainViewModel->SettingsForm()))
        options->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

// Both pointers must be set, since neither is tested here. The settings may be missing, and then
// their bindings are left out. The steps build on each other, so a new binding belongs after the
// point where both of its objects exist.
void TTallowinMainViewFactory::BindMainView(TTallowinMainViewPanel *panel, TTallowinMainViewModel *viewModel)
{
    // 1.
    TViewModelEvents &events = TViewModelEvents::Instance();
    // PlaceView takes the panel from here, so this must come before step 3; otherwise the open
    // tabs would get no view.
    events.SetMainViewPanel(panel);
    TTallowinSettings *settings = ApplicationSettings();
    QWidget *form = panel->HostForm();
    QMainWindow *window = panel->Window();

    // 2. The bars and the tree's popup.
    CreateBarsFromMenus(*viewModel->Actions(), *viewModel->MainMenu(), *viewModel->ToolbarMenu(), window, settings);
    FillPopupMenu(*viewModel->Actions(), *viewModel->TreePopupMenu(), panel->TreePopupMenu(), window);

    // 3. A view for every tab open already, in list order.
    TViewModelList *tabs = viewModel->ViewModels();
    // These tabs are placed before step 5 adds the observer, so an open tab is not placed twice.
    for (int i = 0; i < tabs->Count(); ++i)
        events.PlaceView(tabs->Items(i));

    // 4. The action bindings, then the property bindings, in table order.
    TActionBinding &actions = ActionBinder();
    // Events and methods are named as text, so renaming one in its class means changing the text
    // here too.
    actions.Add(viewModel, QStringLiteral("OnExecute"), form, QStringLiteral("Execute"));
    actions.Add(form, QStringLiteral("OnCloseQuery"), viewModel, QStringLiteral("ViewCloseQuery"));
    actions.Add(panel, QStringLiteral("OnViewClose"), viewModel, QStringLiteral("ViewClose"));
    actions.Add(viewModel, QStringLiteral("OnClose"), panel, QStringLiteral("ViewModelClose"));
    actions.Add(viewModel, QStringLiteral("OnViewTreePanel"), panel, QStringLiteral("ViewTreePanel"));
    // The open-database list publishes its events as plain members: they are wired directly.
    TMetadataList *databases = viewModel->MetadataList();
    // The handlers below are stored in the database list and hold weak pointers, so they do
    // nothing for a panel or view model that is gone.
    QPointer<TTallowinMainViewModel> model = viewModel;
    QPointer<TTallowinMainViewPanel> target = panel;
    // The tabs placed above may have hooked the event already: they keep their turn after this.
    databases->AfterExecute = [model, placed = std::move(databases->AfterExecute)](QObject *sender,
                                                                                   const QString &sql) {
        if (model)
            model->AfterExecuteSQL(sender, sql);
        if (placed)
            placed(sender, sql);
    };
    // Begin and end reach the panel's counted freeze in pairs; a lost end would leave the tree and
    // the pages without repainting.
    databases->OnBeginUIUpdate = [target](QObject *sender) {
        if (target)
            target->BeginUIUpdate(sender);
    };
    databases->OnEndUIUpdate = [target](QObject *sender) {
        if (target)
            target->EndUIUpdate(sender);
    };
    actions.Add(panel, QStringLiteral("AfterInitialization"), viewModel, QStringLiteral("MainViewAfterInitialization"));
    actions.Add(panel, QStringLiteral("AfterLoadSettings"), viewModel, QStringLiteral("MainViewAfterLoadSettings"));
    actions.Add(panel, QStringLiteral("OnDropFile"), viewModel, QStringLiteral("DropFile"));
    // The tree popup's opening and closing are the menu's own signals.
    QObject::connect(panel->TreePopupMenu(), &QMenu::aboutToShow, viewModel,
                     [viewModel]() { viewModel->TreePopupMenuPopup(viewModel); });
    QObject::connect(panel->TreePopupMenu(), &QMenu::aboutToHide, viewModel,
                     [viewModel]() { viewModel->TreePopupMenuCloseUp(viewModel); });
    actions.Add(panel, QStringLiteral("OnOpenRecentDatabase"), viewModel, QStringLiteral("OpenRecentDatabase"));
    actions.Add(panel, QStringLiteral("OnOpenRecentSQLScript"), viewModel, QStringLiteral("OpenRecentSQLScript"));
    actions.Add(panel, QStringLiteral("OnOpenRecentScript"), viewModel, QStringLiteral("OpenRecentScript"));
    actions.Add(panel, QStringLiteral("OnCopyObjects"), viewModel, QStringLiteral("CopyObjects"));

    TPropertyBinding &properties = PropertyBinder();
    const auto bind = [&properties](QObject *source, const char *sourceProperty, QObject *destination,
                                    const char *targetProperty) {
        properties.Add(source, QString::fromLatin1(sourceProperty), destination, QString::fromLatin1(targetProperty));
    };
    bind(tabs, "Selected", viewModel, "SelectedViewModel");
    bind(viewModel, "TreeViewAdapter", panel, "TreeViewAdapter");
    bind(panel, "CurrentDataSet", viewModel, "CurrentDataSet");
    bind(viewModel, "Title", form, "Caption");
    bind(viewModel, "QueryStatus", panel, "QueryStatus");
    bind(viewModel, "RecordNumberStatus", panel, "RecordNumberStatus");
    bind(viewModel, "RowsAffectedStatus", panel, "RowsAffectedStatus");
    bind(viewModel, "DatabaseDescription", panel, "DatabaseLabelCaption");
    bind(viewModel, "ItemDescription", panel, "ItemLabelCaption");
    bind(viewModel, "DriverDescription", panel, "DriverLabelCaption");
    bind(viewModel, "FileDescription", panel, "FileDescription");
    // A modified design locks the window: DisableUI turns off the tree and makes PageChanging
    // refuse a page unless its Tag is 1.
    bind(viewModel, "DesignModified", panel, "DisableUI");
    if (settings) {
        bind(settings, "LookAndFeel", panel, "LookAndFeel");
        bind(settings, "QuoteChars", viewModel, "QuoteChars");
        bind(settings, "RestoreQuotingStyle", viewModel, "RestoreQuotingStyle");
        bind(settings, "TableRestructureMode", viewModel, "TableRestructureMode");
        bind(settings, "Capitalization", viewModel, "Capitalization");
    }
    // The current item both ways: the list announces it through its notifier.
    panel->SetCurrentItem(databases->CurrentItem());
    // The two observers cannot call each other without end. SetCurrentItem on the panel returns
    // when the value is the same, and the opposite direction compares both items before it writes,
    // so a change crosses over once and stops.
    databases->Notifier().AddObserver(TPropertyChangedEvent{panel, QByteArrayLiteral("ListCurrentItem"),
                                                            [databases, target](QObject *, const QString &name) {
                                                                if (target && name == QLatin1String("CurrentItem"))
                                                                    target->SetCurrentItem(databases->CurrentItem());
                                                            }});
    panel->AddObserver(TPropertyChangedEvent{
        databases, QByteArrayLiteral("PanelCurrentItem"), [databases, target](QObject *, const QString &name) {
            if (target && name == QLatin1String("CurrentItem") && databases->CurrentItem() != target->CurrentItem())
                databases->SetCurrentItem(target->CurrentItem());
        }});
    bind(panel, "CurrentGrid", viewModel, "CurrentGrid");
    bind(panel, "IsGridEditing", viewModel, "IsGridEditing");
    bind(panel, "Selection", viewModel, "Selection");
    bind(panel, "ActiveControl", viewModel, "ActiveControl");
    bind(panel, "LastPopupTab", viewModel, "LastPopupTab");
    if (settings) {
        // Step 2 must have run by now, because the menu bar is looked up by name; if it is not
        // found, its font binding is skipped.
        if (QWidget *menuBar = form->findChild<QMenuBar *>(QStringLiteral("bar_MainMenu")))
            bind(settings, "MenuFont", menuBar, "font");
        // CellSelect is bound both ways, since it can change in the settings and in the view
        // model.
        bind(settings, "CellSelect", viewModel, "CellSelect");
        bind(viewModel, "CellSelect", settings, "CellSelect");
        bind(settings, "SQLiteLibrary", viewModel, "SQLiteLibrary");
        if (QObject *proposal = SharedCompletionProposal())
            bind(settings, "EditorFont", proposal, "Font");
        // These settings have the same name on both sides, so one name serves as source and
        // target. A new setting of this kind needs its name here and a property of that name in
        // both classes.
        for (const char *name : {"DblClickOpensRecordEditor", "ShowImages", "TabWidth", "MaxBlobSize", "HorzAlignment",
                                 "VertAlignment", "TimeType", "NumTimeType", "GuidType", "BooleanTrueValues",
                                 "BooleanFalseValues", "TypeMappings", "SortDatabases"})
            bind(settings, name, viewModel, name);
    }

    // 5. Tabs added or removed later.
    tabs->TQeltObjectListBase::AddObserver(&events, &TViewModelEvents::ViewModelsNotify);

    // 6. The shared popups.
    FillPopupMenu(*viewModel->Actions(), *viewModel->TextPopupMenu(), panel->TextPopupMenu(), window);
    // The panel created these menus empty. Until they are filled, a right click on a tab strip or
    // grid shows nothing, because those handlers skip an empty menu.
    FillPopupMenu(*viewModel->Actions(), *viewModel->MainDataPopupMenu(), panel->MainDataPopupMenu(), window);
    FillPopupMenu(*viewModel->Actions(), *viewModel->DataPopupMenu(), panel->DataPopupMenu(), window);
    FillPopupMenu(*viewModel->Actions(), *viewModel->SQLTabPopupMenu(), panel->SQLTabPopupMenu(), window);
    FillPopupMenu(*viewModel->Actions(), *viewModel->LogTabPopupMenu(), panel->LogTabPopupMenu(), window);

    // 7. and 8.
    bind(viewModel, "CanCloseTabFromTab", panel, "CanCloseTabFromTab");
    // Needs the adapter that step 4 bound to the panel; RefreshTree returns at once when there is
    // none.
    panel->RefreshTree();
}

void RegisterMainWindowViews()
{
    // The services can be registered before a window exists, because their factory asks for the
    // live panel at each request.
    TTallowinMainViewPanel::RegisterServices();
    InstallMainExceptionHandler();
    TViewFactory::RegisterViewFactoryClass<TTallowinMainViewFactory>();
    TViewFactory::RegisterViewFactoryClass<TTallowinHelpAboutViewFactory>();
    RegisterExtensionsTab();
    RegisterExtensionCatalogView();
}

} // namespace Tallowin
