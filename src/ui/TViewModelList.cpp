/*
 * Keeps one selection consistent between the list and its items. Assignments, additions, removals
 * and an item's own change of its flag all end in SetSelected, which stores the choice, updates
 * each item and then notifies. The list's observers are held by a separate notifier, to which the
 * interface methods forward while it exists.
 */
#include "ui/TViewModelList.h"

#include <QScopedValueRollback>

namespace Tallowin {

TViewModelList::TViewModelList(QObject *parent)
    : TQeltObjectList<TViewModel>(parent), FNotifier(std::make_unique<TNotifyPropertyChanged>())
{}

TViewModelList::~TViewModelList()
{
    // The notifier goes first; the base then frees the view models without notifications.
    FNotifier.reset();
    FSelected = nullptr;
}

void TViewModelList::SetSelected(TViewModel *value)
{
    if (value == FSelected) {
        return;
    }
    // Stored before the items change, so a handler that reads Selected during the loop already
    // gets the new item.
    FSelected = value;
    {
        // While set, the flag keeps the items' own notifications from choosing a selection halfway
        // through the loop; the rollback restores it even if a handler throws.
        const QScopedValueRollback<bool> assigning(FAssigningSelection, true);
        for (TViewModel *item : *this) {
            item->SetSelected(item == value);
        }
    }
    if (FNotifier) {
        FNotifier->NotifyPropertyChanged(this, QStringLiteral("Selected"));
    }
}

void TViewModelList::NotifyPropertyChanged(QObject *sender, const QString &propertyName)
{
    if (FNotifier) {
        FNotifier->NotifyPropertyChanged(sender, propertyName);
    }
}

void TViewModelList::AddObserver(const TPropertyChangedEvent &handler)
{
    if (FNotifier) {
        FNotifier->AddObserver(handler);
    }
}

void TViewModelList::RemoveObserver(const TPropertyChangedEvent &handler)
{
    if (FNotifier) {
        FNotifier->RemoveObserver(handler);
    }
}

void TViewModelList::NotifyObservers(QObject *item, TQeltCollectionNotification action)
{
    TQeltObjectList<TViewModel>::NotifyObservers(item, action);
    if (FAssigningSelection || !FNotifier) {
        return;
    }
    // Removal and extraction are reported while the item is still in the list.
    const bool leaving =
        action == TQeltCollectionNotification::qnRemoved || action == TQeltCollectionNotification::qnExtracted;
    // With A and B listed and B selected, removing B finds nothing and clears the selection;
    // removing A finds B again, and SetSelected returns without notifying.
    SetSelected(FirstSelected(leaving ? item : nullptr));
}

void TViewModelList::ItemPropertyChanged(QObject *sender, const QString &propertyName)
{
    TQeltObjectList<TViewModel>::ItemPropertyChanged(sender, propertyName);
    if (FAssigningSelection || propertyName.compare(QLatin1String("Selected"), Qt::CaseInsensitive) != 0) {
        return;
    }
    auto *viewModel = qobject_cast<TViewModel *>(sender);
    // The membership test keeps an item outside the list from becoming the selection.
    if (viewModel && viewModel->Selected() && IndexOf(viewModel) >= 0) {
        SetSelected(viewModel);
    }
}

TViewModel *TViewModelList::FirstSelected(const QObject *leaving) const
{
    for (TViewModel *item : *this) {
        if (item != leaving && item->Selected()) {
            return item;
        }
    }
    return nullptr;
}

} // namespace Tallowin
