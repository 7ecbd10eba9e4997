// The main window's view factory: the panel inside the main form, the bars from the command
// model, a view per tab and the bindings between the window and the main view model by name.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "ui/views/TViewFactoryVcl.h"

#include <QPointer>

namespace Tallowin {

class TTallowinMainViewModel;
class TTallowinMainViewPanel;
class TViewModel;

/// Keeps the tab views in step with the main view model's tab list: an added view model gets
/// its view (SQL tabs inside the tab group "SQL"), a removed or extracted one loses its
/// container. One instance per process (Instance()); main thread.
class TViewModelEvents : public QObject
{
    Q_OBJECT
public:
    static TViewModelEvents &Instance();

    TTallowinMainViewPanel *MainViewPanel() const;
    void SetMainViewPanel(TTallowinMainViewPanel *value);

    void ViewModelsNotify(QObject *sender, QObject *item, TQeltCollectionNotification action);
    /// Places the view of one tab view model in a new container of the panel.
    void PlaceView(TViewModel *viewModel);

private:
    // The live panel (a QObject: forgotten when it is destroyed).
    QPointer<QObject> FMainViewPanel;
};

/// The factory of the main view model: builds TTallowinMainViewPanel in the registry's main form
/// and runs BindMainView. Registered once at start-up.
class TTallowinMainViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override;
    void BindViewModelToView(TViewModel *viewModel, TViewModel *mainViewModel, QObject *view) const override;

    /// The bars, the tabs, the action and property bindings, the tab observer, the popups and the
    /// first tree build, in that order.
    static void BindMainView(TTallowinMainViewPanel *panel, TTallowinMainViewModel *viewModel);
};

/// Registers the main window's and the about box's factories and the popup services.
void RegisterMainWindowViews();

} // namespace Tallowin
