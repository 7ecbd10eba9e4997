// The background record counter on real databases and their real query threads: the quiet
// period (on an injected clock), the notices that schedule a database, the four ways an object
// is counted, the file queues of attached files and the count statement.
#include "browsing/TRecordCounter.h"

#include "SchemaTreeTestSupport.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Long enough for a handful of ticks; the quiet period itself runs on the injected clock.
constexpr int FewTicksMs = 350;

// Only the test with a keyed attached file loads this library; the others use the driver's default
// one.
QString CipherLibrary()
{
    return QStringLiteral("libsqlcipher.so.0");
}

// A counter on an injected clock over a real list, recording "alias object count" per report.
class TCounterFixture
{
public:
    explicit TCounterFixture(TSQLite3Driver &driver = Driver()) : Databases(driver)
    {
        // The clock and the report handler are in place before the list is set and counting is
        // enabled, so even the first pass is timed by Now and recorded in Counts.
        Counter.SetClock([this] { return Now; });
        Counter.SetOnRecordCount([this](QObject *, const QString &alias, const QString &object, qint64 count) {
            // A table t of db1 with three rows is recorded as "db1 t 3", and one of an attached
            // schema as "db1 att.t2 3". The checks compare these strings.
            Counts.append(QStringLiteral("%1 %2 %3").arg(alias, object).arg(count));
        });
        Counter.SetMetadataList(&Databases.List);
        Counter.SetEnabled(true);
    }

    /// Lets every waiting database become quiet and waits until its counts came in.
    void Settle(const QString &expected)
    {
        // Five seconds are well past the one-second quiet period, so each database that is waiting
        // now becomes due at the next tick.
        Now += 5000;
        QTRY_VERIFY_WITH_TIMEOUT(Counts.contains(expected), 5000);
        // The expected report may come from one database while another still waits. An empty task
        // list and a few more ticks let the remaining reports arrive before Counts is cleared, so
        // they cannot turn up in the checks that follow.
        QTRY_COMPARE_WITH_TIMEOUT(Counter.MetadataTasks().Count(), 0, 5000);
        QTest::qWait(FewTicksMs);
        Counts.clear();
    }

    // Milliseconds, moved only by the tests. The ticks still run in real time, which is why the
    // tests change Now and then wait for a few of them.
    qint64 Now = 1000000;
    TOpenDatabases Databases;
    // Declared after Databases and therefore destroyed before it, while the list the counter
    // watches still exists.
    TRecordCounter Counter;
    QStringList Counts;
};

} // namespace

// A test that needs a counter builds its own fixture and usually settles the pass that opening a
// database schedules. From there it either runs statements and moves the clock, to test the
// scheduling, or calls CountMetadata directly, to test the counting without the quiet period. What
// is counted during that call can be checked on the next line; what goes to a query thread or to a
// file's queue needs a QTRY check, because its report comes in later.
class TRecordCounterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void TwoInsertsLessThanASecondApartGiveOnePass()
    {
        TCounterFixture fixture;
        TDLSQLiteMetadata *db = fixture.Databases.Open(QStringLiteral("db1"),
                                                       QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        fixture.Settle(QStringLiteral("db1 t 1"));
        // With a quiet period of one second, the insert at start + 500 moves the due time from
        // start + 1000 to start + 1500. At 1200 only 700 ms have passed since the second insert;
        // at 1501 it is 1001 ms.
        const qint64 start = fixture.Now;
        db->Database()->Execute(QStringLiteral("insert into t values (2)"));
        fixture.Now = start + 500;
        db->Database()->Execute(QStringLiteral("insert into t values (3)"));
        // More than a second after the first insert, less than one after the second: no pass.
        fixture.Now = start + 1200;
        QTest::qWait(FewTicksMs);
        QCOMPARE(fixture.Counts, QStringList());
        // Both inserts share a single waiting task: the second one renews it and does not add
        // another.
        QCOMPARE(fixture.Counter.MetadataTasks().Count(), 1);
        // Just over a second after the second insert: one pass.
        fixture.Now = start + 1501;
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 t 3")), 5000);
        QTest::qWait(FewTicksMs);
        // The 3 is the first row plus the two inserts. Comparing the whole filtered list also
        // shows that no report with 2 was sent in between.
        QCOMPARE(fixture.Counts.filter(QStringLiteral("db1 t ")), QStringList{"db1 t 3"});
        QCOMPARE(fixture.Counter.MetadataTasks().Count(), 0);
    }

    // These statements really run against the table, so they must be valid there. The kinds that
    // need more setting up are judged by their text alone in TheStatementKindsThatSchedule.
    void OnlyStatementsThatCanChangeRowsSchedule_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("schedules");
        QTest::newRow("select") << "select * from t" << false;
        QTest::newRow("pragma") << "pragma user_version" << false;
        QTest::newRow("insert") << "insert into t values (5)" << true;
        QTest::newRow("update") << "update t set a = a + 1" << true;
        QTest::newRow("delete") << "delete from t where a = 1" << true;
        QTest::newRow("with") << "with x(n) as (select 1) insert into t select n from x" << true;
    }

    void OnlyStatementsThatCanChangeRowsSchedule()
    {
        QFETCH(QString, sql);
        QFETCH(bool, schedules);
        TCounterFixture fixture;
        TDLSQLiteMetadata *db = fixture.Databases.Open(QStringLiteral("db1"),
                                                       QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        fixture.Settle(QStringLiteral("db1 t 1"));
        db->Database()->Execute(sql);
        // Checked right after Execute with no event processed in between, so the scheduling has to
        // happen within that call.
        QCOMPARE(fixture.Counter.MetadataTasks().Find(db) != nullptr, schedules);
    }

    // Only the text is classified and nothing is executed, so savepoints, files and columns named
    // here need not exist. Statements that change rows schedule a pass, and so do those that end a
    // transaction or savepoint, since they make changes final or undo them.
    void TheStatementKindsThatSchedule_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("schedules");
        QTest::newRow("insert") << "INSERT INTO t VALUES (1)" << true;
        QTest::newRow("update") << "UPDATE t SET a = 1" << true;
        QTest::newRow("delete") << "DELETE FROM t" << true;
        QTest::newRow("commit") << "COMMIT" << true;
        QTest::newRow("end") << "END" << true;
        QTest::newRow("rollback") << "ROLLBACK" << true;
        QTest::newRow("release") << "RELEASE sp" << true;
        QTest::newRow("analyze") << "ANALYZE" << true;
        // EXPLAIN leaves the rows alone but is still taken as a possible change; the price is one
        // needless pass.
        QTest::newRow("explain") << "EXPLAIN SELECT 1" << true;
        QTest::newRow("with insert") << "WITH x AS (SELECT 1) INSERT INTO t SELECT * FROM x" << true;
        // For WITH the statement after the common table expressions decides: the same opening
        // schedules before an INSERT and does not before a SELECT.
        QTest::newRow("with select") << "WITH x AS (SELECT 1) SELECT * FROM x" << false;
        // An unknown kind schedules. An extra pass merely counts again, while a missed one would
        // leave an old number in the tree.
        QTest::newRow("unknown") << "FROBNICATE t" << true;
        QTest::newRow("select") << "SELECT * FROM t" << false;
        QTest::newRow("begin") << "BEGIN" << false;
        QTest::newRow("savepoint") << "SAVEPOINT sp" << false;
        QTest::newRow("pragma") << "PRAGMA user_version = 3" << false;
        QTest::newRow("vacuum") << "VACUUM" << false;
        QTest::newRow("attach") << "ATTACH 'x.db' AS x" << false;
        QTest::newRow("detach") << "DETACH x" << false;
        QTest::newRow("create table") << "CREATE TABLE u(a)" << false;
        QTest::newRow("drop table") << "DROP TABLE t" << false;
        QTest::newRow("alter table") << "ALTER TABLE t ADD COLUMN b" << false;
    }

    void TheStatementKindsThatSchedule()
    {
        QFETCH(QString, sql);
        QFETCH(bool, schedules);
        QCOMPARE(TRecordCounter::CanChangeRecordCounts(sql), schedules);
    }

    void DisablingDropsTheWaitingPassAndEnablingSchedulesEveryDatabase()
    {
        TCounterFixture fixture;
        TDLSQLiteMetadata *db1 = fixture.Databases.Open(QStringLiteral("db1"),
                                                        QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        TDLSQLiteMetadata *db2 = fixture.Databases.Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE u(a);"));
        // Waiting for db2's report is enough for both databases, because Settle also waits until
        // no task is left.
        fixture.Settle(QStringLiteral("db2 u 0"));
        db1->Database()->Execute(QStringLiteral("insert into t values (2)"));
        // The insert before this has already scheduled db1, so the switch meets a task that is
        // still waiting.
        fixture.Counter.SetEnabled(false);
        // Still waiting, and dropped without a count when due.
        QVERIFY(fixture.Counter.MetadataTasks().Find(db1));
        fixture.Now += 5000;
        // The task is removed by the tick that finds it due, not by SetEnabled, so the clock had
        // to move first.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Counter.MetadataTasks().Count(), 0, 5000);
        QTest::qWait(FewTicksMs);
        QCOMPARE(fixture.Counts, QStringList());
        // Nothing schedules while disabled.
        db1->Database()->Execute(QStringLiteral("insert into t values (3)"));
        QCOMPARE(fixture.Counter.MetadataTasks().Count(), 0);
        // Enabling schedules all open databases, even db2, which has not changed: the counter
        // cannot know what happened while it was off.
        fixture.Counter.SetEnabled(true);
        QVERIFY(fixture.Counter.MetadataTasks().Find(db1));
        QVERIFY(fixture.Counter.MetadataTasks().Find(db2));
        // The 3 includes the row inserted while counting was off and the one whose pass was
        // dropped.
        fixture.Settle(QStringLiteral("db1 t 3"));
    }

    void ClosingADatabaseDropsItsWaitingTaskWhileQueuedCountsReport()
    {
        TCounterFixture fixture;
        TDLSQLiteMetadata *db1 = fixture.Databases.Open(QStringLiteral("db1"),
                                                        QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        TDLSQLiteMetadata *db2 = fixture.Databases.Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE u(a);"));
        fixture.Settle(QStringLiteral("db1 t 1"));
        const qint64 start = fixture.Now;
        db1->Database()->Execute(QStringLiteral("insert into t values (2)"));
        // Chosen so that one tick separates the two: at start + 1100 db1 has been quiet for 1100
        // ms and is due, while db2 has been quiet for only 200 ms.
        fixture.Now = start + 900;
        db2->Database()->Execute(QStringLiteral("insert into u values (1)"));
        // db1 goes to its query threads; db2 keeps waiting, and closes.
        fixture.Now = start + 1100;
        // Called by hand so that the pass starts exactly here and not at some later tick of the
        // timer.
        fixture.Counter.Tick();
        QVERIFY(!fixture.Counter.MetadataTasks().Find(db1));
        QVERIFY(fixture.Counter.MetadataTasks().Find(db2));
        // The list can only close its current database here, so db2 is made current first.
        fixture.Databases.List.SetCurrentMetadata(db2);
        fixture.Databases.List.CloseCurrentDatabase();
        QCOMPARE(fixture.Counter.MetadataTasks().Count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 t 2")), 5000);
        // Moves past the time at which db2 would have been due, to show that no late task or
        // report of the closed database is left.
        fixture.Now += 5000;
        QTest::qWait(FewTicksMs);
        QCOMPARE(fixture.Counts.filter(QStringLiteral("db2 ")), QStringList());
    }

    void AttachedFilesUseTheirOwnQueueWhileTempAndMemorySchemasCountAtOnce()
    {
        TCounterFixture fixture;
        const QString other = fixture.Databases.MakeFile(
            QStringLiteral("other.db"), QStringLiteral("CREATE TABLE t2(x); INSERT INTO t2 VALUES (1), (2), (3);"));
        TDLSQLiteMetadata *db = fixture.Databases.Open(
            QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2);"));
        fixture.Settle(QStringLiteral("db1 t 2"));
        // One database now has all four kinds of schema: its main file, an attached file, an
        // attached in-memory schema and temp. Execute also refreshes the schema model, so the new
        // tables are known to the counter.
        TOpenDatabases::Execute(*db,
                                QStringLiteral("ATTACH '%1' AS att; ATTACH ':memory:' AS mem;"
                                               "CREATE TABLE mem.m(x); INSERT INTO mem.m VALUES (1);"
                                               "CREATE TEMP TABLE tt(x); INSERT INTO tt VALUES (1), (1), (1), (1);")
                                    .arg(other));
        fixture.Counts.clear();
        // Goes round the quiet period. The checks that follow run before any event is processed,
        // so they see just what was counted within the call.
        fixture.Counter.CountMetadata(*db);
        // At once: the temp table and the table of the in-memory schema; the others later.
        QVERIFY2(fixture.Counts.contains(QStringLiteral("db1 mem.m 1")), qPrintable(fixture.Counts.join(u',')));
        QVERIFY2(fixture.Counts.contains(QStringLiteral("db1 temp.tt 4")), qPrintable(fixture.Counts.join(u',')));
        QVERIFY(!fixture.Counts.contains(QStringLiteral("db1 t 2")));
        QVERIFY(!fixture.Counts.contains(QStringLiteral("db1 att.t2 3")));
        // Only the attached file gets a queue of its own; the main file, the in-memory schema and
        // temp do not appear in the list.
        QCOMPARE(fixture.Counter.FileQueueNames(), QStringList{other});
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 att.t2 3")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 t 2")), 5000);
    }

    void InsideATransactionEveryObjectIsCountedAtOnceWithTheUncommittedRows()
    {
        TCounterFixture fixture;
        const QString other = fixture.Databases.MakeFile(
            QStringLiteral("other.db"), QStringLiteral("CREATE TABLE t2(x); INSERT INTO t2 VALUES (1);"));
        TDLSQLiteMetadata *db =
            fixture.Databases.Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"
                                                                         "CREATE VIEW v AS SELECT a FROM t;"));
        TOpenDatabases::Execute(*db, QStringLiteral("ATTACH '%1' AS att").arg(other));
        fixture.Settle(QStringLiteral("db1 att.t2 1"));
        // Rows that are not committed are visible to this connection alone, so another connection
        // would still report one row for t and one for att.t2.
        db->Database()->BeginTransaction();
        db->Database()->Execute(QStringLiteral("insert into t values (2); insert into t values (3);"
                                               "insert into att.t2 values (2)"));
        fixture.Counts.clear();
        fixture.Counter.CountMetadata(*db);
        // Three rows are the first one plus two uncommitted inserts; the view over t gives 3 as
        // well, and att.t2 goes from 1 to 2. There is no wait, so all of it must be counted within
        // CountMetadata.
        QVERIFY2(fixture.Counts.contains(QStringLiteral("db1 t 3")), qPrintable(fixture.Counts.join(u',')));
        QVERIFY(fixture.Counts.contains(QStringLiteral("db1 v 3")));
        QVERIFY(fixture.Counts.contains(QStringLiteral("db1 att.t2 2")));
        db->Database()->Rollback();
    }

    // A plain ":memory:" database belongs to the connection that opened it; a second connection to
    // that name gets an empty database of its own. It is therefore counted only where the counter
    // uses the database's own connection, which for the main schema is inside a transaction.
    void AnInMemoryDatabaseIsCountedOnlyInsideATransaction()
    {
        TCounterFixture fixture;
        TDLSQLiteMetadata *db = fixture.Databases.OpenFile(QStringLiteral(":memory:"), QStringLiteral("mem"));
        TOpenDatabases::Execute(*db, QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1);"));
        fixture.Counts.clear();
        fixture.Counter.CountMetadata(*db);
        // Gives a report that might come in later the time to arrive, so the empty result is not
        // just a check made too early.
        QTest::qWait(FewTicksMs);
        QCOMPARE(fixture.Counts.filter(QStringLiteral("mem t ")), QStringList());
        db->Database()->BeginTransaction();
        fixture.Counter.CountMetadata(*db);
        QVERIFY(fixture.Counts.contains(QStringLiteral("mem t 1")));
        db->Database()->Rollback();
    }

    void DetachingTheLastUserOfAFileStopsItsQueueWithinOneTick()
    {
        TCounterFixture fixture;
        const QString other =
            fixture.Databases.MakeFile(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE t2(x);"));
        TDLSQLiteMetadata *db1 = fixture.Databases.Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TDLSQLiteMetadata *db2 = fixture.Databases.Open(QStringLiteral("db2"), QStringLiteral("CREATE TABLE u(a);"));
        TOpenDatabases::Execute(*db1, QStringLiteral("ATTACH '%1' AS att").arg(other));
        TOpenDatabases::Execute(*db2, QStringLiteral("ATTACH '%1' AS att2").arg(other));
        fixture.Counter.CountMetadata(*db1);
        fixture.Counter.CountMetadata(*db2);
        // One queue for the file, whichever database attaches it.
        QCOMPARE(fixture.Counter.FileQueueNames(), QStringList{other});
        // Both counts must have arrived before the first DETACH, so the queue has finished its
        // work for both. The same table is reported twice, each time under the schema name its
        // database uses.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 att.t2 0")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db2 att2.t2 0")), 5000);
        TOpenDatabases::Execute(*db1, QStringLiteral("DETACH att"));
        fixture.Counter.Tick();
        // db2 still has the file attached, so the queue stays after the first detach; it goes only
        // at the tick after the second.
        QCOMPARE(fixture.Counter.FileQueueNames(), QStringList{other});
        TOpenDatabases::Execute(*db2, QStringLiteral("DETACH att2"));
        fixture.Counter.Tick();
        QCOMPARE(fixture.Counter.FileQueueNames(), QStringList());
    }

    // The two names differ in case only, so the test needs a file system that tells them apart;
    // otherwise the second MakeFile would replace the first file.
    void FileQueuesAreKeyedByTheExactFileName()
    {
        TCounterFixture fixture;
        const QString lower =
            fixture.Databases.MakeFile(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE a(x);"));
        const QString upper =
            fixture.Databases.MakeFile(QStringLiteral("Other.db"), QStringLiteral("CREATE TABLE b(x);"));
        TDLSQLiteMetadata *db = fixture.Databases.Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TOpenDatabases::Execute(*db, QStringLiteral("ATTACH '%1' AS l; ATTACH '%2' AS u").arg(lower, upper));
        fixture.Counter.CountMetadata(*db);
        // Also checks the order: the file attached first comes first, although sorting by
        // character code would put the capital letter in front.
        QCOMPARE(fixture.Counter.FileQueueNames(), (QStringList{lower, upper}));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 u.b 0")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("db1 l.a 0")), 5000);
    }

    void AKeyedAttachedFileIsCountedWithItsKey()
    {
        // The whole fixture runs on this driver, since a plain SQLite library cannot read the
        // encrypted file. This holds for the database that attaches it and for the connection that
        // counts it.
        TSQLite3Driver &cipher = Driver(CipherLibrary());
        TCounterFixture fixture(cipher);
        const QString secret = fixture.Databases.Folder.filePath(QStringLiteral("secret.db"));
        {
            // The block closes this connection before the file is attached, so what the later
            // count reads is what has been written to disk.
            auto keyed = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &cipher);
            keyed->SetFileName(secret);
            keyed->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("k1"));
            keyed->Execute(QStringLiteral("CREATE TABLE k(x); INSERT INTO k VALUES (1), (2);"));
        }
        const QString mainFile = fixture.Databases.Folder.filePath(QStringLiteral("plain.db"));
        {
            // The main file has no key, so the key used for counting can only be the one given
            // when the file was attached.
            auto plain = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &cipher);
            plain->SetFileName(mainFile);
            plain->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray());
            plain->Execute(QStringLiteral("CREATE TABLE t(a);"));
        }
        TDLSQLiteMetadata *db = fixture.Databases.OpenFile(mainFile, QStringLiteral("plain"));
        db->Database()->Attach(secret, QStringLiteral("sec"), QByteArray("k1"));
        db->Refresh();
        fixture.Counter.CountMetadata(*db);
        QCOMPARE(fixture.Counter.FileQueueNames(), QStringList{secret});
        // The file can be read with its key only, so a count of 2 shows that the key given to
        // Attach has reached the connection behind the file's queue.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.Counts.contains(QStringLiteral("plain sec.k 2")), 5000);
    }

    // Quotes in the object name are taken off, and brackets are put back only around a part that
    // needs them. Each part is judged by itself, so "my db".t becomes [my db].t with the table
    // name left bare.
    void TheCountStatementQuotesOnlyWhereNeeded_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("sql");
        QTest::newRow("plain") << "orders"
                               << "select count(*) from orders";
        QTest::newRow("qualified") << "main.orders"
                                   << "select count(*) from main.orders";
        QTest::newRow("quoted plain name") << "\"orders\""
                                           << "select count(*) from orders";
        QTest::newRow("blank") << "\"order items\""
                               << "select count(*) from [order items]";
        QTest::newRow("schema with a blank") << "\"my db\".t"
                                             << "select count(*) from [my db].t";
    }

    void TheCountStatementQuotesOnlyWhereNeeded()
    {
        QFETCH(QString, object);
        QFETCH(QString, sql);
        const TRecordCountTask task(QStringLiteral("db1"), object, {});
        QCOMPARE(task.SQL(), sql);
        // The name is kept exactly as given, quotes included, even when the statement spells it
        // differently.
        QCOMPARE(task.ObjectName(), object);
        // The statement may name the object apart (an attached file's own connection).
        const TRecordCountTask stripped(QStringLiteral("db1"), QStringLiteral("att.t2"), {}, QStringLiteral("t2"));
        QCOMPARE(stripped.SQL(), QStringLiteral("select count(*) from t2"));
        QCOMPARE(stripped.ObjectName(), QStringLiteral("att.t2"));
    }

    void AFailingObjectDoesNotStopThePass()
    {
        TCounterFixture fixture;
        TDLSQLiteMetadata *db = fixture.Databases.Open(
            QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a); CREATE TABLE u(a); INSERT INTO u VALUES (1);"
                                                  "CREATE VIEW broken AS SELECT a FROM t;"));
        // The view no longer compiles once its table is gone.
        db->Database()->Execute(QStringLiteral("DROP TABLE t"));
        // SQLite keeps the view when its table is dropped, so after this reload the model still
        // has a broken object to count, but no longer has t.
        db->Refresh();
        // Inside a transaction all objects are counted within the call, so the result can be
        // checked at once and does not depend on threads.
        db->Database()->BeginTransaction();
        fixture.Counts.clear();
        fixture.Counter.CountMetadata(*db);
        QVERIFY2(fixture.Counts.contains(QStringLiteral("db1 u 1")), qPrintable(fixture.Counts.join(u',')));
        // An object that cannot be counted gives no report at all, not a zero or a negative
        // number.
        QCOMPARE(fixture.Counts.filter(QStringLiteral("broken")), QStringList());
        db->Database()->Rollback();
    }

    void TheCounterStopsItsQueuesWhenItGoes()
    {
        // Held by pointer so that the test can destroy the counter at a chosen moment, while its
        // queues may still hold work.
        auto fixture = std::make_unique<TCounterFixture>();
        const QString other =
            fixture->Databases.MakeFile(QStringLiteral("other.db"), QStringLiteral("CREATE TABLE t2(x);"));
        TDLSQLiteMetadata *db = fixture->Databases.Open(QStringLiteral("db1"), QStringLiteral("CREATE TABLE t(a);"));
        TOpenDatabases::Execute(*db, QStringLiteral("ATTACH '%1' AS att").arg(other));
        fixture->Counter.CountMetadata(*db);
        // Makes sure that a queue really exists before the fixture goes; otherwise the test would
        // pass without trying anything.
        QCOMPARE(fixture->Counter.FileQueueNames().size(), 1);
        // Counts still inside the queues never reach the gone counter.
        fixture.reset();
        // Lets the event loop deliver whatever was on its way when the counter went. There is
        // nothing to compare; the test passes when the process gets through this wait.
        QTest::qWait(FewTicksMs);
    }
};

QTEST_GUILESS_MAIN(TRecordCounterTest)
#include "TRecordCounterTest.moc"
