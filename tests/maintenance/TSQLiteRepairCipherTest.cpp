// The repair of an encrypted database, on Debian's SQLCipher library in a test process of its own.
#include "RebuildTestSupport.h"
#include "maintenance/TSQLiteRepair.h"
#include "support/RaisedMessage.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Covers both sides of the key: with it the copy comes out encrypted under the same key, and
// without it the run stops before a destination file exists.
class TSQLiteRepairCipherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void GivesAnEncryptedSourceAnEncryptedCopy()
    {
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        // Stops here if the loaded library cannot encrypt, since the checks below would then say
        // nothing about the repair.
        QVERIFY(cipher.sqlite3drv_supports_encryption());
        const QByteArray key("secret key");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("x.db"));
        const QString dest = dir.filePath(QStringLiteral("y.db"));
        {
            // The inner block ends the life of db before the repair opens the same file.
            auto db = MakeDatabase(source, cipher);
            db->CreateDatabase(0, 1024, QStringLiteral("UTF-8"), key);
            // In r the name rowid means the text column, so the real row ID has to be set through
            // _rowid_. It is 7 because a single row that was renumbered would get 1.
            db->Execute(QStringLiteral("create table t(i integer primary key, v text); create index tv on t(v);"
                                       "insert into t(v) values ('one'), ('two'), ('three');"
                                       "create table r(rowid text, v); insert into r(_rowid_, rowid, v) values "
                                       "(7, 'a column called rowid', 1);"));
        }
        TSQLiteRepair repair;
        // This library predates table_xinfo: the column named rowid must still be seen.
        repair.SetPreserveRowID(true);
        TRunLog log;
        repair.Callback = log.Handler();
        repair.SQLiteRepair(cipher, source, dest, key, false);

        QCOMPARE(log.Lines.last(), QStringLiteral("Repair successful!"));
        QCOMPARE(Value(dest, QStringLiteral("select group_concat(v) from (select v from t order by i)"), QString(),
                       cipher, key),
                 QStringLiteral("one,two,three"));
        QCOMPARE(Value(dest, QStringLiteral("pragma integrity_check"), QString(), cipher, key), QStringLiteral("ok"));
        QCOMPARE(
            Value(dest, QStringLiteral("select _rowid_ || ' ' || rowid || ' ' || v from r"), QString(), cipher, key),
            QStringLiteral("7 a column called rowid 1"));
        // An unencrypted SQLite file starts with this text, so its absence shows that the copy was
        // not written in the clear.
        QVERIFY(!FileBytes(dest).startsWith("SQLite format 3"));
        // Neither a missing key nor a wrong one may open the copy. A key that was taken but not
        // used would let both reads through.
        QVERIFY(!RaisedMessage([&] {
                     Value(dest, QStringLiteral("select count(*) from t"), QString(), cipher);
                 }).isEmpty());
        QVERIFY(!RaisedMessage([&] {
                     Value(dest, QStringLiteral("select count(*) from t"), QString(), cipher, QByteArray("wrong"));
                 }).isEmpty());
    }

    void RefusesAnEncryptedSourceWithoutItsKey()
    {
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("x.db"));
        const QString dest = dir.filePath(QStringLiteral("y.db"));
        {
            auto db = MakeDatabase(source, cipher);
            db->CreateDatabase(0, 1024, QStringLiteral("UTF-8"), QByteArray("secret key"));
            db->Execute(QStringLiteral("create table t(v)"));
        }
        TSQLiteRepair repair;
        // The empty array stands for no key. The source has to be read before the destination is
        // created, or the last check would find y.db.
        const QString message = RaisedMessage([&] { repair.SQLiteRepair(cipher, source, dest, QByteArray(), false); });
        QCOMPARE(message, QStringLiteral("file is encrypted or is not a database"));
        QVERIFY(!QFileInfo::exists(dest));
    }
};

QTEST_GUILESS_MAIN(TSQLiteRepairCipherTest)
#include "TSQLiteRepairCipherTest.moc"
