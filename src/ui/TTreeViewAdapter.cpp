/*
 * Passes on what happens to a tree's data and selection. Structural changes go through
 * NotifyObservers to the registered handlers, while a change in the selection list comes in
 * through SelectionChanged and leaves as a property change.
 */
#include "ui/TTreeViewAdapter.h"

#include <algorithm>

namespace Tallowin {

TTreeViewAdapter::TTreeViewAdapter(QObject *parent)
    : TNotifyPropertyChanged(parent), FSelection(new TQeltObjectListBase(false, this))
{
    FSelection->AddObserver(this, &TTreeViewAdapter::SelectionChanged);
}

TTreeViewAdapter::~TTreeViewAdapter()
{
    // The list is still alive here: as a child object it is deleted later, by the QObject
    // destructor.
    FSelection->RemoveObserver(this, &TTreeViewAdapter::SelectionChanged);
}

void TTreeViewAdapter::AddObserver(const TQeltCollectionNotifyEvent &handler)
{
    FObservers.push_back(handler);
}

void TTreeViewAdapter::RemoveObserver(const TQeltCollectionNotifyEvent &handler)
{
    const auto it = std::find_if(FObservers.begin(), FObservers.end(), [&](const TQeltCollectionNotifyEvent &entry) {
        // Compares the identity of a handler, as the callable itself cannot be compared.
        return entry.Observer == handler.Observer && entry.Code == handler.Code;
    });
    if (it != FObservers.end()) {
        FObservers.erase(it);
    }
}

void TTreeViewAdapter::NotifyObservers(QObject *item, TQeltCollectionNotification action)
{
    // A copy: an observer may add or remove observers while it runs.
    const std::vector<TQeltCollectionNotifyEvent> observers = FObservers;
    for (const TQeltCollectionNotifyEvent &observer : observers) {
        if (observer.Handler) {
            observer.Handler(this, item, action);
        }
    }
}

void TTreeViewAdapter::DoTextChange(QObject *item)
{
    if (FOnTextChange) {
        FOnTextChange(this, item);
    }
}

void TTreeViewAdapter::DoPaintNow(QObject *item)
{
    if (FOnPaintNow) {
        FOnPaintNow(this, item);
    }
}

void TTreeViewAdapter::SelectionChanged(QObject *sender, QObject *item, TQeltCollectionNotification action)
{
    Q_UNUSED(sender);
    Q_UNUSED(item);
    switch (action) {
    case TQeltCollectionNotification::qnBeginUpdate:
    case TQeltCollectionNotification::qnEndUpdate:
        // The brackets of a batch change no item, so they announce nothing; any other action
        // announces "Selection" once.
        return;
    default:
        NotifyPropertyChanged(QStringLiteral("Selection"));
    }
}

} // namespace Tallowin
