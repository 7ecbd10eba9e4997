// Statements kept compiled for reuse: the cache itself over a real engine connection, and the
// connection's writes and change checks through it, which must behave as if every run compiled
// its statement afresh.
#include "sqlite/TStatementCache.h"

#include "SQLiteTestLibraries.h"
#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLiteSQLHandle.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Tallowin;
using namespace Tallowin::Test;

// The first four tests work on a TStatementCache of their own; the others reach the cache inside a
// connection and judge it by rows, events and counts.
class TStatementCacheTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void GivesAKeptStatementBackResetWithNullParameters_data();
    void GivesAKeptStatementBackResetWithNullParameters();
    void HandsEachKeptStatementToOneUserAtATime();
    void KeepsAtMostItsCapacity();
    void RemembersTheSplitsOfTheLastTexts();

    void RunsKeptWritesWithTheValuesOfEachRun_data();
    void RunsKeptWritesWithTheValuesOfEachRun();
    void RunsWritesThroughSeveralTextsInTurn_data();
    void RunsWritesThroughSeveralTextsInTurn();
    void RaisesTheSameEventsAsACompileEveryRun();
    void ReportsAFailingKeptWriteAndRunsItAgainAfterwards();
    void RunsScriptsAndReadingStatementsAsBefore_data();
    void RunsScriptsAndReadingStatementsAsBefore();
    void WritesIntoTheFileAttachedNowUnderAReusedName();
    void SurvivesTheCacheBeingClearedOrReusedInsideARun_data();
    void SurvivesTheCacheBeingClearedOrReusedInsideARun();
    void DropsKeptStatementsBeforeClosing();
    void SeesSchemaAndDataChangesAsBefore();
    void RunsAScriptStatementAsExecuteDoes_data();
    void RunsAScriptStatementAsExecuteDoes();
    void KeepsNoScriptWriteForANextRun();

private:
    // The tests share this folder, so each one gives its database files names that no other test
    // uses. It is removed together with the test object.
    QTemporaryDir FFolder;
};

namespace {

// Asks the engine itself, starting from nullptr and following its list to the end. Unlike the
// cache's own count this includes statements that were taken out or dropped without being
// finalized, so a leak shows.
int StatementsOf(const TSQLite3Driver &driver, sqlite3 *db)
{
    int count = 0;
    for (sqlite3_stmt *stmt = driver.sqlite3_next_stmt(db, nullptr); stmt != nullptr;
         stmt = driver.sqlite3_next_stmt(db, stmt))
        ++count;
    return count;
}

// Receive lends prepare the place to store the handle, which leaves the guard as owner. The length
// -1 makes the engine read sql up to its terminating zero. The caller either moves the guard into
// a cache or lets it finalize the statement.
TStatementGuard Compile(TDLSQLiteDatabase &db, const char *sql)
{
    TStatementGuard statement(*db.SQLite3Driver());
    db.SQLite3Driver()->sqlite3_prepare_v2(db.Handle(), sql, -1, statement.Receive(), nullptr);
    return statement;
}

// Builds unnamed parameters in list order, to be bound by position. For {1, "x"} the types become
// ftLargeint and ftString: whatever is not a string is taken for an integer, so other types need a
// case of their own here. An invalid value gets neither a type nor a value.
TParams Values(const QVariantList &values)
{
    TParams params;
    for (const QVariant &value : values) {
        TParam &param = params.CreateParam(TFieldType::ftUnknown, QString());
        if (value.isValid()) {
            param.SetDataType(value.typeId() == QMetaType::QString ? TFieldType::ftString : TFieldType::ftLargeint);
            param.SetValue(value);
        }
    }
    return params;
}

// Puts a whole result into one string that QCOMPARE can show, such as "1:x|2:y". Queries that want
// two columns join them with ':' in the SQL. No rows give an empty string.
QString Rows(TDLSQLiteDatabase &db, const QString &sql)
{
    QStringList rows;
    db.GetValues(sql, rows);
    return rows.join(u'|');
}

// Every event of the connection, in order, with the texts as they are handed out.
void LogEvents(TDLSQLiteDatabase &db, QStringList &log, int &changes)
{
    // The handlers keep references to log and changes, so both variables must live longer than db.
    db.BeforePrepare = [&log](TDLSQLiteDatabase *, const QString &sql) { log << u"before prepare "_qs + sql; };
    db.AfterPrepare = [&log](TDLSQLiteDatabase *, const QString &sql, int code) {
        log << u"after prepare "_qs + sql + u' ' + QString::number(code);
    };
    db.BeforeExecute = [&log](TDLSQLiteDatabase *, const QString &sql) { log << u"before execute "_qs + sql; };
    db.AfterExecute = [&log](TDLSQLiteDatabase *, const QString &sql) { log << u"after execute "_qs + sql; };
    // The measured time is left out on purpose: it differs between runs and would make two logs
    // impossible to compare.
    db.OnProfile = [&log](TDLSQLiteDatabase *, const QString &sql, qint64) { log << u"profile "_qs + sql; };
    db.OnChange = [&changes](TDLSQLiteDatabase *) { ++changes; };
}

// The message of the error running sql raises; empty when it runs.
QString ErrorOf(const std::function<void()> &run)
{
    // Just ESQLiteException is turned into text; any other exception passes through to the caller.
    try {
        run();
    } catch (const ESQLiteException &error) {
        return error.Message();
    }
    return {};
}

} // namespace

void TStatementCacheTest::initTestCase()
{
    // When a check in initTestCase fails, QtTest runs none of the test functions, so a missing
    // engine is reported once and not by every test.
    QVERIFY(Driver().DriverLoaded());
    QVERIFY(FFolder.isValid());
}

void TStatementCacheTest::GivesAKeptStatementBackResetWithNullParameters_data()
{
    QTest::addColumn<QString>("library"); // empty: the platform's engine
    QTest::addColumn<bool>("clearsAtOnce");
    QTest::newRow("an engine with clear_bindings") << QString() << true;
    // The shim forwards no clear_bindings: each parameter is set to NULL in turn.
    QTest::newRow("an engine without clear_bindings") << TestLib(QStringLiteral("shim_plain")) << false;
}

// Follows one statement by its raw handle: bound, stepped to a row, given back and taken again.
// The same handle on the second take proves that nothing was compiled anew, and the NULL columns
// prove that 7 and "a text" did not survive.
void TStatementCacheTest::GivesAKeptStatementBackResetWithNullParameters()
{
    QFETCH(QString, library);
    QFETCH(bool, clearsAtOnce);
    // Declared before db because locals are destroyed in reverse order: the driver has to outlive
    // the connection that calls through it.
    TSQLite3Driver shim;
    if (!library.isEmpty())
        QVERIFY(shim.sqlite3drv_load_library(library));
    auto db = OpenMemoryDatabase(QString(), library.isEmpty() ? Driver() : shim);
    const TSQLite3Driver &d = *db->SQLite3Driver();
    // Checks the data row itself. If the shim resolved the function after all, clearing parameter
    // by parameter would go untested.
    QCOMPARE(d.sqlite3_clear_bindings != nullptr, clearsAtOnce);
    TStatementCache cache;
    // An empty cache answers with an empty guard; compiling is left to the caller.
    QVERIFY(!cache.Take(QStringLiteral("select ?1, ?2"), d));
    TStatementGuard statement = Compile(*db, "select ?1, ?2");
    // The guard is moved away when the statement is given back, so the raw handle is noted now for
    // the later comparisons.
    sqlite3_stmt *handle = statement.Get();
    d.sqlite3_bind_int64(handle, 1, 7);
    d.sqlite3_bind_text(handle, 2, "a text", -1, SQLITE_TRANSIENT);
    QCOMPARE(d.sqlite3_step(handle), SQLITE_ROW);
    cache.GiveBack(QStringLiteral("select ?1, ?2"), std::move(statement), d);
    QCOMPARE(cache.Count(), 1);
    QVERIFY(cache.Holds(handle));
    // Stepped to a row and given back: reset, so it holds no read transaction.
    QCOMPARE(d.sqlite3_stmt_busy(handle), 0);

    TStatementGuard again = cache.Take(QStringLiteral("select ?1, ?2"), d);
    QCOMPARE(again.Get(), handle);
    // Take moves the statement out of the cache, so the guard is now its owner and the count falls
    // to 0.
    QCOMPARE(cache.Count(), 0);
    QCOMPARE(d.sqlite3_step(handle), SQLITE_ROW);
    QCOMPARE(d.sqlite3_column_type(handle, 0), SQLITE_NULL);
    QCOMPARE(d.sqlite3_column_type(handle, 1), SQLITE_NULL);
}

// Plays a nested use of one text. After the first take the cache is empty, the second user
// compiles another statement, and both come back. The cache keeps one per text, so the engine's
// count ends one above the start, not two.
void TStatementCacheTest::HandsEachKeptStatementToOneUserAtATime()
{
    auto db = OpenMemoryDatabase();
    const TSQLite3Driver &d = *db->SQLite3Driver();
    // Opening the connection may leave statements of its own, so the counts below are relative to
    // this one.
    const int before = StatementsOf(d, db->Handle());
    TStatementCache cache;
    cache.GiveBack(QStringLiteral("select 1"), Compile(*db, "select 1"), d);
    TStatementGuard first = cache.Take(QStringLiteral("select 1"), d);
    QVERIFY(first);
    QVERIFY(!cache.Take(QStringLiteral("select 1"), d));
    // A nested user compiled its own; whichever comes back second is finalized.
    cache.GiveBack(QStringLiteral("select 1"), Compile(*db, "select 1"), d);
    cache.GiveBack(QStringLiteral("select 1"), std::move(first), d);
    QCOMPARE(cache.Count(), 1);
    QCOMPARE(StatementsOf(d, db->Handle()), before + 1);
    cache.Clear();
    QCOMPARE(StatementsOf(d, db->Handle()), before);
}

void TStatementCacheTest::KeepsAtMostItsCapacity()
{
    auto db = OpenMemoryDatabase();
    const TSQLite3Driver &d = *db->SQLite3Driver();
    const int before = StatementsOf(d, db->Handle());
    TStatementCache cache;
    // Gives back five more texts than fit, so "select 0" to "select 4" are pushed out. The test
    // looks for the first and the last of the series.
    for (int i = 0; i < TStatementCache::Capacity + 5; ++i) {
        const QByteArray sql = "select " + QByteArray::number(i);
        cache.GiveBack(QString::fromLatin1(sql), Compile(*db, sql.constData()), d);
    }
    QCOMPARE(cache.Count(), TStatementCache::Capacity);
    // The engine's count shows that the statements pushed out were finalized and not merely
    // forgotten.
    QCOMPARE(StatementsOf(d, db->Handle()), before + TStatementCache::Capacity);
    // The least recently returned went first.
    QVERIFY(!cache.Take(QStringLiteral("select 0"), d));
    QVERIFY(cache.Take(QStringLiteral("select %1").arg(TStatementCache::Capacity + 4), d));
}

// A split maps a text as it was given to the one statement in it without the trailing semicolon.
// The number in each text makes a wrong pairing visible.
void TStatementCacheTest::RemembersTheSplitsOfTheLastTexts()
{
    auto db = OpenMemoryDatabase();
    const TSQLite3Driver &d = *db->SQLite3Driver();
    TStatementCache cache;
    // nullptr means the text is not known. The caller then has to split it and may remember the
    // result.
    QVERIFY(cache.FindSplit(QStringLiteral("insert into t values(?)")) == nullptr);
    for (int i = 0; i < TStatementCache::SplitCapacity + 2; ++i)
        cache.RememberSplit(QStringLiteral("insert into t values(%1);").arg(i),
                            QStringLiteral("insert into t values(%1)").arg(i));
    // The oldest two were forgotten; the others give their own statement.
    QVERIFY(cache.FindSplit(QStringLiteral("insert into t values(0);")) == nullptr);
    QVERIFY(cache.FindSplit(QStringLiteral("insert into t values(1);")) == nullptr);
    // SplitCapacity + 2 texts went in and 0 and 1 were dropped, so exactly the texts from 2 on
    // must remain.
    for (int i = 2; i < TStatementCache::SplitCapacity + 2; ++i) {
        const QString *split = cache.FindSplit(QStringLiteral("insert into t values(%1);").arg(i));
        QVERIFY(split != nullptr);
        QCOMPARE(*split, QStringLiteral("insert into t values(%1)").arg(i));
    }
    // Finalizing the statements keeps the splits: they depend on the text alone.
    cache.GiveBack(QStringLiteral("select 1"), Compile(*db, "select 1"), d);
    cache.Clear();
    QVERIFY(cache.FindSplit(QStringLiteral("insert into t values(2);")) != nullptr);
}

void TStatementCacheTest::RunsWritesThroughSeveralTextsInTurn_data()
{
    // Rows written through a few texts in turn, as an import writes records that leave out a
    // column now and then: each run must go through its own text's statement with its values.
    QTest::addColumn<QStringList>("texts");
    // Indexes into texts, one for each run. Repeats such as the 0, 0 in the first row also cover
    // the same text twice running.
    QTest::addColumn<QList<int>>("order");
    const QStringList two = {QStringLiteral("insert into t(a, b) values(?, ?)"),
                             QStringLiteral("insert into t(a) values(?)")};
    QTest::newRow("two in turn") << two << QList<int>{0, 1, 0, 1, 0, 0, 1};
    // The texts differ by the semicolon alone, so they come down to the same statement although
    // they are different texts.
    QTest::newRow("one with a trailing semicolon") << QStringList{QStringLiteral("insert into t(a, b) values(?, ?);"),
                                                                  QStringLiteral("insert into t(a, b) values(?, ?)")}
                                                   << QList<int>{0, 1, 0, 1};
    // The literal at the end of each text leaves a mark in b that tells which text ran: the third
    // run uses text 2 and stores "v32".
    QStringList many;
    for (int i = 0; i < TStatementCache::SplitCapacity + 2; ++i)
        many.push_back(QStringLiteral("insert into t(a, b) values(?, ? || '%1')").arg(i));
    // The order reaches index 5, so six texts are needed and SplitCapacity may not fall below 4.
    // Above 5 the six texts in use would all be remembered, and the row would no longer test what
    // its name says.
    QTest::newRow("more texts than splits are remembered") << many << QList<int>{0, 1, 2, 3, 4, 5, 0, 5, 1, 4, 2, 3};
    QTest::newRow("a script of two statements between")
        << QStringList{two[0], QStringLiteral("insert into t(a, b) values(?, ?); insert into t(a) values(-1)")}
        << QList<int>{0, 1, 0, 1, 0};
}

// Performs the same runs on two databases, once through Execute and once through a handle that
// compiles every time, and expects equal contents. The expected rows therefore need not be written
// out for each order.
void TStatementCacheTest::RunsWritesThroughSeveralTextsInTurn()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, order);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer, b text);"));
    auto reference = OpenMemoryDatabase(QStringLiteral("create table t(a integer, b text);"));
    int row = 0;
    for (const int i : order) {
        ++row;
        // Each run has values of its own, so a binding left from an earlier run would show. The
        // text with a single parameter gets two values as well; the second one is surplus and must
        // do no harm.
        const TParams params = Values(QVariantList{row, QStringLiteral("v%1").arg(row)});
        db->Execute(texts[i], &params);
        // The same text, compiled afresh every time.
        TSQLiteSQLHandle handle(reference.get(), texts[i]);
        while (!handle.Complete()) {
            reference->Prepare(&handle);
            reference->BindParams(&handle, &params);
            reference->ExecuteNext(&handle);
        }
    }
    // Joining NULL with a text gives NULL in SQL, so without ifnull a row with an empty b would
    // lose its a as well. Ordering by rowid keeps the order of writing.
    const QString query = QStringLiteral("select a || ':' || ifnull(b, 'NULL') from t order by rowid");
    QCOMPARE(Rows(*db, query), Rows(*reference, query));
    // Kept statements at rest are not counted as open, so 0 means that each run has given its
    // statement back.
    QCOMPARE(db->OpenStatementCount(), 0);
}

void TStatementCacheTest::RunsKeptWritesWithTheValuesOfEachRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<QString>("rows");
    QTest::newRow("insert") << QStringLiteral("insert into t(a, b) values(?, ?)") << QVariantList{1, u"x"_qs}
                            << QVariantList{2, u"y"_qs} << QStringLiteral("1:x|2:y");
    // A run that gives fewer values leaves the others NULL, as a fresh compile does.
    QTest::newRow("fewer values the second time")
        << QStringLiteral("insert into t(a, b) values(?, ?)") << QVariantList{1, u"x"_qs} << QVariantList{2}
        << QStringLiteral("1:x|2:");
    QTest::newRow("trailing semicolon") << QStringLiteral("insert into t(a, b) values(?, ?);")
                                        << QVariantList{3, u"p"_qs} << QVariantList{4, u"q"_qs}
                                        << QStringLiteral("3:p|4:q");
    // Parameters go by their place in the text, b before a. Starting from 10:a, 11:b and 12:c, the
    // two runs change the first two rows and leave 12:c alone.
    QTest::newRow("update") << QStringLiteral("update t set b = ? where a = ?") << QVariantList{u"u"_qs, 10}
                            << QVariantList{u"v"_qs, 11} << QStringLiteral("10:u|11:v|12:c");
    QTest::newRow("delete") << QStringLiteral("delete from t where a = ?") << QVariantList{10} << QVariantList{12}
                            << QStringLiteral("11:b");
}

void TStatementCacheTest::RunsKeptWritesWithTheValuesOfEachRun()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(QString, rows);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer, b text);"));
    // Updates and deletes need rows to work on. Inserts start from an empty table, so their
    // expected rows are exactly what the two runs wrote.
    if (!sql.startsWith(u"insert"))
        db->Execute(QStringLiteral("insert into t values(10, 'a'), (11, 'b'), (12, 'c')"));
    const TParams firstParams = Values(first);
    const TParams secondParams = Values(second);
    db->Execute(sql, &firstParams);
    // The count takes in the questions of the change check as well as the write itself.
    QVERIFY(db->KeptStatementCount() > 0);
    db->Execute(sql, &secondParams);
    QCOMPARE(Rows(*db, QStringLiteral("select a || ':' || ifnull(b, '') from t order by a")), rows);
    QCOMPARE(db->OpenStatementCount(), 0);
}

// The first run compiles the insert and the next two may reuse it, yet handlers have to see the
// same events each time. Reuse must therefore still announce a prepare, before and after.
void TStatementCacheTest::RaisesTheSameEventsAsACompileEveryRun()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer);"));
    QStringList log;
    db->BeforePrepare = [&log](TDLSQLiteDatabase *, const QString &sql) {
        log << QStringLiteral("before prepare ") + sql;
    };
    db->AfterPrepare = [&log](TDLSQLiteDatabase *, const QString &sql, int code) {
        log << QStringLiteral("after prepare ") + sql + u' ' + QString::number(code);
    };
    db->BeforeExecute = [&log](TDLSQLiteDatabase *, const QString &sql) {
        log << QStringLiteral("before execute ") + sql;
    };
    db->AfterExecute = [&log](TDLSQLiteDatabase *, const QString &sql) {
        log << QStringLiteral("after execute ") + sql;
    };
    int changes = 0;
    db->OnChange = [&changes](TDLSQLiteDatabase *) { ++changes; };
    const QString insert = QStringLiteral("insert into t(a) values(?)");
    QStringList runs;
    for (int i = 0; i < 3; ++i) {
        // Starting each run with an empty log also means that after the loop it holds the third
        // run alone, which the schema_version check below reads.
        log.clear();
        const TParams params = Values({i});
        db->Execute(insert, &params);
        // The log also contains the statements of the change check. The filter leaves the entries
        // that carry the text of the insert.
        runs << log.filter(u"into t"_qs).join(u'\n');
    }
    QCOMPARE(runs.at(1), runs.at(0));
    QCOMPARE(runs.at(2), runs.at(0));
    // The 0 is the engine's result code for success, which has to be reported for a reused
    // statement too.
    QCOMPARE(runs.at(0),
             QStringLiteral("before prepare %1\nafter prepare %1 0\nbefore execute %1\nafter execute %1").arg(insert));
    // The change check after each write still asks its questions through the same events.
    QVERIFY(log.filter(u"schema_version"_qs).size() >= 2);
    // Each of the three writes is announced once: a change must be neither missed nor reported
    // again by the check after the next write.
    QCOMPARE(changes, 3);
}

void TStatementCacheTest::ReportsAFailingKeptWriteAndRunsItAgainAfterwards()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer primary key);"));
    const QString insert = QStringLiteral("insert into t(a) values(?)");
    const TParams one = Values({1});
    const TParams two = Values({2});
    db->Execute(insert, &one);
    // The value 1 is already in the primary key, so this run compiles or reuses its statement
    // without trouble and fails when it is stepped.
    const ESQLiteException error = CatchSQLiteError([&] { db->Execute(insert, &one); });
    QVERIFY2(error.Message().contains(u"UNIQUE constraint failed: t.a"), qPrintable(error.Message()));
    QVERIFY(error.Message().contains(insert));
    // The engine refuses to bind to a statement that was stepped and not reset. This run succeeds
    // only if the failed one left its statement in a usable state.
    db->Execute(insert, &two);
    QCOMPARE(Rows(*db, QStringLiteral("select a from t order by a")), QStringLiteral("1|2"));
    QCOMPARE(db->OpenStatementCount(), 0);
}

void TStatementCacheTest::RunsScriptsAndReadingStatementsAsBefore_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows");
    QTest::newRow("two inserts") << QStringLiteral("insert into t values(1); insert into t values(2)")
                                 << QStringLiteral("1|2");
    QTest::newRow("insert and delete") << QStringLiteral("insert into t values(1); delete from t") << QString();
    QTest::newRow("select") << QStringLiteral("select * from t") << QString();
    // The text begins with "with" and still writes, so the first word alone does not tell a
    // reading statement from a writing one.
    QTest::newRow("with insert") << QStringLiteral("with v(x) as (select 5) insert into t select x from v")
                                 << QStringLiteral("5");
}

void TStatementCacheTest::RunsScriptsAndReadingStatementsAsBefore()
{
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer);"));
    // The second pass meets whatever the first one left in the cache. The delete comes first in
    // each pass, so the expected rows are those of a single pass.
    for (int i = 0; i < 2; ++i) {
        db->Execute(QStringLiteral("delete from t"));
        db->Execute(sql);
        QCOMPARE(Rows(*db, QStringLiteral("select a from t order by a")), rows);
    }
}

void TStatementCacheTest::WritesIntoTheFileAttachedNowUnderAReusedName()
{
    // A write kept while one file was attached under a name goes into the file attached under
    // that name now, though both have the same schema cookie and t sits on another page.
    const QString first = FFolder.filePath(QStringLiteral("first.db"));
    const QString second = FFolder.filePath(QStringLiteral("second.db"));
    {
        // The tables are created in opposite order in the two files, which puts t on the page
        // where the other file has u. Both connections close at the end of this block, before the
        // files are attached.
        auto setup = OpenDatabase(first, QStringLiteral("create table t(a integer); create table u(b integer)"));
        auto other = OpenDatabase(second, QStringLiteral("create table u(b integer); create table t(a integer)"));
    }
    auto db = OpenMemoryDatabase();
    const QString insert = QStringLiteral("insert into other.t(a) values(?)");
    db->Attach(first, QStringLiteral("other"));
    const TParams one = Values({1});
    db->Execute(insert, &one);
    // The insert has just run and may be kept at this point; a statement still in progress would
    // keep the engine from detaching the file.
    db->Detach(QStringLiteral("other"));
    db->Attach(second, QStringLiteral("other"));
    const TParams two = Values({2});
    db->Execute(insert, &two);
    db->Detach(QStringLiteral("other"));
    auto readFirst = OpenDatabase(first);
    auto readSecond = OpenDatabase(second);
    QCOMPARE(Rows(*readFirst, QStringLiteral("select a from t")), QStringLiteral("1"));
    QCOMPARE(Rows(*readSecond, QStringLiteral("select a from t")), QStringLiteral("2"));
    // An insert still compiled for the first file would write to the page of u here, so u has to
    // be checked as well as t.
    QCOMPARE(Rows(*readSecond, QStringLiteral("select count(*) from u")), QStringLiteral("0"));
}

void TStatementCacheTest::SurvivesTheCacheBeingClearedOrReusedInsideARun_data()
{
    QTest::addColumn<QString>("inside");
    // The nested run asks for the very text whose statement the outer run has taken out, so it
    // needs another statement for its value 100.
    QTest::newRow("same write inside") << QStringLiteral("insert into t(a) values(?)");
    QTest::newRow("schema change inside") << QStringLiteral("create table u(x)");
    QTest::newRow("attach inside") << QStringLiteral("attach ':memory:' as extra");
}

// The handler runs a second statement on the same connection while the outer insert is bound but
// not yet stepped. Whatever that does to the cache, the outer run must keep its own statement and
// its own value.
void TStatementCacheTest::SurvivesTheCacheBeingClearedOrReusedInsideARun()
{
    QFETCH(QString, inside);
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer);"));
    const QString insert = QStringLiteral("insert into t(a) values(?)");
    // Once, in the first run, between binding and stepping its statement.
    bool done = false;
    db->BeforeExecute = [&](TDLSQLiteDatabase *sender, const QString &sql) {
        if (done || sql != insert)
            return;
        // Has to be set before the nested Execute: when that runs the same insert, it raises this
        // event again and would otherwise nest without end.
        done = true;
        const TParams params = Values({100});
        // The create and the attach have no parameters, so the value 100 is surplus for them.
        sender->Execute(inside, &params);
    };
    const TParams params = Values({1});
    db->Execute(insert, &params);
    // Runs the text once more after the nested statement has disturbed the cache, without any
    // nesting this time.
    db->Execute(insert, &params);
    QVERIFY(done);
    // Two outer runs write 1 each and a nested insert adds 100. If the two levels shared a
    // statement, the outer value could be overwritten and 100 would appear twice.
    const QString expected = inside == insert ? QStringLiteral("1|1|100") : QStringLiteral("1|1");
    QCOMPARE(Rows(*db, QStringLiteral("select a from t order by a")), expected);
    QCOMPARE(db->OpenStatementCount(), 0);
}

void TStatementCacheTest::DropsKeptStatementsBeforeClosing()
{
    auto db = OpenDatabase(FFolder.filePath(QStringLiteral("closing.db")), QStringLiteral("create table t(a)"));
    const QString insert = QStringLiteral("insert into t(a) values(?)");
    const TParams params = Values({1});
    db->Execute(insert, &params);
    QVERIFY(db->KeptStatementCount() > 0);
    // The engine does not fully close a connection that still has statements, so the kept ones
    // have to be finalized first.
    db->SetConnected(false);
    QCOMPARE(db->KeptStatementCount(), 0);
    // The next connection compiles its own: a statement of the closed handle is never reused.
    db->SetConnected(true);
    db->Execute(insert, &params);
    // One row was written before closing and one after it, and both are in the file.
    QCOMPARE(Rows(*db, QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

// Changes come from a second connection to the same file, so db can notice them only by asking the
// engine again. A kept question that returned its earlier answer would fail here.
void TStatementCacheTest::SeesSchemaAndDataChangesAsBefore()
{
    const QString file = FFolder.filePath(QStringLiteral("changes.db"));
    auto db = OpenDatabase(file, QStringLiteral("create table t(a)"));
    auto other = OpenDatabase(file);
    const QString schemaBefore = db->GetSchemaVersion();
    const QString dataBefore = db->GetDataVersion();
    // Asking again without a change must give the same text, otherwise the comparisons below would
    // prove nothing.
    QCOMPARE(db->GetSchemaVersion(), schemaBefore);
    other->Execute(QStringLiteral("insert into t values(1)"));
    QVERIFY(db->GetDataVersion() != dataBefore);
    // Writing a row moves the data version and leaves the schema version alone, so the two can be
    // told apart.
    QCOMPARE(db->GetSchemaVersion(), schemaBefore);
    other->Execute(QStringLiteral("create table u(b)"));
    QVERIFY(db->GetSchemaVersion() != schemaBefore);
    // One number per database, main then temp, as the pragma gives them.
    QCOMPARE(db->GetSchemaVersion().split(u',').size(), db->GetDatabases().size());
    int changes = 0;
    db->OnChange = [&changes](TDLSQLiteDatabase *) { ++changes; };
    // Reading the versions above has not used up the change: this check still reports it, once for
    // the insert and the create together. It also takes over the new state, so the next check
    // stays silent.
    db->CheckForChanges();
    QCOMPARE(changes, 1);
    db->CheckForChanges();
    QCOMPARE(changes, 1);
}

void TStatementCacheTest::RunsAScriptStatementAsExecuteDoes_data()
{
    // Statements as a script's split gives them, each run on a twin of one database by Execute
    // and by the script path.
    QTest::addColumn<QString>("statement");
    QTest::newRow("insert") << QStringLiteral("insert into t values(1, 'a');");
    // The line break and the comment belong to the text that the events hand out, so the script
    // path may not trim them unless Execute does the same.
    QTest::newRow("insert with a comment before it") << QStringLiteral("\n-- a row\ninsert into t values(2, 'b');");
    QTest::newRow("insert without a semicolon") << QStringLiteral("INSERT INTO t VALUES(3, 'c')");
    // The semicolon inside the literal does not end the statement; cutting there would leave an
    // unfinished string.
    QTest::newRow("insert with a semicolon in a literal") << QStringLiteral("insert into t values(4, 'x;y');");
    QTest::newRow("insert longer than a kept text")
        << QStringLiteral("insert into t values(5, '%1');").arg(QString(9000, u'z'));
    QTest::newRow("update") << QStringLiteral("update t set b = 'u' where a = 10;");
    QTest::newRow("delete") << QStringLiteral("delete from t where a = 11;");
    // Finds the entry of t itself and so writes the row 6:t.
    QTest::newRow("insert naming the schema table")
        << QStringLiteral("insert into t select 6, name from sqlite_master where name = 't';");
    QTest::newRow("two writes in one text")
        << QStringLiteral("insert into t values(7, 'd'); delete from t where a = 10");
    QTest::newRow("create table") << QStringLiteral("create table u(x);");
    QTest::newRow("select") << QStringLiteral("select count(*) from t;");
    QTest::newRow("pragma") << QStringLiteral("pragma user_version = 7;");
    // Outside a transaction a savepoint opens one, which makes this the row where the comparison
    // of GetInTransaction matters.
    QTest::newRow("savepoint") << QStringLiteral("savepoint s;");
    QTest::newRow("a blank trailing text") << QStringLiteral("\n  \n");
    // The schema already fills the keys 10 and 11, so this insert and the update below compile and
    // then fail on the primary key.
    QTest::newRow("failing insert") << QStringLiteral("insert into t values(10, 'twice');");
    QTest::newRow("failing update") << QStringLiteral("update t set a = 11 where a = 10;");
    // This text and the next one fail already while being compiled, so nothing is ever stepped.
    QTest::newRow("insert into a missing table") << QStringLiteral("insert into missing values(1);");
    QTest::newRow("unfinished insert") << QStringLiteral("insert into t values(1, 'a'");
}

// Gives one statement to two equal databases, by Execute on one and by ExecuteScriptStatement on
// the other. It then compares everything a caller could notice: error text, events in order,
// change count, transaction state, rows and schema.
void TStatementCacheTest::RunsAScriptStatementAsExecuteDoes()
{
    QFETCH(QString, statement);
    const QString schema =
        QStringLiteral("create table t(a integer primary key, b text); insert into t values(10, 'p'), (11, 'q');");
    // The logs outlive the connections, whose closing (a transaction left open) raises events too.
    QStringList executeLog;
    QStringList scriptLog;
    int executeChanges = 0;
    int scriptChanges = 0;
    auto byExecute = OpenMemoryDatabase(schema);
    auto byScript = OpenMemoryDatabase(schema);
    // The handlers are set after the schema has been created, so the logs hold nothing of the
    // preparation.
    LogEvents(*byExecute, executeLog, executeChanges);
    LogEvents(*byScript, scriptLog, scriptChanges);

    const QString executeError = ErrorOf([&] { byExecute->Execute(statement); });
    const QString scriptError = ErrorOf([&] { byScript->ExecuteScriptStatement(statement); });
    // Both texts are empty when the statement runs, so the same comparison serves good and failing
    // rows.
    QCOMPARE(scriptError, executeError);
    QCOMPARE(scriptLog, executeLog);
    QCOMPARE(scriptChanges, executeChanges);
    QCOMPARE(byScript->GetInTransaction(), byExecute->GetInTransaction());
    const QString rows = QStringLiteral("select a || ':' || b from t order by a");
    QCOMPARE(Rows(*byScript, rows), Rows(*byExecute, rows));
    const QString schemaRows = QStringLiteral("select name from sqlite_master order by name");
    QCOMPARE(Rows(*byScript, schemaRows), Rows(*byExecute, schemaRows));
    QCOMPARE(byScript->OpenStatementCount(), 0);
    // The next write runs on both after a failure as well.
    byExecute->Execute(QStringLiteral("insert into t values(20, 'n')"));
    // No row above uses the key 20, so this insert can fail only through something the earlier
    // statement left behind.
    byScript->ExecuteScriptStatement(QStringLiteral("insert into t values(20, 'n')"));
    QCOMPARE(Rows(*byScript, rows), Rows(*byExecute, rows));
}

void TStatementCacheTest::KeepsNoScriptWriteForANextRun()
{
    auto db = OpenMemoryDatabase(QStringLiteral("create table t(a integer);"));
    // The first write leaves the change check's questions kept.
    db->ExecuteScriptStatement(QStringLiteral("insert into t values(0);"));
    const int kept = db->KeptStatementCount();
    // Writes more different texts than the cache can hold. If they were kept, they would change
    // the count and push out the questions of the change check.
    for (int i = 1; i <= TStatementCache::Capacity + 2; ++i)
        db->ExecuteScriptStatement(QStringLiteral("insert into t values(%1);").arg(i));
    QCOMPARE(db->KeptStatementCount(), kept);
    QCOMPARE(db->OpenStatementCount(), 0);
    // The row 0 from the first write and the Capacity + 2 rows of the loop make Capacity + 3.
    QCOMPARE(Rows(*db, QStringLiteral("select count(*) from t")), QString::number(TStatementCache::Capacity + 3));
    // Execute still keeps its write for the next run of the same text.
    db->Execute(QStringLiteral("insert into t values(100);"));
    // One more than before: the write itself, while the questions of the change check were already
    // kept.
    QCOMPARE(db->KeptStatementCount(), kept + 1);
}

QTEST_GUILESS_MAIN(TStatementCacheTest)
#include "TStatementCacheTest.moc"
