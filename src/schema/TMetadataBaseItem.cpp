/*
 * Keeps an object's references and its cached DDL text, and turns changes of either into property
 * announcements. The list is observed from construction to destruction.
 */
#include "schema/TMetadataBaseItem.h"

#include <QScopeGuard>

namespace Tallowin {

TMetadataBaseItem::TMetadataBaseItem(QObject *parent)
    : TCloneableItem(parent), FReferences(std::make_unique<TCloneableItemList>(false))
{
    FReferences->AddObserver(this, &TMetadataBaseItem::ReferencesChanged);
}

TMetadataBaseItem::~TMetadataBaseItem()
{
    FReferences->RemoveObserver(this, &TMetadataBaseItem::ReferencesChanged);
}

void TMetadataBaseItem::SetReferences(TCloneableItemList *value)
{
    AssignList(*FReferences, value);
}

void TMetadataBaseItem::RefreshDDL()
{
    // GetDDL is virtual, so the text comes from the most derived class.
    const QString ddl = GetDDL();
    SetAndAnnounce(FDDL, ddl, QStringLiteral("DDL"));
}

// Emptying goes through the observed list, so listeners hear of it as of other changes.
void TMetadataBaseItem::Clear()
{
    FReferences->Clear();
}

void TMetadataBaseItem::ReferencesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    Q_UNUSED(item);
    Q_UNUSED(action);
    if (FNotifyingReferences)
        return;
    // Set before announcing, so a nested change returns above; the guard resets it even if a
    // listener throws.
    FNotifyingReferences = true;
    const auto reset = qScopeGuard([this] { FNotifyingReferences = false; });
    NotifyPropertyChanged(QStringLiteral("References"));
}

bool ItemReferences(const TMetadataBaseItem *a, const TMetadataBaseItem *b)
{
    return a && b && a->References()->IndexOf(b) >= 0;
}

} // namespace Tallowin
