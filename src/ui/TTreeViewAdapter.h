// The abstract base of tree-view adapters: the selection, the structural observers and the two
// view callbacks; descendants supply the data.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "ui/ITreeViewAdapter.h"

#include <vector>

namespace Tallowin {

/// Keeps the selection (a non-owning observable list whose changes it announces as "Selection"),
/// the structural observers and the text-change and paint-now callbacks. Descendants implement the
/// seven data operations. Owned by its creator; main thread.
class TTreeViewAdapter : public TNotifyPropertyChanged, public ITreeViewAdapter
{
    Q_OBJECT
public:
    explicit TTreeViewAdapter(QObject *parent = nullptr);
    ~TTreeViewAdapter() override;

    TQeltObjectListBase &GetSelection() override { return *FSelection; }
    /// Appends the handler; the same handler may be added more than once.
    void AddObserver(const TQeltCollectionNotifyEvent &handler) override;
    /// Removes the first occurrence of the handler (same observer and code).
    void RemoveObserver(const TQeltCollectionNotifyEvent &handler) override;
    TTextChangeEvent GetOnTextChange() const override { return FOnTextChange; }
    void SetOnTextChange(const TTextChangeEvent &value) override { FOnTextChange = value; }
    TTextChangeEvent GetOnPaintNow() const override { return FOnPaintNow; }
    void SetOnPaintNow(const TTextChangeEvent &value) override { FOnPaintNow = value; }

    /// Calls every structural observer, in the order added, with (this adapter, item, action).
    void NotifyObservers(QObject *item, TQeltCollectionNotification action);

    /// Raises OnTextChange (this adapter, item) when assigned.
    virtual void DoTextChange(QObject *item);
    /// Raises OnPaintNow (this adapter, item) when assigned.
    virtual void DoPaintNow(QObject *item);

    using TNotifyPropertyChanged::AddObserver;
    using TNotifyPropertyChanged::RemoveObserver;

private:
    void SelectionChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    // The selected items; owned by this adapter (as its QObject child), the items are not.
    TQeltObjectListBase *FSelection = nullptr;
    std::vector<TQeltCollectionNotifyEvent> FObservers;
    TTextChangeEvent FOnTextChange;
    TTextChangeEvent FOnPaintNow;
};

} // namespace Tallowin
