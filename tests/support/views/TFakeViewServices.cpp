/*
 * Lets a test replace view services and answer modal windows. Each service has one slot that its
 * factory, registered once, reads at every request. The modal helpers must be called before the
 * window opens, because a modal exec blocks the caller; their timer then fires inside the window's
 * own message loop. They all go through OnNextModalWindow.
 */
#include "support/views/TFakeViewServices.h"

#include "foundation/TServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace Tallowin::Test {

void TFakeUxGuide::SetBaseUnits(int horz, int vert)
{
    // Unchanged units notify nobody; when either differs, both are stored before the notification,
    // so listeners never see a half-updated pair.
    if (horz == FHorz && vert == FVert)
        return;
    FHorz = horz;
    FVert = vert;
    NotifyBaseUnits();
}

QFont TFakeUxGuide::GetMainFont()
{
    return FMainForm ? FMainForm->font() : QApplication::font();
}

namespace {

/// A service that forwards to whatever instance the test set last.
template <class I> struct TSwitch
{
    std::shared_ptr<I> Current;
};

template <class I> TSwitch<I> &Switch()
{
    static TSwitch<I> instance;
    return instance;
}

template <class I> void Use(std::shared_ptr<I> value)
{
    static const bool registered = [] {
        RegisterServiceFactory(std::make_shared<const TServiceFactoryFor<I, I>>(
            std::function<std::shared_ptr<I>()>([] { return Switch<I>().Current; })));
        return true;
    }();
    Q_UNUSED(registered);
    Switch<I>().Current = std::move(value);
}

} // namespace

void UseUxGuide(std::shared_ptr<IUxGuide> guide)
{
    Use<IUxGuide>(std::move(guide));
}

void UsePlacementSettings(std::shared_ptr<IPlacementSettings> settings)
{
    Use<IPlacementSettings>(std::move(settings));
}

void UsePersistedProperties(std::shared_ptr<IPersistedProperties> properties)
{
    Use<IPersistedProperties>(std::move(properties));
}

void OnNextModalWindow(std::function<void(QWidget *window)> action)
{
    // Polls every 10 ms until a modal window is visible; with qApp as parent, the timer outlives
    // the calling function.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        QWidget *window = QApplication::activeModalWidget();
        if (!window || !window->isVisible())
            return;
        // Stopped before the action runs: an action that processes events could otherwise let the
        // timer fire again and act twice.
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}

void ClickOnNextModalWindow(const QString &buttonNameOrCaption)
{
    OnNextModalWindow([buttonNameOrCaption](QWidget *window) {
        QAbstractButton *button = window->findChild<QAbstractButton *>(buttonNameOrCaption);
        if (!button) {
            // An object name wins over a caption. Captions are compared without "&", so "&Yes"
            // matches "Yes"; among equal captions the last one found is clicked.
            for (QAbstractButton *candidate : window->findChildren<QAbstractButton *>())
                if (candidate->text().remove(QLatin1Char('&')) == buttonNameOrCaption)
                    button = candidate;
        }
        if (button)
            QTest::mouseClick(button, Qt::LeftButton);
    });
}

void PressKeyOnNextModalWindow(int key)
{
    OnNextModalWindow([key](QWidget *window) {
        // A window without a focus widget receives the key itself.
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key(key));
    });
}

void ActOnNextModalWindow(const QString &action)
{
    // The three words are matched exactly, case included: "close" closes the window, while "Close"
    // clicks a button of that name or caption.
    if (action == QLatin1String("Esc"))
        PressKeyOnNextModalWindow(Qt::Key_Escape);
    else if (action == QLatin1String("Enter"))
        PressKeyOnNextModalWindow(Qt::Key_Return);
    else if (action == QLatin1String("close"))
        OnNextModalWindow([](QWidget *window) { window->close(); });
    else
        ClickOnNextModalWindow(action);
}

} // namespace Tallowin::Test
