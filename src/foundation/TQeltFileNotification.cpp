/*
 * Turns file-system notifications into a single OnChanged on the component's thread. The worker
 * thread keeps a snapshot of the watched file or folder; each notification only prompts it to take
 * a fresh one, and a message is posted when the two differ in a way the filter asks for. The
 * message restarts a short timer on the component's side, and the timer raises the event. The
 * settings are handed to the worker when it is made, and the snapshots stay on the worker, so the
 * two threads share little more than the message window and one atomic flag.
 */
#include "TQeltFileNotification.h"

#include "CrashGuard.h"
#include "TMessageWindow.h"
#include "TThreadTimer.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QSet>
#include <QThread>

#include <atomic>

namespace Tallowin {

namespace {

// These must keep the values of TQeltFileNotifyOption, since Start passes the options on as a
// plain integer.
constexpr std::uint32_t FlagFilename = 1;
constexpr std::uint32_t FlagDirname = 2;
constexpr std::uint32_t FlagAttributes = 4;
constexpr std::uint32_t FlagSize = 8;
constexpr std::uint32_t FlagLastWrite = 16;
constexpr std::uint32_t FlagLastAccess = 32;
constexpr std::uint32_t FlagCreation = 64;
constexpr std::uint32_t FlagSecurity = 256;
// Flags that need the files themselves watched, not only their folders.
constexpr std::uint32_t ContentFlags =
    FlagAttributes | FlagSize | FlagLastWrite | FlagLastAccess | FlagCreation | FlagSecurity;

/// What the watcher knows of one entry.
struct TEntrySnapshot
{
    bool Exists = false;
    bool IsDir = false;
    qint64 Size = 0;
    QFile::Permissions Permissions;
    uint OwnerId = 0;
    uint GroupId = 0;
    qint64 LastWrite = 0;
    qint64 LastAccess = 0;
    qint64 Creation = 0;
};

// A time the file system does not supply becomes 0 in every snapshot, so it never looks like a
// change.
qint64 Msecs(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : 0;
}

TEntrySnapshot Snap(const QFileInfo &info)
{
    TEntrySnapshot entry;
    // A missing entry keeps the defaults, so its other fields mean nothing until Exists has been
    // checked.
    entry.Exists = info.exists();
    if (!entry.Exists)
        return entry;
    entry.IsDir = info.isDir();
    // Folders count as size 0, so a change in a folder's own reported size is never taken for a
    // change of file size.
    entry.Size = entry.IsDir ? 0 : info.size();
    entry.Permissions = info.permissions();
    entry.OwnerId = info.ownerId();
    entry.GroupId = info.groupId();
    entry.LastWrite = Msecs(info.lastModified());
    entry.LastAccess = Msecs(info.lastRead());
    entry.Creation = Msecs(info.birthTime());
    return entry;
}

// Whether the entry changed in a way the filter asks for (both exist).
bool EntryDiffers(const TEntrySnapshot &a, const TEntrySnapshot &b, std::uint32_t filter)
{
    // A file replaced by a folder of the same name, or the reverse, counts as a name change; the
    // remaining fields are not compared then.
    if (a.IsDir != b.IsDir)
        return (filter & (FlagFilename | FlagDirname)) != 0;
    // With the default options the filter is 1 + 2 + 16 = 19, so a new last-write time is
    // reported, while new permissions alone are not, as 19 & 4 is 0.
    return ((filter & FlagAttributes) && a.Permissions != b.Permissions) || ((filter & FlagSize) && a.Size != b.Size) ||
           ((filter & FlagLastWrite) && a.LastWrite != b.LastWrite) ||
           ((filter & FlagLastAccess) && a.LastAccess != b.LastAccess) ||
           ((filter & FlagCreation) && a.Creation != b.Creation) ||
           ((filter & FlagSecurity) && (a.OwnerId != b.OwnerId || a.GroupId != b.GroupId));
}

using TFolderSnapshot = QMap<QString, TEntrySnapshot>;

// Every entry below folder (and below its subfolders with subtree), by path.
TFolderSnapshot SnapFolder(const QString &folder, bool subtree)
{
    TFolderSnapshot snapshot;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    subtree ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        snapshot.insert(it.filePath(), Snap(it.fileInfo()));
    }
    return snapshot;
}

// The first pass finds entries that vanished or changed, the second those that are new. A rename
// shows up as one path gone and another added, so either pass can detect it.
bool FoldersDiffer(const TFolderSnapshot &before, const TFolderSnapshot &after, std::uint32_t filter)
{
    auto appearance = [filter](const TEntrySnapshot &entry) {
        return (filter & (entry.IsDir ? FlagDirname : FlagFilename)) != 0;
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        auto other = after.constFind(it.key());
        if (other == after.cend() ? appearance(it.value()) : EntryDiffers(it.value(), other.value(), filter))
            return true;
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (!before.contains(it.key()) && appearance(it.value()))
            return true;
    return false;
}

} // namespace

/// The watcher thread: holds the file-system watch and the snapshot, and posts the change
/// message when a notification shows a change the filter asks for. Owned by the component.
class TDirThread : public QThread
{
public:
    TDirThread(const QString &directory, const QString &fileName, bool subtree, std::uint32_t filter,
               TMessageWindow *handle)
        : prDirectory(directory), prFileName(fileName), prSubtree(subtree), prNotifyFilter(filter), prHandle(handle)
    {
        if (!prFileName.isEmpty()) {
            // File mode: the file's folder, never its subfolders, no folder or security changes.
            prDirectory = QFileInfo(prFileName).absolutePath();
            prSubtree = false;
            // The default filter 19 becomes 17 here: 19 without 2 (folder names), while 256
            // (security) was not set.
            prNotifyFilter &= ~(FlagDirname | FlagSecurity);
        }
    }

    ~TDirThread() override
    {
        // The thread must have ended before its members go, because run uses them, and a QThread
        // must not be destroyed while running.
        quit();
        wait();
    }

    bool IsWatching() const { return FWatching.load(); }

protected:
    void run() override
    {
        GuardThreadStack();
        // Made inside run so that the watcher belongs to this thread and its signals are handled
        // by the event loop below.
        QFileSystemWatcher watcher;
        FWatcher = &watcher;
        // Taken before the watch starts: a change that falls between the two still differs from
        // this snapshot and is found at the next notification.
        TakeSnapshot();
        if (!QFileInfo(prDirectory).isDir() || !watcher.addPath(prDirectory))
            return;
        Rearm();
        // The watcher is the context object, not this: the TDirThread object belongs to the thread
        // that created it, and the handler would be queued there instead of running on the worker.
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] { Notified(); });
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher, [this] { Notified(); });
        // Set last, so that true means the snapshot, the watch and both connections are in place.
        // When the folder cannot be watched, run has returned before and it stays false.
        FWatching = true;
        exec();
        FWatching = false;
        FWatcher = nullptr;
    }

private:
    bool FileMode() const { return !prFileName.isEmpty(); }

    void TakeSnapshot()
    {
        if (FileMode())
            FFile = Snap(QFileInfo(prFileName));
        else
            FFolder = SnapFolder(prDirectory, prSubtree);
    }

    // Watches what the snapshot holds: the folder, its subfolders, and the files when their
    // contents matter (a file that reappears must be watched anew).
    void Rearm()
    {
        QStringList wanted{prDirectory};
        if (FileMode()) {
            if (FFile.Exists)
                wanted.append(prFileName);
        } else {
            for (auto it = FFolder.cbegin(); it != FFolder.cend(); ++it)
                if ((it.value().IsDir && prSubtree) || (!it.value().IsDir && (prNotifyFilter & ContentFlags)))
                    wanted.append(it.key());
        }
        // Only paths not yet watched are added. QFileSystemWatcher drops a file that was removed
        // or replaced, so such a file is missing from this list and is added again once it exists.
        const QStringList watched = FWatcher->files() + FWatcher->directories();
        const QSet<QString> watchedSet(watched.cbegin(), watched.cend());
        QStringList toAdd;
        for (const QString &path : wanted)
            if (!watchedSet.contains(path))
                toAdd.append(path);
        if (!toAdd.isEmpty())
            FWatcher->addPaths(toAdd);
    }

    void Notified()
    {
        bool changed = false;
        if (FileMode()) {
            const TEntrySnapshot fresh = Snap(QFileInfo(prFileName));
            // Appearing and disappearing count whatever the filter says; the other fields are
            // compared only when the file exists both before and now.
            changed = fresh.Exists != FFile.Exists || (fresh.Exists && EntryDiffers(FFile, fresh, prNotifyFilter));
            if (changed)
                FFile = fresh;
        } else {
            TFolderSnapshot fresh = SnapFolder(prDirectory, prSubtree);
            changed = FoldersDiffer(FFolder, fresh, prNotifyFilter);
            // Replaced even when nothing relevant changed, because Rearm picks the paths to watch
            // from it.
            FFolder = std::move(fresh);
        }
        if (changed)
            prHandle->Post(TQeltFileNotification::ChangeMessage);
        // Must follow the snapshot update, or entries that have just appeared would not be
        // watched.
        Rearm();
    }

    QString prDirectory;
    QString prFileName;
    bool prSubtree = false;
    std::uint32_t prNotifyFilter = 0;
    // The component's window; outlives this thread.
    TMessageWindow *prHandle = nullptr;
    // Written by the worker and read by the component's thread.
    std::atomic<bool> FWatching = false;
    // Worker thread only.
    QFileSystemWatcher *FWatcher = nullptr;
    TEntrySnapshot FFile;
    TFolderSnapshot FFolder;
};

TQeltFileNotification::TQeltFileNotification(QObject *parent)
    : QObject(parent), FHandle(ThreadAllocateHWnd([this](const TWindowMessage &message) {
          if (message.Msg == ChangeMessage)
              ChangeNotified();
      })),
      FFileNotifyTimer(std::make_unique<TThreadTimer>())
{
    FFileNotifyTimer->SetInterval(1);
    FFileNotifyTimer->SetOnTimer([this](TThreadTimer &timer) {
        // Switched off first, which makes the timer fire once per burst and leaves a restart
        // caused by the OnChanged handler in force.
        timer.SetEnabled(false);
        Changed();
    });
}

TQeltFileNotification::~TQeltFileNotification()
{
    // The members alone would go in the wrong order: the window is declared after the thread and
    // so destroyed before it, while the worker could still post to it.
    Stop();
}

void TQeltFileNotification::SetEnabled(bool value)
{
    if (value == FStarted)
        return;
    if (value)
        Start();
    else
        Stop();
}

void TQeltFileNotification::SetDirectory(const QString &value)
{
    // At most one of folder and file is set. Setting an empty folder while a file is set changes
    // nothing, since the folder is empty already.
    if (value == FDirectory)
        return;
    FDirectory = value;
    FFileName.clear();
}

void TQeltFileNotification::SetFileName(const QString &value)
{
    if (value == FFileName)
        return;
    FDirectory.clear();
    FFileName = value;
}

void TQeltFileNotification::Start()
{
    if (FStarted)
        return;
    // The worker gets copies of the settings, so later setter calls do not reach a running watch.
    FDirThread = std::make_unique<TDirThread>(FDirectory, FFileName, FSubtree,
                                              static_cast<std::uint32_t>(FOptions.toInt()), FHandle.get());
    FDirThread->start();
    FStarted = true;
}

void TQeltFileNotification::Stop()
{
    if (!FStarted)
        return;
    // Blocks until the worker has ended. The timer is left alone, so a change reported just before
    // can still raise OnChanged after Stop.
    FDirThread.reset();
    FStarted = false;
}

bool TQeltFileNotification::IsWatching() const
{
    return FDirThread && FDirThread->IsWatching();
}

void TQeltFileNotification::NotifyChange()
{
    FHandle->Post(ChangeMessage);
}

void TQeltFileNotification::Changed()
{
    if (FOnChanged)
        FOnChanged(*this);
}

void TQeltFileNotification::ChangeNotified()
{
    // Off and on again starts the interval anew, so messages closer together than 1 ms keep
    // postponing the event until the burst ends.
    FFileNotifyTimer->SetEnabled(false);
    FFileNotifyTimer->SetEnabled(true);
}

} // namespace Tallowin
