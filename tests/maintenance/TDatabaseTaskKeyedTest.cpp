// The long-operation runner on a keyed database: the second connection opens with the caller's
// key. A test executable of its own, since the SQLCipher driver is process-wide here.
#include "maintenance/EstimateTestSupport.h"
#include "maintenance/TDatabaseTask.h"
#include "support/TTestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Runs one scenario per data row, first as a vacuum and then as a reindex, so both kinds of task
// must get through a keyed file.
class TDatabaseTaskKeyedTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void OpensTheSecondConnectionWithTheKey_data()
    {
        QTest::addColumn<bool>("vacuum");
        QTest::newRow("vacuum") << true;
        QTest::newRow("reindex") << false;
    }
    void OpensTheSecondConnectionWithTheKey()
    {
        QFETCH(bool, vacuum);
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        // The skip comes before any file is created, so a machine whose library has no encryption
        // reports the row as skipped, not failed.
        if (!cipher.sqlite3drv_supports_encryption())
            QSKIP("libsqlcipher.so.0 offers no keys here");
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("keyed.db"));
        std::unique_ptr<TDLSQLiteDatabase> db = MakeDatabase(fileName, cipher);
        db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArrayLiteral("secret"));
        db->Execute(QStringLiteral("create table t(a integer primary key, b blob); create index t_b on t(b);"));
        db->Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 500)"
                                   " insert into t(b) select randomblob(300) from n"));
        // The inserted rows get keys 1 to 500; dropping the even ones leaves the 250 that the
        // final count expects, and gives VACUUM free pages to reclaim.
        db->Execute(QStringLiteral("delete from t where a % 2 = 0"));

        TDatabaseTask task(*db, vacuum ? VacuumTaskArgs() : ReindexTaskArgs(),
                           std::make_shared<TFakeKeyValueSettings>());
        task.Start();
        QVERIFY(QTest::qWaitFor([&task] { return task.Finished(); }, 20000));
        QVERIFY2(task.Result().ErrorMessage.isEmpty(), qPrintable(task.Result().ErrorMessage));
        QCOMPARE(int(task.Result().Outcome), int(TTaskOutcome::toDone));
        // This check carries the test: a task that cannot open a second connection falls back to
        // the caller's and can still end as done, so the outcome alone would not show that the key
        // was passed on.
        QVERIFY(!task.Borrowed());
        QCOMPARE(db->GetStringValue(QStringLiteral("select count(*) from t")), QStringLiteral("250"));

        // Still keyed: without the key the file does not read.
        std::unique_ptr<TDLSQLiteDatabase> stranger = MakeDatabase(fileName, cipher);
        bool readable = true;
        // Connecting and reading share the try block because SQLCipher may accept the open and
        // report a missing key only at the first read.
        try {
            stranger->SetConnected(true);
            stranger->GetStringValue(QStringLiteral("select count(*) from sqlite_master"));
        } catch (const std::exception &) {
            readable = false;
        }
        QVERIFY(!readable);
    }
};

QTEST_GUILESS_MAIN(TDatabaseTaskKeyedTest)
#include "TDatabaseTaskKeyedTest.moc"
