// A one-shot gate for the background-work tests: a task blocks on it until the test opens it.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Tallowin::Test {

/// Closed at creation; Wait blocks until Open has been called, on any thread, and returns at
/// once afterwards. Owned by the test body, shared by reference with the tasks it starts.
class TGate
{
public:
    void Open()
    {
        {
            std::lock_guard lock(FLock);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(FLock);
        FChanged.wait(lock, [this] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
};

} // namespace Tallowin::Test
