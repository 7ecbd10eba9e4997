/*
 * Carries a dataset's events to the links that follow it. An event enters at NotifyDataLinks,
 * reaches each link's DataEvent and becomes a call of a virtual hook there. Links keep their own
 * active and editing flags, which UpdateActive compares with the source's state, so ActiveChanged
 * and EditingChanged run only when a flag flips. The master link reduces these hooks to two
 * callbacks for a detail dataset.
 */
#include "platform/dataaccess/TDataSource.h"

#include "platform/dataaccess/TDataSet.h"

#include <algorithm>

namespace Tallowin {

// The dataset goes first, so links see the source turn inactive while they are still attached;
// then each link drops its pointer to the source and leaves FLinks.
TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    FLinks.ForEach([](TDataLink *link) { link->SetDataSource(nullptr); });
}

void TDataSource::SetDataSet(TDataSet *dataSet)
{
    if (dataSet == FDataSet)
        return;
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    FDataSet = dataSet;
    if (FDataSet)
        FDataSet->AddDataSource(this);
    FLinks.ForEach([](TDataLink *link) { link->UpdateActive(); });
}

void TDataSource::SetEnabled(bool value)
{
    FEnabled = value;
    FLinks.ForEach([](TDataLink *link) { link->UpdateActive(); });
}

TDataSetState TDataSource::State() const
{
    // A disabled source reports dsInactive even over an open dataset, which is how
    // SetEnabled(false) turns the links inactive.
    return FDataSet && FEnabled ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::NotifyDataLinks(TDataEvent event, qintptr info)
{
    // A link may detach itself or others while it hears the event; every link listed now hears it.
    FLinks.ForEach([event, info](TDataLink *link) { link->DataEvent(event, info); });
    if (OnDataChange && (event == TDataEvent::deFieldChange || event == TDataEvent::deRecordChange ||
                         event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll ||
                         event == TDataEvent::deLayoutChange))
        OnDataChange(this, event, info);
}

void TDataSource::AddLink(TDataLink *link)
{
    FLinks.Add(link);
}

void TDataSource::RemoveLink(TDataLink *link)
{
    FLinks.Remove(link);
}

TDataLink::~TDataLink()
{
    // Only the list entry is removed: hooks called from here would no longer reach the derived
    // class.
    if (FDataSource)
        FDataSource->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource *source)
{
    if (source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveLink(this);
    FDataSource = source;
    if (FDataSource)
        FDataSource->AddLink(this);
    UpdateActive();
}

TDataSet *TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetBufferCount(int value)
{
    FBufferCount = std::max(1, value);
}

void TDataLink::UpdateActive()
{
    const bool active = FDataSource && FDataSource->State() != TDataSetState::dsInactive;
    if (active != FActive) {
        // The flag is stored before the hook runs, so the hook reads the new Active() and a nested
        // UpdateActive does not fire it again. Opening flips only this flag; a later Edit flips
        // only FEditing.
        FActive = active;
        ActiveChanged();
    }
    // Read afresh, because ActiveChanged may have changed the source or its state.
    const TDataSetState state = FDataSource ? FDataSource->State() : TDataSetState::dsInactive;
    const bool editing = state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
    if (editing != FEditing) {
        FEditing = editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent event, qintptr info)
{
    switch (event) {
    case TDataEvent::deUpdateState:
        UpdateActive();
        break;
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
        if (FActive)
            RecordChanged(reinterpret_cast<TField *>(info));
        break;
    case TDataEvent::deDataSetChange:
        if (FActive)
            DataSetChanged();
        break;
    case TDataEvent::deDataSetScroll:
        if (FActive)
            DataSetScrolled(static_cast<int>(info));
        break;
    case TDataEvent::deLayoutChange:
        if (FActive)
            LayoutChanged();
        break;
    case TDataEvent::deUpdateRecord:
        if (FActive)
            UpdateData();
        break;
    case TDataEvent::deCheckBrowseMode:
        if (FActive)
            CheckBrowseMode();
        break;
    case TDataEvent::deDisabledStateChange:
        // Not tied to FActive, so links of a closed dataset hear it too; info 0 means disabled.
        DisabledStateChanged(info == 0);
        break;
    default:
        break;
    }
}

std::vector<TField *> TMasterDataLink::Fields() const
{
    std::vector<TField *> result;
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active())
        return result;
    // "A; B" yields the fields A and B, in that order; an unknown name throws from FieldByName.
    for (const QString &name : FFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        result.push_back(dataSet->FieldByName(name.trimmed()));
    return result;
}

void TMasterDataLink::ActiveChanged()
{
    if (Active()) {
        if (OnMasterChange)
            OnMasterChange();
    } else if (OnMasterDisable) {
        OnMasterDisable();
    }
}

void TMasterDataLink::RecordChanged(TField *field)
{
    if (!field || !OnMasterChange)
        return;
    const std::vector<TField *> fields = Fields();
    if (std::find(fields.begin(), fields.end(), field) != fields.end())
        OnMasterChange();
}

// The base version would call RecordChanged(nullptr), which this class ignores, so the callback is
// called directly. Scrolls and layout changes arrive here as well.
void TMasterDataLink::DataSetChanged()
{
    if (OnMasterChange)
        OnMasterChange();
}

} // namespace Tallowin
