/*
 * Owns a dataset's records in one vector and changes or sorts them by position; reading outside
 * the list yields null, while replacing or deleting there fails an assertion.
 */
#include "datasets/TDLListData.h"

#include <algorithm>

namespace Tallowin {

TDLRecData *TDLListData::GetItems(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FList[static_cast<size_t>(index)].get();
}

void TDLListData::SetItems(int index, std::unique_ptr<TDLRecData> item)
{
    DataAccessAssert(item != nullptr, "SetItems needs a record");
    DataAccessAssert(index >= 0 && index < Count(), "SetItems index out of range");
    FList[static_cast<size_t>(index)] = std::move(item);
}

void TDLListData::Delete(int index)
{
    DataAccessAssert(index >= 0 && index < Count(), "Delete index out of range");
    FList.erase(FList.begin() + index);
}

void TDLListData::DeleteFirst(int count)
{
    // With 3 records, a count of 5 removes 3 and a count of -1 removes none.
    const auto n = static_cast<std::ptrdiff_t>(std::clamp(count, 0, Count()));
    FList.erase(FList.begin(), FList.begin() + n);
}

int TDLListData::Append(std::unique_ptr<TDLRecData> item)
{
    FList.push_back(std::move(item));
    return Count();
}

void TDLListData::Insert(int index, std::unique_ptr<TDLRecData> item)
{
    // An index of -2 inserts at the front, one beyond the end appends.
    index = std::clamp(index, 0, Count());
    FList.insert(FList.begin() + index, std::move(item));
}

void TDLListData::Sort(TField *field, bool ascending)
{
    if (!field)
        return;
    FSortField = field;
    FAscending = ascending;
    std::sort(FList.begin(), FList.end(), [field, ascending](const auto &a, const auto &b) {
        DataAccessAssert(a != nullptr, "Sort met a missing record");
        const int order = a->CompareTo(b.get(), field);
        // Equal records give false in both directions, as std::sort requires of its comparison.
        return ascending ? order < 0 : order > 0;
    });
}

} // namespace Tallowin
