// The database checks on keyed files: the check connection opens the main file and attaches the
// other with their keys. A test executable of its own, since the SQLCipher driver is process-wide.
#include "maintenance/EstimateTestSupport.h"
#include "maintenance/TDatabaseCheckRun.h"
#include "support/TTestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TDatabaseCheckRunKeyedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ChecksKeyedFilesOnAConnectionOfItsOwn()
    {
        // The keys used below need this library, so it is loaded before any database is made.
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        // The library may be present but built without encryption; the test is then skipped
        // instead of failing.
        if (!cipher.sqlite3drv_supports_encryption())
            QSKIP("libsqlcipher.so.0 offers no keys here");
        QTemporaryDir folder;
        const QString mainFile = folder.filePath(QStringLiteral("main.db"));
        // The block closes this connection, so the file is finished before the main database
        // attaches it.
        const QString otherFile = folder.filePath(QStringLiteral("other.db"));
        {
            std::unique_ptr<TDLSQLiteDatabase> other = MakeDatabase(otherFile, cipher);
            other->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArrayLiteral("other secret"));
            // With enforcement off, row 4 can point at parent 9, which does not exist. It is the
            // one fault the checks are to find.
            other->Execute(QStringLiteral("pragma foreign_keys = off; create table p(id integer primary key);"
                                          "create table c(id integer primary key, p_id references p(id));"
                                          "insert into c values(4, 9);"));
        }
        std::unique_ptr<TDLSQLiteDatabase> db = MakeDatabase(mainFile, cipher);
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArrayLiteral("main secret"));
        db->Execute(QStringLiteral("create table t(a integer primary key, b text);"
                                   "insert into t values(1, 'x');"));
        db->Attach(otherFile, QStringLiteral("other"), QByteArrayLiteral("other secret"));
        // Recorded as the connection knows it (the same key again leaves the file as it is).
        db->SetEncryptionKeys(QStringLiteral("other"), QByteArrayLiteral("other secret"));
        db->RefreshDatabases();

        TDatabaseCheckRun run(*db, std::make_shared<TFakeKeyValueSettings>());
        QList<TCheckMessage> rows;
        run.OnResult = [&rows](const TCheckMessage &message) { rows.append(message); };
        run.Start({});
        // The run opened both files itself, and for that it needs the keys and not just the file
        // names.
        QVERIFY(!run.Borrowed());
        QVERIFY(QTest::qWaitFor([&run] { return !run.Running(); }, 20000));
        QCOMPARE(run.Schemas().size(), size_t(2));
        // Index 0 is the main database and index 1 the attached one, whose key was taken over from
        // the caller's connection.
        QCOMPARE(run.Schemas()[1].Key, QByteArrayLiteral("other secret"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().Check, QStringLiteral("Foreign keys"));
        QCOMPARE(rows.first().ObjectName, QStringLiteral("[other].[c]"));
        QCOMPARE(rows.first().Detail, QStringLiteral("Row 4 references a missing row in \"p\""));
        // One line for the start of the integrity check and one for its end. A third would mean
        // that it reported something, as a file read with the wrong key would.
        QVERIFY(run.Log().Lines().filter(QStringLiteral("Integrity")).size() == 2);
        // The caller's connection still reads both files.
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from other.c")), QStringLiteral("1"));
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(TDatabaseCheckRunKeyedTest)
#include "TDatabaseCheckRunKeyedTest.moc"
