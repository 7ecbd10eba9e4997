// The extended connection's workers on an encrypted file, with SQLCipher as the driver (a test
// executable of its own: every connection of the process uses the one driver it is given here).
#include "SQLiteTestLibraries.h"
#include "foundation/TThreadQueue.h"
#include "sqlite/TDLSQLiteDatabaseExt.h"
#include "sqlite/TQueryQueue.h"
#include "support/TTestDatabase.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

std::vector<QPointer<QThread>> Workers(const TDLSQLiteDatabaseExt &db)
{
    std::vector<QPointer<QThread>> workers;
    for (TQueryQueue *queue : db.QueryQueues())
        workers.emplace_back(queue);
    return workers;
}

int Alive(const std::vector<QPointer<QThread>> &workers)
{
    return int(std::count_if(workers.begin(), workers.end(), [](const QPointer<QThread> &p) { return !p.isNull(); }));
}

/// The count of t as a worker reads it; invalid when the worker could not read the file.
QVariant CountOnAWorker(TDLSQLiteDatabaseExt &db)
{
    bool finished = false;
    QVariant result(QStringLiteral("not run"));
    auto task = std::make_unique<TQueryTask>(QStringLiteral("select count(*) from t"), [&](TThreadTask &sender) {
        finished = true;
        result = static_cast<TQueryTask &>(sender).Result();
    });
    if (db.RunAsyncTask(std::move(task)))
        return QStringLiteral("handed back");
    if (!QTest::qWaitFor([&finished] { return finished; }, 5000))
        return QStringLiteral("timed out");
    return result;
}

} // namespace

class TDLSQLiteDatabaseExtCipherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void WorkersReadTheEncryptedFileAndRestartOnlyForOtherKeyBytes()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("secret.db"));
        const QByteArray key("correct horse");
        {
            auto db = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &Driver(DebianSQLCipher()));
            db->SetFileName(file);
            db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), key);
            db->Execute(QStringLiteral("create table t(a); insert into t values (1), (2), (3);"));
        }
        TDLSQLiteDatabaseExt db(nullptr, &Driver(DebianSQLCipher()));
        db.SetFileName(file);
        db.SetEncryptionKeys(QStringLiteral("main"), key);
        db.Open();
        QCOMPARE(CountOnAWorker(db), QVariant(qint64(3)));

        const auto first = Workers(db);
        QCOMPARE(Alive(first), 4);
        db.SetEncryptionKeys(QStringLiteral("main"), QByteArray("correct horse"));
        QCOMPARE(Alive(first), 4);
        QCOMPARE(Workers(db).size(), std::size_t(4));

        db.SetEncryptionKeys(QStringLiteral("main"), QByteArray("battery staple"));
        QCOMPARE(Alive(first), 0);
        const auto second = Workers(db);
        QCOMPARE(Alive(second), 4);
        // The new workers open the file with the new key.
        QCOMPARE(CountOnAWorker(db), QVariant(qint64(3)));
    }

    void WorkersOfANewFileReadItAndAWorkerWithoutTheKeyLeavesNull()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("secret.db"));
        {
            auto db = std::make_unique<TDLSQLiteDatabaseExt>(nullptr, &Driver(DebianSQLCipher()));
            db->SetFileName(file);
            db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), QByteArray("k1"));
            db->Execute(QStringLiteral("create table t(a); insert into t values (1);"));
            // The workers of a new file start with its first task, keyed as the file is.
            QVERIFY(db->QueryQueues().empty());
            QCOMPARE(CountOnAWorker(*db), QVariant(qint64(1)));
            QCOMPARE(db->QueryQueues().size(), std::size_t(4));
            // A worker that opens the file without its key cannot read it: its tasks leave Null.
            TQueryQueue plain(&Driver(DebianSQLCipher()), QByteArray(), file);
            plain.start();
            bool finished = false;
            QVariant result(QStringLiteral("not run"));
            auto task =
                std::make_unique<TQueryTask>(QStringLiteral("select count(*) from t"), [&](TThreadTask &sender) {
                    finished = true;
                    result = static_cast<TQueryTask &>(sender).Result();
                });
            plain.AddTask(std::move(task));
            QVERIFY(QTest::qWaitFor([&finished] { return finished; }, 5000));
            QCOMPARE(result, QVariant());
        }
    }
};

QTEST_GUILESS_MAIN(TDLSQLiteDatabaseExtCipherTest)
#include "TDLSQLiteDatabaseExtCipherTest.moc"
