// The load state of an SQL dataset: nested brackets announce one load, reading scopes and
// brackets close on every way out, a cancel holds until the next load and locks loads out for a
// moment.
#include "datasets/TDataSetLoadState.h"

#include "SQLDataSetTestSupport.h"
#include "datasets/TCursorPager.h"

#include <QTest>

#include <stdexcept>

using namespace Tallowin;
using namespace Tallowin::Test;

// Checks how load scopes nest, announce themselves and end, and how a cancel lives on past them.
// Four tests drive a bare load state through its scope objects: construction opens a scope, and
// leaving the C++ block closes it and reports through OnScopeEnd whether a load ended. The last
// test goes through a real dataset on a file, where a cancel given in the progress callback must
// keep the next load from reading.
class TDataSetLoadStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void AnnouncesOneLoadForNestedBrackets();
    void ClosesItsScopesWhenAStepFails();
    void ReadingEndsOnceEvenWhenEndedEarly();
    void ClearsACancelWhenTheNextLoadBegins();
    void BlocksLoadsForAMomentAfterACancel();
};

namespace {

/// A load state that records what it announces.
struct TWatchedState
{
    // Both callbacks capture this, so a watched state has to stay where it was built; a copy would
    // still record into the first object.
    TWatchedState()
    {
        State.OnLoadBegin = [this] { ++Begins; };
        State.OnScopeEnd = [this](bool loadEnded) { Ends.append(loadEnded); };
    }

    TDataSetLoadState State;
    int Begins = 0;
    QList<bool> Ends;
};

} // namespace

void TDataSetLoadStateTest::AnnouncesOneLoadForNestedBrackets()
{
    TWatchedState watched;
    {
        const TDataSetLoadState::TBracket outer(watched.State);
        QVERIFY(watched.State.Loading());
        QVERIFY(!watched.State.Reading());
        {
            const TDataSetLoadState::TBracket inner(watched.State);
            QCOMPARE(watched.Begins, 1);
        }
        QVERIFY(watched.State.InBracket());
    }
    QVERIFY(!watched.State.Loading());
    QCOMPARE(watched.Begins, 1);
    // The inner bracket ends first and reports false, because the outer one is still open; the
    // outer one then reports true.
    QCOMPARE(watched.Ends, QList<bool>({false, true}));
}

void TDataSetLoadStateTest::ClosesItsScopesWhenAStepFails()
{
    TWatchedState watched;
    bool loadingWhenEnded = true;
    // Replaces the recording callback and also notes whether a load is still on at each scope end.
    // The last call wins, so the check below sees the state at the end of the reading.
    watched.State.OnScopeEnd = [&](bool loadEnded) {
        watched.Ends.append(loadEnded);
        loadingWhenEnded = watched.State.Loading();
    };
    try {
        const TDataSetLoadState::TReading reading(watched.State);
        // Declared after the reading, so unwinding destroys it first: the bracket reports true,
        // then the reading false, which gives the order checked below.
        const TDataSetLoadState::TBracket bracket(watched.State);
        QVERIFY(watched.State.Reading());
        throw std::runtime_error("window failed");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!watched.State.Loading());
    QVERIFY(!watched.State.Reading());
    QVERIFY(!loadingWhenEnded);
    QCOMPARE(watched.Ends, QList<bool>({true, false}));
}

void TDataSetLoadStateTest::ReadingEndsOnceEvenWhenEndedEarly()
{
    TWatchedState watched;
    {
        TDataSetLoadState::TReading reading(watched.State);
        // Ending by hand reports at once. The destructor then has nothing left to report, so the
        // list keeps its single entry.
        reading.End();
        QVERIFY(!watched.State.Reading());
        QCOMPARE(watched.Ends, QList<bool>({false}));
    }
    QCOMPARE(watched.Ends, QList<bool>({false}));
    QCOMPARE(watched.Begins, 0);
}

void TDataSetLoadStateTest::ClearsACancelWhenTheNextLoadBegins()
{
    TDataSetLoadState state;
    state.NoteCancelled();
    QVERIFY(state.Cancelled());
    QVERIFY(state.InCancelLockOut());
    {
        const TDataSetLoadState::TBracket outer(state);
        QVERIFY(!state.Cancelled());
        state.SetCancelled();
        // A nested bracket begins no new load, so it must keep a cancel set since the outer one
        // opened.
        const TDataSetLoadState::TBracket inner(state);
        QVERIFY(state.Cancelled());
    }
    QVERIFY(state.Cancelled());
    // The lock-out is a matter of time, not of brackets.
    QVERIFY(state.InCancelLockOut());
    state.EndCancelLockOut();
    QVERIFY(!state.InCancelLockOut());
    QVERIFY(state.TickCount() > 0);
}

void TDataSetLoadStateTest::BlocksLoadsForAMomentAfterACancel()
{
    TTestDatabaseFile file(NumberedTableSQL(5000));
    auto ds = std::make_unique<TDLSQLDataSet>();
    ds->SetBackgroundRecordCounting(false);
    ds->SetDatabase(file.Database.get());
    ds->SetSQLStr(QStringLiteral("select * from t"));
    ds->Open();
    // The callback reads this flag by reference, so changing it later lets loads through without a
    // new handler.
    bool cancelNext = true;
    ds->OnLoadProgress = [&cancelNext](TDLSQLDataSet *, qint64, bool &cancel) { cancel = cancelNext; };
    ds->LoadRecords(1024, 512);
    QVERIFY(ds->LoadCancelled());
    QVERIFY(ds->Aborted());
    cancelNext = false;
    const int windows = ds->Pager()->Stats().Windows;
    ds->LoadRecords(2048, 512);
    QVERIFY(ds->LoadCancelled());
    // An unchanged window count proves that the refused load read nothing; the cancel flag stays
    // set because no new load began.
    QCOMPARE(ds->Pager()->Stats().Windows, windows);
    // The wait in milliseconds must outlast the lock-out, or the next load would be refused too.
    QTest::qWait(520);
    ds->LoadRecords(2048, 512);
    QVERIFY(!ds->LoadCancelled());
    QCOMPARE(ds->Pager()->Stats().Windows, windows + 1);
}

QTEST_GUILESS_MAIN(TDataSetLoadStateTest)
#include "TDataSetLoadStateTest.moc"
