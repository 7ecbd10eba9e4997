/*
 * Switches a connection on and off in a fixed order of events, descendant hooks and dataset
 * closing, and keeps the list of datasets to close.
 */
#include "platform/dataaccess/TCustomConnection.h"

#include "platform/dataaccess/TDataSet.h"

#include <algorithm>

namespace Tallowin {

TCustomConnection::~TCustomConnection() = default;

void TCustomConnection::SetConnected(bool value)
{
    // Setting the current state again raises no events.
    if (value == Connected())
        return;
    if (value) {
        if (BeforeConnect)
            BeforeConnect(this);
        // If this throws, AfterConnect is not raised.
        DoConnect();
        DoAfterConnect();
    } else {
        DoBeforeDisconnect();
        // Loops over a copy, so a dataset that unregisters while closing cannot invalidate the
        // iteration.
        for (TDataSet *dataSet : std::vector<TDataSet *>(FDataSets))
            dataSet->Close();
        DoDisconnect();
        if (AfterDisconnect)
            AfterDisconnect(this);
    }
}

void TCustomConnection::DoAfterConnect()
{
    if (AfterConnect)
        AfterConnect(this);
}

void TCustomConnection::DoBeforeDisconnect()
{
    if (BeforeDisconnect)
        BeforeDisconnect(this);
}

void TCustomConnection::RegisterDataSet(TDataSet *dataSet)
{
    if (std::find(FDataSets.begin(), FDataSets.end(), dataSet) == FDataSets.end())
        FDataSets.push_back(dataSet);
}

void TCustomConnection::UnregisterDataSet(TDataSet *dataSet)
{
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

} // namespace Tallowin
