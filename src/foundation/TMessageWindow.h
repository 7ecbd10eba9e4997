// Hidden message windows: objects that receive numbered messages posted from any thread
// and handle them on the thread that created them.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace Tallowin {

/// The first message number free for the system's own messages.
inline constexpr std::uint32_t UserMessageBase = 1024;

/// A message as the hidden windows pass it: number and two parameters.
struct TWindowMessage
{
    std::uint32_t Msg = 0;
    std::intptr_t WParam = 0;
    std::intptr_t LParam = 0;
};

/// A hidden message target. Lives on the thread that created it, whose event loop must run for
/// its messages to arrive; Post may be called from any thread, as long as the poster is done
/// before the window is destroyed (messages still waiting then are discarded). Owned by its creator.
class TMessageWindow : public QObject
{
public:
    using THandler = std::function<void(const TWindowMessage &)>;

    explicit TMessageWindow(THandler handler);
    ~TMessageWindow() override;

    /// Queues a message for the window's thread.
    void Post(std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

protected:
    bool event(QEvent *e) override;

private:
    // Receives every message; may be empty (messages are then ignored).
    THandler FHandler;
};

/// A new hidden window on the calling thread whose messages go to handler.
std::unique_ptr<TMessageWindow> ThreadAllocateHWnd(TMessageWindow::THandler handler);

/// Destroys the window (on its own thread); pending messages are discarded.
void ThreadDeallocateHWnd(std::unique_ptr<TMessageWindow> &window);

} // namespace Tallowin
