// The abstract record store: the ordered records of one dataset with its bookmark scheme and
// the field types it can keep.
#pragma once

#include "datasets/TDLRecData.h"
#include "platform/dataaccess/TField.h"
#include "values/TFieldType.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tallowin {

class TDataSet;
class TField;

/// The records of one dataset. Created by the dataset (CreateDataSetData) after its fields
/// exist and owned by it while the cursor is open; it knows every field of the dataset at that
/// moment by name and slot. Record indexes are 0-based. Used on the dataset's thread.
class TDLDataSetData
{
public:
    explicit TDLDataSetData(TDataSet *dataSet);
    virtual ~TDLDataSetData() = default;
    TDLDataSetData(const TDLDataSetData &) = delete;
    TDLDataSetData &operator=(const TDLDataSetData &) = delete;

    TDataSet *DataSet() const { return FDataSet; }

    /// The record at index, or null when it is not available.
    virtual TDLRecData *GetItems(int index) = 0;
    virtual void SetItems(int index, std::unique_ptr<TDLRecData> item) = 0;
    virtual int Count() const = 0;
    virtual void UpdateBufferCount() {}
    virtual void Clear() = 0;
    virtual std::unique_ptr<TDLRecData> CreateRecData(const TRecDataFactory &recDataClass) = 0;
    /// The index of the record the bookmark names, -1 when none.
    virtual int GetBookmarkIndex(const TBookmark &bookmark) = 0;
    virtual void Delete(int index) = 0;
    /// Stores the record at the end; returns its 1-based number (the base stores nothing, -1).
    virtual int Append(std::unique_ptr<TDLRecData> item);
    virtual void Insert(int index, std::unique_ptr<TDLRecData> item);
    virtual bool Sortable() const = 0;
    virtual bool AllRecordsLoaded() const = 0;
    virtual int GetBookmarkSize() const = 0;
    virtual bool BookmarkValid(const TBookmark &bookmark) = 0;
    virtual int CompareBookmarks(const TBookmark &a, const TBookmark &b) = 0;
    /// Told after every post and delete.
    virtual void RecordUpdated() {}
    /// The field types the store keeps.
    virtual TFieldTypes SupportedTypes() const { return BaseSupportedTypes(); }
    /// The type a field of another type is kept as.
    TFieldType DataTypeToSupportedDataType(TFieldType dataType) const;

    static TFieldTypes BaseSupportedTypes();
    static TFieldType SupportedDataType(TFieldType dataType, const TFieldTypes &supported);

    /// The slot of the field's name (exact, case-sensitive), -1 when the store does not know it.
    int GetFieldIndex(const TField *field) const
    {
        if (!field)
            return -1;
        // Fast path: a field of the owning dataset sits at its own position, and the slot names
        // are copies of the field names, so the same characters need no comparison.
        const int index = field->Index();
        if (field->DataSet() == FDataSet && index >= 0 && index < FSlotNames.size()) {
            const QString &slotName = FSlotNames[index];
            const QString &fieldName = field->FieldName();
            if (slotName.constData() == fieldName.constData() && slotName.size() == fieldName.size())
                return index;
        }
        return FieldIndexByName(field);
    }
    int FieldIndexOfName(const QString &name) const { return FFields.value(name, -1); }
    int SlotCount() const { return static_cast<int>(FSlotTypes.size()); }
    TFieldType SlotType(int slot) const { return FSlotTypes[static_cast<size_t>(slot)]; }
    const QString &SlotName(int slot) const { return FSlotNames[slot]; }
    /// The slot of the record-number column, -1 when the dataset has none.
    int RecordNumberSlot() const { return FRecordNumberSlot; }

private:
    /// GetFieldIndex beyond its fast path.
    int FieldIndexByName(const TField *field) const;

    TDataSet *FDataSet; // not owned: the owner
    QHash<QString, int> FFields;
    QStringList FSlotNames;
    std::vector<TFieldType> FSlotTypes;
    int FRecordNumberSlot = -1;
};

} // namespace Tallowin
