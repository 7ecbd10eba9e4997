// The SQL log's model on real connections: the entries of finished statements and failed
// preparations, keys never logged, the hooks on the open databases, entries from worker threads,
// the cap, batching against a step-by-step reference, redraws under a steady stream, and the
// grid's texts.
#include "maintenance/TTallowinLogViewModel.h"

#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "foundation/StackTrace.h"
#include "foundation/TThreadTimer.h"
#include "platform/dataaccess/TDataSource.h"
#include "platform/dataaccess/TField.h"
#include "schema/TMetadataList.h"
#include "support/TTestDatabase.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The fake clock of the tests that need known times: milliseconds, moved by the test.
std::atomic<qint64> FakeNow{0};
// A test installs this through TTallowinLogViewModel::Clock() and need not put the old clock back:
// cleanup() does that after each test function, also when a check failed halfway.
qint64 FakeClock()
{
    return FakeNow.load();
}

// The part of a log entry that the tests compare as a whole. Both times are whole milliseconds, so
// the defaulted equality is exact, which a comparison of day fractions in doubles would not be.
struct TRecord
{
    qint64 ID = 0;
    qint64 Time = 0;
    qint64 Delta = 0;
    QString SQL;
    bool operator==(const TRecord &) const = default;
};

// Turns a span in days into milliseconds. It rounds because a fraction such as 1234 / 86400000 has
// no exact double: multiplied back it may land just under 1234, and cutting it off would then give
// 1233.
qint64 Ms(double days)
{
    return std::llround(days * 86400000.0);
}

// Gives the field, not a value: what is read through it belongs to the record the cursor stands on
// at that moment.
TField *F(TTallowinLogViewModel &log, const char *name)
{
    return log.DataSet()->FieldByName(QLatin1String(name));
}

// Every record of the log, in dataset order (times as local milliseconds since the epoch).
std::vector<TRecord> Records(TTallowinLogViewModel &log)
{
    // Walks the whole data set with its own cursor and leaves it at the end, so a caller that
    // needs a certain record must move there after this call. SQLs() and Ids() do the same, being
    // built on it.
    std::vector<TRecord> records;
    TDLMemDataSet &ds = *log.DataSet();
    ds.First();
    while (!ds.Eof()) {
        // The data set counts days from 1899-12-30, and 25569 is the day number of 1970-01-01 in
        // that count. Subtracting before the conversion gives milliseconds since the epoch: day
        // 25570.5 becomes 1.5 days, or 129,600,000 ms.
        records.push_back({F(log, "ID")->AsLargeInt(), Ms(F(log, "DateTime")->AsDateTime() - 25569.0),
                           Ms(F(log, "Delta")->AsDateTime()), F(log, "SQL")->AsString()});
        ds.Next();
    }
    return records;
}

QStringList SQLs(TTallowinLogViewModel &log)
{
    QStringList texts;
    for (const TRecord &record : Records(log))
        texts << record.SQL;
    return texts;
}

QList<qint64> Ids(TTallowinLogViewModel &log)
{
    QList<qint64> ids;
    for (const TRecord &record : Records(log))
        ids << record.ID;
    return ids;
}

// The step-by-step log: each entry appended at once, the cap applied after each.
struct TReferenceLog
{
    // The first entry after the start or after Clear() gets ID 1 and sets the time from which the
    // later deltas are counted, so its own delta is 0.
    void Add(qint64 time, const QString &sql)
    {
        if (++LastID == 1)
            FirstTime = time;
        Rows.push_back({LastID, time, time - FirstTime, sql});
        // The trim happens on reaching the cap, not on passing it, and takes the oldest rows in
        // one block. By the rows of KeepsAtMostTheCapAndGoesOnNumbering, entry 20,000 leaves IDs
        // 10,001 to 20,000. LastID and FirstTime stay as they are, so numbering and deltas go on
        // across a trim.
        if (Rows.size() >= size_t(TTallowinLogViewModel::MaxRecords))
            Rows.erase(Rows.begin(), Rows.begin() + TTallowinLogViewModel::DeletedRecords);
    }
    // FirstTime may keep its old value here, because the next Add() sees LastID become 1 and
    // overwrites it.
    void Clear()
    {
        Rows.clear();
        LastID = 0;
    }
    std::vector<TRecord> Rows;
    qint64 LastID = 0;
    qint64 FirstTime = 0;
};

// The open databases of a test, in files of a temporary folder.
struct TOpenDatabases
{
    // Prepares the file with a table and then has the list open it. The result is the connection
    // held by the list's metadata, so the caller must not delete it, and it is null when the list
    // could not open the file. The alias is also the file name, so two databases of one folder
    // need different aliases.
    TDLSQLiteDatabase *Open(const QString &alias)
    {
        QStringList failures;
        const QString file = Dir.filePath(alias + QStringLiteral(".db"));
        OpenDatabase(file, QStringLiteral("create table if not exists t(a)"));
        TDLSQLiteMetadata *metadata = List->OpenDatabase(file, alias, false, QByteArray(), failures);
        return metadata ? metadata->Database() : nullptr;
    }

    // The folder is declared before the list because members are destroyed in reverse order: the
    // list goes first, and only then are the folder and its files removed.
    QTemporaryDir Dir;
    std::unique_ptr<TMetadataList> List = std::make_unique<TMetadataList>(&Driver());
};

// Counts what the grid would redraw for: data-set changes and scrolls that reach it.
class TCountingLink : public TDataLink
{
public:
    // Redraw causes counted since the link was made. Changes and scrolls add to the same number,
    // so it tells how often the grid was disturbed, not by what.
    int Changes = 0;

protected:
    void DataSetChanged() override { ++Changes; }
    void DataSetScrolled(int) override { ++Changes; }
};

// Runs a statement that is meant to fail and swallows the driver's exception, since the tests look
// at what the log recorded about it. A statement that succeeds passes unnoticed here, so the
// caller has to check the log for the failure.
void FailPreparation(TDLSQLiteDatabase &db, const QString &sql)
{
    try {
        db.Execute(sql);
    } catch (const ECustomException &) {
    }
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the suffix _data, and
// cleanup() after each of these runs. Each test makes its own log; what the tests share is static,
// namely the clock, the stack trace provider and the fake time.
class TTallowinLogViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // When a check fails in initTestCase(), Qt Test skips the remaining tests, so a missing
        // driver shows as one clear failure instead of one for each test.
        QVERIFY(Driver().DriverLoaded());
        InstallStackTraceProvider();
    }
    void cleanup()
    {
        // The clock and the provider are process-wide. Without this, a test that set the fake
        // clock or took the provider away would change the outcome of the tests that run after it.
        TTallowinLogViewModel::Clock() = [] { return QDateTime::currentMSecsSinceEpoch(); };
        InstallStackTraceProvider();
    }

    void HasTheTenFieldsWithTheirTypesAndLabels()
    {
        TTallowinLogViewModel log;
        QCOMPARE(log.Title(), QStringLiteral("Log"));
        // The order counts as well as the contents: field i of the data set is compared with entry
        // i of this list. The sizes are limits for the two string fields and 0 for the others.
        const QList<std::tuple<QString, TFieldType, int, QString>> expected{
            {"ID", TFieldType::ftLargeint, 0, "ID"},
            {"DateTime", TFieldType::ftDateTime, 0, "Date/Time"},
            {"Delta", TFieldType::ftTime, 0, "Delta"},
            {"TotalTime", TFieldType::ftLargeint, 0, "Total Time"},
            {"Alias", TFieldType::ftWideString, 100, "Database"},
            {"SQL", TFieldType::ftWideMemo, 0, "SQL"},
            {"ErrorCode", TFieldType::ftLargeint, 0, "Error Code"},
            {"ErrorMessage", TFieldType::ftWideString, 500, "Error Message"},
            {"ThreadID", TFieldType::ftLargeint, 0, "Thread ID"},
            {"Stack", TFieldType::ftWideMemo, 0, "Stack"},
        };
        QCOMPARE(log.DataSet()->FieldCount(), int(expected.size()));
        for (int i = 0; i < expected.size(); ++i) {
            TField *field = log.DataSet()->Field(i);
            QCOMPARE(field->FieldName(), std::get<0>(expected[i]));
            QCOMPARE(field->DataType(), std::get<1>(expected[i]));
            QCOMPARE(field->Size(), std::get<2>(expected[i]));
            QCOMPARE(field->DisplayName(), std::get<3>(expected[i]));
        }
    }

    // An empty QVariant stands for a field that must be null, not 0: a finished statement has no
    // error code, and a failed preparation has no total time.
    void RecordsWhatTheHandlersReport_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("provider");
        QTest::addColumn<int>("records");
        QTest::addColumn<QVariant>("totalTime");
        QTest::addColumn<QVariant>("errorCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stack");

        // One nanosecond short of two milliseconds must be shown as 1, which proves that the time
        // is cut to whole milliseconds and not rounded.
        QTest::newRow("statement of 1,999,999 ns")
            << "profile" << true << 1 << QVariant(qint64(1)) << QVariant() << QString() << false;
        QTest::newRow("failed preparation")
            << "fail" << true << 1 << QVariant() << QVariant(qint64(1)) << "no such table: missing" << true;
        QTest::newRow("failed preparation without the provider")
            << "fail" << false << 1 << QVariant() << QVariant(qint64(1)) << "no such table: missing" << false;
        QTest::newRow("successful preparation")
            << "prepared" << true << 0 << QVariant() << QVariant() << QString() << false;
    }
    void RecordsWhatTheHandlersReport()
    {
        QFETCH(QString, event);
        QFETCH(bool, provider);
        QFETCH(int, records);
        QFETCH(QVariant, totalTime);
        QFETCH(QVariant, errorCode);
        QFETCH(QString, message);
        QFETCH(bool, stack);

        // The provider has to be gone before the failure happens, as the trace belongs to that
        // moment. The entry itself must still be written, with an empty Stack.
        if (!provider)
            SetStackTraceProvider(nullptr);
        TOpenDatabases open;
        TDLSQLiteDatabase *db = open.Open(QStringLiteral("shop"));
        TTallowinLogViewModel log;
        if (event == u"profile") {
            // The handler is called directly and the log has no list, so no other statement can
            // add an entry. The connection is passed only to give the alias.
            log.DatabaseOnProfile(db, QStringLiteral("select 1"), 1999999);
        } else if (event == u"fail") {
            // This case takes the real path instead: giving the log the list sets AfterPrepare on
            // the connection, and the failing statement then fires it.
            log.SetMetadataList(open.List.get());
            FailPreparation(*db, QStringLiteral("select * from missing"));
        } else {
            // Result code 0 means that the preparation succeeded, and such a call must leave no
            // entry.
            log.DatabaseAfterPrepare(db, QStringLiteral("select 1"), 0);
        }
        // Entries wait in a queue until they are written into the data set. Flushing here keeps
        // the checks independent of the timer.
        log.Flush();

        // Opening and running may add entries of their own: the one to look at is the failure,
        // else the last.
        if (records == 0) {
            QCOMPARE(log.DataSet()->RecordCount(), 0);
            return;
        }
        QVERIFY(log.DataSet()->RecordCount() >= records);
        log.DataSet()->Last();
        if (event == u"fail") {
            // Stops at the first record with an error code. The check for Eof after the loop is
            // needed, because without a match the reads below would look at some other record.
            for (log.DataSet()->First(); !log.DataSet()->Eof() && F(log, "ErrorCode")->IsNull();)
                log.DataSet()->Next();
            QVERIFY(!log.DataSet()->Eof());
            QVERIFY(F(log, "SQL")->AsString().contains(QLatin1String("from missing")));
        }
        QCOMPARE(F(log, "Alias")->AsString(), QStringLiteral("shop"));
        QCOMPARE(F(log, "TotalTime")->AsVariant(), totalTime);
        QCOMPARE(F(log, "ErrorCode")->AsVariant(), errorCode);
        QCOMPARE(F(log, "ErrorMessage")->AsString(), message);
        // The statement ran on this thread, so the entry must carry this thread's kernel ID, the
        // same number that gettid() gives.
        QCOMPARE(F(log, "ThreadID")->AsLargeInt(), qint64(::gettid()));
        const QString trace = F(log, "Stack")->AsString();
        QCOMPARE(!trace.isEmpty(), stack);
        if (stack) {
            // The capture's own frames are gone: the trace starts at Add, the module and the
            // function being each line's last two words.
            const QStringList first = trace.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
            // The words are address, module and function. Splitting at single spaces works because
            // the function name has none, which also holds for templates (see
            // FramesNameTheirModuleAndFunction).
            QCOMPARE(first.size(), 3);
            QCOMPARE(first[2], QStringLiteral("Tallowin::TTallowinLogViewModel::Add"));
            QVERIFY(!trace.contains(QLatin1String("TStackException")));
            QVERIFY(!trace.contains(QLatin1String("CaptureBacktrace")));
        }
    }

    // The second column chooses the way the text takes into the log: the profile hook, the hook
    // after a failed preparation on another thread, or a direct call of Add().
    void NeverLogsKeys_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("where");

        QTest::newRow("attach with a text key") << "attach database ':memory:' as other key 'SecretKey1'"
                                                << "profile";
        QTest::newRow("pragma rekey") << "pragma rekey = 'SecretKey1'"
                                      << "profile";
        QTest::newRow("pragma hexkey") << "pragma hexkey = \"5365637265744b657931\""
                                       << "profile";
        // The trailing word makes the statement invalid, so it reaches the log through
        // AfterPrepare with an error and not through OnProfile.
        QTest::newRow("failed preparation on a worker")
            << "attach database ':memory:' as other key 'SecretKey1' nonsense"
            << "worker";
        QTest::newRow("Add without a connection") << "pragma key = 'SecretKey1'"
                                                  << "direct";
    }
    void NeverLogsKeys()
    {
        QFETCH(QString, sql);
        QFETCH(QString, where);

        TOpenDatabases open;
        TDLSQLiteDatabase *db = open.Open(QStringLiteral("keys"));
        TTallowinLogViewModel log;
        log.SetMetadataList(open.List.get());
        if (where == u"profile") {
            db->Execute(sql);
        } else if (where == u"worker") {
            // The handler is copied on this thread before the worker starts, so the worker does
            // not touch the hooked connection. It fires the copy from a connection of its own.
            const TSQLAfterEvent handler = db->AfterPrepare;
            std::thread worker([&] {
                auto own = OpenMemoryDatabase();
                own->AfterPrepare = handler;
                FailPreparation(*own, sql);
            });
            worker.join();
            // QTRY_VERIFY runs the event loop while it waits. Joining the worker only proves that
            // the handler was called, not that this thread has already taken the entry in and
            // numbered it.
            QTRY_VERIFY(log.LastID() > 0);
        } else {
            // With no connection at all the key must still be removed, so the removal cannot
            // depend on which database a statement came from.
            log.Add(nullptr, sql, QString(), -1, 0, TTallowinLogViewModel::CurrentThreadID());
        }
        log.Flush();
        QVERIFY(log.DataSet()->RecordCount() > 0);
        // Guards against a hollow pass. A log that dropped such statements altogether would
        // satisfy the checks for the key too; at least one entry must still show the word "key" in
        // its statement.
        bool seen = false;
        for (log.DataSet()->First(); !log.DataSet()->Eof(); log.DataSet()->Next()) {
            QVERIFY(!F(log, "SQL")->AsString().contains(QLatin1String("SecretKey1")));
            QVERIFY(!F(log, "SQL")->AsString().contains(QLatin1String("5365637265744b657931")));
            QVERIFY(!F(log, "Stack")->AsString().contains(QLatin1String("SecretKey1")));
            seen = seen || F(log, "SQL")->AsString().contains(QLatin1String("key"), Qt::CaseInsensitive);
        }
        QVERIFY(seen);
    }

    void HooksTheConnectionsOfItsList()
    {
        TOpenDatabases open;
        TDLSQLiteDatabase *first = open.Open(QStringLiteral("one"));
        TDLSQLiteDatabase *second = open.Open(QStringLiteral("two"));
        int before = 0;
        // Set before the log takes the list over. The count must stay 0 below, because the log
        // puts its own handler in place of this one and does not call it.
        first->OnProfile = [&before](TDLSQLiteDatabase *, const QString &, quint64) { ++before; };
        TTallowinLogViewModel log;
        log.SetMetadataList(open.List.get());
        QCOMPARE(log.MetadataList(), open.List.get());
        QVERIFY(first->OnProfile && first->AfterPrepare && second->OnProfile && second->AfterPrepare);
        first->Execute(QStringLiteral("select 1"));
        QCOMPARE(before, 0); // replaced
        // Opened after the log was given the list: a database that joins later must get both hooks
        // as well.
        TDLSQLiteDatabase *third = open.Open(QStringLiteral("three"));
        QVERIFY(third->OnProfile && third->AfterPrepare);
        third->Execute(QStringLiteral("select 3"));
        log.Flush();
        QVERIFY(SQLs(log).contains(QStringLiteral("select 1")));
        QVERIFY(SQLs(log).contains(QStringLiteral("select 3")));

        // An extracted database has empty events again.
        TDLSQLiteMetadata *metadata = open.List->FindAlias(QStringLiteral("two"));
        // Extract() hands the metadata over to the caller. The pointer keeps it alive while the
        // events of its connection are read on the next line.
        std::unique_ptr<QObject> extracted(open.List->Extract(metadata));
        QVERIFY(!second->OnProfile && !second->AfterPrepare);

        // A new list unhooks the old one.
        TOpenDatabases other;
        TDLSQLiteDatabase *elsewhere = other.Open(QStringLiteral("four"));
        log.SetMetadataList(other.List.get());
        QVERIFY(!first->OnProfile && !first->AfterPrepare && !third->OnProfile);
        QVERIFY(elsewhere->OnProfile && elsewhere->AfterPrepare);

        // The list's end leaves the log without one.
        other.List.reset();
        QCOMPARE(log.MetadataList(), nullptr);
        log.Add(nullptr, QStringLiteral("select 4"), QString(), 0, -1, 1);
        log.Flush();
    }

    // The log trims when it reaches 20,000 records and then drops the oldest 10,000. After 20,000
    // entries it holds 10,001 to 20,000; another 10,000 entries fill it again, and the second trim
    // leaves 20,001 to 30,000. The batched rows must end the same although the cap falls inside a
    // batch: with 4,321 per flush, it lies in the fifth, which covers 17,285 to 21,605.
    void KeepsAtMostTheCapAndGoesOnNumbering_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("flushEvery");
        QTest::addColumn<qint64>("firstID");
        QTest::addColumn<qint64>("lastID");

        QTest::newRow("one below the cap") << 19999 << 0 << qint64(1) << qint64(19999);
        QTest::newRow("at the cap") << 20000 << 0 << qint64(10001) << qint64(20000);
        QTest::newRow("after the cap") << 20001 << 0 << qint64(10001) << qint64(20001);
        QTest::newRow("at the cap, written in batches") << 20000 << 7000 << qint64(10001) << qint64(20000);
        QTest::newRow("the cap a second time") << 30000 << 0 << qint64(20001) << qint64(30000);
        QTest::newRow("the cap a second time, written in batches") << 30000 << 4321 << qint64(20001) << qint64(30000);
    }
    void KeepsAtMostTheCapAndGoesOnNumbering()
    {
        QFETCH(int, entries);
        QFETCH(int, flushEvery);
        QFETCH(qint64, firstID);
        QFETCH(qint64, lastID);

        TTallowinLogViewModel log;
        for (int i = 1; i <= entries; ++i) {
            log.Add(nullptr, QStringLiteral("select %1").arg(i), QString(), 0, -1, 1);
            // With 0 the whole run stays queued and is written by the single Flush() after the
            // loop, so the cap is met, even twice, within one batch.
            if (flushEvery > 0 && i % flushEvery == 0)
                log.Flush();
        }
        log.Flush();
        TDLMemDataSet &ds = *log.DataSet();
        // IDs have no gaps, so the count follows from the two ends: 20,000 - 10,001 + 1 = 10,000
        // records.
        QCOMPARE(qint64(ds.RecordCount()), lastID - firstID + 1);
        ds.First();
        QCOMPARE(F(log, "ID")->AsLargeInt(), firstID);
        QCOMPARE(F(log, "SQL")->AsString(), QStringLiteral("select %1").arg(firstID));
        ds.Last();
        QCOMPARE(F(log, "ID")->AsLargeInt(), lastID);
        // One more entry after a trim tells a running number from one derived from the record
        // count: with 10,000 records left and a last ID of 20,000, it must get 20,001.
        log.Add(nullptr, QStringLiteral("next"), QString(), 0, -1, 1);
        log.Flush();
        ds.Last();
        QCOMPARE(F(log, "ID")->AsLargeInt(), lastID + 1);
    }

    void ClearRestartsTheNumberingAndTheDelta()
    {
        TTallowinLogViewModel::Clock() = &FakeClock;
        FakeNow = 1'000'000;
        TTallowinLogViewModel log;
        for (int i = 0; i < 3; ++i) {
            FakeNow += 500;
            log.Add(nullptr, QStringLiteral("select 1"), QString(), 0, -1, 1);
        }
        log.Flush();
        FakeNow += 500;
        // Left unflushed on purpose, so that Clear() meets an entry that is still waiting. If only
        // the written records were removed, this one would turn up in the next Flush() and take ID
        // 1.
        log.Add(nullptr, QStringLiteral("queued"), QString(), 0, -1, 1);
        log.Clear();
        QCOMPARE(log.DataSet()->RecordCount(), 0);
        QCOMPARE(log.LastID(), qint64(0));
        // Makes a stale starting time visible. The first entry came at 1,000,500 and this one
        // comes at 1,007,000, so a delta still counted from the old start would read 6.5 seconds
        // instead of zero.
        FakeNow += 5000;
        log.Add(nullptr, QStringLiteral("select 2"), QString(), 0, -1, 1);
        log.Flush();
        // Ids() moves the cursor to the end, but with one record it still stands on that record,
        // so Delta can be read without moving back.
        QCOMPARE(Ids(log), QList<qint64>{1});
        QCOMPARE(F(log, "Delta")->DisplayText(), QStringLiteral("00:00:00.000"));
    }

    void DeltaKeepsWholeDays()
    {
        TTallowinLogViewModel::Clock() = &FakeClock;
        FakeNow = 1'700'000'000'000;
        TTallowinLogViewModel log;
        log.Add(nullptr, QStringLiteral("first"), QString(), 0, -1, 1);
        // 26 hours are one day and two hours. A text that treated the delta as a time of day would
        // show 02:00 and lose the day.
        FakeNow += 26 * 3600 * 1000;
        log.Add(nullptr, QStringLiteral("a day later"), QString(), 0, -1, 1);
        log.Flush();
        log.DataSet()->Last();
        QCOMPARE(F(log, "Delta")->DisplayText(), QStringLiteral("1 days 02:00:00.000"));
        // DateTime holds local time while the clock gives UTC, so the offset valid at that moment
        // is added to the expected value.
        QCOMPARE(Ms(F(log, "DateTime")->AsDateTime() - 25569.0) - Ms(0),
                 FakeNow.load() + QDateTime::fromMSecsSinceEpoch(FakeNow).offsetFromUtc() * 1000);
        log.DataSet()->Edit();
        // 1.08 days are 1 day, 1 hour, 55 minutes and 12 seconds. The field has a time type, so
        // this checks that editing and posting keep the whole day too.
        F(log, "Delta")->SetAsDateTime(1.08);
        log.DataSet()->Post();
        QCOMPARE(F(log, "Delta")->AsDateTime(), 1.08);
    }

    void BatchesLeaveWhatStepByStepAppendsLeave_data()
    {
        QTest::addColumn<quint32>("seed");
        // Fixed seeds give the same sequence of bursts, refreshes and clears on each run, so a
        // failing row can be repeated.
        for (quint32 seed : {1u, 7u, 2024u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void BatchesLeaveWhatStepByStepAppendsLeave()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        TTallowinLogViewModel::Clock() = &FakeClock;
        FakeNow = 1'600'000'000'000;
        TTallowinLogViewModel log;
        TReferenceLog reference;
        qint64 added = 0;
        // Past the cap several times, with ticks and the odd Clear between bursts.
        while (added < 75000) {
            // Of 1,000 values, 3 clear both logs, 147 refresh and compare, and 850 add a burst.
            // Several bursts therefore often pile up before a refresh, and the batch written then
            // can reach across the cap.
            const quint32 roll = random.bounded(1000);
            if (roll < 3) {
                log.Clear();
                reference.Clear();
            } else if (roll < 150) {
                // The comparison follows at once, so Refresh() must have written all that was
                // waiting. The reference has no queue and is up to date after each of its own
                // calls.
                log.Refresh();
                QCOMPARE(Records(log), reference.Rows);
            } else {
                const int burst = int(random.bounded(1, 1500));
                // The counter also runs on across a Clear, unlike the IDs, so each statement text
                // is unique and a mismatch tells which entry is missing or out of place.
                for (int i = 0; i < burst; ++i, ++added) {
                    // Moves the clock by 0, 1 or 2 ms, so neighbours can share the same time and
                    // the order has to come from the ID.
                    FakeNow += random.bounded(3);
                    const QString sql = QStringLiteral("insert %1").arg(added);
                    log.Add(nullptr, sql, QString(), 0, -1, 1);
                    // The log stores local time, so the reference is given the time with the
                    // offset already added. Its deltas are then differences of local times as
                    // well.
                    reference.Add(FakeNow + QDateTime::fromMSecsSinceEpoch(FakeNow).offsetFromUtc() * 1000, sql);
                }
            }
        }
        log.Flush();
        QCOMPARE(log.LastID(), reference.LastID);
        QCOMPARE(Records(log), reference.Rows);
    }

    void RedrawsEveryIntervalWhileEntriesKeepComing()
    {
        TTallowinLogViewModel log;
        TDataSource source;
        // Connects the data set to the counting link through a data source, the way a grid would
        // be, so only events that get through to a control are counted.
        source.SetDataSet(log.DataSet());
        TCountingLink link;
        link.SetDataSource(&source);
        QElapsedTimer clock;
        clock.start();
        int entries = 0;
        // Feeds an entry about every 30 ms for a second. A refresh that was put off again by each
        // new entry would hold back the redraws for as long as the stream lasts, and the count
        // below would stay too low.
        while (clock.elapsed() < 1000) {
            log.Add(nullptr, QStringLiteral("poll %1").arg(++entries), QString(), 0, -1, 1);
            QTest::qWait(30);
        }
        // Two intervals without new entries let the timer write the last ones. There is no Flush()
        // here, because the timer's own work is what is tested.
        QTest::qWait(2 * TTallowinLogViewModel::RefreshInterval);
        QVERIFY2(link.Changes >= 8, qPrintable(QString::number(link.Changes)));
        QVERIFY(!log.DataSet()->ControlsDisabled());
        QCOMPARE(log.DataSet()->RecordCount(), entries);
        // The cursor must stand on the newest record, so a grid follows the stream. Afterwards the
        // timer has to be off, as nothing is waiting any more.
        QCOMPARE(log.DataSet()->RecNo(), entries);
        QVERIFY(!log.Timer().Enabled());
    }

    void TakesEntriesFromManyThreads()
    {
        constexpr int Workers = 8;
        constexpr int Failures = 1000;
        TOpenDatabases open;
        TDLSQLiteDatabase *db = open.Open(QStringLiteral("main"));
        TTallowinLogViewModel log;
        log.SetMetadataList(open.List.get());
        const TSQLAfterEvent handler = db->AfterPrepare;
        // Each worker writes only its own element, and the elements are read after the joins, so
        // no lock is needed.
        std::vector<qint64> threadIDs(Workers);
        std::atomic<int> done{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < Workers; ++w)
            workers.emplace_back([&, w] {
                threadIDs[size_t(w)] = ::gettid();
                auto own = OpenMemoryDatabase();
                // The alias carries the worker's number into the log, where the check further down
                // reads it back to find the thread ID that belongs to the entry.
                own->SetAliasName(QStringLiteral("worker%1").arg(w));
                own->AfterPrepare = handler;
                for (int i = 0; i < Failures; ++i)
                    FailPreparation(*own, QStringLiteral("select * from missing_%1").arg(i));
                ++done;
            });
        // At most a thousand statements of the main thread's own, however slowly the workers
        // run (a sanitizer build), so that the cap is never reached.
        int profiles = 0;
        // The main thread adds entries of its own and runs its event loop while the workers are
        // busy, so both ways into the log are in use at once. The highest expected total is 8 *
        // 1,000 + 1,000 = 9,000, well under the cap of 20,000.
        while (done.load() < Workers) {
            if (profiles < Failures) {
                db->Execute(QStringLiteral("select 1"));
                ++profiles;
            }
            QTest::qWait(1);
        }
        for (std::thread &worker : workers)
            worker.join();
        // The main thread's own statements may add a few entries beside these.
        const qint64 expected = qint64(Workers) * Failures + profiles;
        QTRY_VERIFY(log.LastID() >= expected);
        log.Flush();
        // Holds only because nothing was trimmed: each number given out still has its record. The
        // loop then checks that the records stand in number order, with no gap or repeat.
        QCOMPARE(qint64(log.DataSet()->RecordCount()), log.LastID());
        qint64 id = 0;
        std::vector<int> perWorker(Workers);
        for (log.DataSet()->First(); !log.DataSet()->Eof(); log.DataSet()->Next()) {
            QCOMPARE(F(log, "ID")->AsLargeInt(), ++id);
            const QString alias = F(log, "Alias")->AsString();
            if (!alias.startsWith(QLatin1String("worker")))
                continue;
            // Skips the six letters of "worker", so "worker3" gives 3.
            const int w = alias.mid(6).toInt();
            QCOMPARE(F(log, "ThreadID")->AsLargeInt(), threadIDs[size_t(w)]);
            ++perWorker[size_t(w)];
        }
        // The total above is only a lower bound, so entries lost by one worker could hide behind
        // others. The exact count for each worker rules out both loss and duplicates.
        for (int count : perWorker)
            QCOMPARE(count, Failures);
    }

    void DropsEntriesQueuedForALogThatIsGone()
    {
        auto log = std::make_unique<TTallowinLogViewModel>();
        TOpenDatabases open;
        TDLSQLiteDatabase *db = open.Open(QStringLiteral("gone"));
        log->SetMetadataList(open.List.get());
        const TSQLAfterEvent handler = db->AfterPrepare;
        TTallowinLogViewModel *target = log.get();
        // The thread uses a plain pointer, which is valid because it is joined before the log is
        // destroyed. This thread runs no event loop in between, so the log goes away with entries
        // from the other thread still to be taken in.
        std::thread queued([target] {
            for (int i = 0; i < 1000; ++i)
                target->Add(nullptr, QStringLiteral("select %1").arg(i), QStringLiteral("failed"), -1, 1, 2);
        });
        queued.join();
        log.reset();
        // A copied handler that fires after the log is gone queues nothing.
        std::thread late([handler] {
            auto own = OpenMemoryDatabase();
            own->AfterPrepare = handler;
            FailPreparation(*own, QStringLiteral("select * from missing"));
        });
        late.join();
        // Anything still posted for the destroyed log would be delivered now, inside the test, and
        // not in a later one where its cause would be hard to find.
        QCoreApplication::processEvents();
        QTest::qWait(20);
        QVERIFY(!db->OnProfile && !db->AfterPrepare);
    }

    void ShowsItsTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        const auto lines = [](int n) {
            QStringList list;
            for (int i = 1; i <= n; ++i)
                list << QStringLiteral("  0x%1 module%1.so  Func%1  ").arg(i);
            return list.join(QLatin1Char('\n'));
        };
        QTest::newRow("date-time") << "datetime"
                                   << "46000.5"
                                   << "2025-12-09 12:00:00.000";
        // Seventeen significant digits bring a double back unchanged from its text. With fewer,
        // the one millisecond in this value could get lost on the way through the string column.
        QTest::newRow("date-time milliseconds")
            << "datetime" << QString::number(46000.0 + 1.0 / 86400000, 'g', 17) << "2025-12-09 00:00:00.001";
        QTest::newRow("delta") << "delta" << QString::number(1234.0 / 86400000, 'g', 17) << "00:00:01.234";
        QTest::newRow("delta of 26 hours") << "delta" << QString::number(26.0 / 24, 'g', 17) << "1 days 02:00:00.000";
        QTest::newRow("delta of 3 days") << "delta"
                                         << "3"
                                         << "3 days 00:00:00.000";
        QTest::newRow("301-character statement") << "sql" << QString(300, u'a') + u'b' << QString(300, u'a');
        QTest::newRow("4-line stack") << "stack" << lines(4)
                                      << "module1.so Func1|module2.so Func2|module3.so Func3|module4.so Func4";
        // Condensing keeps the first 11 lines, so of these 13 the last two disappear without a
        // mark. The grid's text is shorter still: 6 lines, then "..." if there were more, which is
        // why exactly 6 lines must show no dots.
        QTest::newRow("11-line stack condensed")
            << "condensed" << lines(13)
            << "module1.so Func1|module2.so Func2|module3.so Func3|module4.so Func4|module5.so Func5|module6.so "
               "Func6|module7.so Func7|module8.so Func8|module9.so Func9|module10.so Func10|module11.so Func11";
        QTest::newRow("11-line stack in the grid")
            << "stack" << lines(11)
            << "module1.so Func1|module2.so Func2|module3.so Func3|module4.so Func4|module5.so Func5|module6.so "
               "Func6|...";
        QTest::newRow("6-line stack stays whole")
            << "stack" << lines(6)
            << "module1.so Func1|module2.so Func2|module3.so Func3|module4.so Func4|module5.so Func5|module6.so "
               "Func6";
    }
    void ShowsItsTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);

        QString text;
        if (kind == u"datetime")
            text = TTallowinLogViewModel::DateTimeText(input.toDouble());
        else if (kind == u"delta")
            text = TTallowinLogViewModel::DeltaText(input.toDouble());
        else if (kind == u"sql")
            text = TTallowinLogViewModel::ShownSQL(input);
        else if (kind == u"condensed")
            text = TTallowinLogViewModel::CondensedStack(input);
        else
            text = TTallowinLogViewModel::GridStack(input);
        QCOMPARE(text, expected);
    }

    // The inputs have the form of glibc's backtrace_symbols(): path, then mangled name and offset
    // in brackets, then the address. The module is what follows the last slash, even when a folder
    // name contains a space.
    void FramesNameTheirModuleAndFunction_data()
    {
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QString>("expected");

        QTest::newRow("method") << QByteArray("/usr/lib/libfoo.so.1(_ZN8Tallowin3Foo3BarEiRK7QString+0x1f) [0x1234]")
                                << "libfoo.so.1 Tallowin::Foo::Bar";
        // A demangler writes "std::pair<int, int>" with a space after the comma. The expected text
        // has none, which keeps a line at three words for code that splits it at spaces. The
        // parameter list is dropped as well.
        QTest::newRow("template") << QByteArray("/opt/a b/prog(_ZN8Tallowin4WrapISt4pairIiiEE3RunEv+0x10) [0x1]")
                                  << "prog Tallowin::Wrap<std::pair<int,int>>::Run";
        QTest::newRow("no symbol") << QByteArray("/usr/bin/prog(+0x1234) [0x5678]") << "prog ??";
        QTest::newRow("plain C") << QByteArray("/lib/libc.so.6(__libc_start_main+0x80) [0x9]")
                                 << "libc.so.6 __libc_start_main";
    }
    void FramesNameTheirModuleAndFunction()
    {
        QFETCH(QByteArray, symbol);
        QFETCH(QString, expected);
        // The address in the result comes from this pointer, not from the square brackets of the
        // symbol text, so one made-up value serves for all rows.
        const QString line = FormatStackFrame(reinterpret_cast<const void *>(0xabc), symbol.constData());
        QCOMPARE(line, QStringLiteral("0xabc ") + expected);
    }
};

// Creates a QCoreApplication, so the tests run without a display and still have the event loop
// that the timer, qWait() and QTRY_VERIFY need.
QTEST_GUILESS_MAIN(TTallowinLogViewModelTest)
#include "TTallowinLogViewModelTest.moc"
