// The data migration framework: the registry of service classes and its lookups, the skip
// bookkeeping and its summary, the object option's clone, and the destination frame on real
// SQLite files (foreign keys, the run's savepoint, aborts and hidden errors).
#include "transfer/TDataMigrationService.h"

#include "schema/TSQLiteTableInfo.h"
#include "support/TTestDatabase.h"
#include "transfer/DataMigrationRegistration.h"
#include "transfer/TBaseDatabaseToSQLite.h"
#include "transfer/TSQLiteToSQLiteScript.h"
#include "transfer/TransferTestSupport.h"

#include <QBuffer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A connection class of another kind than SQLite, for the lookups only (never created).
class TOtherConnection : public TBaseDatabase
{
    Q_OBJECT
public:
    using TBaseDatabase::TBaseDatabase;
};

/// A second service for exactly the pair of the SQLite-to-SQLite transfer.
class TSecondSQLiteService : public TSQLiteToSQLiteDb
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta-object, which QMetaObject::newInstance needs.
    // The tests register this class but never create one.
    Q_INVOKABLE explicit TSecondSQLiteService(QObject *parent = nullptr) : TSQLiteToSQLiteDb(parent) {}
};

// One row in each table, and table a comes before b. The tests below lean on that order: objects 0
// and 1 of the model are a and b, and the appearance of b in a destination tells an abort handler
// that a is already there.
const QString TwoTables = QStringLiteral("create table a(id integer primary key, x);"
                                         "insert into a values(1, 'one');"
                                         "create table b(id integer primary key, y);"
                                         "insert into b values(1, 'uno');");

} // namespace

// The process-wide registry is filled once and then only read, while fixtures, services and local
// registries are built anew inside each slot. A slot that registered something in the shared
// registry would break the fixed count and positions checked below.
class TDataMigrationServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the others. The lookups and the order test read
    // TDataMigrationRegistry::Instance() and would find it unfilled without this call.
    void initTestCase() { RegisterDataMigrationServices(); }

    void FindsTheServiceOfAPair_data()
    {
        QTest::addColumn<const QMetaObject *>("source");
        QTest::addColumn<const QMetaObject *>("dest");
        QTest::addColumn<QString>("service");
        QTest::addColumn<int>("distance");
        const QMetaObject *sqlite = &TDLSQLiteDatabase::staticMetaObject;
        // The service column is a QString although literals are streamed in, because QTestData
        // turns a const char pointer into a QString. Class names carry their namespace, as
        // className() returns them.
        QTest::newRow("sqlite to sqlite") << sqlite << sqlite << "Tallowin::TSQLiteToSQLiteDb" << 0;
        // There is no exact match here. TOtherConnection lies one inheritance step below
        // TBaseDatabase, so the general service is found at distance 1 instead of 0.
        QTest::newRow("other connection to sqlite")
            << &TOtherConnection::staticMetaObject << sqlite << "Tallowin::TBaseDatabaseToSQLite" << 1;
        // A stream is no source for the registered services, and a miss is written as an empty
        // name with distance -1.
        QTest::newRow("stream to sqlite") << &QBuffer::staticMetaObject << sqlite << "" << -1;
        QTest::newRow("sqlite to stream")
            << sqlite << &QIODevice::staticMetaObject << "Tallowin::TSQLiteToSQLiteScript" << 0;
        // QBuffer derives directly from QIODevice, so the script service that fits a plain
        // QIODevice at distance 0 fits here at distance 1.
        QTest::newRow("sqlite to buffer")
            << sqlite << &QBuffer::staticMetaObject << "Tallowin::TSQLiteToSQLiteScript" << 1;
        // The casts give the nulls the declared type of the columns, which Qt Test compares with
        // the type of each streamed value.
        QTest::newRow("nothing") << static_cast<const QMetaObject *>(nullptr)
                                 << static_cast<const QMetaObject *>(nullptr) << "" << -1;
    }
    void FindsTheServiceOfAPair()
    {
        QFETCH(const QMetaObject *, source);
        QFETCH(const QMetaObject *, dest);
        QFETCH(QString, service);
        QFETCH(int, distance);
        const TDataMigrationServiceFit fit = FindDataMigrationService(source, dest);
        // A miss leaves Service null, so it must be tested before its class is read. Mapping it to
        // an empty string lets one comparison serve hits and misses.
        QCOMPARE(fit.Service ? QString::fromLatin1(fit.Service->ServiceClass->className()) : QString(), service);
        QCOMPARE(fit.Distance, distance);
    }

    void RegistersTheServicesInOrder()
    {
        const TDataMigrationRegistry &registry = TDataMigrationRegistry::Instance();
        QCOMPARE(registry.Count(), 4);
        QCOMPARE(registry.Item(0).ServiceClass, &TDataMigrationService::staticMetaObject);
        QCOMPARE(registry.Item(1).ServiceClass, &TSQLiteToSQLiteDb::staticMetaObject);
        QCOMPARE(registry.Item(2).ServiceClass, &TBaseDatabaseToSQLite::staticMetaObject);
        QCOMPARE(registry.Item(3).ServiceClass, &TSQLiteToSQLiteScript::staticMetaObject);
        // The base is registered but fits nothing.
        QVERIFY(registry.Item(0).SourceClass == nullptr && registry.Item(0).DestClass == nullptr);
        // Create hands over ownership in a unique_ptr of the base type, and the cast proves that
        // the object has the registered class and is not merely a base service.
        std::unique_ptr<TDataMigrationService> made = registry.Item(1).Create();
        QVERIFY(qobject_cast<TSQLiteToSQLiteDb *>(made.get()) != nullptr);
    }

    void IgnoresTheSameClassAndRefusesASecondClassForOnePair()
    {
        // A local registry keeps these registrations out of the shared instance, whose count of 4
        // is checked elsewhere.
        TDataMigrationRegistry registry;
        registry.Register(TDataMigrationServiceClass::Of<TSQLiteToSQLiteDb>());
        // Registering the identical class again is accepted silently and adds no entry, so the
        // count stays at 1.
        registry.Register(TDataMigrationServiceClass::Of<TSQLiteToSQLiteDb>());
        QCOMPARE(registry.Count(), 1);
        try {
            registry.Register(TDataMigrationServiceClass::Of<TSecondSQLiteService>());
            QFAIL("a second class for the same pair was accepted");
        } catch (const ECustomException &error) {
            QCOMPARE(error.Message(), QStringLiteral("Data migration Service already registered"));
        }
        // The refused class must leave nothing behind: the exception comes with the registry still
        // at one entry.
        QCOMPARE(registry.Count(), 1);
    }

    // The distance is the number of inheritance steps from the first class up to the second. The
    // direction matters: QBuffer to QIODevice is 1, the reverse is -1, and a null ancestor also
    // gives -1.
    void MeasuresClassDistances()
    {
        QCOMPARE(ClassDistance(&TDLSQLiteDatabase::staticMetaObject, &TDLSQLiteDatabase::staticMetaObject), 0);
        QCOMPARE(ClassDistance(&TDLSQLiteDatabase::staticMetaObject, &TBaseDatabase::staticMetaObject), 1);
        QCOMPARE(ClassDistance(&QBuffer::staticMetaObject, &QIODevice::staticMetaObject), 1);
        QCOMPARE(ClassDistance(&QIODevice::staticMetaObject, &QBuffer::staticMetaObject), -1);
        QCOMPARE(ClassDistance(&QBuffer::staticMetaObject, nullptr), -1);
    }

    void KeepsEachSkippedNameOnceAndSummarisesThem()
    {
        TDataMigrationService service;
        QStringList log;
        service.OnLog = [&log](TDataMigrationService *, const QString &msg) { log << msg; };
        // Three objects give the valid indexes 0 to 2, which matters for index 7 below.
        service.ResetSkipped(3);
        // With ContinueOnError off the handler returns false, meaning the caller has to stop, and
        // neither the log nor the skip flags change.
        QVERIFY(!service.HandleObjectError(1, QStringLiteral("t1"), QStringLiteral("boom")));
        QVERIFY(log.isEmpty());
        QVERIFY(!service.IsSkipped(1));

        service.Options()->SetContinueOnError(true);
        QVERIFY(service.HandleObjectError(1, QStringLiteral("t1"), QStringLiteral("first")));
        // A second error on the same object is logged again with its own message, but the name t1
        // is not added twice.
        QVERIFY(service.HandleObjectError(1, QStringLiteral("t1"), QStringLiteral("second")));
        // Index 7 lies outside the three objects, so no flag is set and IsSkipped(7) stays false,
        // yet the name still counts for the summary.
        service.MarkSkipped(7, QStringLiteral("v2"));
        QVERIFY(service.IsSkipped(1));
        QVERIFY(!service.IsSkipped(0));
        QVERIFY(!service.IsSkipped(7));
        QVERIFY(!service.IsSkipped(-1));
        // Three reports give two names, t1 and v2.
        QCOMPARE(service.SkippedCount(), 2);
        // The summary adds two entries, an empty line and the sentence, to the two error lines
        // already logged.
        service.LogSkippedSummary();
        QCOMPARE(log, QStringList({QStringLiteral("Skipped t1: first"), QStringLiteral("Skipped t1: second"), QString(),
                                   QStringLiteral("2 object(s) skipped after errors: t1, v2")}));

        // Resetting drops the gathered names, so a summary afterwards logs nothing at all, not
        // even the empty line.
        service.ResetSkipped(1);
        QCOMPARE(service.SkippedCount(), 0);
        log.clear();
        service.LogSkippedSummary();
        QVERIFY(log.isEmpty());
    }

    void ClonesTheSourceOfAnObjectOption()
    {
        TTransferFixture fixture(TwoTables);
        QObject *tableA = fixture.Model.UserTables()->Objects().at(0);
        QObject *tableB = fixture.Model.UserTables()->Objects().at(1);
        TObjectOption option;
        QVERIFY(option.IncludeStructure() && option.IncludeData());
        option.SetSource(tableA);
        QObject *firstClone = option.Dest();
        QVERIFY(firstClone != nullptr && firstClone != tableA);
        QCOMPARE(MigrationObjectName(firstClone), QStringLiteral("a"));
        // Setting the source it already has must keep the existing clone, so that pointers to it
        // and changes made to it survive. Only a different source, as tableB below, brings a new
        // clone.
        option.SetSource(tableA);
        QCOMPARE(option.Dest(), firstClone);
        option.SetSource(tableB);
        QCOMPARE(MigrationObjectName(option.Dest()), QStringLiteral("b"));
        // A null source clears the clone as well, so Dest never describes a source that is gone.
        option.SetSource(nullptr);
        QVERIFY(option.Dest() == nullptr);
        // An option is not a schema object with a name, and here the function gives the class name
        // instead.
        QCOMPARE(MigrationObjectName(&option), QStringLiteral("Tallowin::TObjectOption"));
    }

    void RefusesASourceOrDestinationOfTheWrongClass()
    {
        TTransferFixture fixture(TwoTables);
        QBuffer buffer;
        // An object of an unfit class is ignored without an error, and the database set by the
        // fixture stays in place. The same holds for the source.
        fixture.Service.SetDest(&buffer);
        QCOMPARE(fixture.Service.Dest(), static_cast<QObject *>(fixture.Dest.get()));
        fixture.Service.SetSource(&buffer);
        QCOMPARE(fixture.Service.Source(), static_cast<QObject *>(fixture.Source.get()));
    }

    // --- the destination frame ---

    void IssuesNoPragmaWhenForeignKeysAreOff()
    {
        TTransferFixture fixture(TwoTables);
        fixture.Dest->Execute(QStringLiteral("pragma foreign_keys = off"));
        QCOMPARE(fixture.Run(), QString());
        QVERIFY(fixture.DestStatementsWith(QStringLiteral("foreign_keys")).filter(QStringLiteral("=")).isEmpty());
        QCOMPARE(fixture.DestRows(QStringLiteral("select x from a")), QStringList{QStringLiteral("one")});
        QCOMPARE(fixture.Completed, 1);
    }

    void RefusesAnOpenTransactionWhileForeignKeysAreOn()
    {
        TTransferFixture fixture(TwoTables);
        fixture.Dest->Execute(QStringLiteral("pragma foreign_keys = on"));
        // SQLite ignores a change of foreign_keys while a transaction is open, so the run could
        // not switch enforcement off here and has to refuse before it touches anything.
        fixture.Dest->Execute(QStringLiteral("begin; create table mine(z);"));
        const QString message = QStringLiteral("Active transaction on destination database, transfer aborted");
        QCOMPARE(fixture.Run(), message);
        QCOMPARE(fixture.Errors, QStringList{message});
        QCOMPARE(fixture.Completed, 0);
        // Nothing but reading pragmas ran.
        for (const QString &sql : fixture.DestStatements)
            QVERIFY2(sql.startsWith(QLatin1String("pragma "), Qt::CaseInsensitive) && !sql.contains(u'='),
                     qPrintable(sql));
        QVERIFY(!fixture.DestStatements.filter(QStringLiteral("foreign_keys")).isEmpty());
        // The transaction belongs to the caller: the refused run neither commits it nor rolls it
        // back, and its table mine is still the single object.
        QVERIFY(fixture.Dest->GetInTransaction());
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from sqlite_master")), QStringList{"1"});
    }

    void SwitchesForeignKeysOffForTheRunAndOnAfterIt_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("error") << true;
    }
    void SwitchesForeignKeysOffForTheRunAndOnAfterIt()
    {
        QFETCH(bool, fail);
        // In the failing case the destination already holds a table b, so creating b collides in
        // the middle of the run, after enforcement was switched off.
        TTransferFixture fixture(TwoTables, fail ? QStringLiteral("create table b(id)") : QString());
        fixture.Dest->Execute(QStringLiteral("pragma foreign_keys = on"));
        QStringList during;
        fixture.Service.OnLog = [&](TDataMigrationService *, const QString &) {
            // The log handler is used as a probe into the running transfer, asking the destination
            // for its setting at each message.
            during << fixture.Dest->GetStringValue(QStringLiteral("pragma foreign_keys"));
        };
        const QString error = fixture.Run();
        QCOMPARE(error.isEmpty(), !fail);
        // Without this check a run that logged nothing would pass the next line with an empty
        // list.
        QVERIFY(!during.isEmpty());
        QCOMPARE(during.filter(QStringLiteral("1")), QStringList());
        QCOMPARE(fixture.Dest->GetStringValue(QStringLiteral("pragma foreign_keys")), QStringLiteral("1"));
        // One statement switches off and one switches on again, in the failing case too. The
        // probe's own queries hold no equals sign and are not counted.
        QCOMPARE(fixture.DestStatementsWith(QStringLiteral("foreign_keys =")).size(), 2);
    }

    void AbortInsideAnOpenTransactionRollsBackToTheSavepointOnly()
    {
        TTransferFixture fixture(TwoTables);
        // With enforcement off there is nothing to switch, so the open transaction begun next is
        // accepted.
        fixture.Dest->Execute(QStringLiteral("pragma foreign_keys = off"));
        fixture.Dest->Execute(QStringLiteral("begin; create table mine(z); insert into mine values(1);"));
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            // The abort is asked for once b exists, which means that both tables have been created
            // and there is work to undo.
            aborted = fixture.DestRows(QStringLiteral("select count(*) from sqlite_master where name = 'b'")) ==
                      QStringList{"1"};
        };
        QCOMPARE(fixture.Run(), QString());
        // An aborted run raises no error and still reports completion once.
        QCOMPARE(fixture.Completed, 1);
        QVERIFY(!fixture.DestStatementsWith(QStringLiteral("rollback to tallowin_data_transfer")).isEmpty());
        QVERIFY(fixture.Dest->GetInTransaction());
        QCOMPARE(fixture.DestRows(QStringLiteral("select name from sqlite_master order by name")),
                 QStringList{QStringLiteral("mine")});
        // Committing the caller's transaction shows that the rollback stopped at the savepoint:
        // the row put into mine before the run is kept, while a and b are gone.
        fixture.Dest->Execute(QStringLiteral("commit"));
        QCOMPARE(fixture.DestRows(QStringLiteral("select z from mine")), QStringList{"1"});
    }

    void WithoutTransactionTheObjectsDoneSoFarStay()
    {
        TTransferFixture fixture(TwoTables);
        // No savepoint means nothing to roll back to, so an abort leaves the tables created up to
        // that moment.
        fixture.Options().SetUseTransaction(false);
        fixture.Service.OnCheckAbort = [&](TDataMigrationService *, bool &aborted) {
            aborted = !fixture.DestRows(QStringLiteral("select name from sqlite_master where name = 'b'")).isEmpty();
        };
        QCOMPARE(fixture.Run(), QString());
        QVERIFY(fixture.DestStatementsWith(QStringLiteral("savepoint")).isEmpty());
        QCOMPARE(fixture.DestRows(QStringLiteral("select name from sqlite_master order by name")),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        // The abort came before the rows.
        QCOMPARE(fixture.DestRows(QStringLiteral("select count(*) from a")), QStringList{"0"});
    }

    void HiddenErrorsRaiseNothing()
    {
        // The destination already has a table a, so the first create statement of the run fails.
        TTransferFixture fixture(TwoTables, QStringLiteral("create table a(id)"));
        fixture.Options().SetHideExceptions(true);
        // Run gives back an empty text because nothing was raised. The error is still reported
        // once, and completion is not, so callers that hide exceptions must look at those reports.
        QCOMPARE(fixture.Run(), QString());
        QCOMPARE(fixture.Errors.size(), 1);
        QVERIFY2(fixture.Errors.first().contains(QLatin1String("already exists")), qPrintable(fixture.Errors.first()));
        QCOMPARE(fixture.Completed, 0);
        QCOMPARE(fixture.DestRows(QStringLiteral("select name from sqlite_master")), QStringList{"a"});
    }
};

// The tests need no GUI, so this main sets up a QCoreApplication only. The moc output is included
// below because classes with Q_OBJECT are declared in this source file.
QTEST_GUILESS_MAIN(TDataMigrationServiceTest)
#include "TDataMigrationServiceTest.moc"
