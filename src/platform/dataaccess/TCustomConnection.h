// The connection base of the kit: the Connected switch with its before/after events, the
// login-prompt flag and the datasets that use the connection.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace Tallowin {

class TDataSet;
class TCustomConnection;

using TConnectionNotifyEvent = std::function<void(TCustomConnection *)>;

/// Base of database connections. Connected calls DoConnect and DoDisconnect of the descendant,
/// with BeforeConnect/AfterConnect and BeforeDisconnect/AfterDisconnect around them; on
/// disconnect the registered datasets are closed first. LoginPrompt is kept for descendants
/// that ask for a login (the SQLite connection never does). A QObject owned by its creator;
/// used on the thread that created it.
class TCustomConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)

public:
    explicit TCustomConnection(QObject *parent = nullptr) : QObject(parent) {}
    ~TCustomConnection() override;

    bool Connected() const { return GetConnected(); }
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }
    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }

    /// Datasets that use the connection (not owned); they unregister themselves when they go.
    void RegisterDataSet(TDataSet *dataSet);
    void UnregisterDataSet(TDataSet *dataSet);
    const std::vector<TDataSet *> &DataSets() const { return FDataSets; }

    TConnectionNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

protected:
    virtual void DoConnect() {}
    virtual void DoDisconnect() {}
    virtual bool GetConnected() const { return false; }
    /// Raise AfterConnect and BeforeDisconnect; descendants that publish events of their own
    /// raise them here too.
    virtual void DoAfterConnect();
    virtual void DoBeforeDisconnect();

private:
    bool FLoginPrompt = false;
    std::vector<TDataSet *> FDataSets; // not owned
};

} // namespace Tallowin
