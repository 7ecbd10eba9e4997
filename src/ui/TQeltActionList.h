// The owning, observable list of an owner's commands.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "ui/TQeltAction.h"

namespace Tallowin {

/// The commands of a view model, in the order views build their actions. Owns its commands;
/// owned by the view model that builds it; main thread only.
class TQeltActionList : public TQeltObjectList<TQeltAction>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltActionList(QObject *parent = nullptr);

    using TQeltObjectList<TQeltAction>::Add;
    /// Creates a command with Name, DefaultCaption (and so Caption), ImageName and Shortcut, appends it
    /// and returns it (owned by the list).
    TQeltAction *Add(const QString &name, const QString &defaultCaption, const QString &imageName, int shortcut = 0);
    /// The same with an execute handler.
    TQeltAction *Add(const QString &name, const QString &defaultCaption, const QString &imageName,
                     const TNotifyEvent &onExecute, int shortcut = 0);

    /// The first command whose Name equals name exactly (letter case counts), or null.
    TQeltAction *GetItemByName(const QString &name) const;
};

} // namespace Tallowin
