// The folder watcher: watches a folder (optionally with its subfolders) or one file and reports
// changes on the main thread, a burst of changes as one notification.
#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Tallowin {

class TDirThread;
class TMessageWindow;
class TThreadTimer;

/// What counts as a change; the values are the change flags the watcher thread filters by.
enum class TQeltFileNotifyOption : std::uint32_t {
    foNotifyFilename = 1,    ///< a file appears, disappears or is renamed
    foNotifyDirname = 2,     ///< a folder appears, disappears or is renamed
    foNotifyAttributes = 4,  ///< permissions
    foNotifySize = 8,        ///< the size of a file
    foNotifyLastWrite = 16,  ///< the last-write time
    foNotifyLastAccess = 32, ///< the last-access time
    foNotifyCreation = 64,   ///< the creation time
    foNotifySecurity = 256,  ///< owner and group
};
using TQeltFileNotifyOptions = QFlags<TQeltFileNotifyOption>;

/// Watches Directory (with Subtree) or FileName on a thread of its own and raises OnChanged on
/// the thread that created it (normally the main thread, whose event loop must run). In file
/// mode only changes of that file count, in the ways Options ask for, and its appearing or
/// disappearing always. Notifications that arrive together are coalesced by a 1 ms timer into
/// one OnChanged. Stopped at creation; Directory, FileName, Options and Subtree take effect at
/// the next Start. Owned by its creator; used on its creating thread.
class TQeltFileNotification : public QObject
{
public:
    using TNotifyEvent = std::function<void(TQeltFileNotification &sender)>;

    /// The change message the watcher thread posts to the component's window.
    static constexpr std::uint32_t ChangeMessage = 1024 + 100;

    explicit TQeltFileNotification(QObject *parent = nullptr);
    ~TQeltFileNotification() override;

    bool Enabled() const { return FStarted; }
    /// Starts or stops when the value changes.
    void SetEnabled(bool value);

    TQeltFileNotifyOptions Options() const { return FOptions; }
    void SetOptions(TQeltFileNotifyOptions value) { FOptions = value; }

    bool Subtree() const { return FSubtree; }
    void SetSubtree(bool value) { FSubtree = value; }

    QString Directory() const { return FDirectory; }
    /// When different, sets the folder and clears FileName.
    void SetDirectory(const QString &value);

    QString FileName() const { return FFileName; }
    /// When different, clears Directory and sets the file.
    void SetFileName(const QString &value);

    const TNotifyEvent &OnChanged() const { return FOnChanged; }
    void SetOnChanged(TNotifyEvent handler) { FOnChanged = std::move(handler); }

    void Start();
    /// Stops the watcher thread and waits for it.
    void Stop();

    /// True once the watcher thread has taken its snapshot and is watching; false when stopped
    /// or when the folder cannot be watched.
    bool IsWatching() const;

    /// Reports a change as the watcher thread does; safe from any thread while the component lives.
    void NotifyChange();

protected:
    /// Raises OnChanged.
    virtual void Changed();
    /// A change message arrived: (re)starts the coalescing timer.
    virtual void ChangeNotified();

private:
    bool FStarted = false;
    bool FSubtree = false;
    TQeltFileNotifyOptions FOptions = TQeltFileNotifyOptions(TQeltFileNotifyOption::foNotifyFilename) |
                                      TQeltFileNotifyOption::foNotifyDirname | TQeltFileNotifyOption::foNotifyLastWrite;
    QString FDirectory;
    QString FFileName;
    TNotifyEvent FOnChanged;
    // The running watcher thread; owned, null while stopped.
    std::unique_ptr<TDirThread> FDirThread;
    // Receives the change messages; owned, outlives every watcher thread.
    std::unique_ptr<TMessageWindow> FHandle;
    // Coalesces a burst of change messages; owned.
    std::unique_ptr<TThreadTimer> FFileNotifyTimer;
};

} // namespace Tallowin

Q_DECLARE_OPERATORS_FOR_FLAGS(Tallowin::TQeltFileNotifyOptions)
