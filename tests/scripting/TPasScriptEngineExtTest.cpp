// The registered Pascal Script engine against databases: the SQLite classes in scripts, the four host
// functions with a fake host, who frees what a run was handed, and the SQLite library that a script
// cannot swap under open databases. The process driver is SQLCipher's here (keys for the encrypted
// current database), so this test has an executable of its own.
#include "scripting/TPasScriptEngineExt.h"

#include "PasScriptRun.h"
#include "datasets/TDLQuery.h"
#include "scripting/SQLite.h"
#include "scripting/ScriptCallbacks.h"
#include "scripting/ScriptEngines.h"
#include "sqlite/TSQLite3Driver.h"
#include "sqlite/TSQLite3DriverList.h"
#include "support/TTestDatabase.h"

#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Bare library names are left to the system loader to find. The driver reports the name as it was
// given, so the tests can compare against these same strings.
const QString DebianSQLite = QStringLiteral("libsqlite3.so.0");
const QString DebianSQLCipher = QStringLiteral("libsqlcipher.so.0");

// The driver shared by the whole process. A script's SQLiteDriver object acts on this one, so a
// change made by a script shows up here.
TSQLite3Driver &ProcessDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

/// The host side of the requests: a current database, databases by alias, a selected dataset,
/// and the datasets it was asked to show.
struct TFakeHost
{
    // The pointers here are borrowed: the test owns the databases and the dataset and must keep
    // them alive while scripts run. Null stands for nothing current and reaches the script as nil.
    Tallowin::TDLSQLiteDatabase *Current = nullptr;
    // Keys must be lower case, because the alias from the script is lowered before the lookup:
    // 'MAIN' finds "main". An unknown alias yields a null pointer.
    QHash<QString, Tallowin::TDLSQLiteDatabase *> Aliases;
    TDataSet *Selected = nullptr;
    QList<TDataSet *> Displayed;

    // Answers a request by finding out which interface it implements and filling in the result.
    // The handler keeps a pointer to this object, so the host is declared before the run in the
    // tests and outlives it.
    void Attach(TPasScriptRun &run)
    {
        run.Engine.SetOnCallback([this](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &data) {
            if (auto *current = dynamic_cast<IGetCurrentDatabaseItem *>(data.get()))
                current->SetDatabase(Current);
            else if (auto *byAlias = dynamic_cast<IGetDatabaseItem *>(data.get()))
                byAlias->SetDatabase(Aliases.value(byAlias->GetAlias().toLower()));
            else if (auto *selected = dynamic_cast<IGetCurrentDataSetItem *>(data.get()))
                selected->SetDataSet(Selected);
            else if (auto *display = dynamic_cast<IDisplayDataItem *>(data.get()))
                Displayed << display->GetDataSet();
        });
    }
};

/// A host connection to a new file with one table of two rows; with a key, encrypted.
std::unique_ptr<Tallowin::TDLSQLiteDatabase> HostDatabase(const QString &fileName, const QByteArray &key = {})
{
    auto db = std::make_unique<Tallowin::TDLSQLiteDatabase>();
    db->SetFileName(fileName);
    // The file must not exist yet, since CreateDatabase refuses to overwrite one. The connection
    // is open afterwards, ready for the statements below.
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), key);
    db->Execute(QStringLiteral("create table t(id integer, name text); insert into t values (1, 'one'), (2, 'two')"));
    return db;
}

// A script body whose %1 is the expression that yields the database. Counting the rows of
// sqlite_master forces a real read of the file, so a missing key shows up at Open. A file from
// HostDatabase gives "True 1" for its single table, and a new empty database gives "True 0".
const char *ReadTable = "D := %1;\n"
                        "  if D = nil then writeln('nil') else\n"
                        "  begin\n"
                        "    Q := TSQLiteQuery.Create(nil);\n"
                        "    Q.Database := D;\n"
                        "    Q.SQL := 'select count(*) as n from sqlite_master';\n"
                        "    Q.Open;\n"
                        "    writeln(BoolToStr(D.Connected, True) + ' ' + Q.FieldByName('n').AsString);\n"
                        "    Q.Free;\n"
                        "  end";

} // namespace

class TPasScriptEngineExtTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void IsTheRegisteredPascalEngine();
    void WorksOnDatabasesOfItsOwn();
    void HandsOutConnectionsOfItsOwn_data();
    void HandsOutConnectionsOfItsOwn();
    void FreesWhatItHandsOutOnce_data();
    void FreesWhatItHandsOutOnce();
    void ShowsAndReadsTheHostsDataSets();
    void SendsOutputLineByLine();
    void KeepsTheLibraryWhileDatabasesAreOpen();

private:
    // Lives as long as the test object and is removed with it. Tests that need a file of their own
    // make a separate directory, so names cannot collide.
    QTemporaryDir FDir;
};

// Qt Test calls this slot before all others. The library has to be chosen now, because the driver
// refuses a change once a database is open.
void TPasScriptEngineExtTest::initTestCase()
{
    QVERIFY(FDir.isValid());
    // Kept loaded until the process ends, for the exit handler of SQLCipher's crypto library.
    QVERIFY(Driver(DebianSQLCipher).DriverLoaded());
    // This loads the library into the shared driver; the line above loaded it through a driver
    // object of the test support.
    QVERIFY(ProcessDriver().sqlite3drv_load_library(DebianSQLCipher));
}

void TPasScriptEngineExtTest::IsTheRegisteredPascalEngine()
{
    RegisterScriptEngines();
    const auto &engines = ScriptEngines();
    const auto pascal = std::find_if(engines.begin(), engines.end(), [](const std::shared_ptr<IScriptEngine> &e) {
        return e->GetLanguage() == u"Pascal Script";
    });
    // Must come before the iterator is dereferenced. The cast below then checks the class itself,
    // as the language name alone would not tell which engine was registered.
    QVERIFY(pascal != engines.end());
    QVERIFY(dynamic_cast<TPasScriptEngineExt *>(pascal->get()));
}

void TPasScriptEngineExtTest::WorksOnDatabasesOfItsOwn()
{
    TPasScriptRun run;
    const QString file = FDir.filePath(QStringLiteral("own.db"));
    // Walks one database through its life: create, fill, transaction, query, close and free.
    // Fields counts from 0, so Fields(1) is the name, while RecNo counts from 1. Setting RecNo to
    // 2 after the loop moves back from the end to the row with id 2. The query is created with D
    // as its owner, so D.Free takes it along and the last use of Q raises an error.
    const QString body = QStringLiteral(
        "D := TSQLiteDatabase.Create(nil);\n"
        "  D.FileName := '%1';\n"
        "  D.CreateDatabase;\n"
        "  D.Execute('create table t(id integer, name text); insert into t values (1, ''one''), (2, ''two''), "
        "(3, ''three'')');\n"
        "  D.Execute('begin');\n"
        "  writeln(BoolToStr(D.Connected, True) + ' ' + BoolToStr(D.InTransaction, True) + ' ' + D.FileName);\n"
        "  D.Execute('commit');\n"
        "  Q := TSQLiteQuery.Create(D);\n"
        "  Q.Database := D;\n"
        "  Q.SQL := 'select id, name' + #13#10 + 'from t order by id';\n"
        "  Q.Open;\n"
        "  writeln(IntToStr(Q.RecNo) + ' ' + Q.Fields(1).AsString + ' ' + IntToStr(Q.RecordCount));\n"
        "  while not Q.Eof do\n"
        "  begin\n"
        "    write(Q.FieldByName('name').AsString + IntToStr(Q.RecNo) + ' ');\n"
        "    Q.Next;\n"
        "  end;\n"
        "  Q.RecNo := 2;\n"
        "  writeln(Q.Fields(0).AsString + ' ' + BoolToStr(Q.Database = D, True) + ' ' + Q.SQL);\n"
        "  try\n"
        "    Q.FieldByName('missing');\n"
        "  except\n"
        "    on E: Exception do writeln(E.Message);\n"
        "  end;\n"
        "  D.Connected := False;\n"
        "  try\n"
        "    D.CreateDatabase;\n"
        "  except\n"
        "    on E: Exception do writeln(E.Message);\n"
        "  end;\n"
        "  D.Free;\n"
        "  writeln(Q.Name);");
    // arg puts the path in at every %1, so the text covers both the file name printed and the one
    // in the "already exists" error. The CR LF inside the select shows that the SQL text comes
    // back with its line break kept.
    QCOMPARE(run.RunBody(body.arg(file), QStringLiteral("  D: TSQLiteDatabase;\n  Q: TSQLiteQuery;")),
             QStringLiteral("True True %1\r\n1 one 3\r\none1 two2 three3 2 True select id, name\r\nfrom t order by "
                            "id\r\nField 'missing' not found\r\nFile %1 already exists\r\n"
                            "error: The object has been freed.")
                 .arg(file));
}

void TPasScriptEngineExtTest::HandsOutConnectionsOfItsOwn_data()
{
    // The kind selects which host database the test builds; "none" leaves the host without one.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    const auto read = [](const char *call) { return QString::fromLatin1(ReadTable).arg(QLatin1String(call)); };
    QTest::newRow("no current database") << "none" << read("GetCurrentDatabase") << "nil\r\n";
    QTest::newRow("a plain current database") << "plain" << read("GetCurrentDatabase") << "True 1\r\n";
    QTest::newRow("an encrypted current database") << "encrypted" << read("GetCurrentDatabase") << "True 1\r\n";
    // A second connection to :memory: opens a separate, empty database, so the host's table is not
    // there and the count is 0.
    QTest::newRow("an in-memory current database is a new one")
        << "memory" << read("GetCurrentDatabase") << "True 0\r\n";
    QTest::newRow("a database by its alias") << "plain" << read("GetDatabase('MAIN')") << "True 1\r\n";
    QTest::newRow("an unknown alias") << "plain" << read("GetDatabase('other')") << "nil\r\n";
    // The key is passed on for the current database but not for one looked up by alias. The
    // connection is still handed out, and the error comes when the script reads from it.
    QTest::newRow("an encrypted database by its alias has no key")
        << "encrypted" << read("GetDatabase('main')") << "error: file is encrypted or is not a database";
    // The script's copy takes over the file name and the closed state. The %1 in the output
    // becomes the path of plain.db in the test.
    QTest::newRow("a closed current database stays closed")
        << "closed"
        << "D := GetCurrentDatabase;\n  writeln(BoolToStr(D.Connected, True) + ' ' + D.FileName)"
        << "False %1\r\n";
}

void TPasScriptEngineExtTest::HandsOutConnectionsOfItsOwn()
{
    QFETCH(QString, kind);
    QFETCH(QString, body);
    QFETCH(QString, output);
    // Declared before the host database, so the connection is closed before the directory and its
    // files are removed.
    QTemporaryDir dir;
    std::unique_ptr<Tallowin::TDLSQLiteDatabase> host;
    if (kind == u"plain" || kind == u"closed")
        host = HostDatabase(dir.filePath(QStringLiteral("plain.db")));
    else if (kind == u"encrypted")
        host = HostDatabase(dir.filePath(QStringLiteral("secret.db")), QByteArrayLiteral("secret"));
    else if (kind == u"memory")
        host = HostDatabase(QStringLiteral(":memory:"));
    // The file exists and keeps its name in the object; just the connection is closed.
    if (kind == u"closed")
        host->SetConnected(false);
    TFakeHost fake;
    fake.Current = host.get();
    if (host)
        fake.Aliases.insert(QStringLiteral("main"), host.get());
    TPasScriptRun run;
    fake.Attach(run);
    QCOMPARE(run.RunBody(body, QStringLiteral("  D: TSQLiteDatabase;\n  Q: TSQLiteQuery;")),
             output.replace(QStringLiteral("%1"), dir.filePath(QStringLiteral("plain.db"))));
    // The host's own connection must have survived whatever the script did with its copy, so it
    // still reads both rows. Rows without an open host connection skip this.
    if (host && host->Connected())
        QCOMPARE(host->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

void TPasScriptEngineExtTest::FreesWhatItHandsOutOnce_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("output");
    // The four rows end the handed-out database in different ways: by the script, by the end of
    // the run, by a Free that is tried twice, and next to a component that is freed first. The
    // test expects a single destruction in each.
    QTest::newRow("freed by the script") << "D := GetCurrentDatabase;\n  D.Free;\n  writeln('freed')"
                                         << "freed\r\n";
    QTest::newRow("left to the end of the run") << "D := GetDatabase('main');\n  writeln(BoolToStr(D.Connected, True))"
                                                << "True\r\n";
    QTest::newRow("freed twice") << "D := GetCurrentDatabase;\n  D.Free;\n  D.Free"
                                 << "error: The object has been freed.";
    // C owns the query and not the database, so C.Free destroys Q while D stays connected until
    // the run ends.
    QTest::newRow("owned by a component the script frees")
        << "C := TComponent.Create(nil);\n  D := GetCurrentDatabase;\n  Q := TSQLiteQuery.Create(C);\n"
           "  Q.Database := D;\n  C.Free;\n  writeln(BoolToStr(D.Connected, True))"
        << "True\r\n";
}

void TPasScriptEngineExtTest::FreesWhatItHandsOutOnce()
{
    QFETCH(QString, body);
    QFETCH(QString, output);
    QTemporaryDir dir;
    auto host = HostDatabase(dir.filePath(QStringLiteral("host.db")));
    TFakeHost fake;
    fake.Current = host.get();
    fake.Aliases.insert(QStringLiteral("main"), host.get());
    TPasScriptRun run;
    fake.Attach(run);
    // A QPointer turns null when its object is deleted, so it can be tested after the run without
    // touching freed memory.
    QList<QPointer<QObject>> created;
    int destroyed = 0;
    // Called for an object the engine hands to the script. The destroyed signal is counted as
    // well, to show that the object went away once.
    run.Engine.SetOnObjectCreated([&](IScriptEngine *, QObject *object) {
        created << object;
        connect(object, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
    });
    QCOMPARE(run.RunBody(body, QStringLiteral("  D: TSQLiteDatabase;\n  Q: TSQLiteQuery;\n  C: TComponent;")), output);
    // The last row also creates a component and a query in the script, yet the count is still 1:
    // objects a script creates by itself are not reported here.
    QCOMPARE(created.size(), 1);
    QVERIFY(!created.first());
    QCOMPARE(destroyed, 1);
    // The next run starts with nothing of the last one left.
    QCOMPARE(run.RunBody(QStringLiteral("writeln('next')")), QStringLiteral("next\r\n"));
    // An unchanged count shows that the second run did not try to free the first run's database
    // again.
    QCOMPARE(destroyed, 1);
    QCOMPARE(host->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
}

void TPasScriptEngineExtTest::ShowsAndReadsTheHostsDataSets()
{
    QTemporaryDir dir;
    auto host = HostDatabase(dir.filePath(QStringLiteral("data.db")));
    TDLQuery selected;
    // The query runs on the host's connection and belongs to the test. It is the dataset that the
    // script later receives as S.
    selected.SetDatabase(host.get());
    selected.SetSQL(QStringList{QStringLiteral("select * from t order by id")});
    selected.Open();
    TFakeHost fake;
    TPasScriptRun run;
    fake.Attach(run);
    const QString vars = QStringLiteral("  S: TDataSet;\n  Q: TSQLiteQuery;");
    QCOMPARE(run.RunBody(QStringLiteral("S := GetCurrentDataSet;\n  writeln(BoolToStr(S = nil, True));\n"
                                        "  DisplayData(nil)"),
                         vars),
             QStringLiteral("True\r\n"));
    // DisplayData(nil) still reaches the host, as one request with a null dataset.
    QCOMPARE(fake.Displayed, (QList<TDataSet *>{nullptr}));
    fake.Displayed.clear();
    fake.Selected = &selected;
    fake.Current = host.get();
    TDataSet *shown = nullptr;
    // Replaces the handler set by Attach, because the shown query has to be examined during the
    // callback; it belongs to the script and need not exist after the run.
    run.Engine.SetOnCallback([&](IScriptEngine *, const std::shared_ptr<IScriptHostRequest> &data) {
        if (auto *display = dynamic_cast<IDisplayDataItem *>(data.get())) {
            fake.Displayed << display->GetDataSet();
            // What the host shows is the script's query, open on its own connection.
            shown = display->GetDataSet();
            QCOMPARE(shown->RecordCount(), 2);
        } else if (auto *current = dynamic_cast<IGetCurrentDatabaseItem *>(data.get())) {
            current->SetDatabase(fake.Current);
        } else if (auto *sel = dynamic_cast<IGetCurrentDataSetItem *>(data.get())) {
            sel->SetDataSet(fake.Selected);
        }
    });
    // S is the host's own dataset and not a copy, so S.Last moves the host's cursor to "two".
    // S.Free is refused and ends the run with the error, after DisplayData has been served.
    QCOMPARE(
        run.RunBody(QStringLiteral("S := GetCurrentDataSet;\n  S.Last;\n  writeln(S.FieldByName('name').AsString);\n"
                                   "  Q := TSQLiteQuery.Create(nil);\n  Q.Database := GetCurrentDatabase;\n"
                                   "  Q.SQL := 'select * from t';\n  Q.Open;\n  DisplayData(Q);\n  S.Free"),
                    vars),
        QStringLiteral("two\r\nerror: This object belongs to the program and cannot be freed."));
    QCOMPARE(fake.Displayed.size(), 1);
    // The pointer is compared with null and not followed, since the script's query may be gone by
    // now.
    QVERIFY(fake.Displayed.first());
    QVERIFY(selected.Active());
    // Shows that the refused Free left the dataset open, and that it still stands on the row the
    // script moved to.
    QCOMPARE(selected.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("two"));
}

void TPasScriptEngineExtTest::SendsOutputLineByLine()
{
    TPasScriptRun run;
    QStringList printed;
    run.Engine.SetOnPrint([&](IScriptEngine *, const QString &value) { printed << value; });
    run.Engine.SetScript(QStringLiteral("begin\n  writeln('a');\n  write('b');\n  write('');\nend."));
    QString messages;
    QVERIFY(run.Engine.Run(messages));
    // Every write or writeln gives one piece, and write('') gives an empty one, unlike
    // io.write('') in the Lua engine, which gives none.
    QCOMPARE(printed, (QStringList{"a\r\n", "b", ""}));
    // A successful run leaves these two lines in the messages. The spelling is part of the text
    // compared.
    QCOMPARE(messages, QStringLiteral("Succesfully compiled\r\nSuccesfully executed\r\n"));
}

void TPasScriptEngineExtTest::KeepsTheLibraryWhileDatabasesAreOpen()
{
    QTemporaryDir dir;
    auto host = HostDatabase(dir.filePath(QStringLiteral("open.db")));
    TPasScriptRun run;
    // Prints the library name, switches to plain SQLite, prints again, switches back and prints
    // once more. %1 and %2 are filled in one arg call, in that order.
    const QString swap = QStringLiteral("writeln(SQLiteDriver.FileName);\n  SQLiteDriver.FileName := '%1';\n"
                                        "  writeln(SQLiteDriver.FileName);\n  SQLiteDriver.FileName := '%2';\n"
                                        "  writeln(SQLiteDriver.FileName)")
                             .arg(DebianSQLite, DebianSQLCipher);
    // While the host database is open the first assignment raises the error, so just the first
    // name is printed and the rest of the script does not run.
    QCOMPARE(run.RunBody(swap),
             DebianSQLCipher +
                 QStringLiteral("\r\nerror: The SQLite library cannot be changed while databases are open."));
    // The refused change must leave the driver as it was, with its name unchanged and the open
    // connection still answering.
    QCOMPARE(ProcessDriver().DLLFileName(), DebianSQLCipher);
    QCOMPARE(host->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
    // Closes the last open database; the same script now gets through both changes.
    host.reset();
    // The script ends by going back to SQLCipher, so the process driver is left with the library
    // that initTestCase gave it.
    QCOMPARE(run.RunBody(swap), DebianSQLCipher + QStringLiteral("\r\n") + DebianSQLite + QStringLiteral("\r\n") +
                                    DebianSQLCipher + QStringLiteral("\r\n"));
    QVERIFY(ProcessDriver().DriverLoaded());
}

QTEST_GUILESS_MAIN(TPasScriptEngineExtTest)
#include "TPasScriptEngineExtTest.moc"
