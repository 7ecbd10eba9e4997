// The window object, the pager base (routes, statistics, errors, progress and cancel) and the
// stepping strategy, on real in-memory databases.
#include "PagerTestSupport.h"
#include "datasets/TCursorWindow.h"
#include "datasets/TSteppingCursorPager.h"
#include "platform/dataaccess/TParams.h"

#include <QTest>

#include <stdexcept>

using namespace Tallowin;
using namespace Tallowin::Test;

// Lets a QVariant carry a TPagerRoute, which the test table needs:
// RouteNamesAreTheDiagnosticTexts_data stores the value in a column and QFETCH reads it back. It
// stands outside any namespace because the macro specialises a template in the global one.
Q_DECLARE_METATYPE(Tallowin::TPagerRoute)

class TCursorPagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, then the slot
    // without the suffix runs once for each row of it. Renaming one of a pair without the other
    // breaks the link, and QFETCH then finds no data.
    void WindowSignatureShowsFirstAndLastRow_data();
    void WindowSignatureShowsFirstAndLastRow();
    void WindowClearKeepsOffsetAndKeys();
    void WindowRowBeyondKeptCountIsOutOfRange();
    void WindowReverseTurnsRowOrder();
    void RouteNamesAreTheDiagnosticTexts_data();
    void RouteNamesAreTheDiagnosticTexts();
    void PagerWithoutDatabaseIsRefused();
    void OpenOnClosedConnectionIsRefused();
    void NegativeOffsetIsRefused();
    void PrepareFailureNamesMessageAndText_data();
    void PrepareFailureNamesMessageAndText();
    void StepFailureRaisesWithEngineMessage();
    void AdjacentWindowsContinueOneStatement();
    void JumpingAheadStepsOverRowsAsDiscards();
    void WindowBeyondEndIsEmptyAndMarksEnd();
    void NextAndPrevWithoutWindowLoadFirstWindow_data();
    void NextAndPrevWithoutWindowLoadFirstWindow();
    void LastWindowKeepsTrailingRows_data();
    void LastWindowKeepsTrailingRows();
    void CancelDuringLoadKeepsRowsSoFar_data();
    void CancelDuringLoadKeepsRowsSoFar();
    void ProgressIntervalZeroStillReportsFromEngineHook();
    void ConnectionHandlerIsCalledAndPutBack();
    void HookIsRemovedWhenLoadFails();
    void RowSinkReceivesRowsInsteadOfWindow();
    void ParametersAreBoundIntoEveryStatement();
    void InvalidateForgetsWindowAndEnd();
    void ClosedPagerCanBeOpenedAgain();
};

// The signature is the count, then the first row with a bar before each cell, then " .. " and the
// last row in the same form. With no rows just the count is left.
void TCursorPagerTest::WindowSignatureShowsFirstAndLastRow_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("signature");
    QTest::newRow("none") << QList<QStringList>{} << QStringLiteral("0");
    // A single row is both first and last, so it is written twice: 1, then |7|x, then |7|x again.
    QTest::newRow("one") << QList<QStringList>{{"7", "x"}} << QStringLiteral("1|7|x .. |7|x");
    QTest::newRow("two") << QList<QStringList>{{"1", "a"}, {"2", "b"}} << QStringLiteral("2|1|a .. |2|b");
    QTest::newRow("three") << QList<QStringList>{{"1"}, {"2"}, {"3"}} << QStringLiteral("3|1 .. |3");
}

void TCursorPagerTest::WindowSignatureShowsFirstAndLastRow()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, signature);
    TCursorWindow window;
    for (const QStringList &row : rows)
        window.Add(row);
    QCOMPARE(window.Signature(), signature);
}

void TCursorPagerTest::WindowClearKeepsOffsetAndKeys()
{
    TCursorWindow window;
    // -1 means that no window has been loaded yet; Invalidate in the pager goes back to the same
    // value.
    QCOMPARE(window.Offset(), qint64(-1));
    window.SetOffset(512);
    window.SetFirstKey(10);
    window.SetLastKey(20);
    window.SetHasKeys(true);
    window.Add({"a"});
    // Bump counts a row without storing it, so one added row and one bumped row make a Count of 2.
    window.Bump();
    QCOMPARE(window.Count(), 2);
    // Clear drops the rows, the bumped count and the key flag but leaves the offset and the two
    // key values. After it 10 and 20 are leftovers, so HasKeys has to be asked before FirstKey or
    // LastKey is used.
    window.Clear();
    QCOMPARE(window.Count(), 0);
    QCOMPARE(window.Bumped(), 0);
    QVERIFY(!window.HasKeys());
    QCOMPARE(window.Offset(), qint64(512));
    QCOMPARE(window.FirstKey(), qint64(10));
    QCOMPARE(window.LastKey(), qint64(20));
}

void TCursorPagerTest::WindowRowBeyondKeptCountIsOutOfRange()
{
    TCursorWindow window;
    window.Add({"a"});
    window.Bump(); // counted, but not kept
    QCOMPARE(window.GetRow(0), QStringList{"a"});
    // The limit for GetRow is the number of kept rows, not Count, which is 2 here. Code that walks
    // a window by Count would run into this exception as soon as rows were bumped.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, window.GetRow(1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, window.GetRow(-1));
}

void TCursorPagerTest::WindowReverseTurnsRowOrder()
{
    TCursorWindow window;
    window.Add({"1"});
    window.Add({"2"});
    window.Add({"3"});
    window.Reverse();
    QCOMPARE(window.Signature(), QStringLiteral("3|3 .. |1"));
}

void TCursorPagerTest::RouteNamesAreTheDiagnosticTexts_data()
{
    QTest::addColumn<TPagerRoute>("route");
    QTest::addColumn<QString>("name");
    // RouteDescription hands these texts out: "-" is what a pager shows after Invalidate, and
    // "REWIND+SCAN" is what it shows after a scan from the start. A changed text therefore breaks
    // other tests here as well.
    QTest::newRow("none") << TPagerRoute::prNone << "-";
    QTest::newRow("cache") << TPagerRoute::prCacheHit << "cache";
    QTest::newRow("step") << TPagerRoute::prStepForward << "step-forward";
    QTest::newRow("rewind") << TPagerRoute::prRewindAndScan << "REWIND+SCAN";
    QTest::newRow("seek") << TPagerRoute::prKeysetSeek << "keyset-seek";
    QTest::newRow("last") << TPagerRoute::prKeysetLast << "keyset-last";
    QTest::newRow("anchor") << TPagerRoute::prKeysetAnchor << "keyset-anchor";
    QTest::newRow("row") << TPagerRoute::prKeysetRowExact << "keyset-row";
    QTest::newRow("near") << TPagerRoute::prKeysetRowNear << "keyset-row (approx)";
}

void TCursorPagerTest::RouteNamesAreTheDiagnosticTexts()
{
    QFETCH(TPagerRoute, route);
    QFETCH(QString, name);
    QCOMPARE(PagerRouteName(route), name);
}

void TCursorPagerTest::PagerWithoutDatabaseIsRefused()
{
    // The check sits in the constructor, so the pager has to be built inside the lambda for
    // RaisedMessage to catch the error and return its text.
    QCOMPARE(RaisedMessage([] { TSteppingCursorPager pager(nullptr, QStringLiteral("select 1"), 512); }),
             QStringLiteral("A pager needs a database"));
}

void TCursorPagerTest::OpenOnClosedConnectionIsRefused()
{
    TDLSQLiteDatabase db(nullptr, &Driver());
    db.SetFileName(QStringLiteral(":memory:"));
    // Building a pager on a closed connection is allowed, as only the file name has been set here.
    // The refusal comes when Open or a load needs the connection, and a refused open leaves IsOpen
    // false.
    TSteppingCursorPager pager(&db, QStringLiteral("select 1"), 512);
    QCOMPARE(RaisedMessage([&] { pager.Open(); }), QStringLiteral("The database is not connected"));
    QCOMPARE(RaisedMessage([&] { pager.LoadFirstWindow(); }), QStringLiteral("The database is not connected"));
    QVERIFY(!pager.IsOpen());
}

void TCursorPagerTest::NegativeOffsetIsRefused()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    // A negative offset given directly is an error, whereas LoadPrevWindow brings a start below
    // zero back to 0 by itself.
    QCOMPARE(RaisedMessage([&] { pager.LoadWindow(-1); }), QStringLiteral("Negative offset"));
}

void TCursorPagerTest::PrepareFailureNamesMessageAndText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    // SQLite reports success for a text that holds no statement but returns no handle. The pager
    // still treats that as a failure, and the engine's message at that moment reads "not an
    // error".
    QTest::newRow("comment only") << "-- nothing here"
                                  << "not an error";
    QTest::newRow("empty") << ""
                           << "not an error";
    QTest::newRow("missing table") << "select * from missing"
                                   << "no such table: missing";
    QTest::newRow("syntax") << "selec 1"
                            << "near \"selec\": syntax error";
}

void TCursorPagerTest::PrepareFailureNamesMessageAndText()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    auto db = OpenMemoryDatabase();
    TSteppingCursorPager pager(db.get(), sql, 512);
    // The error joins a fixed prefix, the engine's message, a CR LF pair and the SQL as given. For
    // "selec 1" that is: Could not prepare: near "selec": syntax error, then "selec 1" on the next
    // line.
    QCOMPARE(RaisedMessage([&] { pager.LoadFirstWindow(); }),
             QStringLiteral("Could not prepare: ") + message + QStringLiteral("\r\n") + sql);
    QVERIFY(db->OnProgress == nullptr); // the hook went again
}

void TCursorPagerTest::StepFailureRaisesWithEngineMessage()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5));
    // This prepares without complaint and fails on the first step. With id 1 the argument is
    // -9223372036854775808, the lowest 64-bit integer, whose absolute value does not fit, so
    // SQLite raises an integer overflow.
    TSteppingCursorPager pager(db.get(), QStringLiteral("select abs(-9223372036854775807 - id) from t"), 512);
    QCOMPARE(RaisedMessage([&] { pager.LoadFirstWindow(); }), QStringLiteral("Step failed: integer overflow"));
}

void TCursorPagerTest::AdjacentWindowsContinueOneStatement()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    QCOMPARE(pager.LoadWindow(0), 512);
    QCOMPARE(pager.LoadWindow(512), 512);
    QCOMPARE(pager.LoadWindow(1024), 512);
    QCOMPARE(pager.Rows().GetRow(0), (QStringList{"1025", "n1025"}));
    // One statement serves three windows because each request starts where the previous one
    // stopped: 0, 512, 1024. The first load itself counts as a rewind, hence 1 and not 0, and no
    // row is read just to be skipped.
    QCOMPARE(pager.Stats().StatementsPrepared, 1);
    QCOMPARE(pager.Stats().Rewinds, 1);
    QCOMPARE(pager.Stats().RowsDiscarded, qint64(0));
    QCOMPARE(pager.Stats().Windows, 3);
    // The text is the same after a window that merely continued, so it is the counters above that
    // prove no second scan took place.
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));

    // The statement now stands after row 1536 and can only move forward. Going back to 0 costs a
    // new statement and a second rewind.
    QCOMPARE(pager.LoadWindow(0), 512);
    QCOMPARE(pager.Stats().StatementsPrepared, 2);
    QCOMPARE(pager.Stats().Rewinds, 2);
    QCOMPARE(pager.Rows().GetRow(0), (QStringList{"1", "n1"}));
}

void TCursorPagerTest::JumpingAheadStepsOverRowsAsDiscards()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    QCOMPARE(pager.LoadWindow(512), 512);
    // Rows 1 to 512 are stepped over and counted as discarded, then rows 513 to 1024 are kept.
    // Both halves cost engine steps, which gives 1024.
    QCOMPARE(pager.Stats().RowsDiscarded, qint64(512));
    QCOMPARE(pager.Stats().EngineSteps, qint64(1024));
    QCOMPARE(pager.Rows().Offset(), qint64(512));
    QCOMPARE(pager.Rows().GetRow(0).first(), QStringLiteral("513"));
}

void TCursorPagerTest::WindowBeyondEndIsEmptyAndMarksEnd()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(700));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    // The scan runs out after 700 rows, long before offset 1024. The pager then knows the end, and
    // EofRow holds the row count, while the window keeps the offset that was asked for.
    QCOMPARE(pager.LoadWindow(1024), 0);
    QCOMPARE(pager.EofRow(), qint64(700));
    QCOMPARE(pager.Rows().Offset(), qint64(1024));
    const qint64 steps = pager.Stats().EngineSteps;
    // The next window would start at or after 1024, beyond the known end of 700, so it is answered
    // as empty without stepping or preparing anything.
    QCOMPARE(pager.LoadNextWindow(), 0);
    QCOMPARE(pager.Stats().EngineSteps, steps);
    QCOMPARE(pager.Stats().StatementsPrepared, 1);

    // A short last window also marks the end.
    QCOMPARE(pager.LoadWindow(512), 188);
    // 700 - 512 leaves 188 rows. Getting fewer rows than the window size is what tells the pager
    // where the end is.
    QCOMPARE(pager.EofRow(), qint64(700));
}

void TCursorPagerTest::NextAndPrevWithoutWindowLoadFirstWindow_data()
{
    QTest::addColumn<qint64>("start"); // -1: no window yet
    QTest::addColumn<bool>("previous");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("next from none") << qint64(-1) << false << qint64(0);
    QTest::newRow("prev from none") << qint64(-1) << true << qint64(0);
    // 100 - 512 would be -412, so the start is held at 0.
    QTest::newRow("prev from 100") << qint64(100) << true << qint64(0);
    // 600 - 512 = 88: the windows follow the current offset and are not aligned to multiples of
    // 512.
    QTest::newRow("prev from 600") << qint64(600) << true << qint64(88);
    QTest::newRow("next from 100") << qint64(100) << false << qint64(612);
}

void TCursorPagerTest::NextAndPrevWithoutWindowLoadFirstWindow()
{
    QFETCH(qint64, start);
    QFETCH(bool, previous);
    QFETCH(qint64, expected);
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    if (start >= 0)
        pager.LoadWindow(start);
    if (previous)
        pager.LoadPrevWindow();
    else
        pager.LoadNextWindow();
    QCOMPARE(pager.Rows().Offset(), expected);
    // The ids start at 1, so the row at offset n has id n + 1; offset 88 shows 89.
    QCOMPARE(pager.Rows().GetRow(0).first(), QString::number(expected + 1));
}

void TCursorPagerTest::LastWindowKeepsTrailingRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("offset");
    // An end at row 0 is a real result here and differs from -1, which means that the end is not
    // known.
    QTest::newRow("empty") << 0 << 0 << qint64(0);
    QTest::newRow("shorter than a window") << 100 << 100 << qint64(0);
    QTest::newRow("exactly a window") << 512 << 512 << qint64(0);
    // 1000 - 512 = 488, so the window holds ids 489 to 1000.
    QTest::newRow("1000 rows") << 1000 << 512 << qint64(488);
}

void TCursorPagerTest::LastWindowKeepsTrailingRows()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(qint64, offset);
    auto db = OpenMemoryDatabase(NumberedTableSQL(rows));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    QCOMPARE(pager.LoadLastWindow(), count);
    QCOMPARE(pager.Rows().Offset(), offset);
    QCOMPARE(pager.EofRow(), qint64(rows));
    QCOMPARE(pager.RouteDescription(), QStringLiteral("REWIND+SCAN"));
    // The whole result is read in a single pass from the start, so finding the end and keeping the
    // trailing rows costs one rewind and not two.
    QCOMPARE(pager.Stats().Rewinds, 1);
    // An empty window has no last row, and GetRow(-1) would throw.
    if (count > 0)
        QCOMPARE(pager.Rows().GetRow(count - 1).first(), QString::number(rows));
}

void TCursorPagerTest::CancelDuringLoadKeepsRowsSoFar_data()
{
    QTest::addColumn<bool>("throughConnection");
    QTest::newRow("pager progress event") << false;
    QTest::newRow("connection's own handler") << true;
}

void TCursorPagerTest::CancelDuringLoadKeepsRowsSoFar()
{
    QFETCH(bool, throughConnection);
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    int calls = 0;
    if (throughConnection) {
        // This handler belongs to the connection and was there before the load. The pager must
        // pass the engine's calls on to it and obey its answer; the third call stops the load.
        db->OnProgress = [&](TDLSQLiteDatabase *, bool &continueRunning) {
            if (++calls == 3)
                continueRunning = false;
        };
    } else {
        // The pager's own event reports the number of rows read, which makes the point of
        // cancelling exact, unlike the engine's calls in the other branch.
        pager.OnProgress = [&](TCursorPager *, qint64 rowsRead, bool &cancel) {
            ++calls;
            if (rowsRead == 200)
                cancel = true;
        };
    }
    const int count = pager.LoadFirstWindow();
    QVERIFY(pager.Cancelled());
    QVERIFY(count > 0);
    QVERIFY(count < 512);
    // The row whose report cancels the load is not kept: a cancel at 200 leaves 199 rows. The
    // other branch can only be checked for a range, as the engine's calls do not follow the row
    // count.
    if (!throughConnection)
        QCOMPARE(count, 199);
    // A cancelled window is also shorter than 512, but it must not be taken for the end of the
    // data. The end stays unknown, or later loads would stop too early.
    QCOMPARE(pager.EofRow(), qint64(-1));
    // The next load starts uncancelled and continues.
    pager.LoadWindow(0);
    QVERIFY(!pager.Cancelled());
}

void TCursorPagerTest::ProgressIntervalZeroStillReportsFromEngineHook()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    // Zero switches off the reports made by row count. What is left comes from the engine's
    // progress hook, which has to fire at least once while 512 rows are read.
    pager.SetProgressInterval(0);
    QList<qint64> reported;
    pager.OnProgress = [&](TCursorPager *, qint64 rowsRead, bool &) { reported.append(rowsRead); };
    QCOMPARE(pager.LoadFirstWindow(), 512);
    QVERIFY(!reported.isEmpty());
    for (qint64 value : reported)
        QCOMPARE(value, qint64(-1)); // no row sink: nothing counted since the hook
    // The connection had no handler before the load, so it must have none afterwards.
    QVERIFY(db->OnProgress == nullptr);
}

void TCursorPagerTest::ConnectionHandlerIsCalledAndPutBack()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(2000));
    int calls = 0;
    // The connection can hold one handler, so the pager has to take the place of this one during a
    // load, call it from its own hook and restore it when the load is done.
    db->OnProgress = [&](TDLSQLiteDatabase *, bool &) { ++calls; };
    {
        TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
        pager.LoadFirstWindow();
        QVERIFY(calls > 0);
        const int during = calls;
        bool keepGoing = true;
        QVERIFY(db->OnProgress != nullptr);
        db->OnProgress(db.get(), keepGoing);
        QCOMPARE(calls, during + 1); // our handler again, not the pager's
    }
    // Destroying the pager must leave the restored handler alone too.
    QVERIFY(db->OnProgress != nullptr);
}

void TCursorPagerTest::HookIsRemovedWhenLoadFails()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(5));
    int calls = 0;
    db->OnProgress = [&](TDLSQLiteDatabase *, bool &) { ++calls; };
    TSteppingCursorPager pager(db.get(), QStringLiteral("select abs(-9223372036854775807 - id) from t"), 512);
    QVERIFY(!RaisedMessage([&] { pager.LoadFirstWindow(); }).isEmpty());
    bool keepGoing = true;
    db->OnProgress(db.get(), keepGoing);
    // The load breaks off at its first row, before the engine has called the handler, so the
    // single call counted is the one made by hand just above. It shows that the handler is still
    // in place after the error.
    QCOMPARE(calls, 1);
}

void TCursorPagerTest::RowSinkReceivesRowsInsteadOfWindow()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(700));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    QStringList firstColumns;
    pager.OnRow = [&](TCursorPager *sender, sqlite3_stmt *stmt) {
        // A failed QCOMPARE returns from the lambda only; the load goes on, although the test is
        // recorded as failed.
        QCOMPARE(sender, &pager);
        // The sink gets the live statement. SQLite keeps the text pointer valid only until the
        // next step or conversion, so the value is copied into a QString at once.
        firstColumns.append(QString::fromUtf8(reinterpret_cast<const char *>(Driver().sqlite3_column_text(stmt, 0))));
    };
    QCOMPARE(pager.LoadFirstWindow(), 512);
    // With a sink set, rows are bumped and not stored. The return value still counts them, but
    // GetRow has nothing to give.
    QCOMPARE(pager.Rows().KeptCount(), 0);
    QCOMPARE(pager.Rows().Bumped(), 512);
    QCOMPARE(firstColumns.size(), 512);
    QCOMPARE(firstColumns.first(), QStringLiteral("1"));
    QCOMPARE(firstColumns.last(), QStringLiteral("512"));
}

void TCursorPagerTest::ParametersAreBoundIntoEveryStatement()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(100));
    // Declared before the pager and so destroyed after it, since the pager is given its address.
    TParams params;
    params.Add(QStringLiteral(":low"), 90);
    TSteppingCursorPager pager(db.get(), QStringLiteral("select id from t where id > :low"), 512);
    pager.SetParams(&params);
    // Ids 91 to 100 pass the condition, which makes 10 rows.
    QCOMPARE(pager.LoadFirstWindow(), 10);
    QCOMPARE(pager.Rows().GetRow(0), QStringList{"91"});
    // An unbound :low would be null, a comparison with null is true for no row, and the result
    // would be 0 instead of 10.
    QCOMPARE(pager.LoadLastWindow(), 10);
}

void TCursorPagerTest::InvalidateForgetsWindowAndEnd()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(100));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    pager.LoadFirstWindow();
    QCOMPARE(pager.EofRow(), qint64(100));
    // The statement is still held although the load has already met the end; Invalidate or Close
    // lets it go.
    QVERIFY(pager.StatementHandle() != nullptr);
    pager.Invalidate(false);
    QCOMPARE(pager.EofRow(), qint64(-1));
    QCOMPARE(pager.Rows().Offset(), qint64(-1));
    QCOMPARE(pager.Rows().Count(), 0);
    QCOMPARE(pager.RouteDescription(), QStringLiteral("-"));
    QVERIFY(pager.StatementHandle() == nullptr);
    db->Execute(QStringLiteral("insert into t(name) values ('new')"));
    // 101 shows that the new row was read from the table and that the old end of 100 no longer
    // limits the load.
    QCOMPARE(pager.LoadFirstWindow(), 101);
}

void TCursorPagerTest::ClosedPagerCanBeOpenedAgain()
{
    auto db = OpenMemoryDatabase(NumberedTableSQL(10));
    TSteppingCursorPager pager(db.get(), QStringLiteral("select * from t"), 512);
    pager.LoadFirstWindow();
    pager.Close();
    QVERIFY(!pager.IsOpen());
    QVERIFY(pager.StatementHandle() == nullptr);
    // No call to Open is needed: a load on a closed pager opens it first.
    QCOMPARE(pager.LoadFirstWindow(), 10);
    QCOMPARE(pager.Stats().Windows, 1); // statistics start again with the new open
    QCOMPARE(pager.StrategyDescription(),
             QStringLiteral("stepping (6.0.1 behaviour) -- one statement, kept only when the request continues where "
                            "the last stopped"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TCursorPagerTest)
#include "TCursorPagerTest.moc"
