// One entry of a menu model: a command item, a sub-menu or a separator, referring to its
// parent and to its command by name.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

namespace Tallowin {

/// An item of a TQeltMenu. Every setter notifies the property's name on a change. Owned by its
/// menu; main thread only.
class TQeltMenuItem : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ParentName READ ParentName WRITE SetParentName)
    Q_PROPERTY(QString ActionName READ ActionName WRITE SetActionName)
    Q_PROPERTY(QString DefaultCaption READ DefaultCaption WRITE SetDefaultCaption)
    Q_PROPERTY(QString ImageName READ ImageName WRITE SetImageName)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool IsSeparator READ IsSeparator WRITE SetIsSeparator)
    Q_PROPERTY(bool IsSubItem READ IsSubItem WRITE SetIsSubItem)
public:
    Q_INVOKABLE explicit TQeltMenuItem(QObject *parent = nullptr);

    /// Unique within the menu (ignoring case); empty for separators.
    const QString &Name() const { return FName; }
    void SetName(const QString &value);
    /// The parent item's name; empty for a top-level item.
    const QString &ParentName() const { return FParentName; }
    void SetParentName(const QString &value);
    /// The command the item executes; empty for sub-menus and separators.
    const QString &ActionName() const { return FActionName; }
    void SetActionName(const QString &value);
    /// The caption when no command gives one; on a change also sets Caption.
    const QString &DefaultCaption() const { return FDefaultCaption; }
    void SetDefaultCaption(const QString &value);
    /// The item's image (when empty, views use the command's).
    const QString &ImageName() const { return FImageName; }
    void SetImageName(const QString &value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &value);
    bool IsSeparator() const { return FIsSeparator; }
    void SetIsSeparator(bool value);
    /// A sub-menu even when it has no children.
    bool IsSubItem() const { return FIsSubItem; }
    void SetIsSubItem(bool value);

private:
    void Store(QString &field, const QString &value, const QString &propertyName);
    void Store(bool &field, bool value, const QString &propertyName);

    QString FName;
    QString FParentName;
    QString FActionName;
    QString FDefaultCaption;
    QString FImageName;
    QString FCaption;
    bool FIsSeparator = false;
    bool FIsSubItem = false;
};

} // namespace Tallowin
