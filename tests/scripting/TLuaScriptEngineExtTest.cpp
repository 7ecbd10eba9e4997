/*
 * Runs short Lua programs on the real engine against a fake host and compares their printed
 * output, their error text and the state of the host's database. The host answers the engine's
 * callback with a database on a temporary file and a dataset chosen by THostDataSet. Most cases
 * are rows of one table, run through RunScript, which makes a new engine for each script; the
 * others look at the lifetime of objects, at stopping, and at registration. Throughout, what the
 * host hands out stays the host's, while what a script creates goes with its run.
 */
#include "scripting/TLuaScriptEngineExt.h"

#include "datasets/TDLMemDataSet.h"
#include "datasets/TDLQuery.h"
#include "scripting/ScriptCallbacks.h"
#include "scripting/ScriptEngines.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestDatabase.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Expected results below rest on these rows: three records, ids 1 to 3, amounts that add up to
// 7.5, and the declared type VARCHAR(20).
const QString SetupSQL = QStringLiteral("create table t(id integer primary key, name VARCHAR(20), amount real);"
                                        "insert into t values(1, 'one', 1.5), (2, 'two', 2.5), (3, 'three', 3.5);");

// What the host answers for the current dataset.
enum class THostDataSet { Query, None, Memory, FreshQuery };

/// The host side of the requests, as the Scripting tab answers them: the open database "main"
/// (also the current one) and a dataset on table t.
struct TFakeHost
{
    // Making the query needs the open file, so it happens in the body, after File has been
    // initialised. FreshQuery starts with a query too, which its first request replaces.
    explicit TFakeHost(THostDataSet kind) : Kind(kind), File(SetupSQL)
    {
        if (Kind == THostDataSet::Memory) {
            auto memory = std::make_unique<TDLMemDataSet>();
            memory->AddField(QStringLiteral("a"), TFieldType::ftWideString, 10);
            memory->Open();
            memory->AppendRecord({QStringLiteral("x")});
            DataSet = std::move(memory);
        } else if (Kind != THostDataSet::None) {
            DataSet = NewQuery();
        }
    }

    // The query comes back open on id 1, as the order is fixed. Its fields are id at position 0,
    // name at 1 and amount at 2; the database is borrowed from File.
    std::unique_ptr<TDataSet> NewQuery()
    {
        auto query = std::make_unique<TDLQuery>();
        query->SetDatabase(File.Database.get());
        query->SetSQL({QStringLiteral("select id, name, amount from t order by id")});
        query->Open();
        return query;
    }

    // None hides the database from scripts only; File stays open, so a test can still read it.
    TDLSQLiteDatabase *Database() const { return Kind == THostDataSet::None ? nullptr : File.Database.get(); }

    // The callback holds a bare pointer to this host, which must therefore outlive the engine's
    // runs.
    void Attach(TScriptEngine &engine)
    {
        engine.SetOnCallback([this](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &data) {
            if (auto *byAlias = dynamic_cast<IGetDatabaseItem *>(data.get())) {
                // Another alias leaves the request unanswered, and the script then gets nothing
                // back.
                if (byAlias->GetAlias().compare(QStringLiteral("main"), Qt::CaseInsensitive) == 0)
                    byAlias->SetDatabase(Database());
            } else if (auto *current = dynamic_cast<IGetCurrentDatabaseItem *>(data.get())) {
                current->SetDatabase(Database());
            } else if (auto *dataSet = dynamic_cast<IGetCurrentDataSetItem *>(data.get())) {
                // The tab opens a new dataset on the selected object at every request.
                if (Kind == THostDataSet::FreshQuery)
                    DataSet = NewQuery();
                // The script borrows the dataset. With FreshQuery the assignment above has just
                // destroyed the query of the former request, so older references in the script now
                // lead to a freed object.
                dataSet->SetDataSet(DataSet.get());
            } else if (auto *display = dynamic_cast<IDisplayDataItem *>(data.get())) {
                Displayed.push_back(display->GetDataSet());
            }
        });
    }

    THostDataSet Kind;
    // Has to stand before DataSet: members are destroyed in reverse order, so the query goes while
    // its database still exists.
    TTestDatabaseFile File;
    std::unique_ptr<TDataSet> DataSet;
    std::vector<TDataSet *> Displayed;
};

// Result is what Run returned; Messages stays empty after a success. Output holds what was
// printed, also before an error.
struct TRun
{
    QString Output;
    bool Result = false;
    QString Messages;
};

// The engine lives for this call alone, so no Lua state passes from one script to the next, while
// the host may serve several. Objects reported through created may already be deleted on return,
// which is why they are held as QPointer.
TRun RunScript(TFakeHost &host, const QString &script, std::vector<QPointer<QObject>> *created = nullptr)
{
    TLuaScriptEngineExt engine;
    host.Attach(engine);
    TRun run;
    engine.SetOnPrint([&run](IScriptEngine *, const QString &value) { run.Output += value; });
    if (created)
        engine.SetOnObjectCreated([created](IScriptEngine *, QObject *object) { created->emplace_back(object); });
    engine.SetScript(script);
    run.Result = engine.Run(run.Messages);
    return run;
}

// The assertion form: the text, our source file and a line.
QString Checked(const QString &text)
{
    return QStringLiteral("^Lua error: ") + QRegularExpression::escape(text) +
           QStringLiteral(" \\(TLuaScriptEngineExt\\.cpp, line \\d+\\)$");
}

// For errors that carry no source place. The anchors refuse any addition, and the escaping matters
// for texts with brackets such as "(7)".
QString Exactly(const QString &text)
{
    return QLatin1Char('^') + QRegularExpression::escape(text) + QLatin1Char('$');
}

} // namespace

// Lets the test table store the enum in its cells. It has to stand outside the namespace and
// before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(THostDataSet)

class TLuaScriptEngineExtTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ScriptsReachTheHostsDatabases_data();
    void ScriptsReachTheHostsDatabases();
    void CreatedObjectsAreFreedWhenTheRunEnds_data();
    void CreatedObjectsAreFreedWhenTheRunEnds();
    void FreeOnTheHostsDatabaseLeavesItConnected();
    void AStopAskedInsideATableFunctionEndsTheRunAtItsReturn_data();
    void AStopAskedInsideATableFunctionEndsTheRunAtItsReturn();
    void DisplayDataSendsOneRequestPerDataSet();
    void TheLuaEngineRegistersFirst();
};

void TLuaScriptEngineExtTest::initTestCase()
{
    // sqlitedatabase.new binds to the process's driver.
    TSQLite3DriverList::Instance().SQLite3Driver()->sqlite3drv_load_library(QStringLiteral("libsqlite3.so.0"));
}

void TLuaScriptEngineExtTest::ScriptsReachTheHostsDatabases_data()
{
    QTest::addColumn<THostDataSet>("host");
    QTest::addColumn<QString>("script");
    // The engine's print puts a tab between values and CRLF after each call; io.write adds
    // nothing.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("messages"); // a pattern; empty for success
    QTest::addColumn<QString>("checkSQL"); // run on the host's database afterwards
    QTest::addColumn<QString>("checkValue");
    const THostDataSet query = THostDataSet::Query;
    // Both are empty strings. In the messages column an empty cell means that the run must
    // succeed, and an empty checkSQL skips the look at the database.
    const QString ok;
    const QString nothing;

    // Host functions.
    QTest::newRow("unknown alias") << query << "print(getdatabase('nope') == nil, select('#', getdatabase('nope')))"
                                   << "true\t0\r\n"
                                   << ok << nothing << nothing;
    // The alias is found in another letter case, and the two tables compare equal because they
    // stand for the same database.
    QTest::newRow("alias ignoring case") << query << "print(getdatabase('MAIN') == getcurrentdatabase())"
                                         << "true\r\n"
                                         << ok << nothing << nothing;
    QTest::newRow("getdatabase without alias")
        << query << "getdatabase()" << nothing << Checked("Parameter mismatch") << nothing << nothing;
    // rawequal passes over any metamethod, so this demands the very same Lua table for the same
    // object, as long as the script still holds the first one.
    QTest::newRow("one table while held") << query
                                          << "local a = getcurrentdatabase() local b = getcurrentdatabase()"
                                             " local c = getcurrentdataset() print(rawequal(a, b),"
                                             " rawequal(c, getcurrentdataset()))"
                                          << "true\ttrue\r\n"
                                          << ok << nothing << nothing;
    // Scripts may call the factories by these exact global names, so they must not change. The row
    // checks that the functions exist without calling them.
    QTest::newRow("factory globals") << query
                                     << "print(type(A40C48B6F2F445E2BA2CDE1003049DA0),"
                                        " type(A364764EC2F34D418723706DDF52400E), type(sqlitequery.new),"
                                        " type(sqlitedatabase.new))"
                                     << "function\tfunction\tfunction\tfunction\r\n"
                                     << ok << nothing << nothing;
    // The colon passes the table itself as a first argument, so new receives two values, a table
    // and a text, and refuses them.
    QTest::newRow("new with the colon") << query << "sqlitedatabase:new('f.db')" << nothing
                                        << Checked("Parameter mismatch") << nothing << nothing;

    // Databases.
    QTest::newRow("begin twice") << query << "local d = getcurrentdatabase() d:begintransaction() d:begintransaction()"
                                 << nothing << "^Lua error: Transaction already open" << nothing << nothing;
    // This pattern has no end anchor, so whatever follows the text in the message is left open.
    QTest::newRow("commit outside") << query << "getcurrentdatabase():commit()" << nothing
                                    << "^Lua error: No open transaction" << nothing << nothing;
    QTest::newRow("rollback outside") << query << "getcurrentdatabase():rollback()" << nothing
                                      << "^Lua error: No open transaction" << nothing << nothing;
    // The delete is undone by the rollback: the three rows are still there when the table is
    // counted after the run.
    QTest::newRow("a transaction") << query
                                   << "local d = getcurrentdatabase() d:begintransaction() print(d:intransaction())"
                                      " d:execute('delete from t') d:rollback() print(d:intransaction())"
                                   << "true\r\nfalse\r\n"
                                   << ok << "select count(*) from t"
                                   << "3";
    // Both statements in the one text must run: 3 rows and 2 more make 5.
    QTest::newRow("execute runs every statement") << query
                                                  << "getcurrentdatabase():execute(\"insert into t values(4, 'four', "
                                                     "4.5); insert into t values(5, 'five', 5.5)\")"
                                                  << nothing << ok << "select count(*) from t"
                                                  << "5";
    // An SQL error arrives as an ordinary Lua error that pcall can catch, and the run then goes on
    // and succeeds.
    QTest::newRow("engine error caught") << query
                                         << "local ok, e = pcall(function() getcurrentdatabase():execute('bogus') end)"
                                            " print(ok, string.find(e, 'syntax error') ~= nil)"
                                         << "false\ttrue\r\n"
                                         << ok << nothing << nothing;
    // After free the table has lost its methods, so the failure is Lua's own complaint about a nil
    // value and not one of the engine's checks.
    QTest::newRow("open after free") << query << "local q = sqlitequery.new() q:free() q:open()" << nothing
                                     << Exactly("Lua error: [string \"program\"]:1: attempt to call method 'open' "
                                                "(a nil value)")
                                     << nothing << nothing;
    // The script opens a second connection to the host's file and walks the query to its end: 1.5
    // + 2.5 + 3.5 gives 7.5, over 3 records of 2 fields. The query is freed before the database it
    // uses.
    QTest::newRow("own connection") << query
                                    << "local d = sqlitedatabase.new(getcurrentdatabase():filename()) d:open()"
                                       " local q = sqlitequery.new() q:database(d) q:sql('select id, amount from t')"
                                       " q:open() local s = 0 while not q:eof() do s = s + q:getfield(1):asfloat()"
                                       " q:next() end print(s, q:recordcount(), q:fieldcount(), q:database() == d)"
                                       " q:free() d:free()"
                                    << "7.5\t3\t2\ttrue\r\n"
                                    << ok << nothing << nothing;
    // A new database is unconnected and its name empty, hence nothing after the first tab. When
    // connected is given a value it sets the state and returns the new one.
    QTest::newRow("filename and connected") << query
                                            << "local d = sqlitedatabase.new() print(d:connected(), d:filename())"
                                               " d:filename(getcurrentdatabase():filename())"
                                               " print(d:connected(true), d:connected(false))"
                                            << "false\t\r\ntrue\tfalse\r\n"
                                            << ok << nothing << nothing;
    // database() still returns a table for a query without connection; the error comes with the
    // first method called on it.
    QTest::newRow("query without connection") << query << "sqlitequery.new():database():connected()" << nothing
                                              << Checked("Unassigned database") << nothing << nothing;

    // Datasets.
    QTest::newRow("field by a text that reads as a number")
        << query << "print(getcurrentdataset():getfield('2'):name())"
        << "amount\r\n"
        << ok << nothing << nothing;
    // Positions count from zero. A text made of digits, as in the row above, is taken as a
    // position too: '2' is the third field, amount.
    QTest::newRow("field by number") << query << "print(getcurrentdataset():getfield(0):name())"
                                     << "id\r\n"
                                     << ok << nothing << nothing;
    // Field names are matched without regard to case, and the value is that of the first record,
    // as nothing has moved the query.
    QTest::newRow("field by name") << query << "print(getcurrentdataset():getfield('NAME'):asstring())"
                                   << "one\r\n"
                                   << ok << nothing << nothing;
    // An unknown name does not raise in getfield; the error comes when the result is used. A
    // position out of range, in the next row, raises at once.
    QTest::newRow("unknown field name") << query << "getcurrentdataset():getfield('nope'):name()" << nothing
                                        << Checked("Unassigned field") << nothing << nothing;
    QTest::newRow("field position out of range")
        << query << "getcurrentdataset():getfield(7)" << nothing << Exactly("Lua error: List index out of bounds (7)")
        << nothing << nothing;
    QTest::newRow("field by a boolean") << query << "getcurrentdataset():getfield(true)" << nothing
                                        << Checked("Parameter mismatch") << nothing << nothing;
    QTest::newRow("too many arguments") << query << "getcurrentdataset():eof(1)" << nothing
                                        << Checked("Parameter mismatch") << nothing << nothing;
    // From record 1 three steps lead to 2, to 3 and past the end, so eof is true while the record
    // count stays 3. The odd spacing of the output is that of io.write.
    QTest::newRow("navigation") << query
                                << "local q = getcurrentdataset() q:last() io.write(q:recno(), ' ') q:first()"
                                   " io.write(q:recno(), tostring(q:bof()), ' ') q:next() q:next() q:next()"
                                   " io.write(tostring(q:eof()), q:recordcount())"
                                << "3 1true true3" << ok << nothing << nothing;
    // The value is set between edit and post, and the table itself is read afterwards, so a change
    // that stayed in the dataset alone would fail.
    QTest::newRow("value") << query
                           << "local q = getcurrentdataset() q:edit() q:getfield('name'):value('x') q:post()"
                              " print(q:getfield('name'):value())"
                           << "x\r\n"
                           << ok << "select name from t where id = 1"
                           << "x";
    QTest::newRow("asstring") << query
                              << "local q = getcurrentdataset() q:edit() q:getfield('name'):asstring('x') q:post()"
                                 " print(q:getfield('name'):asstring())"
                              << "x\r\n"
                              << ok << "select name from t where id = 1"
                              << "x";
    // 0.25 has an exact binary form, so its text can be compared. The number 9 goes through
    // asfloat into an integer column and must still find the row with id 9.
    QTest::newRow("asfloat and insert") << query
                                        << "local q = getcurrentdataset() q:insert() q:getfield('id'):asfloat(9)"
                                           " q:getfield('amount'):asfloat(0.25) q:post()"
                                        << nothing << ok << "select amount from t where id = 9"
                                        << "0.25";
    // Given a value, visible sets it and returns the new state; called without one it reads the
    // state back.
    QTest::newRow("visible") << query
                             << "local f = getcurrentdataset():getfield(0) print(f:visible(false), f:visible())"
                             << "false\tfalse\r\n"
                             << ok << nothing << nothing;
    // The declared type comes in three forms: the full text, the name without its brackets, and
    // the 20 from inside them as a number.
    QTest::newRow("declared types") << query
                                    << "local f = getcurrentdataset():getfield('name')"
                                       " print(f:fullsqltype(), f:sqltype(), f:size())"
                                    << "VARCHAR(20)\tVARCHAR\t20\r\n"
                                    << ok << nothing << nothing;
    // pcall(q.active, q, true) is q:active(true) with its error caught. The failed opening must
    // not leave the query marked as active.
    QTest::newRow("bad SQL leaves the query closed")
        << query
        << "local q = sqlitequery.new() q:database(getcurrentdatabase()) q:sql('select * from nope')"
           " local ok = pcall(q.active, q, true) print(ok, q:active())"
        << "false\tfalse\r\n"
        << ok << nothing << nothing;
    // The text comes back with CRLF between its lines and no break after the last; the final CRLF
    // in the output is print's own.
    QTest::newRow("sql") << query << "local q = sqlitequery.new() print(q:sql('select 1\\nfrom t\\n'))"
                         << "select 1\r\nfrom t\r\n"
                         << ok << nothing << nothing;
    // Closing the query discards its fields, so a field kept from before must be recognised as
    // gone instead of being followed.
    QTest::newRow("field after close") << query
                                       << "local q = getcurrentdataset() local f = q:getfield(1) q:close() f:name()"
                                       << nothing << Checked("Unassigned field") << nothing << nothing;
    // Opening again does not revive the old field reference; the script has to ask for the field
    // anew.
    QTest::newRow("field after reopen") << query
                                        << "local q = getcurrentdataset() local f = q:getfield(1) q:close() q:open()"
                                           " f:name()"
                                        << nothing << Checked("Unassigned field") << nothing << nothing;
    // A table keeps its reference under a userdata key. Here the database's reference is copied
    // into a query, whose methods must notice that it leads to no dataset.
    QTest::newRow("a copied reference of another kind")
        << query
        << "local d = getcurrentdatabase() local q = sqlitequery.new()"
           " for k, v in pairs(d) do if type(k) == 'userdata' then q[k] = v end end q:open()"
        << nothing << Checked("Unassigned DataSet") << nothing << nothing;
    // Other values under the reference's key: a light userdata (the key itself), a number, a text
    // and a full userdata of another size (a file of the io library).
    for (const char *value : {"k", "42", "'reference'", "io.stdout"})
        QTest::addRow("a %s under the reference's key", value)
            << query
            << QStringLiteral("local q = sqlitequery.new() for k, v in pairs(q) do if type(k) == 'userdata' then"
                              " q[k] = %1 end end q:open()")
                   .arg(QLatin1String(value))
            << nothing << Checked("Unassigned DataSet") << nothing << nothing;
    // Plain getmetatable shows false instead of the metatable, so the script needs the debug
    // library to reach __gc. Calling it twice must do no harm the second time, and the table
    // afterwards counts as having no database.
    QTest::newRow("a reference the script released")
        << query
        << "local d = getcurrentdatabase() for k, v in pairs(d) do if type(k) == 'userdata' then"
           " io.write(tostring(getmetatable(v))) debug.getmetatable(v).__gc(v) debug.getmetatable(v).__gc(v) end end"
           " d:open()"
        << "false" << Checked("Unassigned database") << nothing << nothing;

    // Other hosts.
    QTest::newRow("no current database") << THostDataSet::None << "getcurrentdatabase():open()" << nothing
                                         << Checked("Unassigned database") << nothing << nothing;
    // The capital D matters: patterns are matched with regard to case, and free words its message
    // differently from open in the row above.
    QTest::newRow("free of no database") << THostDataSet::None << "getcurrentdatabase():free()" << nothing
                                         << Checked("Unassigned Database") << nothing << nothing;
    QTest::newRow("no current dataset") << THostDataSet::None << "getcurrentdataset():first()" << nothing
                                        << Checked("Unassigned DataSet") << nothing << nothing;
    QTest::newRow("no current dataset's database") << THostDataSet::None << "getcurrentdataset():database()" << nothing
                                                   << Checked("Unassigned dataset object") << nothing << nothing;
    // A dataset in memory has no declared SQL types, so asking for one is an error, though value
    // works on the same field two rows below.
    QTest::newRow("in-memory sqltype") << THostDataSet::Memory << "getcurrentdataset():getfield(0):sqltype()" << nothing
                                       << Checked("DataSet type mismatch") << nothing << nothing;
    QTest::newRow("in-memory sql") << THostDataSet::Memory << "getcurrentdataset():sql()" << nothing
                                   << Exactly("Lua error: Invalid class typecast") << nothing << nothing;
    QTest::newRow("in-memory value") << THostDataSet::Memory << "print(getcurrentdataset():getfield('a'):value())"
                                     << "x\r\n"
                                     << ok << nothing << nothing;
    // The second request makes the host destroy the query handed out first. The old table must
    // notice this instead of using the freed object.
    QTest::newRow("a dataset the host has freed")
        << THostDataSet::FreshQuery << "local old = getcurrentdataset() getcurrentdataset() old:first()" << nothing
        << Checked("Unassigned DataSet") << nothing << nothing;
}

void TLuaScriptEngineExtTest::ScriptsReachTheHostsDatabases()
{
    QFETCH(THostDataSet, host);
    QFETCH(QString, script);
    QFETCH(QString, output);
    QFETCH(QString, messages);
    QFETCH(QString, checkSQL);
    QFETCH(QString, checkValue);
    TFakeHost fake(host);
    const TRun run = RunScript(fake, script);
    if (messages.isEmpty()) {
        QCOMPARE(run.Messages, QString());
        QVERIFY(run.Result);
    } else {
        // On a mismatch the actual message is shown, which a bare failed check would hide.
        QVERIFY2(QRegularExpression(messages).match(run.Messages).hasMatch(), qPrintable(run.Messages));
        QVERIFY(!run.Result);
    }
    // Compared after failures as well, so output printed before an error counts: the row with the
    // released reference expects "false" and then its error.
    QCOMPARE(run.Output, output);
    if (!checkSQL.isEmpty())
        QCOMPARE(fake.File.Database->GetStringValue(checkSQL), checkValue);
}

void TLuaScriptEngineExtTest::CreatedObjectsAreFreedWhenTheRunEnds_data()
{
    QTest::addColumn<QString>("ending");
    // The ending is added to the script as it stands; an empty one lets the run succeed.
    QTest::newRow("success") << QString();
    QTest::newRow("error") << QStringLiteral("error('late')");
}

void TLuaScriptEngineExtTest::CreatedObjectsAreFreedWhenTheRunEnds()
{
    QFETCH(QString, ending);
    TFakeHost fake(THostDataSet::Query);
    std::vector<QPointer<QObject>> created;
    // The script frees neither of its objects, and its query still uses its database when the run
    // ends, so the cleanup has to cope with both.
    const TRun run = RunScript(fake,
                               QStringLiteral("local d = sqlitedatabase.new(getcurrentdatabase():filename()) d:open()"
                                              " local q = sqlitequery.new() q:database(d) q:sql('select * from t')"
                                              " q:open() ") +
                                   ending,
                               &created);
    QCOMPARE(run.Result, ending.isEmpty());
    // Two objects are reported, the script's database and its query; the host's database, which
    // the script also uses, is not among them.
    QCOMPARE(created.size(), size_t(2));
    for (const QPointer<QObject> &object : created)
        QVERIFY(object.isNull());
    QVERIFY(fake.File.Database->Connected());
}

void TLuaScriptEngineExtTest::AStopAskedInsideATableFunctionEndsTheRunAtItsReturn_data()
{
    // The host's dataset asks the stop while it moves: the return from that call stops the run,
    // and once a pcall caught it, the very next call does.
    QTest::addColumn<QString>("script");
    QTest::newRow("the return from next") << "local q = getcurrentdataset() q:next() print('after')";
    // The pcall takes the first stop as if it were an ordinary error. The request to stop stays in
    // force, so the following call, print, ends the run before it writes anything.
    QTest::newRow("the call after a pcall of next")
        << "local q = getcurrentdataset() local ok = pcall(q.next, q) print('after', ok)";
    QTest::newRow("the return from last") << "local q = getcurrentdataset() q:last() print('after')";
}

void TLuaScriptEngineExtTest::AStopAskedInsideATableFunctionEndsTheRunAtItsReturn()
{
    QFETCH(QString, script);
    TFakeHost host(THostDataSet::Query);
    // The engine is made here and not by RunScript because the dataset's event has to reach it
    // while it runs.
    TLuaScriptEngineExt engine;
    host.Attach(engine);
    // The event fires while a table function is still moving the dataset, so the stop is asked in
    // the middle of a C++ call and can take effect only after it.
    host.DataSet->AfterScroll = [&engine](TDataSet *) { engine.Cancel(); };
    QString output;
    engine.SetOnPrint([&output](IScriptEngine *, const QString &value) { output += value; });
    engine.SetScript(script);
    QString messages;
    const bool ran = engine.Run(messages);
    // The handler refers to the engine, which is destroyed before the host. It is removed before
    // the checks, since a failed check leaves the function at once.
    host.DataSet->AfterScroll = {};
    QVERIFY(!ran);
    // A stop has its own text, without the "Lua error: " that script errors begin with.
    QCOMPARE(messages, QStringLiteral("Stopped."));
    QCOMPARE(output, QString());
}

void TLuaScriptEngineExtTest::FreeOnTheHostsDatabaseLeavesItConnected()
{
    TFakeHost fake(THostDataSet::Query);
    // On an object of the host, free just empties the script's table. Asking for the current
    // database again gives a working one, while the freed dataset's table has no open any more.
    const TRun run = RunScript(fake, QStringLiteral("local d = getcurrentdatabase() d:free()"
                                                    " print(getcurrentdatabase():connected())"
                                                    " local q = getcurrentdataset() q:free() print(q.open)"));
    QCOMPARE(run.Messages, QString());
    QCOMPARE(run.Output, QStringLiteral("true\r\nnil\r\n"));
    QVERIFY(fake.File.Database->Connected());
    // A real write shows that the connection still works and does not merely claim to be open: 3
    // rows and 1 make 4.
    fake.File.Database->Execute(QStringLiteral("insert into t values(4, 'four', 4.5)"));
    QCOMPARE(fake.File.Database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("4"));
    QVERIFY(fake.DataSet && fake.DataSet->Active());
}

void TLuaScriptEngineExtTest::DisplayDataSendsOneRequestPerDataSet()
{
    TFakeHost fake(THostDataSet::Query);
    // Calls without arguments, or with values that are no datasets, are ignored: no request is
    // sent and no error raised.
    TRun run = RunScript(fake, QStringLiteral("displaydata() displaydata(1, 2)"));
    QVERIFY(run.Result);
    QVERIFY(fake.Displayed.empty());
    run = RunScript(fake, QStringLiteral("displaydata(getcurrentdataset())"));
    QVERIFY(run.Result);
    QCOMPARE(fake.Displayed.size(), size_t(1));
    // The host gets back its own dataset, the same object and not a copy.
    QCOMPARE(fake.Displayed.front(), fake.DataSet.get());
}

void TLuaScriptEngineExtTest::TheLuaEngineRegistersFirst()
{
    // Adds to the process's list of engines, so no other test in this program should register
    // before it if the first place is to mean anything.
    RegisterScriptEngines();
    QVERIFY(!ScriptEngines().empty());
    QCOMPARE(ScriptEngines().front()->GetLanguage(), QStringLiteral("Lua"));
    // The language name could belong to another engine as well, so the class is checked too.
    QVERIFY(dynamic_cast<TLuaScriptEngineExt *>(ScriptEngines().front().get()));
}

QTEST_GUILESS_MAIN(TLuaScriptEngineExtTest)
#include "TLuaScriptEngineExtTest.moc"
