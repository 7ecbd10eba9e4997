// The base of the table, view and virtual-table editors, which turn an edited definition into
// the script that changes the database, and the explanation of a failed rename.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tallowin {

class IAsync;

/// An editor of one schema object's definition. The destination is watched: every change of it
/// but "GeneratedSQL" schedules one deferred regeneration (coalesced on the main thread), and
/// the regeneration's own writes to it schedule none. Watched objects are not owned and are
/// forgotten when destroyed. Owned by whoever creates it (a design view model, a conversion or
/// comparison step); main thread only.
class TSQLiteBaseEditor : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(bool Modified READ Modified WRITE SetModified)
public:
    explicit TSQLiteBaseEditor(QObject *parent = nullptr);
    ~TSQLiteBaseEditor() override;

    bool Modified() const { return FModified; }
    void SetModified(bool value);

    /// Appends the change script's entries (each statement text, ";" and CRLF).
    virtual void GetSQL(QStringList &sql) = 0;
    /// Schedules the script to be built again.
    virtual void Refresh();

protected:
    /// Makes value the watched destination. The previous one, when still a valid object of
    /// destinationClass (context names the caller in the validity report), loses the editor's
    /// observer first. Returns whether the destination changed; schedules nothing.
    bool WatchDestination(TNotifyPropertyChanged *value, const QMetaObject &destinationClass, const QString &context);
    /// Schedules one deferred Regenerate; a request while one is queued adds nothing.
    void ScheduleRegeneration();
    /// Runs store (the regeneration writing its results into the destination) without the
    /// destination's notices scheduling another regeneration.
    void StoreResults(const std::function<void()> &store);
    /// Stops the deferred calls and lets go of the destination. Every derived destructor calls it
    /// first, so that nothing reaches an editor that is half destroyed.
    void StopWatching();

    /// Builds the script and stores it in the destination.
    virtual void Regenerate() = 0;
    /// A watched source or destination is being destroyed: the editor forgets it. A destination
    /// has already lost the editor's observer.
    virtual void ForgetObject(QObject *object) = 0;
    /// The destination is about to lose the editor's observer (and is still a valid object).
    virtual void DestinationDetaching() {}

private:
    void RunRegeneration();
    void DestinationChanged(QObject *sender, const QString &propertyName);
    void ObjectDestroyed(QObject *object);
    void DetachDestination();

    bool FModified = false;
    std::shared_ptr<IAsync> FAsync;
    // Not owned; forgotten through the destroy notices.
    TNotifyPropertyChanged *FDestination = nullptr;
    const QMetaObject *FDestinationClass = nullptr;
    QString FDestinationContext;
    // A regeneration is storing its results in the destination.
    bool FRegenerating = false;
};

/// The explanation shown in place of the engine's error when a rename failed because another
/// object no longer compiles ("error in " in the message); empty otherwise or when !renamed.
QString GetRenameFailureMessage(const QString &errorText, bool renamed);

} // namespace Tallowin
