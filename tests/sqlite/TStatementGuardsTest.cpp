// The connection's scope guards, and that the connection's own queries give their statements
// back on every path out.
#include "sqlite/TStatementGuards.h"

#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"

#include <QTest>

#include <stdexcept>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

// The statement tests compare OpenStatementCount() on an in-memory connection before and after a
// guard's scope, and the hold tests do the same with HoldDepth(). Slots ending in _data supply the
// rows for the slot of the same name.
class TStatementGuardsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void FinalizesTheStatementWhenTheScopeEnds_data();
    void FinalizesTheStatementWhenTheScopeEnds();
    void GivesTheStatementUpOnRelease();
    void EndsTheHoldWhenTheScopeThrows();
    void LeavesAConnectionDestroyedDuringTheHoldAlone();
    void RestoresThePreviousProgressHandler_data();
    void RestoresThePreviousProgressHandler();
    void LeavesADestroyedConnectionAlone();
    void QueriesThatFailWhileSteppingLeaveNoStatementOpen_data();
    void QueriesThatFailWhileSteppingLeaveNoStatementOpen();
};

namespace {

// The caller owns the returned statement. The result code is not checked: SQL that does not
// compile gives nullptr and so shows up as a wrong open count in the test that uses it.
sqlite3_stmt *Compile(TDLSQLiteDatabase &db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    db.SQLite3Driver()->sqlite3_prepare_v2(db.Handle(), sql, -1, &statement, nullptr);
    return statement;
}

} // namespace

// When this check fails, Qt Test runs none of the other test functions, so a missing SQLite
// library gives one clear failure.
void TStatementGuardsTest::initTestCase()
{
    QVERIFY(Driver().DriverLoaded());
}

// Each row names one way for a guard to let go of its statement. "end" matches no branch in the
// test, so the guard simply runs to the closing brace.
void TStatementGuardsTest::FinalizesTheStatementWhenTheScopeEnds_data()
{
    QTest::addColumn<QString>("exit");
    QTest::newRow("end of scope") << QStringLiteral("end");
    QTest::newRow("exception") << QStringLiteral("throw");
    QTest::newRow("reset to another") << QStringLiteral("reset");
    QTest::newRow("moved into another guard") << QStringLiteral("move");
    QTest::newRow("receive for a new prepare") << QStringLiteral("receive");
}

void TStatementGuardsTest::FinalizesTheStatementWhenTheScopeEnds()
{
    QFETCH(QString, exit);
    // The connection is declared outside the try block so that it outlives each guard and can
    // still be asked for its count afterwards.
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    try {
        TStatementGuard guard(*db->SQLite3Driver(), Compile(*db, "select 1"));
        QCOMPARE(db->OpenStatementCount(), 1);
        if (exit == u"throw")
            throw std::runtime_error("leaving");
        if (exit == u"reset") {
            // The argument is compiled before Reset() runs, so two statements are open for a
            // moment. A count of 1 afterwards shows that "select 1" was finalized and "select 2"
            // kept.
            guard.Reset(Compile(*db, "select 2"));
            QCOMPARE(db->OpenStatementCount(), 1);
        } else if (exit == u"move") {
            // The target holds a statement of its own, so the move assignment has two duties:
            // finalize "select 3" and take over "select 1". The count goes from 2 to 1, and only
            // the target is left non-empty.
            TStatementGuard other(*db->SQLite3Driver(), Compile(*db, "select 3"));
            QCOMPARE(db->OpenStatementCount(), 2);
            other = std::move(guard);
            QCOMPARE(db->OpenStatementCount(), 1);
            QVERIFY(!guard);
            QVERIFY(other);
        } else if (exit == u"receive") {
            // Receive() hands out the address for a prepare call to write to. The old statement
            // must be gone and the slot null by then, or the write would lose the only pointer to
            // an open statement.
            sqlite3_stmt **slot = guard.Receive();
            QCOMPARE(db->OpenStatementCount(), 0);
            QVERIFY(*slot == nullptr);
            *slot = Compile(*db, "select 4");
            // The statement was written through the slot, not passed to the guard, yet the guard
            // must own it: the final check expects 0.
            QCOMPARE(db->OpenStatementCount(), 1);
        }
    } catch (const std::runtime_error &) {
        // Only the "throw" row may arrive here; an exception in another row fails the test.
        QCOMPARE(exit, QStringLiteral("throw"));
    }
    QCOMPARE(db->OpenStatementCount(), 0);
}

void TStatementGuardsTest::GivesTheStatementUpOnRelease()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // Declared outside the inner block because the statement has to outlive the guard that gives
    // it up.
    sqlite3_stmt *statement = nullptr;
    {
        TStatementGuard guard(*db->SQLite3Driver(), Compile(*db, "select 1"));
        statement = guard.Release();
        QVERIFY(!guard);
    }
    // The guard is already destroyed, so a count of 1 shows that its destructor left the released
    // statement open. From here on finalizing it is up to the test.
    QCOMPARE(db->OpenStatementCount(), 1);
    db->SQLite3Driver()->sqlite3_finalize(statement);
    QCOMPARE(db->OpenStatementCount(), 0);
}

void TStatementGuardsTest::EndsTheHoldWhenTheScopeThrows()
{
    TDLSQLiteDatabase db(nullptr, &Driver());
    try {
        // Holds nest: the depth goes 0, 1, 2, and unwinding ends the inner hold before the outer
        // one. A remaining depth of 1 would mean that one scope missed its release.
        const THoldScope outer(db);
        const THoldScope inner(db);
        QCOMPARE(db.HoldDepth(), 2);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(db.HoldDepth(), 0);
}

void TStatementGuardsTest::LeavesAConnectionDestroyedDuringTheHoldAlone()
{
    auto db = std::make_unique<TDLSQLiteDatabase>(nullptr, &Driver());
    {
        // The hold outlives the connection here, so its destructor runs after the object it was
        // given is gone and must not reach into it.
        const THoldScope hold(*db);
        QCOMPARE(db->HoldDepth(), 1);
        // The owner closes and frees the connection while the hold is still open.
        db.reset();
    }
    // This is true as soon as reset() has run. The real test is the closing brace above, where a
    // hold that used the freed connection could crash.
    QVERIFY(!db);
}

void TStatementGuardsTest::RestoresThePreviousProgressHandler_data()
{
    QTest::addColumn<bool>("throws");
    QTest::newRow("normal end") << false;
    QTest::newRow("exception") << true;
}

void TStatementGuardsTest::RestoresThePreviousProgressHandler()
{
    QFETCH(bool, throws);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    QStringList calls;
    db->OnProgress = [&calls](TDLSQLiteDatabase *, bool &) { calls.append(QStringLiteral("previous")); };
    try {
        // A copy is taken before the scope replaces the handler. Calling db->OnProgress from
        // inside the new handler would call that same handler again without end.
        const TProgressEvent previous = db->OnProgress;
        const TProgressHandlerScope scope(*db, [&calls, previous](TDLSQLiteDatabase *sender, bool &continueRunning) {
            calls.append(QStringLiteral("scope"));
            previous(sender, continueRunning);
        });
        QVERIFY(scope.Previous());
        bool continueRunning = true;
        db->OnProgress(db.get(), continueRunning);
        // The order shows that the scope's handler ran first and passed the call on to the earlier
        // one.
        QCOMPARE(calls, QStringList({QStringLiteral("scope"), QStringLiteral("previous")}));
        if (throws)
            throw std::runtime_error("leaving");
    } catch (const std::runtime_error &) {
        QVERIFY(throws);
    }
    // The entries recorded inside the scope are dropped, so the next comparison sees only what the
    // restored handler adds.
    calls.clear();
    bool continueRunning = true;
    db->OnProgress(db.get(), continueRunning);
    QCOMPARE(calls, QStringList({QStringLiteral("previous")}));
}

void TStatementGuardsTest::LeavesADestroyedConnectionAlone()
{
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    {
        const TProgressHandlerScope scope(*db, [](TDLSQLiteDatabase *, bool &) {});
        // The connection goes while the scope still has a handler to put back, so the scope's
        // destructor has no object left to restore it on.
        db.reset();
    }
    QVERIFY(!db);
}

void TStatementGuardsTest::QueriesThatFailWhileSteppingLeaveNoStatementOpen_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("GetStringValue") << QStringLiteral("string");
    QTest::newRow("GetValues") << QStringLiteral("values");
    QTest::newRow("CountRows") << QStringLiteral("count");
    QTest::newRow("Execute") << QStringLiteral("execute");
}

void TStatementGuardsTest::QueriesThatFailWhileSteppingLeaveNoStatementOpen()
{
    QFETCH(QString, query);
    // Compiles, then fails on the first step: abs() of the smallest 64-bit integer overflows.
    const QString failing = QStringLiteral("select abs(-9223372036854775807 - 1)");
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    // Each branch sends the failing SQL through a different query method, since each has its own
    // path out on an error.
    const QString message = RaisedMessage([&] {
        if (query == u"string") {
            db->GetStringValue(failing);
        } else if (query == u"values") {
            QStringList values;
            db->GetValues(failing, values);
        } else if (query == u"count") {
            // The first row evaluates and only the second overflows, so the error is met only if
            // the count gets past the first row.
            db->CountRows(QStringLiteral("values (1), (abs(-9223372036854775807 - 1))"));
        } else {
            db->Execute(failing);
        }
    });
    // The text proves that the query failed while running. A statement refused at compile time
    // would also leave a count of 0 and prove nothing about cleaning up.
    QVERIFY2(message.contains(QLatin1String("integer overflow")), qPrintable(message));
    QCOMPARE(db->OpenStatementCount(), 0);
    QCOMPARE(db->GetStringValue(QStringLiteral("select 'still usable'")), QStringLiteral("still usable"));
}

QTEST_GUILESS_MAIN(TStatementGuardsTest)
#include "TStatementGuardsTest.moc"
