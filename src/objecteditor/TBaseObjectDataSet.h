// A list of objects shown and edited as a dataset: one record per item, one field per published
// property of the item class, values read and written through the meta-object system.
#pragma once

#include "datasets/TDLDataSet.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace Tallowin {

class IObjectEditorContext;
class TQeltObjectListBase;
enum class TQeltCollectionNotification;

/// Base of the object datasets. A descendant binds it to an observable list it does not own
/// (TDLObjectDataSet<T>); the records are copies of the items' values in list order, so record
/// number n is the item at index n - 1 (the store is never sorted or filtered for that reason).
///
/// Invariants:
///  1. While open, store record i was last written from the item at list index i, unless
///     somebody changed the list behind the dataset's back; ReloadItems and RefreshRecords
///     rebuild the records from the list as it is then.
///  2. A post converts every field of the record before it writes any property; a value that
///     does not convert raises and leaves the object and the pending edit as they were.
///  3. With ShowRecNo, the "RecNo" field of every stored record holds its 1-based position after
///     open, refresh, post and delete.
///
/// A QObject owned by its creator; main thread.
class TBaseObjectDataSet : public TDLDataSet
{
    Q_OBJECT
    Q_PROPERTY(bool ShowRecNo READ ShowRecNo WRITE SetShowRecNo)
    Q_PROPERTY(int MaxStringSize READ MaxStringSize WRITE SetMaxStringSize)

public:
    explicit TBaseObjectDataSet(QObject *parent = nullptr);
    ~TBaseObjectDataSet() override;

    /// Whether a leading integer field "RecNo" numbers the rows; true at creation.
    bool ShowRecNo() const { return FShowRecNo; }
    void SetShowRecNo(bool value);
    /// 0: text-like properties become wide memo fields; n > 0: wide string fields of size n.
    /// Raises "Cannot perform this operation on an open dataset" while open.
    int MaxStringSize() const { return FMaxStringSize; }
    void SetMaxStringSize(int value);
    /// The class whose published properties are the fields; null when there is none.
    const QMetaObject *ItemClass() const { return GetItemClass(); }
    /// The item at the current record number; null outside 1..RecordCount.
    QObject *Current() const { return GetCurrent(); }

    /// When open: cancels a pending edit or insert, then rebuilds the records from the list.
    void ReloadItems();
    /// A new instance of ItemClass filled from the active record; the caller owns it. The list
    /// is not touched.
    std::unique_ptr<QObject> ActiveRecordToObject();
    /// Rewrites the record of item (found by identity) from the object and tells the data links;
    /// the cursor does not move, and an edit or insert in progress keeps its typed values.
    void RefreshItem(QObject *item);
    /// Rebuilds every record from the list (posting a pending edit first), renumbers the rows and
    /// goes back to the record number it had, clamped to the new count.
    void RefreshRecords();
    /// While closed: when the object editor has a model with rows for ItemClass (asked with
    /// context), rebuilds the field definitions and fields and labels and hides the fields by the
    /// model's "ColumnTitle" and "ColumnVisible" attributes; a field without a model row is hidden.
    void CreateFieldsFromViewModel(const std::shared_ptr<IObjectEditorContext> &context);

    // What a typed descendant supplies. Indexes count from 0, record numbers from 1.
    virtual QObject *GetCurrent() const = 0;
    virtual const QMetaObject *GetItemClass() const = 0;
    virtual void SetItemClass(const QMetaObject *value) = 0;
    /// Appends an item the list takes over; raises "The list does not own its items" for a
    /// list that does not own its items (nothing is added then).
    virtual void AddItem(std::unique_ptr<QObject> item) = 0;
    virtual void InsertItem(int index, std::unique_ptr<QObject> item) = 0;
    virtual void DeleteItem(int index) = 0;
    virtual QObject *GetItem(int index) const = 0;
    virtual int GetItemCount() const = 0;
    virtual void SetItems(TQeltObjectListBase *list) = 0;
    virtual TQeltObjectListBase *GetItems() const = 0;
    /// Swaps the items of two record numbers, then RefreshRecords.
    virtual void Exchange(int recNo1, int recNo2) = 0;

    bool Sortable() const override { return false; }
    bool ReopenRefetches() const override { return false; }

protected:
    std::unique_ptr<TDLDataSetData> CreateDataSetData() override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalEdit() override;
    void InternalCancel() override;
    void InternalPost() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    void DoOnNewRecord() override;

    /// Follows list's item changes from now on (qnModified calls RefreshItem) instead of the
    /// previous list's; then, when open, reloads. Descendants call it whenever Items changes.
    void ItemsChanged(TQeltObjectListBase *list);
    /// The item class, raising "Unassigned object class" when there is none.
    const QMetaObject &RequiredItemClass() const;
    /// While closed and without fields of the caller's, drops the field definitions, so that the
    /// next open builds them for the item class and settings as they are then.
    void ForgetFieldDefs();

private:
    struct TFieldBinding;

    void ListChanged(QObject *sender, QObject *item, TQeltCollectionNotification action);
    void BuildFieldDefs();
    void BindFields();
    void ObjectToRecord(const QObject &item, TDLRecData &record) const;
    void WriteRecordToObject(QObject &object) const;
    void FillRecords();
    void NumberRecords();
    /// The item at the cursor's store index, null when the list has none there.
    QObject *ItemAtCursor() const;

    bool FShowRecNo = true;
    int FMaxStringSize = 0;
    /// The object whose record is being edited; not owned.
    QPointer<QObject> FEditingObject;
    /// The list whose item changes are followed; not owned.
    QPointer<TQeltObjectListBase> FObservedList;
    /// The fields that show a property, with how each converts; rebuilt at open.
    std::vector<TFieldBinding> FBindings;
    TField *FRecNoField = nullptr; // owned by the dataset's field list
    /// Set while the dataset writes to its own objects, whose change reports it then ignores.
    bool FWritingObjects = false;
};

} // namespace Tallowin
