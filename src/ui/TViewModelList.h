// The observable list of open view models (the shell's tabs), which tracks the selected one.
#pragma once

#include "foundation/INotifyPropertyChanged.h"
#include "foundation/TQeltObjectList.h"
#include "ui/TViewModel.h"

#include <memory>

namespace Tallowin {

/// Owning list of view models that keeps one of them selected. Invariant: Selected is null or an
/// item of the list, and after Selected is assigned that item is the only one whose Selected is
/// true. The list announces "Selected" (sender: the list) through an owned notifier, to observers
/// registered through INotifyPropertyChanged. Owned by the application shell; main thread only.
class TViewModelList : public TQeltObjectList<TViewModel>, public INotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(Tallowin::TViewModel *Selected READ Selected WRITE SetSelected)
public:
    Q_INVOKABLE explicit TViewModelList(QObject *parent = nullptr);
    ~TViewModelList() override;

    /// The selected view model, or null.
    TViewModel *Selected() const { return FSelected; }
    /// Selects value (null: none): every item's Selected becomes whether it is value, then the
    /// list notifies "Selected". Assigning the current selection does nothing.
    void SetSelected(TViewModel *value);

    void NotifyPropertyChanged(QObject *sender, const QString &propertyName) override;
    void AddObserver(const TPropertyChangedEvent &handler) override;
    void RemoveObserver(const TPropertyChangedEvent &handler) override;

    /// After the base behaviour, selects the first item (in list order) whose Selected is true, or
    /// none; an item being removed or extracted no longer counts.
    void NotifyObservers(QObject *item, TQeltCollectionNotification action) override;

protected:
    /// After the base behaviour, a change of "Selected" to true selects that item.
    void ItemPropertyChanged(QObject *sender, const QString &propertyName) override;

private:
    TViewModel *FirstSelected(const QObject *leaving) const;

    // Announces the list's own property changes (owned).
    std::unique_ptr<TNotifyPropertyChanged> FNotifier;
    // One of the items, or null (owned by the list as an item).
    TViewModel *FSelected = nullptr;
    // Set while SetSelected updates the items, whose notifications then find the selection stored.
    bool FAssigningSelection = false;
};

} // namespace Tallowin
