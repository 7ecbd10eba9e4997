// The record store of the object datasets: the in-memory store, keeping only the field types an
// object's properties turn into.
#pragma once

#include "datasets/TDLMemDataSet.h"

namespace Tallowin {

/// The in-memory store of a TBaseObjectDataSet; owned by the dataset while it is open.
class TDLObjectDataSetData : public TDLMemDataSetData
{
public:
    explicit TDLObjectDataSetData(TDataSet *dataSet) : TDLMemDataSetData(dataSet) {}

    /// ftString, ftInteger, ftBoolean, ftFloat, ftCurrency, ftDate, ftTime, ftDateTime, ftMemo,
    /// ftWideString, ftLargeint, ftGuid and ftWideMemo.
    TFieldTypes SupportedTypes() const override;
    bool Sortable() const override { return false; }
};

} // namespace Tallowin
