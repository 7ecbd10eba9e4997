// SQL test scripts (tests/sqlite/data/*.test) run on a connection, and the runner's own checks.
#include "TDLSQLiteDatabaseFixture.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/TSQLScriptRunner.h"
#include "support/TTestEnvironment.h"

#include <QDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Statements through Execute, queries through GetRecordSet.
class TConnectionTarget : public ISQLScriptTarget
{
public:
    explicit TConnectionTarget(TDLSQLiteDatabase &db) : FDb(db) {}

    // An error raised by the connection passes through to the runner, which is what lets a script
    // expect a failure.
    void Execute(const QString &sql) override { FDb.Execute(sql); }
    QList<QStringList> Query(const QString &sql) override
    {
        // The record set lives only until the return, so its rows are copied into a list the
        // caller owns.
        const auto set = FDb.GetRecordSet(sql);
        return QList<QStringList>(set->GetRecords().begin(), set->GetRecords().end());
    }

private:
    // Held by reference, so the connection has to outlive the target; both tests declare the
    // target after the connection for this.
    TDLSQLiteDatabase &FDb;
};

} // namespace

class TDLSQLiteDatabaseScriptsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RunsTheScript_data();
    void RunsTheScript();
    void ReportsEveryMismatchWithItsLine_data();
    void ReportsEveryMismatchWithItsLine();
};

void TDLSQLiteDatabaseScriptsTest::RunsTheScript_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(TestSourceDir() + QStringLiteral("/sqlite/data"));
    // Sorting by name gives the rows the same order on any file system.
    const QStringList scripts = dir.entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name);
    // With a wrong source directory the list would be empty and the test would have nothing to
    // run, so that counts as a failure here.
    QVERIFY(!scripts.isEmpty());
    for (const QString &script : scripts)
        QTest::newRow(qPrintable(script)) << dir.filePath(script);
}

void TDLSQLiteDatabaseScriptsTest::RunsTheScript()
{
    QFETCH(QString, path);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    db->SetAutoInstallGenericCollations(true);
    TConnectionTarget target(*db);
    const QStringList failures = RunSQLScriptFile(path, target);
    // The runner collects failures instead of stopping at the first, so one run shows each
    // mismatch of the script.
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void TDLSQLiteDatabaseScriptsTest::ReportsEveryMismatchWithItsLine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("failure");
    QTest::newRow("wrong rows") << "query\nselect 1\n----\n2\n"
                                << "line 1: expected 2, got 1";
    QTest::newRow("statement that fails") << "# note\nstatement ok\nselect * from nowhere\n"
                                          << "line 2: unexpected error: no such table: nowhere";
    QTest::newRow("error that does not come") << "statement error anything\nselect 1\n"
                                              << "line 1: expected an error, the statement succeeded";
    QTest::newRow("other error text") << "statement error no such column\nselect * from nowhere\n"
                                      << "line 1: expected an error containing \"no such column\"";
    QTest::newRow("unknown record") << "statemnt ok\nselect 1\n"
                                    << "line 1: unknown record \"statemnt ok\"";
    // The query gives 2 before 1 and the script expects 1 before 2. The same values in another
    // order are a mismatch.
    QTest::newRow("rows compared in order") << "query\nvalues (2), (1)\n----\n1\n2\n"
                                            << "line 1: expected 1 / 2, got 2 / 1";
}

void TDLSQLiteDatabaseScriptsTest::ReportsEveryMismatchWithItsLine()
{
    QFETCH(QString, script);
    QFETCH(QString, failure);
    auto db = OpenDatabase(QStringLiteral(":memory:"));
    TConnectionTarget target(*db);
    const QStringList failures = RunSQLScript(script, target);
    // One faulty record has to give exactly one failure, without a second one caused by the first.
    QCOMPARE(failures.size(), 1);
    // Comparing the start is enough, so a row need not spell out whatever follows in the message.
    QVERIFY2(failures.first().startsWith(failure), qPrintable(failures.first()));
}

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseScriptsTest)
#include "TDLSQLiteDatabaseScriptsTest.moc"
