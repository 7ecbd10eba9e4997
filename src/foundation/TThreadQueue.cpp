/*
 * Passes tasks as raw pointers through two locked lists. AddTask releases a task into the new list
 * and wakes the worker, which executes it, moves it to the finished list and posts a message; that
 * message makes the creating thread run HandBack, which raises OnTerminate and deletes the task.
 * The pool only chooses which queue receives a task.
 */
#include "TThreadQueue.h"

#include "CrashGuard.h"
#include "TMessageWindow.h"
#include "WorkerStack.h"

namespace Tallowin {

TThreadTask::~TThreadTask() = default;

void TTaskList::Add(TThreadTask *task, bool highPriority)
{
    std::lock_guard lock(FLock);
    if (highPriority)
        FList.PushFront(task);
    else
        FList.PushBack(task);
}

TThreadTask *TTaskList::Get()
{
    std::lock_guard lock(FLock);
    return FList.ExtractFront();
}

int TTaskList::Count() const
{
    std::lock_guard lock(FLock);
    return FList.Count();
}

bool TTaskList::IsEmpty() const
{
    std::lock_guard lock(FLock);
    return FList.IsEmpty();
}

TThreadQueue::TThreadQueue()
    : FNotify(ThreadAllocateHWnd([this](const TWindowMessage &message) {
          if (message.Msg == CompletionMessage)
              HandBack();
      }))
{
    // Tasks may parse SQL, whose deepest nesting must fit the stack.
    setStackSize(uint(WorkerStackSize));
}

TThreadQueue::~TThreadQueue()
{
    Terminate();
    // The worker posts through FNotify and uses both lists, so it must have ended before either is
    // torn down.
    wait();
    FNotify.reset();
    while (TThreadTask *task = FNewTasks.Get())
        delete task;
    while (TThreadTask *task = FFinishedTasks.Get())
        delete task;
}

void TThreadQueue::AddTask(std::unique_ptr<TThreadTask> task, bool highPriority)
{
    if (!task)
        return;
    // Set before the task enters the list, because the worker may take it at once.
    task->FQueue = this;
    FNewTasks.Add(task.release(), highPriority);
    SetWakeUp();
}

int TThreadQueue::ActiveTasks() const
{
    return FNewTasks.Count() + FFinishedTasks.Count();
}

void TThreadQueue::Terminate()
{
    FTerminated = true;
    SetWakeUp();
}

void TThreadQueue::SetWakeUp()
{
    {
        // Changing the flag under the lock keeps a wake-up from slipping in between the worker's
        // test of FWakeUp and its sleep.
        std::lock_guard lock(FWakeLock);
        FWakeUp = true;
    }
    FWakeChanged.notify_all();
}

void TThreadQueue::run()
{
    GuardThreadStack();
    ExecuteStarting();
    while (!Terminated()) {
        {
            std::unique_lock lock(FWakeLock);
            FWakeChanged.wait(lock, [this] { return FWakeUp; });
            // Cleared before the list is drained: a task added meanwhile sets it again and costs
            // at most one empty pass, whereas clearing afterwards could leave that task waiting.
            FWakeUp = false;
        }
        while (!Terminated()) {
            TThreadTask *task = FNewTasks.Get();
            if (!task)
                break;
            try {
                task->Execute();
            } catch (...) {
                // A task's failure is reported by the task itself, if at all.
            }
            // Listed before the message is posted, so HandBack can find it. From here on the
            // creating thread may delete the task, so the worker must not touch it again.
            FFinishedTasks.Add(task, false);
            FNotify->Post(CompletionMessage);
        }
    }
    ExecuteEnding();
}

void TThreadQueue::HandBack()
{
    // Empties the whole list: if three tasks finish before the first message arrives, it hands
    // back all three and the other two messages find nothing.
    while (TThreadTask *finished = FFinishedTasks.Get()) {
        std::unique_ptr<TThreadTask> task(finished);
        if (task->FOnTerminate) {
            try {
                task->FOnTerminate(*task);
            } catch (...) {
                // No exception leaves the hand-back.
            }
        }
    }
}

TThreadPool::~TThreadPool()
{
    // Signalling every queue first lets them wind down together, while clear() waits for them in
    // turn.
    for (auto &queue : FThreads)
        queue->Terminate();
    FThreads.clear();
}

void TThreadPool::AddQueue(std::unique_ptr<TThreadQueue> queue)
{
    if (queue)
        FThreads.push_back(std::move(queue));
}

std::unique_ptr<TThreadTask> TThreadPool::AddTask(std::unique_ptr<TThreadTask> task, bool highPriority)
{
    if (FThreads.empty())
        return task;
    FThreads[static_cast<std::size_t>(FCurrent)]->AddTask(std::move(task), highPriority);
    FCurrent = (FCurrent + 1) % static_cast<int>(FThreads.size());
    return nullptr;
}

int TThreadPool::ActiveTasks() const
{
    int count = 0;
    for (const auto &queue : FThreads)
        count += queue->ActiveTasks();
    return count;
}

} // namespace Tallowin
