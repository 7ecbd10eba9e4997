/*
 * Builds a menu as a flat list in which items point to their parents by name. The three public
 * ways of adding differ only in the values and flags they hand to Append, which checks the parent,
 * fills the item and appends it.
 */
#include "ui/TQeltMenu.h"

#include "foundation/TLogging.h"

namespace Tallowin {

TQeltMenu::TQeltMenu(QObject *parent) : TQeltObjectList<TQeltMenuItem>(parent) {}

TQeltMenuItem *TQeltMenu::Add(const QString &name, const QString &parentName, const QString &actionName,
                              const QString &defaultCaption, const QString &imageName)
{
    return Append(name, parentName, actionName, defaultCaption, imageName, false, false);
}

TQeltMenuItem *TQeltMenu::AddSubItem(const QString &name, const QString &parentName, const QString &defaultCaption,
                                     const QString &imageName)
{
    return Append(name, parentName, QString(), defaultCaption, imageName, false, true);
}

TQeltMenuItem *TQeltMenu::AddSeparator(const QString &parentName)
{
    return Append(QString(), parentName, QString(), QString(), QString(), true, false);
}

int TQeltMenu::ChildCount(const QString &name) const
{
    // Counts direct children only, separators included. An empty name counts the top-level items,
    // whose ParentName is empty.
    int count = 0;
    for (const TQeltMenuItem *item : *this) {
        if (item->ParentName().compare(name, Qt::CaseInsensitive) == 0) {
            ++count;
        }
    }
    return count;
}

TQeltMenuItem *TQeltMenu::GetItemByName(const QString &name) const
{
    for (TQeltMenuItem *item : *this) {
        if (item->Name().compare(name, Qt::CaseInsensitive) == 0) {
            return item;
        }
    }
    return nullptr;
}

TQeltMenuItem *TQeltMenu::Append(const QString &name, const QString &parentName, const QString &actionName,
                                 const QString &defaultCaption, const QString &imageName, bool isSeparator,
                                 bool isSubItem)
{
    // An empty parent name means top level and skips the lookup, which could otherwise match a
    // separator's empty name. The check precedes creation, so a refusal leaves the menu unchanged
    // and callers must be ready for null.
    if (!parentName.isEmpty() && !GetItemByName(parentName)) {
        // The two-argument arg fills both places in one pass, so a "%2" inside the name is not
        // replaced.
        TLogging::Log(QStringLiteral("Assertion failed: menu item \"%1\" added under the unknown parent \"%2\"")
                          .arg(name, parentName));
        return nullptr;
    }
    auto item = std::make_unique<TQeltMenuItem>();
    item->SetName(name);
    item->SetParentName(parentName);
    item->SetActionName(actionName);
    item->SetDefaultCaption(defaultCaption);
    item->SetImageName(imageName);
    item->SetIsSeparator(isSeparator);
    item->SetIsSubItem(isSubItem);
    TQeltMenuItem *result = item.get();
    // The item is complete before it joins the list, and result was taken earlier because the move
    // empties item.
    TQeltObjectList<TQeltMenuItem>::Add(std::move(item));
    return result;
}

} // namespace Tallowin
