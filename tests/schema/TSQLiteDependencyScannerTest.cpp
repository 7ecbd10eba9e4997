// The dependency scanner and map on real databases: what the engine reports for reads, writes,
// functions and schema actions, the hidden internal reports, scans that never change anything,
// failures, the trigger probes, the usages of views and triggers, and a library without the
// authorizer.
#include "schema/TSQLiteDependencyScanner.h"

#include "schema/TSQLiteDependencyMap.h"
#include "schema/TableEditorTestSupport.h"
#include "sqlite/SQLiteTestLibraries.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Copies what Count() and GetItem() show at this moment. The result for the same scan depends on
// whether internal reports are included.
QList<TSQLiteDependency> Reports(const TSQLiteDependencyScanner &scanner)
{
    QList<TSQLiteDependency> reports;
    for (int i = 0; i < scanner.Count(); ++i)
        reports << scanner.GetItem(i);
    return reports;
}

// Stops at the first report that passes the test and gives false when there are no reports, so a
// negated call also holds for an empty scan.
bool AnyReport(const TSQLiteDependencyScanner &scanner, const std::function<bool(const TSQLiteDependency &)> &test)
{
    for (const TSQLiteDependency &report : Reports(scanner))
        if (test(report))
            return true;
    return false;
}

// Writes each usage as kind, name and table.column. A use of the table as a whole has no column
// and ends in a dot, as in "view v t.".
QStringList Describe(const QList<TSQLiteUsage> &usages)
{
    QStringList lines;
    for (const TSQLiteUsage &usage : usages)
        lines << QStringLiteral("%1 %2 %3.%4")
                     .arg(usage.Kind == TSQLiteUsageKind::ukView ? "view" : "trigger", usage.Name, usage.Table,
                          usage.Column);
    return lines;
}

// vv reads t only through v, which shows which view a report is credited to. Trigger g writes one
// column of t2, and trigger T2 has the name of the table it deletes from in another case, which
// the map must leave out.
const QString Schema = QStringLiteral("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
                                      "CREATE TABLE t1(x INTEGER);"
                                      "CREATE TABLE t2(x INTEGER, y INTEGER);"
                                      "CREATE VIEW v AS SELECT a, b FROM t;"
                                      "CREATE VIEW vv AS SELECT a FROM v;"
                                      "CREATE TRIGGER g AFTER INSERT ON t1 BEGIN UPDATE t2 SET x = new.x; END;"
                                      "CREATE TRIGGER T2 AFTER DELETE ON t1 BEGIN DELETE FROM t2; END;");

} // namespace

class TSQLiteDependencyScannerTest : public QObject
{
    Q_OBJECT

private:
    TDatabaseFiles FFiles;

private Q_SLOTS:
    void initTestCase() { RegisterForSchemaTests(); }
    // Runs before each test and each data row, so a test does not depend on a style that an
    // earlier one left behind.
    void init() { ApplyDefaultStyle(); }

    void KindsFollowTheEngineNumbering_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        // The code itself is the name of the row, so a failure shows the number at once. The kind
        // is passed as an int to match the column type.
        const auto row = [](int code, TSQLiteDependencyKind kind) {
            QTest::newRow(qPrintable(QString::number(code))) << code << static_cast<int>(kind);
        };
        for (int code : {20, 21})
            row(code, TSQLiteDependencyKind::dkRead);
        for (int code : {9, 18, 23})
            row(code, TSQLiteDependencyKind::dkWrite);
        row(31, TSQLiteDependencyKind::dkFunction);
        // The schema actions are checked at the ends of their ranges: 1 to 8 and 10 to 17, with
        // the write code 9 lying between them, and then 26 to 30 one by one.
        for (int code : {1, 8, 10, 17, 26, 27, 28, 29, 30})
            row(code, TSQLiteDependencyKind::dkSchema);
        for (int code : {0, 19, 22, 24, 25, 32, 33})
            row(code, TSQLiteDependencyKind::dkOther);
    }
    void KindsFollowTheEngineNumbering()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QCOMPARE(static_cast<int>(DependencyKindOf(code)), kind);
    }

    void ReportsColumnsTablesAndFunctionsOfASelect()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        QVERIFY(scanner.Available());
        QVERIFY(scanner.ScanStatement(QStringLiteral("select a, upper(b) from t")));
        QVERIFY(scanner.Succeeded());
        QCOMPARE(scanner.ErrorMessage(), QString());
        QStringList columns;
        // The table is asked for as T and found as t, so case does not matter. Column b counts
        // too, although the statement uses it only inside upper().
        scanner.GetColumnNames(QStringLiteral("T"), columns);
        QCOMPARE(columns, (QStringList{"a", "b"}));
        QStringList tables;
        scanner.GetTableNames(tables);
        QCOMPARE(tables, QStringList{"t"});
        QStringList functions{QStringLiteral("upper")};
        scanner.GetFunctionNames(functions);
        QCOMPARE(functions, QStringList{"upper"}); // added to, never twice
        // For code 20 the name holds the table and the detail the column. The context is empty
        // because the statement reads t directly and not through a view or trigger.
        QVERIFY(AnyReport(scanner, [](const TSQLiteDependency &r) {
            return r.ActionCode == 20 && r.Name == "t" && r.Detail == "a" && r.Schema == "main" && r.Context.isEmpty();
        }));
    }

    void ReportsOfAViewCarryTheInnermostView()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        // vv selects from v, and v selects from t. The read of t.a is reported under v, the view
        // whose text really names t, and not under the vv that was scanned.
        QVERIFY(scanner.ScanView(QStringLiteral("main"), QStringLiteral("vv")));
        QStringList contexts;
        scanner.GetContextNames(contexts);
        QVERIFY2(contexts.contains(QStringLiteral("v")), qPrintable(contexts.join(u',')));
        QVERIFY(AnyReport(scanner, [](const TSQLiteDependency &r) {
            return r.Kind == TSQLiteDependencyKind::dkRead && r.Name == "t" && r.Detail == "a" && r.Context == "v";
        }));
    }

    void InternalReportsAreHiddenUnlessAsked()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        const auto internal = [](const TSQLiteDependency &r) { return IsInternalDependency(r); };
        // Both statements make SQLite report more than the user asked for: one reads the master
        // table, the other is a rename, which works through internal functions.
        for (const char *sql : {"select name from SQLITE_MASTER", "alter table t rename column a to x"}) {
            scanner.SetIncludeInternals(false);
            QVERIFY2(scanner.ScanStatement(QString::fromLatin1(sql)), qPrintable(scanner.ErrorMessage()));
            QVERIFY(!AnyReport(scanner, internal));
            const int visible = scanner.Count();
            // The filter applies to reading and not to scanning. Switching it on after the scan
            // brings out the hidden reports without a second scan, and it changes Count() and the
            // valid indexes.
            scanner.SetIncludeInternals(true);
            QVERIFY(scanner.Count() > visible);
            QVERIFY(AnyReport(scanner, internal));
        }
        // After the loop the scanner still holds the reports of the rename, with internals
        // included, so the internal rename functions can be looked for here.
        QVERIFY(AnyReport(scanner, [](const TSQLiteDependency &r) {
            return r.Kind == TSQLiteDependencyKind::dkFunction && r.Detail.startsWith("sqlite_rename");
        }));
        // The scan only prepared the rename.
        QCOMPARE(
            database->GetStringValue(QStringLiteral("select count(*) from pragma_table_info('t') where name = 'a'")),
            QStringLiteral("1"));
    }

    void ADropIsOnlyPrepared()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        // The scan prepares a DROP TABLE without running it. The drop is reported as a schema
        // action on t, and the master table still lists t afterwards.
        QVERIFY(scanner.ScanDrop(QStringLiteral("main"), QStringLiteral("t"), QStringLiteral("table")));
        QVERIFY(AnyReport(scanner, [](const TSQLiteDependency &r) {
            return r.ActionCode == 11 && r.Kind == TSQLiteDependencyKind::dkSchema && r.Name == "t";
        }));
        QCOMPARE(database->GetStringValue(QStringLiteral("select count(*) from sqlite_master where name = 't'")),
                 QStringLiteral("1"));
        QVERIFY(scanner.ScanStatement(QStringLiteral("delete from t")));
        QCOMPARE(database->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
    }

    void FailuresKeepNoReports_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax error") << "selec a from t"
                                      << "syntax error";
        QTest::newRow("unknown table") << "select * from nowhere"
                                       << "no such table: nowhere";
    }
    void FailuresKeepNoReports()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        // A good scan comes first, so there are reports that the failed one has to discard.
        // Without it a count of 0 would prove little.
        QVERIFY(scanner.ScanStatement(QStringLiteral("select a from t")));
        QVERIFY(!scanner.ScanStatement(sql));
        QVERIFY(!scanner.Succeeded());
        QCOMPARE(scanner.Count(), 0);
        // Checked with internals included as well, to show that the failed scan really kept
        // nothing and is not just hiding some of its reports.
        scanner.SetIncludeInternals(true);
        QCOMPARE(scanner.Count(), 0);
        // Only a part of the message is compared, because SQLite puts the offending word in front:
        // near "selec": syntax error.
        QVERIFY2(scanner.ErrorMessage().contains(message), qPrintable(scanner.ErrorMessage()));
    }

    void GetItemOutsideTheVisibleReportsRaises()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        TSQLiteDependencyScanner scanner(database.get());
        QVERIFY(scanner.ScanStatement(QStringLiteral("select a from t")));
        // The highest valid index is Count() - 1, so the count itself is the first one that must
        // raise. The message repeats the index that was asked for.
        const int count = scanner.Count();
        QCOMPARE(RaisedMessage([&] { scanner.GetItem(count); }),
                 QStringLiteral("Dependency index out of bounds (%1)").arg(count));
        QCOMPARE(RaisedMessage([&] { scanner.GetItem(-1); }), QStringLiteral("Dependency index out of bounds (-1)"));
    }

    void AClosedConnectionIsReported()
    {
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema);
        database->SetConnected(false);
        TSQLiteDependencyScanner scanner(database.get());
        // A closed connection is not raised as an exception. The scan returns false and leaves its
        // text in ErrorMessage(), as it does for a statement that cannot be prepared.
        QVERIFY(!scanner.ScanStatement(QStringLiteral("select 1")));
        QCOMPARE(scanner.ErrorMessage(), QStringLiteral("The database is not connected."));
    }

    void TriggerProbesKeepWhatPrepared()
    {
        // Trigger gi inserts into a table that does not exist, so a probe that fires it cannot be
        // prepared. Trigger gd on the same table is sound, and both are needed for the partial
        // result below.
        auto database = OpenFileDatabase(
            FFiles.NewFile(), Schema + QStringLiteral("CREATE TABLE p(x);"
                                                      "CREATE TRIGGER gi AFTER INSERT ON p BEGIN INSERT INTO missing "
                                                      "VALUES (1); END;"
                                                      "CREATE TRIGGER gd AFTER DELETE ON p BEGIN DELETE FROM t; END;"));
        TSQLiteDependencyScanner scanner(database.get());
        // The scan succeeds with no error message although one probe failed. Its only context is
        // gd, and the delete from t inside that trigger is reported with code 9.
        QVERIFY(scanner.ScanTriggersOf(QString(), QStringLiteral("p")));
        QVERIFY(scanner.Succeeded());
        QCOMPARE(scanner.ErrorMessage(), QString());
        QStringList contexts;
        scanner.GetContextNames(contexts);
        QCOMPARE(contexts, QStringList{"gd"});
        QVERIFY(AnyReport(scanner, [](const TSQLiteDependency &r) { return r.ActionCode == 9 && r.Name == "t"; }));

        // t has no triggers of its own. The scan still succeeds, but no report has a context,
        // which also shows that those of the previous scan are gone.
        QVERIFY(scanner.ScanTriggersOf(QStringLiteral("main"), QStringLiteral("t")));
        QVERIFY(!AnyReport(scanner, [](const TSQLiteDependency &r) { return !r.Context.isEmpty(); }));
    }

    void MapRecordsWhoUsesWhat()
    {
        // The view is created while its table exists, and the table is dropped afterwards. This
        // leaves a view in the schema that can no longer be prepared.
        auto database =
            OpenFileDatabase(FFiles.NewFile(), Schema + QStringLiteral("CREATE TABLE gone(x);"
                                                                       "CREATE VIEW broken AS SELECT x FROM gone;"
                                                                       "DROP TABLE gone;"));
        TSQLiteDependencyMap map(database.get());
        // A view that cannot be prepared does not make the build fail. Its name goes to
        // Unresolved() and the rest of the schema is still recorded.
        QVERIFY(map.Build(QStringLiteral("main")));
        QVERIFY(map.Built());
        QCOMPARE(map.Unresolved(), QStringList{"broken"});
        // The table is found without regard to case. vv is missing from the users of t because its
        // reads are credited to v, through which they go.
        QCOMPARE(Describe(map.UsersOfTable(QStringLiteral("T"))), (QStringList{"view v t."}));
        QCOMPARE(Describe(map.UsersOfColumn(QStringLiteral("t"), QStringLiteral("A"))), (QStringList{"view v t.a"}));
        QCOMPARE(Describe(map.UsersOfColumn(QStringLiteral("t"), QStringLiteral("b"))), (QStringList{"view v t.b"}));
        // Trigger g sets t2.x to new.x, which counts as a use of that column by the trigger.
        QCOMPARE(Describe(map.UsersOfColumn(QStringLiteral("t2"), QStringLiteral("X"))),
                 (QStringList{"trigger g t2.x"}));
        // Trigger T2 writes to t2: a use named like the table it uses is never recorded.
        for (const TSQLiteUsage &usage : map.Usages())
            QVERIFY(usage.Name.compare(usage.Table, Qt::CaseInsensitive) != 0);
        // Both triggers write to t2, but T2 is left out for its name, so g is the only user
        // listed.
        QCOMPARE(Describe(map.UsersOfTable(QStringLiteral("t2"))), (QStringList{"trigger g t2."}));
    }

    void WithoutAuthorizerEveryScanFails()
    {
        TSQLite3Driver &driver = LoadedDriver(TestLib(QStringLiteral("shim_noauthorizer")));
        QVERIFY(driver.DriverLoaded());
        // The library loads normally and only this one entry point is null. The scanner has to
        // check the pointer before using it, as calling it would crash.
        QVERIFY(!driver.sqlite3_set_authorizer);
        const QString message = QStringLiteral("This SQLite library was built without sqlite3_set_authorizer, so it "
                                               "cannot say what a statement depends on.");
        auto database = OpenFileDatabase(FFiles.NewFile(), Schema, driver);
        TSQLiteDependencyScanner scanner(database.get());
        QVERIFY(!scanner.Available());
        // Covers each way to start a scan. All four must return false with the same message and no
        // reports, whether or not their arguments would otherwise be valid.
        const std::function<bool()> scans[] = {
            [&] { return scanner.ScanStatement(QStringLiteral("select a from t")); },
            [&] { return scanner.ScanView(QString(), QStringLiteral("v")); },
            [&] { return scanner.ScanDrop(QString(), QStringLiteral("t"), QStringLiteral("table")); },
            [&] { return scanner.ScanTriggersOf(QString(), QStringLiteral("t1")); }};
        for (const auto &scan : scans) {
            QVERIFY(!scan());
            QCOMPARE(scanner.ErrorMessage(), message);
            QCOMPARE(scanner.Count(), 0);
        }
        TSQLiteDependencyMap map(database.get());
        // The map cannot be built without the scanner's reports, so Build() returns false and
        // Built() stays false.
        QVERIFY(!map.Build(QString()));
        QVERIFY(!map.Built());

        // The editor's warnings are then empty.
        TEditorFixture fixture(FFiles.NewFile(), Setup(), QStringLiteral("t"), driver);
        // The new design drops a column that view v selects, so there is a real dependency.
        // Without the authorizer the editor still writes its script and merely has no warnings to
        // give.
        fixture.Dest->Fields()->Remove(fixture.Dest->FieldByName(QStringLiteral("a")));
        QStringList script;
        fixture.Editor.GetSQL(script);
        QVERIFY(!script.isEmpty());
        QCOMPARE(fixture.Editor.DependencyWarnings(), QString());
    }

private:
    // The leading semicolon separates the view from the table statement before it. The view
    // selects a, the column that the test removes from the design.
    static QString Setup() { return MainTableSQL() + QStringLiteral(";CREATE VIEW v AS SELECT a FROM t;"); }
};

QTEST_GUILESS_MAIN(TSQLiteDependencyScannerTest)
#include "TSQLiteDependencyScannerTest.moc"
