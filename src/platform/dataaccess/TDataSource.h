// Data sources and data links: how grids, editors and detail datasets follow a dataset.
#pragma once

#include "platform/dataaccess/TDataAccessTypes.h"
#include "platform/dataaccess/TNotifiedList.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace Tallowin {

class TDataSet;
class TDataLink;
class TField;

/// Connects a dataset to the data links that follow it. Owned by its creator; it neither owns
/// the dataset nor the links; both detach themselves when they go. Used on the dataset's thread.
class TDataSource
{
public:
    TDataSource() = default;
    ~TDataSource();
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TDataSetState State() const;
    const std::vector<TDataLink *> &DataLinks() const { return FLinks.Items(); }

    /// The dataset's events, passed to every link.
    void NotifyDataLinks(TDataEvent event, qintptr info);
    std::function<void(TDataSource *, TDataEvent, qintptr)> OnDataChange;

private:
    friend class TDataLink;
    friend class TDataSet;
    void AddLink(TDataLink *link);
    void RemoveLink(TDataLink *link);
    void DataSetDestroyed() { FDataSet = nullptr; }

    TDataSet *FDataSet = nullptr;    // not owned
    TNotifiedList<TDataLink> FLinks; // not owned
    bool FEnabled = true;
};

/// Base of everything that follows a dataset through a data source: it is told when the
/// dataset opens or closes, scrolls, changes a record or its state. Owned by its creator.
class TDataLink
{
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    /// True while the source's dataset is open and the source enabled.
    bool Active() const { return FActive; }
    /// How many record buffers the link wants the dataset to keep.
    int BufferCount() const { return FBufferCount; }
    void SetBufferCount(int value);

protected:
    friend class TDataSource;
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance)
    {
        Q_UNUSED(distance);
        DataSetChanged();
    }
    virtual void RecordChanged(TField *field) { Q_UNUSED(field); }
    virtual void EditingChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    /// The dataset's controls were disabled (disabled true, by the first DisableControls) or
    /// enabled again (false, by the last EnableControls, before the events held back meanwhile).
    virtual void DisabledStateChanged(bool disabled) { Q_UNUSED(disabled); }
    void DataEvent(TDataEvent event, qintptr info);
    void UpdateActive();

private:
    TDataSource *FDataSource = nullptr; // not owned
    bool FActive = false;
    bool FEditing = false;
    int FBufferCount = 1;
};

/// The link a detail dataset keeps to its master: it calls OnMasterChange when the master
/// scrolls or its key fields change, and OnMasterDisable when the master closes.
class TMasterDataLink : public TDataLink
{
public:
    /// ";"-separated master field names the detail follows.
    const QString &FieldNames() const { return FFieldNames; }
    void SetFieldNames(const QString &names) { FFieldNames = names; }
    /// The master's fields of FieldNames (empty while the master is closed).
    std::vector<TField *> Fields() const;
    std::function<void()> OnMasterChange;
    std::function<void()> OnMasterDisable;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField *field) override;
    void DataSetChanged() override;

private:
    QString FFieldNames;
};

} // namespace Tallowin
