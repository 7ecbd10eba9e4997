// The recover engine against the scripted fake of the recover extension (shim/RecoverShim.c): the
// statements the extension would hand over are the sqlite3 shell's dump of a healthy twin of the
// test's database, after the statements the real extension emits first and before a final COMMIT.
#include "maintenance/TSQLiteRecover.h"

#include "RebuildTestSupport.h"
#include "maintenance/RebuildSupport.h"
#include "sql/SplitSQLScript.h"
#include "sqlite/TSQLite3DriverHackExtensions.h"
#include "support/RaisedMessage.h"
#include "support/TTestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <dlfcn.h>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Each recovery here replays a script through the shim and is judged by its log, its counters and
// the database it leaves. A case usually builds a twin with Twin, turns its dump into a script
// with DumpStatements and Script, hands that to TRecoverShim::Load and then calls Run. Failures
// are armed between Load and Run. TRecoverShim and the drivers open the library by the same path,
// so what the test sets in the shim is what the engine meets. The shim, the drivers and the
// temporary directory outlive a single test, so leftovers have to be cleared.
QString ShimPath()
{
    return TestBinaryDir() + QStringLiteral("/maintenance/libs/libtallowin_shim_recover.so");
}

/// The fake's test-only entry points, found in the loaded shim.
class TRecoverShim
{
public:
    static TRecoverShim &Instance()
    {
        // Built on first use and kept for the whole process. The library handle is not closed, so
        // the function pointers stay valid.
        static TRecoverShim shim;
        return shim;
    }

    // Hands the shim the statements that the next recovery will deliver, in order. The tests that
    // arm FailAfter or FailInit do so after this call, and later tests call just Load and expect a
    // normal run, so an armed failure must not outlast the next Load.
    void Load(const QStringList &statements)
    {
        std::vector<QByteArray> utf8;
        std::vector<const char *> texts;
        for (const QString &statement : statements)
            utf8.push_back(statement.toUtf8());
        // The pointers borrow the bytes held in utf8, so they are taken once that vector has
        // stopped growing, and they are good only until this method returns.
        for (const QByteArray &text : utf8)
            texts.push_back(text.constData());
        FLoad(texts.data(), static_cast<int>(texts.size()));
    }
    // Makes the extension fail with the given code and message once it has delivered that many
    // statements. The count includes the prologue: 40 means 7 prologue statements and 33 from the
    // dump. The UTF-8 text is a temporary that ends with the call.
    void FailAfter(int statements, int code, const QString &message)
    {
        FFailAfter(statements, code, message.toUtf8().constData());
    }
    void FailInit() { FFailInit(1); }
    int Option(int option) const { return FOption(option); }
    QString OptionText(int option) const { return QString::fromUtf8(FOptionText(option)); }
    // Expected to be 1 after a run, even when earlier tests in the same process have finished
    // recoveries too, so the count has to start afresh between runs.
    int FinishCount() const { return FFinishCount(); }

private:
    TRecoverShim()
    {
        // With RTLD_LOCAL the shim's symbols do not join the global scope, where they could
        // satisfy lookups from other libraries; dlsym finds them through the handle.
        void *library = dlopen(ShimPath().toUtf8().constData(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            qFatal("recover shim not loaded: %s", dlerror());
        FLoad = reinterpret_cast<decltype(FLoad)>(dlsym(library, "shim_recover_load_script"));
        FFailAfter = reinterpret_cast<decltype(FFailAfter)>(dlsym(library, "shim_recover_fail_after"));
        FFailInit = reinterpret_cast<decltype(FFailInit)>(dlsym(library, "shim_recover_fail_init"));
        FOption = reinterpret_cast<decltype(FOption)>(dlsym(library, "shim_recover_option"));
        FOptionText = reinterpret_cast<decltype(FOptionText)>(dlsym(library, "shim_recover_option_text"));
        FFinishCount = reinterpret_cast<decltype(FFinishCount)>(dlsym(library, "shim_recover_finish_count"));
        // A missing symbol ends the process here with a clear message, instead of crashing later
        // on a call through a null pointer.
        if (!FLoad || !FFailAfter || !FFailInit || !FOption || !FOptionText || !FFinishCount)
            qFatal("recover shim lacks its test entry points");
    }

    void (*FLoad)(const char *const *, int) = nullptr;
    void (*FFailAfter)(int, int, const char *) = nullptr;
    void (*FFailInit)(int) = nullptr;
    int (*FOption)(int) = nullptr;
    const char *(*FOptionText)(int) = nullptr;
    int (*FFinishCount)() = nullptr;
};

TSQLite3Driver &ShimDriver()
{
    return Driver(ShimPath());
}

/// The driver class of the process, which keeps count of its suspended auto-extensions.
TSQLite3DriverHackExtensions &CountingShimDriver()
{
    // Loaded on the first call and then shared, so a suspension that one test left behind would
    // still show in the next one's SuspendCount.
    static TSQLite3DriverHackExtensions driver;
    if (!driver.DriverLoaded())
        driver.sqlite3drv_load_library(ShimPath());
    return driver;
}

/// What the real extension emits before the schema.
const QStringList Prologue = {QStringLiteral("BEGIN;"),
                              QStringLiteral("PRAGMA writable_schema = on;"),
                              QStringLiteral("PRAGMA encoding = 'UTF-8';"),
                              QStringLiteral("PRAGMA page_size = '4096';"),
                              QStringLiteral("PRAGMA auto_vacuum = '0';"),
                              QStringLiteral("PRAGMA user_version = '0';"),
                              QStringLiteral("PRAGMA application_id = '0';")};

/// The shell's dump of the file, one statement per item, without its PRAGMA, BEGIN and COMMIT.
QStringList DumpStatements(const QString &fileName)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {fileName, QStringLiteral(".dump")});
    // Needs the sqlite3 program on the path. waitForFinished also returns false when the program
    // could not start, so that case ends here as well, as does a dump that takes longer than a
    // minute.
    if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
        qFatal("sqlite3 .dump failed");
    QStringList statements;
    for (const QString &item : SplitSQLScript(QString::fromUtf8(shell.readAllStandardOutput()))) {
        const QString statement = item.trimmed();
        // Script adds a BEGIN and a COMMIT of its own. A second BEGIN inside the open transaction
        // would be refused by SQLite and spoil the failure counts that the tests compare. Just the
        // start of a statement is looked at, so the BEGIN inside a trigger's body does no harm.
        if (statement.isEmpty() || StartsWithText(statement, QLatin1String("PRAGMA")) ||
            StartsWithText(statement, QLatin1String("BEGIN")) || StartsWithText(statement, QLatin1String("COMMIT")))
            continue;
        statements.append(statement);
    }
    return statements;
}

// Adds 8 statements to those given, 7 before and 1 after. The tests rely on this when they work
// out expected counts: a dump of one CREATE and one INSERT makes a script of 10.
QStringList Script(const QStringList &statements)
{
    return Prologue + statements + QStringList(QStringLiteral("COMMIT;"));
}

// Gives a statement the form in which the log shows it. Each line break becomes one space and the
// spaces around it stay, so "t(", a line break and two spaces before "id" turn into "t(" with
// three spaces before "id".
QString OneLine(QString text)
{
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

// Five kinds of object with awkward values: a quote, a null, a blob and a real number. The trigger
// turns the three rows of t into three rows of k, which has five in the end. The coalesce is
// needed because a WITHOUT ROWID table takes no null in its primary key.
const QString TwinSQL =
    QStringLiteral("create table t(\n  id integer primary key,\n  v text\n);"
                   "create table k(a, b, primary key (a, b)) without rowid;"
                   "create index tv on t(v);"
                   "create view vv as select v from t;"
                   "create trigger tt after insert on t begin insert into k values (new.id, coalesce(new.v, '')); "
                   "end;"
                   "insert into t(v) values ('a'), ('it''s'), (null);"
                   "insert into k values (9, x'00ff'), (2.5, 'z');");

const QString RefusedRowsSQL = QStringLiteral("create table c(v check (v > 0)); insert into c values (1);"
                                              "pragma ignore_check_constraints = 1;");

} // namespace

// The slots share one directory and reuse names such as twin.db, new.db and x.db. A test that
// expects a backup or a partial file to remain removes it at its end, because Twin and Run clear
// just the file they are about to write.
class TSQLiteRecoverTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;

    // Writes a fresh database and returns its full path. An older file of that name goes first,
    // since its tables would make the CREATE statements fail.
    QString Twin(const QString &name, const QString &sql)
    {
        const QString fileName = FDir.filePath(name);
        QFile::remove(fileName);
        MakeFile(fileName, sql);
        return fileName;
    }

    // Starts the engine with the log attached. A callback that the test has already set is kept,
    // and such a test passes its text on to the log itself. An exception from the engine goes
    // through to the caller, which RaisesWhenTheExtensionDoesNotStart depends on.
    void Run(TSQLiteRecover &recover, TRunLog &log, const QString &source, const QString &dest, bool inPlace = false,
             TSQLite3Driver &driver = ShimDriver())
    {
        if (!recover.Callback)
            recover.Callback = log.Handler();
        // A new.db left by an earlier test would otherwise meet the new run. In place there is no
        // destination, and the tests pass an empty name.
        if (!inPlace)
            QFile::remove(dest);
        recover.SQLiteRecover(driver, source, dest, QByteArray(), inPlace);
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them all if it fails, so a shim without
    // recover support gives one clear failure.
    void initTestCase() { QVERIFY(ShimDriver().sqlite3drv_supports_recover()); }

    void StartsWithItsCreationValues()
    {
        const TSQLiteRecover recover;
        QCOMPARE(recover.LostAndFound(), QString());
        QCOMPARE(recover.FreelistCorrupt(), false);
        QCOMPARE(recover.RecoverRowIDs(), true);
        QVERIFY(!recover.Callback && !recover.OnProgress && !recover.OnTotal && !recover.BeforeRecover &&
                !recover.AfterRecover);
    }

    // Follows a script without failures from the log to the finished file. The count in the
    // summary covers the whole script: 7 prologue statements, 5 CREATEs, 8 rows, the added schema
    // row and the COMMIT make 22.
    void RunsAWholeScriptIntoANewFile()
    {
        const QString twin = Twin(QStringLiteral("twin.db"), TwinSQL);
        // The extension writes views and triggers into the schema table itself, under writable_schema.
        const QStringList script = Script(
            DumpStatements(twin) +
            QStringList(QStringLiteral("INSERT INTO sqlite_schema(type, name, tbl_name, rootpage, sql) "
                                       "VALUES('view', 'written', 'written', 0, 'CREATE VIEW written AS SELECT 1')")));
        TRecoverShim::Instance().Load(script);
        const QString dest = FDir.filePath(QStringLiteral("new.db"));
        TSQLiteRecover recover;
        TRunLog log;
        Run(recover, log, twin, dest);

        QStringList creates;
        // SQLite stores the start of a schema statement in capitals, so the twin's lower-case
        // "create table" comes back as "CREATE TABLE". The five are two tables, an index, a view
        // and a trigger. The added view arrives as an INSERT and is not among them.
        for (const QString &statement : script)
            if (statement.startsWith(QStringLiteral("CREATE ")))
                creates.append(OneLine(statement));
        QCOMPARE(creates.size(), 5);
        QVERIFY(creates.first().startsWith(QStringLiteral("CREATE TABLE t(   id integer primary key,   v text )")));
        QCOMPARE(log.Starting(QStringLiteral("CREATE ")), creates);
        VerifyInOrder(log.Lines, {QStringLiteral("Creating database ") + dest, QStringLiteral("Recovering ") + twin,
                                  QStringLiteral("Statements executed: %1, failed: 0").arg(script.size()),
                                  QStringLiteral("Recovery successful!")});
        QCOMPARE(log.Lines.last(), QStringLiteral("Recovery successful!"));
        QVERIFY(log.Starting(QStringLiteral("Error: ")).isEmpty());
        QCOMPARE(TableDifference(dest, twin, QStringLiteral("t")), 0);
        QCOMPARE(TableDifference(dest, twin, QStringLiteral("k")), 0);
        // The view named written exists only in the new file, so it is left out on that side; the
        // rest of the schema must match.
        QCOMPARE(Difference(dest, twin,
                            QStringLiteral("select type, name, tbl_name, sql from main.sqlite_master "
                                           "where name <> 'written'"),
                            QStringLiteral("select type, name, tbl_name, sql from src.sqlite_master")),
                 0);
        // Selecting from the view proves that a schema row written directly works as a real object
        // once the file is opened again.
        QCOMPARE(Value(dest, QStringLiteral("select * from written")), QStringLiteral("1"));
        QCOMPARE(Value(dest, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        QCOMPARE(TRecoverShim::Instance().FinishCount(), 1);
    }

    void SetsTheOptions_data()
    {
        QTest::addColumn<QString>("lostAndFound");
        QTest::addColumn<bool>("freelist");
        QTest::addColumn<bool>("rowIDs");
        QTest::addColumn<int>("tableOption");
        QTest::addColumn<int>("freelistOption");
        QTest::addColumn<int>("rowIDOption");
        // The expected -1 in the freelist column, although free pages are asked for, holds the
        // rule under test: that option is passed on only together with a lost-and-found table. The
        // third row shows the difference, where a table is named and an explicit 0 arrives.
        QTest::newRow("no table, free pages asked for") << QString() << true << true << -1 << -1 << 1;
        QTest::newRow("a table") << QStringLiteral("lf") << true << true << 1 << 1 << 1;
        QTest::newRow("a table without free pages") << QStringLiteral("lf") << false << true << 1 << 0 << 1;
        QTest::newRow("row ids off") << QString() << false << false << -1 << -1 << 0;
    }

    void SetsTheOptions()
    {
        QFETCH(QString, lostAndFound);
        QFETCH(bool, freelist);
        QFETCH(bool, rowIDs);
        QFETCH(int, tableOption);
        QFETCH(int, freelistOption);
        QFETCH(int, rowIDOption);
        const QString twin = Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v);"));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        TSQLiteRecover recover;
        recover.SetLostAndFound(lostAndFound);
        recover.SetFreelistCorrupt(freelist);
        recover.SetRecoverRowIDs(rowIDs);
        TRunLog log;
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));

        const TRecoverShim &shim = TRecoverShim::Instance();
        QCOMPARE(shim.Option(1), tableOption);
        // Without a table the expected text is a null QString. QString treats null and empty as
        // equal, so either answer from the shim passes.
        QCOMPARE(shim.OptionText(1), lostAndFound);
        QCOMPARE(shim.Option(2), freelistOption);
        QCOMPARE(shim.Option(3), rowIDOption);
        QCOMPARE(log.Starting(QStringLiteral("Orphaned pages")),
                 lostAndFound.isEmpty() ? QStringList()
                                        : QStringList(QStringLiteral("Orphaned pages will be written to lf")));
    }

    void ReportsProgressEveryThousandStatements_data()
    {
        QTest::addColumn<int>("statements");
        QTest::addColumn<QList<qint64>>("progress");
        QTest::newRow("3000") << 3000 << QList<qint64>{1000, 2000, 3000};
        QTest::newRow("999") << 999 << QList<qint64>{};
    }

    void ReportsProgressEveryThousandStatements()
    {
        QFETCH(int, statements);
        QFETCH(QList<qint64>, progress);
        // The prologue, one CREATE, the rows and the final COMMIT.
        const QString twin =
            Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v);") +
                                                NumberRows(QStringLiteral("t"), statements - 9, QStringLiteral("i")));
        const QStringList script = Script(DumpStatements(twin));
        QCOMPARE(script.size(), statements);
        TRecoverShim::Instance().Load(script);
        TSQLiteRecover recover;
        QList<qint64> positions;
        recover.OnProgress = [&positions](qint64 position) { positions.append(position); };
        TRunLog log;
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));

        QCOMPARE(positions, progress);
        QStringList lines;
        // The leading backspace marks a line that replaces the one before it. Lines keeps the raw
        // text with the mark, while Shown holds what a reader would see, without it.
        for (const qint64 position : progress)
            lines.append(QStringLiteral("\bStatements executed: %1").arg(position));
        QCOMPARE(log.Starting(QStringLiteral("\bStatements executed: ")), lines);
        const QString summary = QStringLiteral("Statements executed: %1, failed: 0").arg(statements);
        const qsizetype at = log.Shown.indexOf(summary);
        QVERIFY(at > 0);
        // The rows are not logged one by one, so the line before the summary is the CREATE TABLE
        // itself, or the single progress line with the CREATE TABLE above it.
        if (progress.isEmpty()) {
            QVERIFY(log.Shown.at(at - 1).startsWith(QStringLiteral("CREATE TABLE")));
        } else {
            // One line, replaced by each progress line in turn.
            QCOMPARE(log.Shown.at(at - 1), QStringLiteral("Statements executed: 3000"));
            QVERIFY(log.Shown.at(at - 2).startsWith(QStringLiteral("CREATE TABLE")));
        }
    }

    // The 25 rows from -1 to -25 all break the CHECK. The first 20 are listed, one note follows
    // directly, and the other 5 show up in the count alone. Refused statements do not make the
    // recovery a failure: it still ends as successful.
    void ListsTheFirstTwentyFailures()
    {
        const QString twin =
            Twin(QStringLiteral("twin.db"), RefusedRowsSQL + NumberRows(QStringLiteral("c"), 25, QStringLiteral("-i")));
        const QStringList script = Script(DumpStatements(twin));
        TRecoverShim::Instance().Load(script);
        TSQLiteRecover recover;
        TRunLog log;
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));

        QCOMPARE(log.Starting(QStringLiteral("CHECK constraint failed")).size(), 20);
        QCOMPARE(log.Lines.count(QStringLiteral("Further errors are counted but not listed.")), 1);
        QCOMPARE(log.Lines.indexOf(QStringLiteral("Further errors are counted but not listed.")),
                 log.Lines.lastIndexOf(QStringLiteral("CHECK constraint failed: v > 0")) + 1);
        QVERIFY(log.Lines.contains(QStringLiteral("Statements executed: %1, failed: 25").arg(script.size())));
        QCOMPARE(recover.Failed(), 25);
        QCOMPARE(log.Lines.last(), QStringLiteral("Recovery successful!"));
    }

    void CountsObjectsAlreadyThere()
    {
        QString sql;
        for (int i = 1; i <= 22; ++i)
            sql += QStringLiteral("create table t%1(v);").arg(i);
        const QString twin = Twin(QStringLiteral("twin.db"), sql);
        const QStringList dump = DumpStatements(twin);
        // With the dump in the script twice, the second half creates 22 tables that exist by then.
        // That is 2 more than the 20 that are listed. They go into a count of their own and leave
        // the failed count at 0.
        const QStringList script = Script(dump + dump);
        TRecoverShim::Instance().Load(script);
        TSQLiteRecover recover;
        TRunLog log;
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));

        QStringList listed;
        for (const QString &line : log.Lines)
            if (line.endsWith(QStringLiteral("  -- already in the new database, left as it is")))
                listed.append(line);
        QCOMPARE(listed.size(), 20);
        QCOMPARE(listed.first(), dump.first() + QStringLiteral("  -- already in the new database, left as it is"));
        QCOMPARE(log.Lines.count(QStringLiteral("Further objects already present are counted but not listed.")), 1);
        QVERIFY(log.Lines.contains(
            QStringLiteral("Statements executed: %1, failed: 0, already in the new database: 22").arg(script.size())));
        QCOMPARE(recover.AlreadyThere(), 22);
    }

    void CountsAFailingPragma()
    {
        const QString twin =
            Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v); insert into t values (1);"));
        const QStringList script =
            Script(DumpStatements(twin) + QStringList(QStringLiteral("PRAGMA foreign_key_check(no_such_table);")));
        TRecoverShim::Instance().Load(script);
        TSQLiteRecover recover;
        TRunLog log;
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));
        VerifyInOrder(log.Lines, {QStringLiteral("no such table: no_such_table"),
                                  QStringLiteral("Statements executed: %1, failed: 1").arg(script.size())});
    }

    void NeverReportsSuccessAfterTheExtensionFailed()
    {
        const QString twin =
            Twin(QStringLiteral("twin.db"),
                 QStringLiteral("create table t(v);") + NumberRows(QStringLiteral("t"), 100, QStringLiteral("i")));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        // Stops the delivery after 40 statements, so the script's own COMMIT is not reached. The
        // rows can be in the file afterwards only if the engine commits what it has.
        TRecoverShim::Instance().FailAfter(40, 11, QStringLiteral("database disk image is malformed"));
        const QString dest = FDir.filePath(QStringLiteral("new.db"));
        TSQLiteRecover recover;
        TRunLog log;
        Run(recover, log, twin, dest);

        QCOMPARE(
            log.Lines.mid(log.Lines.size() - 4),
            QStringList({QStringLiteral("Statements executed: 40, failed: 0"),
                         QStringLiteral("Error: database disk image is malformed"), QStringLiteral("Recovery failed."),
                         QStringLiteral("What could be recovered has been saved to ") + dest}));
        QVERIFY(!log.Lines.contains(QStringLiteral("Recovery successful!")));
        // The prologue, the CREATE and 32 rows ran and were committed.
        QCOMPARE(Value(dest, QStringLiteral("select count(*) from t")), QStringLiteral("32"));
        QCOMPARE(TRecoverShim::Instance().FinishCount(), 1);
    }

    void AnswersAbortWhenTheLogThrows()
    {
        const QString twin =
            Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v); insert into t values (1);"));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        const QString dest = FDir.filePath(QStringLiteral("new.db"));
        TSQLiteRecover recover;
        TRunLog log;
        // The line is recorded before the exception is thrown, so the log still shows which
        // statement was running. The exception must not reach Run: the engine turns it into
        // SQLite's abort code, 4, and ends the recovery as failed.
        recover.Callback = [&log](const QString &text, bool &continueRunning) {
            log.Add(text, continueRunning);
            if (text.startsWith(QStringLiteral("CREATE TABLE")))
                throw std::runtime_error("the log window is gone");
        };
        Run(recover, log, twin, dest);

        QCOMPARE(
            log.Lines.mid(log.Lines.size() - 3),
            QStringList({QStringLiteral("Error: callback returned an error - 4"), QStringLiteral("Recovery failed."),
                         QStringLiteral("What could be recovered has been saved to ") + dest}));
        // The 7 prologue statements and the CREATE TABLE whose log line threw, which is counted
        // too.
        QCOMPARE(recover.Statements(), 8);
    }

    void RaisesWhenTheExtensionDoesNotStart()
    {
        const QString twin = Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v);"));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        TRecoverShim::Instance().FailInit();
        TSQLite3DriverHackExtensions &driver = CountingShimDriver();
        TSQLiteRecover recover;
        TRunLog log;
        const QString message =
            RaisedMessage([&] { Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")), false, driver); });
        QCOMPARE(message, QStringLiteral("Could not start recovery."));
        // The raise must not leave the suspension in force. The driver is shared, so later
        // connections would go without their auto-extensions.
        QCOMPARE(driver.SuspendCount(), 0);
        QVERIFY(!driver.Suspended());
    }

    void SuspendsAutoExtensionsWhileTheExtensionRuns_data()
    {
        QTest::addColumn<int>("failAfter");
        QTest::newRow("whole script") << -1;
        // After 9 statements the prologue, the CREATE and the INSERT have run and just the COMMIT
        // is outstanding, so the CREATE TABLE line is logged in this row as well.
        QTest::newRow("extension fails") << 9;
    }

    void SuspendsAutoExtensionsWhileTheExtensionRuns()
    {
        QFETCH(int, failAfter);
        const QString twin =
            Twin(QStringLiteral("twin.db"), QStringLiteral("create table t(v); insert into t values (1);"));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        if (failAfter >= 0)
            TRecoverShim::Instance().FailAfter(failAfter, 1, QStringLiteral("broken"));
        TSQLite3DriverHackExtensions &driver = CountingShimDriver();
        TSQLiteRecover recover;
        TRunLog log;
        QList<int> countsDuringSteps;
        recover.Callback = [&](const QString &text, bool &continueRunning) {
            log.Add(text, continueRunning);
            if (text.startsWith(QStringLiteral("CREATE TABLE")))
                countsDuringSteps.append(driver.Suspended() ? driver.SuspendCount() : 0);
        };
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")), false, driver);
        // The script has a single CREATE TABLE, hence one entry. Its value 1 means that the
        // suspension was in force at that moment and had been taken once, not nested.
        QCOMPARE(countsDuringSteps, QList<int>{1});
        QCOMPARE(driver.SuspendCount(), 0);
        QVERIFY(!driver.Suspended());
    }

    void CountsRowsOnlyForATotalHandler_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("counted") << false;
        QTest::newRow("stopped while counting") << true;
    }

    // The count runs on from table to table: 3 after the first, then 3 + 4 = 7. The total is
    // handed over once, before the recovery begins. A stop at 3 ends the run as aborted, and
    // OnTotal is not called with a partial number.
    void CountsRowsOnlyForATotalHandler()
    {
        QFETCH(bool, stop);
        const QString twin =
            Twin(QStringLiteral("twin.db"), QStringLiteral("create table a(v); create table b(v);") +
                                                NumberRows(QStringLiteral("a"), 3, QStringLiteral("i")) +
                                                NumberRows(QStringLiteral("b"), 4, QStringLiteral("i")));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        TSQLiteRecover recover;
        QList<qint64> totals;
        recover.OnTotal = [&totals](qint64 rows) { totals.append(rows); };
        TRunLog log;
        if (stop)
            log.StopWhen = [](const QString &text) { return text == QStringLiteral("\bCounting rows: 3"); };
        Run(recover, log, twin, FDir.filePath(QStringLiteral("new.db")));
        if (stop) {
            QVERIFY(totals.isEmpty());
            QVERIFY(log.Starting(QStringLiteral("\bCounting rows: 7")).isEmpty());
            QCOMPARE(log.Lines.last(), QStringLiteral("Recovery aborted!"));
            return;
        }
        // The line with a single space gives the first backspace line something to replace, so the
        // heading above it stays.
        VerifyInOrder(log.Lines,
                      {QStringLiteral("Counting rows"), QStringLiteral(" "), QStringLiteral("\bCounting rows: 3"),
                       QStringLiteral("\bCounting rows: 7"), QStringLiteral("Recovering ") + twin});
        QCOMPARE(totals, QList<qint64>{7});
    }

    void ReplacesTheSourceInPlace()
    {
        const QString twin = Twin(QStringLiteral("twin.db"), TwinSQL);
        const QString source = FDir.filePath(QStringLiteral("x.db"));
        QFile::remove(source);
        // The run replaces the source, so it works on a copy and the twin remains for the
        // comparisons at the end.
        QVERIFY(QFile::copy(twin, source));
        TRecoverShim::Instance().Load(Script(DumpStatements(twin)));
        TSQLiteRecover recover;
        TRunLog log;
        QStringList events;
        recover.BeforeRecover = [&](TSQLiteRecover *sender) {
            QCOMPARE(sender, &recover);
            // Storing the last log line pins the callbacks to their place in the swap.
            // BeforeRecover comes after the closing message and before the first rename,
            // AfterRecover once the old file is deleted and before the success line.
            events.append(QStringLiteral("before after ") + log.Lines.last());
        };
        recover.AfterRecover = [&](TSQLiteRecover *) {
            events.append(QStringLiteral("after after ") + log.Lines.last());
        };
        Run(recover, log, source, QString(), true);

        VerifyInOrder(log.Lines, {QStringLiteral("Creating database ") + source + QStringLiteral(".recovered"),
                                  QStringLiteral("Closing source database"),
                                  QStringLiteral("Renaming source database \"x.db\" to \"x.db.bak\""),
                                  QStringLiteral("Renaming temporary database \"x.db.recovered\" to \"x.db\""),
                                  QStringLiteral("Deleting old database \"x.db.bak\"")});
        QCOMPARE(log.Lines.last(), QStringLiteral("Recovery successful!"));
        QCOMPARE(events, QStringList({QStringLiteral("before after Closing source database"),
                                      QStringLiteral("after after Deleting old database \"x.db.bak\"")}));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral(".bak")));
        QVERIFY(!QFileInfo::exists(source + QStringLiteral(".recovered")));
        QCOMPARE(TableDifference(source, twin, QStringLiteral("t")), 0);
        QCOMPARE(TableDifference(source, twin, QStringLiteral("k")), 0);
    }

    // One refused row is enough to keep the backup. The source holds 1, -1 and 2; the replay
    // refuses -1, so the new x.db has 1 and 2, and x.db.bak is the old file byte for byte. The
    // swap itself goes ahead and AfterRecover is called once.
    void KeepsTheOriginalInPlaceAfterFailedStatements()
    {
        const QString source =
            Twin(QStringLiteral("x.db"), RefusedRowsSQL + QStringLiteral("insert into c values (-1), (2);"));
        const QByteArray original = FileBytes(source);
        TRecoverShim::Instance().Load(Script(DumpStatements(source)));
        TSQLiteRecover recover;
        TRunLog log;
        int afterCount = 0;
        recover.AfterRecover = [&](TSQLiteRecover *) { ++afterCount; };
        Run(recover, log, source, QString(), true);

        QCOMPARE(log.Lines.mid(log.Lines.size() - 3),
                 QStringList({QStringLiteral("Renaming temporary database \"x.db.recovered\" to \"x.db\""),
                              QStringLiteral("The original database has been kept as \"x.db.bak\""),
                              QStringLiteral("Recovery successful!")}));
        QCOMPARE(FileBytes(source + QStringLiteral(".bak")), original);
        QCOMPARE(Value(source, QStringLiteral("select group_concat(v) from (select v from c order by v)")),
                 QStringLiteral("1,2"));
        QCOMPARE(afterCount, 1);
        QFile::remove(source + QStringLiteral(".bak"));
    }

    void LeavesTheSourceAsItWas_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("reason");
        QTest::newRow("extension fails") << false
                                         << QStringLiteral("Recovery failed, so the database has been left as it was.");
        QTest::newRow("stopped at the third message")
            << true << QStringLiteral("Recovery was stopped, so the database has been left as it was.");
    }

    // Both rows end before the swap: the source keeps its bytes, the partial result stays under
    // the .recovered name, and neither BeforeRecover nor AfterRecover is called. They differ in
    // the reason given, in Aborted and in the error line, which a requested stop does not produce.
    void LeavesTheSourceAsItWas()
    {
        QFETCH(bool, stop);
        QFETCH(QString, reason);
        const QString source =
            Twin(QStringLiteral("x.db"),
                 QStringLiteral("create table t(v);") + NumberRows(QStringLiteral("t"), 100, QStringLiteral("i")));
        const QByteArray original = FileBytes(source);
        TRecoverShim::Instance().Load(Script(DumpStatements(source)));
        if (!stop)
            TRecoverShim::Instance().FailAfter(40, 11, QStringLiteral("database disk image is malformed"));
        TSQLiteRecover recover;
        TRunLog log;
        if (stop)
            log.StopWhen = [&log](const QString &) { return log.Lines.size() == 3; };
        int events = 0;
        recover.BeforeRecover = [&](TSQLiteRecover *) { ++events; };
        recover.AfterRecover = [&](TSQLiteRecover *) { ++events; };
        Run(recover, log, source, QString(), true);

        const QString temporary = source + QStringLiteral(".recovered");
        QCOMPARE(log.Lines.mid(log.Lines.size() - 2),
                 QStringList({reason, QStringLiteral("What could be recovered has been saved to ") + temporary}));
        QCOMPARE(log.Starting(QStringLiteral("Error: ")).size(), stop ? 0 : 1);
        QCOMPARE(FileBytes(source), original);
        QVERIFY(QFileInfo::exists(temporary));
        QCOMPARE(events, 0);
        QVERIFY(recover.Aborted() == stop);
        QFile::remove(temporary);
    }

    void RefusesTheSwapBesideAJournal()
    {
        const QString source =
            Twin(QStringLiteral("x.db"), QStringLiteral("create table t(v); insert into t values (1);"));
        const QByteArray original = FileBytes(source);
        // SQLite matches a -wal file to a database by name alone. A new database moved to x.db
        // would inherit this one, so the engine has to refuse the swap while it is there.
        CreateEmptyFile(source + QStringLiteral("-wal"));
        TRecoverShim::Instance().Load(Script(DumpStatements(source)));
        TSQLiteRecover recover;
        TRunLog log;
        int afterCount = 0;
        recover.AfterRecover = [&](TSQLiteRecover *) { ++afterCount; };
        Run(recover, log, source, QString(), true);

        const QString temporary = source + QStringLiteral(".recovered");
        QCOMPARE(log.Lines.mid(log.Lines.size() - 4), SwapRefusedLines(temporary, QStringLiteral("recovered")));
        QCOMPARE(FileBytes(source), original);
        // AfterRecover is called even though the swap was refused, unlike in
        // LeavesTheSourceAsItWas, where the run ends before that stage.
        QCOMPARE(afterCount, 1);
        QFile::remove(temporary);
        QFile::remove(source + QStringLiteral("-wal"));
    }
};

QTEST_GUILESS_MAIN(TSQLiteRecoverTest)
#include "TSQLiteRecoverTest.moc"
