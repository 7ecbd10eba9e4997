/*
 * Stores the fields of a menu entry and announces changes through two shared Store helpers, one
 * for strings and one for flags.
 */
#include "ui/TQeltMenuItem.h"

namespace Tallowin {

TQeltMenuItem::TQeltMenuItem(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TQeltMenuItem::SetName(const QString &value)
{
    Store(FName, value, QStringLiteral("Name"));
}

void TQeltMenuItem::SetParentName(const QString &value)
{
    Store(FParentName, value, QStringLiteral("ParentName"));
}

void TQeltMenuItem::SetActionName(const QString &value)
{
    Store(FActionName, value, QStringLiteral("ActionName"));
}

void TQeltMenuItem::SetDefaultCaption(const QString &value)
{
    // Store does not tell its caller whether anything changed, so the test is repeated here.
    // Without it, setting the default "Open" again would overwrite a Caption since changed to
    // "Open file".
    if (FDefaultCaption == value) {
        return;
    }
    Store(FDefaultCaption, value, QStringLiteral("DefaultCaption"));
    SetCaption(value);
}

void TQeltMenuItem::SetImageName(const QString &value)
{
    Store(FImageName, value, QStringLiteral("ImageName"));
}

void TQeltMenuItem::SetCaption(const QString &value)
{
    Store(FCaption, value, QStringLiteral("Caption"));
}

void TQeltMenuItem::SetIsSeparator(bool value)
{
    Store(FIsSeparator, value, QStringLiteral("IsSeparator"));
}

void TQeltMenuItem::SetIsSubItem(bool value)
{
    Store(FIsSubItem, value, QStringLiteral("IsSubItem"));
}

// The field is assigned before the notification so that observers read the new value. The property
// name passed in must match the field's Q_PROPERTY name.
void TQeltMenuItem::Store(QString &field, const QString &value, const QString &propertyName)
{
    if (field == value) {
        return;
    }
    field = value;
    NotifyPropertyChanged(propertyName);
}

void TQeltMenuItem::Store(bool &field, bool value, const QString &propertyName)
{
    if (field == value) {
        return;
    }
    field = value;
    NotifyPropertyChanged(propertyName);
}

} // namespace Tallowin
