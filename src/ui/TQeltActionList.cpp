/*
 * Builds commands from their descriptive values, appends them to the owning list and finds them
 * again by name.
 */
#include "ui/TQeltActionList.h"

namespace Tallowin {

TQeltActionList::TQeltActionList(QObject *parent) : TQeltObjectList<TQeltAction>(parent) {}

TQeltAction *TQeltActionList::Add(const QString &name, const QString &defaultCaption, const QString &imageName,
                                  int shortcut)
{
    // The empty event fails the IsAssigned test in the other overload, so no handler is set.
    return Add(name, defaultCaption, imageName, TNotifyEvent(), shortcut);
}

TQeltAction *TQeltActionList::Add(const QString &name, const QString &defaultCaption, const QString &imageName,
                                  const TNotifyEvent &onExecute, int shortcut)
{
    auto action = std::make_unique<TQeltAction>();
    action->SetName(name);
    action->SetDefaultCaption(defaultCaption);
    action->SetImageName(imageName);
    if (onExecute.IsAssigned()) {
        action->SetOnExecute(onExecute);
    }
    action->SetShortcut(shortcut);
    // The raw pointer is taken before the move, which leaves action null. Appending comes last, so
    // the command enters the list fully set up.
    TQeltAction *result = action.get();
    Add(std::move(action));
    return result;
}

// Linear search in list order. Case counts here, unlike in TQeltMenu's lookup.
TQeltAction *TQeltActionList::GetItemByName(const QString &name) const
{
    for (TQeltAction *action : *this) {
        if (action->Name() == name) {
            return action;
        }
    }
    return nullptr;
}

} // namespace Tallowin
