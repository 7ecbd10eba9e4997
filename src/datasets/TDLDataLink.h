// The link from a query to its master data source: reopens the query when the master moves.
#pragma once

#include "platform/dataaccess/TDataSource.h"

namespace Tallowin {

class TDLQuery;

/// Owned by its query; used on the query's thread.
class TDLDataLink : public TDataLink
{
public:
    explicit TDLDataLink(TDLQuery *dataSet) : FDataSet(dataSet) {}

    TDLQuery *GetDetailDataSet() const { return FDataSet; }

protected:
    void ActiveChanged() override;
    void CheckBrowseMode() override;
    void RecordChanged(TField *field) override;

private:
    TDLQuery *FDataSet; // the detail query, not owned (it owns the link)
};

} // namespace Tallowin
