// The base of every named database object of the schema model: its name, sort order, DDL text
// and the other objects it depends on.
#pragma once

#include "schema/TCloneableItem.h"

#include <memory>

namespace Tallowin {

/// A named database object. References lists (without owning them) the items this one depends
/// on; every change of it announces "References" once, even when the announcement itself
/// changes it again. Owned by the list of its container; main thread only.
class TMetadataBaseItem : public TCloneableItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TMetadataBaseItem(QObject *parent = nullptr);
    ~TMetadataBaseItem() override;

    bool AutoRemoveObservers() const override { return true; }

    /// The object's name; empty here.
    virtual QString Name() const { return QString(); }
    /// Creation order of the item's class: 1 table, 2 view, 3 index, 4 trigger, 0 otherwise.
    virtual int SortOrder() const { return 0; }
    TCloneableItemList *References() const { return FReferences.get(); }
    /// List copy: the same items, not clones (the list does not own them).
    void SetReferences(TCloneableItemList *value);
    const QString &DDL() const { return FDDL; }

    /// The object's DDL text; empty here.
    virtual QString GetDDL() const { return QString(); }
    /// Recomputes DDL, announcing "DDL" when it changed.
    void RefreshDDL();
    /// Back to the constructed state; here References is emptied.
    virtual void Clear();

private:
    void ReferencesChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);

    QString FDDL;
    // Owned; the items it holds are not.
    std::unique_ptr<TCloneableItemList> FReferences;
    bool FNotifyingReferences = false;
};

/// Whether a's References contain b.
bool ItemReferences(const TMetadataBaseItem *a, const TMetadataBaseItem *b);

} // namespace Tallowin
