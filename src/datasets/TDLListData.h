// The list record store: every record of a dataset in one owning list, sortable by a field.
#pragma once

#include "datasets/TDLDataSetData.h"

namespace Tallowin {

/// Keeps every record in order. Owns its records. Used on its dataset's thread.
class TDLListData : public TDLDataSetData
{
public:
    explicit TDLListData(TDataSet *dataSet) : TDLDataSetData(dataSet) {}

    TDLRecData *GetItems(int index) override;
    void SetItems(int index, std::unique_ptr<TDLRecData> item) override;
    int Count() const override { return static_cast<int>(FList.size()); }
    void Clear() override { FList.clear(); }
    void Delete(int index) override;
    /// Frees the first count records in list order (all of them when count is larger).
    void DeleteFirst(int count);
    /// Returns the new count (the appended record's 1-based position).
    int Append(std::unique_ptr<TDLRecData> item) override;
    void Insert(int index, std::unique_ptr<TDLRecData> item) override;
    bool Sortable() const override { return false; }
    /// Sorts by the field (CompareTo), descending when not ascending; nothing for no field.
    /// The order of equal records is not kept.
    virtual void Sort(TField *field, bool ascending);
    TField *SortField() const { return FSortField; }
    bool Ascending() const { return FAscending; }

protected:
    /// Loaded records by list position (0 .. ListCount-1).
    int ListCount() const { return static_cast<int>(FList.size()); }
    TDLRecData *ListItem(int position) const { return FList[static_cast<size_t>(position)].get(); }
    /// Empties the list, moving its records in list order to the end of into.
    void MoveRecordsTo(std::vector<std::unique_ptr<TDLRecData>> &into)
    {
        into.insert(into.end(), std::make_move_iterator(FList.begin()), std::make_move_iterator(FList.end()));
        FList.clear();
    }

private:
    std::vector<std::unique_ptr<TDLRecData>> FList; // owned
    TField *FSortField = nullptr;                   // not owned
    bool FAscending = true;
};

} // namespace Tallowin
