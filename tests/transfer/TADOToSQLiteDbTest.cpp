/*
 * Runs whole imports from an ODBC source into an in-memory SQLite database and checks the tables,
 * indexes, rows, log lines and progress that come out. A test opens a destination, builds a
 * TImport on it, adjusts options or callbacks, calls Execute, then queries the destination and the
 * recorded events. The PostgreSQL tables are created once in initTestCase and shared, so a test
 * must leave them unchanged, while destinations are made per test. Options have to be set after
 * TImport is built, because its constructor initialises them.
 */
#include "transfer/TADOToSQLiteDb.h"

#include "support/OdbcTestSources.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"
#include "transfer/TADOConnection.h"
#include "transfer/TADODatabase.h"
#include "transfer/TADOMetadata.h"
#include "transfer/TADOTableInfo.h"
#include "transfer/TObjectOption.h"

#include <QtTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A source model, a destination file and a service between them, with what the service
/// reported.
struct TImport
{
    // The order matters: the connection is opened and attached before Refresh reads the tables
    // through it, and SourceTable can only find tables after that. The service and the metadata
    // receive addresses inside dest, so dest must outlive this object; the tests declare it first.
    // The callbacks capture this, so a TImport must not be copied or moved.
    TImport(const QString &connectionString, TDLSQLiteDatabase &dest, const QStringList &tables)
    {
        Source.Connection()->SetConnectionString(connectionString);
        Source.SetConnected(true);
        Metadata.SetDatabase(&Source);
        Metadata.SetTypeMappings(&dest.TypeMappings());
        Metadata.Refresh();
        Service.SetSourceMetadata(&Metadata);
        Service.SetDestDatabase(&dest);
        Service.InitGlobalOptions();
        Service.InitDetailOptions();
        // Only the tables asked for, in the order asked.
        TObjectOptionList *list = Service.Options()->ObjectOptions();
        list->Clear();
        for (const QString &name : tables) {
            auto option = std::make_unique<TObjectOption>();
            option->SetSource(SourceTable(name));
            list->Add(std::move(option));
        }
        Service.OnLog = [this](TDataMigrationService *, const QString &msg) { Log.append(msg); };
        // Recorded as text such as "1/2", so a test can compare the whole sequence of calls with
        // one list.
        Service.OnProgress = [this](TDataMigrationService *, int position, int max) {
            Progress.append(QStringLiteral("%1/%2").arg(position).arg(max));
        };
        Service.OnTableProgress = [this](TDataMigrationService *, const QString &table, qint64 records, qint64 total) {
            TableProgress.append(QStringLiteral("%1 %2/%3").arg(table).arg(records).arg(total));
        };
        Service.OnTransferComplete = [this](TDataMigrationService *) { ++Completed; };
    }

    // The name a test uses to ask for a table. Schema public with table dbo.Customers gives
    // "public.dbo.Customers", where the second dot belongs to the table name; a table without a
    // schema, such as x from the SQLite source, is just "x".
    static QString Name(const TADOTableInfo &table)
    {
        return table.TableSchema().isEmpty() ? QString(table.TableName())
                                             : table.TableSchema() + QLatin1Char('.') + table.TableName();
    }

    // Linear search with a case-sensitive comparison, valid once Metadata has been refreshed. The
    // result points into Metadata's own list, and it is null when no name matches, so a test has
    // to spell schema and table exactly.
    TADOTableInfo *SourceTable(const QString &name) const
    {
        for (TBaseTableInfo *table : *Metadata.Tables())
            if (Name(*static_cast<TADOTableInfo *>(table)) == name)
                return static_cast<TADOTableInfo *>(table);
        return nullptr;
    }

    // Members are destroyed in reverse order, so the service goes before the metadata it uses, and
    // the metadata before the database it reads from. Keep this order when adding members.
    TADODatabase Source;
    TADOMetadata Metadata;
    TADOToSQLiteDb Service;
    QStringList Log;
    QStringList Progress;
    QStringList TableProgress;
    // Counts calls instead of setting a flag, so a completion reported twice would be noticed.
    int Completed = 0;
};

} // namespace

// The tests share one server but no destination, so they can run alone or in any order as long as
// the source tables stay as initTestCase made them.
class TADOToSQLiteDbTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TOdbcInstIni> FIni;
    std::unique_ptr<TPostgresServer> FServer;

    // BoolsAsChar=0 makes the PostgreSQL ODBC driver report bool as a bit type rather than as
    // characters. The kinds test relies on it when it expects BOOLEAN with integer storage.
    QString Postgres() const { return FServer->ConnectionString(QStringLiteral(";BoolsAsChar=0")); }

    static QString Sql(TDLSQLiteDatabase &db, const QString &query) { return db.GetStringValue(query); }

private Q_SLOTS:
    void initTestCase()
    {
        FIni = std::make_unique<TOdbcInstIni>();
        FServer = std::make_unique<TPostgresServer>();
        // A failure here keeps Qt Test from running the test functions, which would otherwise fail
        // one by one without a server.
        QVERIFY2(FServer->IsRunning(), qPrintable(FServer->Error));
        // Exec returns an error text, so an empty string means success. The data is chosen for the
        // tests: 130 rows in public.customers pass the 100-row progress step, sales.customers has
        // the same table name with other rows, and three quoted names carry dbo with and without a
        // dot. In kinds, i8 is 2^53 + 1, which a double cannot hold exactly.
        QCOMPARE(FServer->Exec(QStringLiteral(
                     "create table \"Invoices\"(id int primary key, due date not null);"
                     "create index \"ix Due\" on \"Invoices\"(due desc);"
                     "insert into \"Invoices\" values (1, '2024-01-31'), (2, '2024-02-29');"
                     "create table customers(id int primary key, name varchar(40) not null);"
                     "insert into customers select g, 'public ' || g from generate_series(1, 130) g;"
                     "create schema sales; create table sales.customers(id int primary key, name varchar(40));"
                     "insert into sales.customers values (1, 'sales 1'), (2, 'sales 2');"
                     "create table \"dbo.Customers\"(v int); create table \"DBO.x\"(v int);"
                     "create table \"dboCustomers\"(v int);"
                     "create table kinds(i2 int2, i4 int4, i8 int8, f4 float4, f8 float8, b bool, d date, t time,"
                     " ts timestamp, u uuid, n numeric(19,4), by bytea, tx text, vc varchar(40));"
                     "insert into kinds values (-12, 123456, 9007199254740993, 1.5, 2.25, true, '2024-02-29', "
                     "'13:45:30', '2024-02-29 13:45:30.125', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', "
                     "123456789012345.6789, '\\x000102ff', 'text', 'Grüße');")),
                 QString());
    }
    void cleanupTestCase()
    {
        // The server is released before the ODBC configuration, the reverse of how they were
        // created.
        FServer.reset();
        FIni.reset();
    }

    // Separates the options InitGlobalOptions resets from those it keeps. EmptyDestination goes
    // back to false and UseTransaction turns on, while ContinueOnError and RemoveDBOPrefix keep
    // the values set before the call. The rollback tests depend on UseTransaction being turned on
    // this way in TImport.
    void OptionsStartAsTheTableSays()
    {
        TADOToSQLiteDb service;
        TADOToSQLiteDbOptions *options = service.Options();
        QVERIFY(!options->ContinueOnError() && !options->EmptyDestination() && !options->DropDestination() &&
                !options->HideExceptions() && !options->UseTransaction() && !options->RemoveDBOPrefix() &&
                !options->PrefixIndexName() && !options->IncludeConstraints());
        options->SetContinueOnError(true);
        options->SetEmptyDestination(true);
        options->SetRemoveDBOPrefix(true);
        service.InitGlobalOptions();
        QVERIFY(options->ContinueOnError());
        QVERIFY(!options->EmptyDestination());
        QVERIFY(options->UseTransaction());
        QVERIFY(options->RemoveDBOPrefix());
        QCOMPARE(service.SourceClass(), &TADODatabase::staticMetaObject);
        QCOMPARE(service.DestClass(), &TDLSQLiteDatabase::staticMetaObject);
        TADOMetadata metadata;
        TADODatabase database;
        metadata.SetDatabase(&database);
        service.SetSourceMetadata(&metadata);
        // The service was never given a source database directly; Source() finds it through the
        // metadata.
        QCOMPARE(service.Source(), &database);
    }

    void PrefixIndexNameRenamesTheIndexAndTheModelKeepsItsName_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("created") << false;
        QTest::newRow("failing CREATE INDEX") << true;
    }
    // The prefix must show up only in the name created in SQLite. Both the source model and the
    // service's clone have to read "ix Due" afterwards, and the failing row checks that this also
    // holds when Execute ends in an exception.
    void PrefixIndexNameRenamesTheIndexAndTheModelKeepsItsName()
    {
        QFETCH(bool, failing);
        // Index names are unique across a SQLite database, not per table. An index already called
        // "Invoices_ix Due" on another table therefore makes the CREATE INDEX fail.
        auto dest = OpenMemoryDatabase(failing ? QStringLiteral("create table other(a); create index "
                                                                "\"Invoices_ix Due\" on other(a);")
                                               : QString());
        TImport import(Postgres(), *dest, {"public.Invoices"});
        import.Service.Options()->SetPrefixIndexName(true);
        import.Service.Options()->SetIncludeConstraints(true);
        const QString error = RaisedMessage([&] { import.Service.Execute(); });
        QCOMPARE(error.isEmpty(), !failing);
        const auto *clone = qobject_cast<TADOTableInfo *>(import.Service.Options()->ObjectOptions()->Items(0)->Dest());
        QStringList names;
        for (const TBaseIndexInfo *index : *clone->Indexes())
            names.append(index->IndexName());
        // The key index comes first in the model, which is why Items(1) below is "ix Due".
        QCOMPARE(names, (QStringList{"Invoices_pkey", "ix Due"}));
        QCOMPARE(QString(import.SourceTable(QStringLiteral("public.Invoices"))->Indexes()->Items(1)->IndexName()),
                 QStringLiteral("ix Due"));
        if (!failing)
            QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name) from sqlite_master where type = 'index' "
                                               "and tbl_name = 'Invoices'")),
                     QStringLiteral("Invoices_ix Due"));
    }

    void ConstraintsDecideTheKeyAndNotNull_data()
    {
        QTest::addColumn<bool>("constraints");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("indexes");
        // Each column reads as name, type, notnull flag and position in the key, so "id INTEGER 1
        // 1" is a NOT NULL column that comes first in the primary key.
        QTest::newRow("off: the key is a unique index") << false << "id INTEGER 0 0, name TEXT(40) 0 0"
                                                        << "customers_pkey";
        QTest::newRow("on: the key and NOT NULL in the table")
            << true << "id INTEGER 1 1, name TEXT(40) 1 0" << QString();
    }
    void ConstraintsDecideTheKeyAndNotNull()
    {
        QFETCH(bool, constraints);
        QFETCH(QString, columns);
        QFETCH(QString, indexes);
        auto dest = OpenMemoryDatabase();
        TImport import(Postgres(), *dest, {"public.customers"});
        import.Service.Options()->SetIncludeConstraints(constraints);
        import.Service.Execute();
        QCOMPARE(
            Sql(*dest, QStringLiteral("select group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || pk, "
                                      "', ') from pragma_table_info('customers')")),
            columns);
        // SQLite stores no SQL text for indexes it makes itself, so this condition leaves only
        // those made by a CREATE INDEX statement. With constraints on there are none, and the
        // result compares equal to an empty string.
        QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name) from sqlite_master where type = 'index' and "
                                           "sql is not null")),
                 indexes);
        // The column list cannot show uniqueness, so the statement itself is checked for the key
        // that became an index.
        if (!constraints)
            QVERIFY(Sql(*dest, QStringLiteral("select sql from sqlite_master where name = 'customers_pkey'"))
                        .startsWith(QStringLiteral("CREATE UNIQUE INDEX")));
        QCOMPARE(Sql(*dest, QStringLiteral("select count(*) from customers")), QStringLiteral("130"));
    }

    // The prefix counts only with its dot, and in either case: "DBO.x" becomes "x", but
    // "dboCustomers" stays whole. The leading "public." is the real schema and is not part of the
    // name being stripped.
    void RemoveDBOPrefixStripsOnlyTheSchemaWord_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::newRow("dbo.Customers") << "public.dbo.Customers"
                                       << "Customers";
        QTest::newRow("DBO.x") << "public.DBO.x"
                               << "x";
        QTest::newRow("dboCustomers") << "public.dboCustomers"
                                      << "dboCustomers";
    }
    void RemoveDBOPrefixStripsOnlyTheSchemaWord()
    {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        auto db = OpenMemoryDatabase();
        TImport import(Postgres(), *db, {source});
        import.Service.Options()->SetRemoveDBOPrefix(true);
        import.Service.Execute();
        // These source tables have no key or index, so the destination's only entry is the table
        // itself.
        QCOMPARE(Sql(*db, QStringLiteral("select group_concat(name) from sqlite_master")), dest);
    }

    // With the structure left out, the existing table must survive, including its extra column,
    // which the source lacks. Row 500 has to disappear.
    void EmptyThenCopyKeepsTheStructureAndReplacesTheRows()
    {
        auto dest = OpenMemoryDatabase(
            QStringLiteral("create table customers(id integer, name text, extra text default 'kept');"
                           "insert into customers(id, name) values (500, 'old');"));
        TImport import(Postgres(), *dest, {"sales.customers"});
        import.Service.Options()->ObjectOptions()->Items(0)->SetIncludeStructure(false);
        import.Service.Options()->SetEmptyDestination(true);
        import.Service.Execute();
        // SQLite applies a default only when an insert leaves the column out, so "kept" shows that
        // extra was not written. A NULL there would turn the whole concatenation into NULL, and
        // group_concat would drop the row.
        QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(id || ' ' || name || ' ' || extra, ', ') from "
                                           "customers")),
                 QStringLiteral("1 sales 1 kept, 2 sales 2 kept"));
        QVERIFY(import.Log.contains(QStringLiteral("Empty table: customers")));
    }

    void ReadsTheSourceTableUnderItsSchema()
    {
        // Unqualified, "customers" would be public's (the search path) with 130 rows.
        auto dest = OpenMemoryDatabase();
        TImport import(Postgres(), *dest, {"sales.customers"});
        import.Service.Execute();
        QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name, ', ') from customers")),
                 QStringLiteral("sales 1, sales 2"));
        // The total of 2 shows that the count, like the rows, came from the sales table. The
        // reported name is the destination's, without the schema.
        QCOMPARE(import.TableProgress, QStringList{"[customers] 2/2"});
    }

    void ReportsProgress()
    {
        auto dest = OpenMemoryDatabase();
        // Both sources map to the destination name customers, so the second replaces the first
        // through DropDestination. Only the second copies data, which leaves a single table in
        // TableProgress.
        TImport import(Postgres(), *dest, {"sales.customers", "public.customers"});
        import.Service.Options()->SetDropDestination(true);
        import.Service.Options()->ObjectOptions()->Items(0)->SetIncludeData(false);
        import.Service.Execute();
        QCOMPARE(import.Progress, (QStringList{"0/2", "1/2", "2/2"}));
        // Rows are reported at 100 and again at the end, hence 100/130 and then 130/130.
        QCOMPARE(import.TableProgress, (QStringList{"[customers] 100/130", "[customers] 130/130"}));
        // Structure is built for both tables before any rows are copied, so "Copy data" follows
        // these six lines.
        QCOMPARE(import.Log.mid(0, 6),
                 (QStringList{"Drop table: customers", "Create table: customers", "Create indexes: customers",
                              "Drop table: customers", "Create table: customers", "Create indexes: customers"}));
        QCOMPARE(import.Log.at(6), QStringLiteral("Copy data"));
        QCOMPARE(import.Completed, 1);
    }

    void ContinueOnErrorSkipsATableWhoseKeyIndexNameIsReserved_data()
    {
        QTest::addColumn<bool>("continueOnError");
        QTest::newRow("skipped") << true;
        QTest::newRow("rolled back") << false;
    }
    // IncludeConstraints is off, so the key of x is created as a named index, and SQLite refuses
    // the name that arrives from the source. One row expects x to be skipped and y imported, the
    // other expects the error to end the run.
    void ContinueOnErrorSkipsATableWhoseKeyIndexNameIsReserved()
    {
        QFETCH(bool, continueOnError);
        TSQLiteOdbcSource source(
            QStringLiteral("create table x(id integer primary key, v); insert into x values (1, 1);"
                           "create table y(w); insert into y values (2);"));
        // This table was there before the import, so it must remain in both rows: a rollback
        // undoes only the work of the run.
        auto dest = OpenMemoryDatabase(QStringLiteral("create table before(a);"));
        TImport import(source.ConnectionString(), *dest, {"x", "y"});
        import.Service.Options()->SetContinueOnError(continueOnError);
        const QString error = RaisedMessage([&] { import.Service.Execute(); });
        if (continueOnError) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // The log order in ReportsProgress puts a table's creation before its indexes, so x
            // must be removed again once its index fails.
            QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name) from sqlite_master")),
                     QStringLiteral("before,y"));
            QCOMPARE(import.Service.SkippedNames(), QStringList{"x"});
            const QStringList skipped = import.Log.filter(QStringLiteral("Skipped x: "));
            QCOMPARE(skipped.size(), 1);
            QVERIFY2(skipped[0].contains(QStringLiteral("reserved for internal use")), qPrintable(skipped[0]));
        } else {
            QVERIFY(error.contains(QStringLiteral("reserved for internal use")));
            QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name) from sqlite_master")),
                     QStringLiteral("before"));
        }
    }

    void AnAbortAfter100RowsRollsBack()
    {
        auto dest = OpenMemoryDatabase();
        TImport import(Postgres(), *dest, {"public.customers", "sales.customers"});
        import.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            // Asks for the abort as soon as the first progress report is in, which happens at 100
            // rows.
            aborted = !import.TableProgress.isEmpty();
    };
    import.Service.Execute();
    QVERIFY(import.Service.Aborted());
    // The second entry closes the interrupted table with the rows actually copied as its total.
    // The sales table never reports.
    QCOMPARE(import.TableProgress, (QStringList{"[customers] 100/130", "[customers] 100/100"}));
    // The tables are created before the data is copied, so an empty sqlite_master shows that the
    // rollback covers structure as well as rows. An abort still counts as one completion and
    // raises nothing.
    QCOMPARE(Sql(*dest, QStringLiteral("select count(*) from sqlite_master")), QStringLiteral("0"));
    QCOMPARE(import.Completed, 1);
}

    void EveryPostgreSQLTypeArrivesWithItsDeclaredTypeAndStorageClass()
{
    auto dest = OpenMemoryDatabase();
    TImport import(Postgres(), *dest, {"public.kinds"});
    import.Service.Execute();
    // The declared types of the destination's own type mappings.
    QCOMPARE(Sql(*dest, QStringLiteral("select group_concat(name || ' ' || type, ', ') from "
                                       "pragma_table_info('kinds')")),
             QStringLiteral("i2 INTEGER, i4 INTEGER, i8 INTEGER, f4 FLOAT, f8 FLOAT, b BOOLEAN, d DATE, t TIME, "
                            "ts DATETIME, u GUID, n FLOAT, by BLOB, tx TEXT, vc TEXT(40)"));
    // SQLite stores a type per value, so the declared types above do not settle this. Dates and
    // times stay text, the GUID arrives as a blob, and the numeric becomes real.
    QCOMPARE(Sql(*dest,
                 QStringLiteral("select typeof(i2)||' '||typeof(i4)||' '||typeof(i8)||' '||typeof(f4)||' '||typeof(f8)"
                                "||' '||typeof(b)||' '||typeof(d)||' '||typeof(t)||' '||typeof(ts)||' '||typeof(u)||' '"
                                "||typeof(n)||' '||typeof(by)||' '||typeof(tx)||' '||typeof(vc) from kinds")),
             QStringLiteral("integer integer integer real real integer text text text blob real blob text text"));
    // The numeric's exact text becomes the nearest double.
    QCOMPARE(Sql(*dest, QStringLiteral("select n = 123456789012345.6789 from kinds")), QStringLiteral("1"));
}
}
;

QTEST_GUILESS_MAIN(TADOToSQLiteDbTest)
#include "TADOToSQLiteDbTest.moc"
