// The menu model: a flat list of items in display order, each referring to its parent by name.
#pragma once

#include "foundation/TQeltObjectList.h"
#include "ui/TQeltMenuItem.h"

namespace Tallowin {

/// A menu bar, toolbar set or popup menu described without controls. A parent always precedes its
/// children: an item can only be added under a parent that exists. Owns its items; owned by the
/// view model that builds it; main thread only.
class TQeltMenu : public TQeltObjectList<TQeltMenuItem>
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TQeltMenu(QObject *parent = nullptr);

    using TQeltObjectList<TQeltMenuItem>::Add;
    /// Appends a command item and returns it. Under a parent name that no item has, nothing is
    /// added (a programming error: it is logged as a failed assertion) and the result is null.
    TQeltMenuItem *Add(const QString &name, const QString &parentName, const QString &actionName,
                       const QString &defaultCaption, const QString &imageName = QString());
    /// Appends a sub-menu item (IsSubItem, no command); parent rule as for Add.
    TQeltMenuItem *AddSubItem(const QString &name, const QString &parentName, const QString &defaultCaption,
                              const QString &imageName = QString());
    /// Appends a separator (no name, no caption, IsSeparator) under the parent; parent rule as for Add.
    TQeltMenuItem *AddSeparator(const QString &parentName);

    /// The number of items whose ParentName equals name ignoring case.
    int ChildCount(const QString &name) const;
    /// The first item whose Name equals name ignoring case, or null.
    TQeltMenuItem *GetItemByName(const QString &name) const;

private:
    TQeltMenuItem *Append(const QString &name, const QString &parentName, const QString &actionName,
                          const QString &defaultCaption, const QString &imageName, bool isSeparator, bool isSubItem);
};

} // namespace Tallowin
