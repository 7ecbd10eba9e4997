/*
 * Watches one destination object and turns its property changes into deferred runs of the
 * regeneration that derived editors supply. A change reaches DestinationChanged, which queues
 * RunRegeneration through FAsync; the derived Regenerate writes its results back inside
 * StoreResults, whose flag keeps those writes from queuing another run. The destination is let go
 * either by a detach, which first checks that it is still valid, or by a destroy notice, which
 * clears the pointer.
 */
#include "schema/TSQLiteBaseEditor.h"

#include "foundation/IAsync.h"
#include "foundation/SwallowFailure.h"
#include "foundation/TDestroyObservers.h"
#include "foundation/TValidObject.h"

#include <QScopeGuard>

namespace Tallowin {

TSQLiteBaseEditor::TSQLiteBaseEditor(QObject *parent) : TNotifyPropertyChanged(parent), FAsync(CreateAsync(this))
{
    AddDestroyObserver(this, &TSQLiteBaseEditor::ObjectDestroyed);
}

TSQLiteBaseEditor::~TSQLiteBaseEditor()
{
    // Harmless after the derived destructor's own call, since FDestination is null by then. It
    // cannot replace that call: from here DestinationDetaching reaches only the empty base
    // version.
    StopWatching();
}

void TSQLiteBaseEditor::StopWatching()
{
    RemoveDestroyObserver(this, &TSQLiteBaseEditor::ObjectDestroyed);
    FAsync->SetActive(false);
    DetachDestination();
    FDestination = nullptr;
}

void TSQLiteBaseEditor::Refresh()
{
    ScheduleRegeneration();
}

bool TSQLiteBaseEditor::WatchDestination(TNotifyPropertyChanged *value, const QMetaObject &destinationClass,
                                         const QString &context)
{
    if (value == FDestination)
        return false;
    // Has to come before the fields are overwritten, because the old destination is checked
    // against its own class and context.
    DetachDestination();
    FDestination = value;
    FDestinationClass = &destinationClass;
    FDestinationContext = context;
    if (value) {
        value->AddObserver(this, &TSQLiteBaseEditor::DestinationChanged);
        WatchObject(value);
    }
    return true;
}

void TSQLiteBaseEditor::DetachDestination()
{
    if (!FDestination || !FDestinationClass)
        return;
    // Keeps what follows the last colon: "Tallowin::TSQLiteForeignKeyInfo" becomes
    // "TSQLiteForeignKeyInfo".
    const QString className = QString::fromLatin1(FDestinationClass->className()).section(u':', -1);
    // The validity check stands first so that metaObject() is not called through a pointer that
    // failed it.
    if (!IsValidObject(FDestination, className, FDestinationContext) ||
        !FDestination->metaObject()->inherits(FDestinationClass))
        return;
    DestinationDetaching();
    // A destination on its way out may refuse; it no longer matters.
    RunSwallowingFailure([this] { FDestination->RemoveObserver(this, &TSQLiteBaseEditor::DestinationChanged); });
}

void TSQLiteBaseEditor::ScheduleRegeneration()
{
    FAsync->DoLater(TThreadMethod(this, &TSQLiteBaseEditor::RunRegeneration), TTaskOption::toIfNotQueued);
}

void TSQLiteBaseEditor::RunRegeneration()
{
    Regenerate();
}

void TSQLiteBaseEditor::StoreResults(const std::function<void()> &store)
{
    FRegenerating = true;
    // Resets the flag even when store throws; left set, it would make the editor ignore every
    // later change of the destination.
    const auto done = qScopeGuard([this] { FRegenerating = false; });
    store();
}

void TSQLiteBaseEditor::DestinationChanged(QObject *sender, const QString &propertyName)
{
    Q_UNUSED(sender);
    // The script and the other results the regeneration stores itself need no second one.
    if (!FRegenerating && propertyName.compare(QLatin1String("GeneratedSQL"), Qt::CaseInsensitive) != 0)
        ScheduleRegeneration();
}

void TSQLiteBaseEditor::ObjectDestroyed(QObject *object)
{
    if (!object)
        return;
    if (object == FDestination) {
        TNotifyPropertyChanged::RemoveObserverFrom(
            FDestination, TPropertyChangedEvent::FromMethod(this, &TSQLiteBaseEditor::DestinationChanged));
        FDestination = nullptr;
    }
    ForgetObject(object);
}

void TSQLiteBaseEditor::SetModified(bool value)
{
    if (FModified == value)
        return;
    FModified = value;
    NotifyPropertyChanged(QStringLiteral("Modified"));
}

QString GetRenameFailureMessage(const QString &errorText, bool renamed)
{
    // "error in view v: no such column: a" gets the explanation, while a plain "no such column: a"
    // yields an empty string.
    if (!renamed || !errorText.toLower().contains(QLatin1StringView("error in ")))
        return QString();
    return QStringLiteral("This change was not applied, because another object in the database no longer works:\r\n"
                          "\r\n    ") +
           errorText.trimmed() +
           QStringLiteral("\r\n\r\nRenaming carries the new name into every view and trigger that refers to the old "
                          "one, and SQLite cannot do that while any of them is broken.\r\n\r\nCorrect or drop the "
                          "object named above, then try again. Nothing has been changed.");
}

} // namespace Tallowin
