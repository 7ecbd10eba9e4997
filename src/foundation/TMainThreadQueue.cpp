#include "TMainThreadQueue.h"

#include "TLogging.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <mutex>
#include <vector>

namespace Tallowin {

namespace {

// Receives the batch event on the main thread. Created on first use and never destroyed,
// so a closure queued late in shut-down never meets a freed receiver.
class TMainThreadDispatcher : public QObject
{
public:
    static TMainThreadDispatcher *Instance()
    {
        static TMainThreadDispatcher *dispatcher = [] {
            auto *result = new TMainThreadDispatcher;
            result->moveToThread(QCoreApplication::instance()->thread());
            return result;
        }();
        return dispatcher;
    }

    void Queue(TThreadProcedure proc)
    {
        bool post = false;
        {
            std::lock_guard lock(FLock);
            FPending.push_back(std::move(proc));
            if (!FPosted) {
                FPosted = true;
                post = true;
            }
        }
        if (post)
            QCoreApplication::postEvent(this, new QEvent(BatchEventType()));
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != BatchEventType())
            return QObject::event(e);
        std::vector<TThreadProcedure> batch;
        {
            std::lock_guard lock(FLock);
            batch.swap(FPending);
            FPosted = false;
        }
        for (auto &proc : batch) {
            try {
                proc();
            } catch (const std::exception &ex) {
                TLogging::Log(QStringLiteral("Queued call failed"), QString::fromUtf8(ex.what()));
            } catch (...) {
                TLogging::Log(QStringLiteral("Queued call failed"));
            }
            // Release the captures now, not when the whole batch is done.
            proc = nullptr;
        }
        return true;
    }

private:
    static QEvent::Type BatchEventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    std::mutex FLock;
    // Closures queued since the last batch; guarded by FLock.
    std::vector<TThreadProcedure> FPending;
    // True while a batch event is on its way; guarded by FLock.
    bool FPosted = false;
};

} // namespace

void TMainThreadQueue::Queue(TThreadProcedure proc)
{
    if (!proc)
        return;
    if (!QCoreApplication::instance()) {
        TLogging::Log(QStringLiteral("Queued call dropped: no application object"));
        return;
    }
    TMainThreadDispatcher::Instance()->Queue(std::move(proc));
}

} // namespace Tallowin
