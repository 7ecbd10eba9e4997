/*
 * Passes master events on to an open detail query: activation changes and record moves, not
 * single-field changes, reopen it; browse-mode checks are forwarded.
 */
#include "datasets/TDLDataLink.h"

#include "datasets/TDLQuery.h"

namespace Tallowin {

void TDLDataLink::ActiveChanged()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->ReopenForMaster();
}

void TDLDataLink::CheckBrowseMode()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->CheckBrowseMode();
}

void TDLDataLink::RecordChanged(TField *field)
{
    if (!field && FDataSet && FDataSet->Active())
        FDataSet->ReopenForMaster();
}

} // namespace Tallowin
