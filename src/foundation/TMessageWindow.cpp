/*
 * Delivers numbered messages through Qt's event queue: Post wraps one in an event, and the event
 * loop of the window's thread later passes it to the handler in event. Every window shares one
 * event type, registered on first use.
 */
#include "TMessageWindow.h"

#include "ExceptionHandling.h"

#include <QCoreApplication>
#include <QEvent>

namespace Tallowin {

namespace {

QEvent::Type MessageEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TMessageEvent : public QEvent
{
public:
    explicit TMessageEvent(const TWindowMessage &message) : QEvent(MessageEventType()), Message(message) {}
    TWindowMessage Message;
};

} // namespace

TMessageWindow::TMessageWindow(THandler handler) : FHandler(std::move(handler)) {}

TMessageWindow::~TMessageWindow() = default;

void TMessageWindow::Post(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam)
{
    // The event queue takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new TMessageEvent(TWindowMessage{msg, wParam, lParam}));
}

bool TMessageWindow::event(QEvent *e)
{
    if (e->type() != MessageEventType())
        return QObject::event(e);
    if (FHandler) {
        try {
            FHandler(static_cast<TMessageEvent *>(e)->Message);
        } catch (...) {
            // An exception never unwinds through the event loop.
            HandleCurrentException();
        }
    }
    // The message counts as handled even when the handler is empty or threw.
    return true;
}

std::unique_ptr<TMessageWindow> ThreadAllocateHWnd(TMessageWindow::THandler handler)
{
    return std::make_unique<TMessageWindow>(std::move(handler));
}

void ThreadDeallocateHWnd(std::unique_ptr<TMessageWindow> &window)
{
    window.reset();
}

} // namespace Tallowin
