/*
 * Runs the window steps of start-up around one shared state record. ShowSplashScreen builds and
 * places a hidden splash and takes over the modal-begin handler, DisplaySplashScreen shows it, and
 * CloseSplashScreen puts the handler back and frees the window. Closing comes from a direct call
 * or, through TSplashModalGuard, from the first modal window. SelectLanguage and
 * CreateViewModelWithView do not touch that state.
 */
#include "shell/SplashScreen.h"

#include "foundation/ECustomException.h"
#include "foundation/TLogging.h"
#include "foundation/TRtti.h"
#include "foundation/TServices.h"
#include "shell/TTallowinSettings.h"
#include "ui/IPlacementSettings.h"
#include "ui/TLocalizer.h"
#include "ui/TViewFactory.h"
#include "ui/views/TQeltForm.h"
#include "ui/views/TScreenList.h"
#include "ui/views/TWindowPlacement.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <chrono>

namespace Tallowin {

namespace {

// The splash state: plain main-thread globals.
struct TSplashState
{
    // The splash window; owned here until CloseSplashScreen frees it.
    std::unique_ptr<QWidget> Form;
    // Outlives the splash window: the installed handler captures a raw pointer to it, and
    // CloseSplashScreen does not free it.
    std::unique_ptr<TSplashModalGuard> Guard;
    // The modal-begin handler the guard took the place of.
    TModalNotifier::THandler SavedHandler;
    // True while SavedHandler holds the replaced handler. It stops a second install from saving
    // the splash's own handler as the previous one.
    bool ModalHookActive = false;
};

TSplashState &State()
{
    static TSplashState state;
    return state;
}

} // namespace

QObject *CreateViewModelWithView(const QMetaObject &viewModelClass, std::unique_ptr<TViewModel> &viewModel)
{
    std::unique_ptr<QObject> object = CreateInstanceByRtti(viewModelClass);
    auto *created = qobject_cast<TViewModel *>(object.get());
    if (!created)
        throw ECustomException(QStringLiteral("Not a view model class: ") + ClassNameOf(viewModelClass));
    // Ownership passes to the caller's pointer before the view is made, so the view model still
    // has an owner if CreateView throws.
    object.release();
    viewModel.reset(created);
    return TViewFactory::CreateView(created);
}

void SelectLanguage()
{
    TLocalizer &localizer = Localizer();
    localizer.LoadLanguages();
    QString language = QStringLiteral("English");
    // Without a settings object the language stays "English" and nothing is stored.
    if (TTallowinSettings *settings = ApplicationSettings()) {
        if (settings->Language().isEmpty())
            settings->SetLanguage(language);
        language = settings->Language();
    }
    localizer.SetCurrentLanguage(language);
    localizer.SetLanguage(language);
}

void ShowSplashScreen(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.compare(QLatin1String("-ns"), Qt::CaseInsensitive) == 0)
            return;
    }
    TSplashState &state = State();
    if (state.Form)
        return;
    std::unique_ptr<TViewModel> viewModel;
    QObject *view = CreateViewModelWithView(TTallowinHelpAboutViewModel::staticMetaObject, viewModel);
    auto *form = qobject_cast<QWidget *>(view);
    if (!form) {
        // The view came back as a raw pointer, so it is freed here when it is no widget; deleting
        // null does nothing.
        delete view;
        return;
    }
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    PositionSplashScreen(form);
    state.Form.reset(form);
    // The view stays; the view model was only needed to fill it.
    viewModel.reset();
    if (!state.Guard)
        state.Guard = std::make_unique<TSplashModalGuard>();
    if (!state.ModalHookActive) {
        TModalNotifier &notifier = TModalNotifier::Instance();
        state.SavedHandler = notifier.Handler();
        TSplashModalGuard *guard = state.Guard.get();
        notifier.SetHandler([guard](QWidget *window) { guard->ModalBegin(window); });
        state.ModalHookActive = true;
    }
}

void ShowSplashScreen()
{
    ShowSplashScreen(QCoreApplication::arguments().mid(1));
}

void DisplaySplashScreen()
{
    QWidget *form = State().Form.get();
    if (!form)
        return;
    form->show();
    // One pass of the event loop paints it; later repaints are not needed while start-up runs.
    QCoreApplication::processEvents();
    // Stays off for the rest of the window's life; nothing here turns updates on again.
    form->setUpdatesEnabled(false);
}

void CloseSplashScreen(const QString &)
{
    TSplashState &state = State();
    if (state.ModalHookActive) {
        TModalNotifier::Instance().SetHandler(std::move(state.SavedHandler));
        state.SavedHandler = nullptr;
        state.ModalHookActive = false;
    }
    if (state.Form) {
        // The pointer leaves the state before the window is destroyed, so SplashForm already
        // returns null, and a nested close finds nothing, while the destructor runs.
        std::unique_ptr<QWidget> form = std::move(state.Form);
        form.reset();
        TLogging::CheckStartupTime(std::chrono::seconds(14));
    }
}

void PositionSplashScreen(QWidget *form)
{
    if (!form)
        return;
    const std::shared_ptr<IPlacementSettings> placements = GetService<IPlacementSettings>();
    if (!placements)
        return;
    const QString text = PlacementValue(placements->Placements(), QStringLiteral("TTallowinMainViewModel"));
    if (text.isEmpty())
        return;
    TWindowPlacement placement;
    // A stored placement that cannot be decoded counts as no placement, so it does not stop
    // start-up.
    try {
        placement = DecodePlacement(text);
    } catch (const ECustomException &) {
        return;
    }
    const std::optional<TMonitor> monitor = MonitorNearest(placement.NormalRect());
    if (!monitor)
        return;
    const QRect bounds = monitor->Bounds;
    // Adding the monitor's origin matters on a second screen: with left 1920, width 1920 and a
    // form 600 wide, x is 1920 + 660 = 2580.
    form->move(bounds.left() + (bounds.width() - form->width()) / 2,
               bounds.top() + (bounds.height() - form->height()) / 2);
}

QWidget *SplashForm()
{
    return State().Form.get();
}

void TSplashModalGuard::ModalBegin(QWidget *window)
{
    // The handler that was there before, taken now: closing the splash puts it back.
    const TModalNotifier::THandler saved = State().SavedHandler;
    // The splash stays on top of other windows, so it goes before the previous handler runs.
    CloseSplashScreen(QStringLiteral("TSplashModalGuard.ModalBegin"));
    if (saved)
        saved(window);
}

} // namespace Tallowin
