// The connection base: Connected with its events around the descendant's connect and
// disconnect, and the datasets closed on disconnect.
#include "platform/dataaccess/TCustomConnection.h"

#include "datasets/TDLMemDataSet.h"

#include <QTest>

using namespace Tallowin;

namespace {

// Writes each call into a log owned by the test and holds the connected state the base class asks
// for. Log has no default target, so a test must set it before the first Open.
class TFakeConnection : public TCustomConnection
{
public:
    QStringList *Log = nullptr;
    bool Fail = false;

protected:
    void DoConnect() override
    {
        Log->push_back(QStringLiteral("DoConnect"));
        // The throw comes before FConnected is set, so a failed attempt leaves the connection
        // closed, yet the call itself is already in the log.
        if (Fail)
            throw ECustomException(QStringLiteral("cannot open"));
        FConnected = true;
    }
    void DoDisconnect() override
    {
        Log->push_back(QStringLiteral("DoDisconnect"));
        FConnected = false;
    }
    bool GetConnected() const override { return FConnected; }

private:
    bool FConnected = false;
};

} // namespace

class TCustomConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EventsSurroundConnectAndDisconnect()
    {
        QStringList log;
        TFakeConnection connection;
        connection.Log = &log;
        // Makes a handler that logs a fixed name. It keeps the pointer to the name, which is fine
        // for the string literals passed here.
        auto add = [&log](const char *name) { return [&log, name](TCustomConnection *) { log.push_back(name); }; };
        connection.BeforeConnect = add("BeforeConnect");
        connection.AfterConnect = add("AfterConnect");
        connection.BeforeDisconnect = add("BeforeDisconnect");
        connection.AfterDisconnect = add("AfterDisconnect");
        // Connecting through the Qt property must run the same events as Open does.
        connection.setProperty("Connected", true);
        QVERIFY(connection.Connected());
        connection.Open(); // already connected: nothing
        connection.Close();
        // Six entries and no more: the second Open added none.
        QCOMPARE(log, (QStringList{"BeforeConnect", "DoConnect", "AfterConnect", "BeforeDisconnect", "DoDisconnect",
                                   "AfterDisconnect"}));
        QVERIFY(!connection.LoginPrompt());
    }

    void FailedConnectSkipsTheAfterEvent()
    {
        QStringList log;
        TFakeConnection connection;
        connection.Log = &log;
        connection.Fail = true;
        connection.AfterConnect = [&log](TCustomConnection *) { log.push_back("AfterConnect"); };
        QVERIFY_THROWS_EXCEPTION(ECustomException, connection.Open());
        QVERIFY(!connection.Connected());
        // BeforeConnect has no handler here, so the one entry is the failed attempt itself.
        QCOMPARE(log, QStringList{"DoConnect"});
    }

    void DisconnectClosesRegisteredDataSets()
    {
        QStringList log;
        TFakeConnection connection;
        connection.Log = &log;
        connection.Open();
        TDLMemDataSet dataSet;
        dataSet.AddField(QStringLiteral("A"), TFieldType::ftLargeint);
        dataSet.Open();
        connection.RegisterDataSet(&dataSet);
        // Registering the same dataset again is ignored. The list holds one entry, so the single
        // UnregisterDataSet at the end empties it.
        connection.RegisterDataSet(&dataSet);
        QCOMPARE(connection.DataSets().size(), size_t(1));
        connection.Close();
        // The test never closes the dataset itself; closing the connection did.
        QVERIFY(!dataSet.Active());
        connection.UnregisterDataSet(&dataSet);
        QVERIFY(connection.DataSets().empty());
    }
};

QTEST_GUILESS_MAIN(TCustomConnectionTest)
#include "TCustomConnectionTest.moc"
