// The comparer on Debian's SQLCipher (SQLite 3.15.2) as the process driver: encrypted files on
// either side, and the columns read through table_info, which that library answers for
// table_xinfo's place.

#include "DataCompareCorpus.h"
#include "DataCompareTestSupport.h"
#include "compare/TDataComparer.h"
#include "sqlite/TDLSQLiteDatabase.h"
#include "support/RaisedMessage.h"
#include "support/TTestDatabase.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Asks the list at each call instead of keeping the driver. The calls come from the tests, and so
// after initTestCase has chosen the library.
TSQLite3Driver &CipherDriver()
{
    return *TSQLite3DriverList::Instance().SQLite3Driver();
}

/// A database file built from SQL through SQLCipher, encrypted with the key unless it is empty.
void BuildCipherFile(const QString &fileName, const QString &sql, const QByteArray &key)
{
    auto db = MakeDatabase(fileName, CipherDriver());
    db->CreateDatabase(0, 4096, QStringLiteral("UTF-8"), key);
    // With enforcement off, the SQL may insert a row ahead of the row it references. SQLite keeps
    // this setting per connection and not in the file, so later users of the file are not
    // affected.
    db->Execute(QStringLiteral("pragma foreign_keys = off;") + sql);
    // The file is closed here so that the comparer later opens it afresh, with its own key.
    db->SetConnected(false);
}

/// Every table's counts and columns as one text, for comparing two comparisons.
QString Summary(const TDataComparer &comparer)
{
    // One line per table: 1 row only on the left, none only on the right and 2 different gives "t
    // 1/0/2", then the data, key and fill columns, the skip reason and the number of listed
    // differences. Only that number is compared, not the contents of the differences.
    QStringList lines;
    for (const auto &table : comparer.Tables())
        lines.append(QStringLiteral("%1 %2/%3/%4 [%5] [%6] [%7] %8 listed %9")
                         .arg(table->TableName)
                         .arg(table->OnlyInLeft)
                         .arg(table->OnlyInRight)
                         .arg(table->Different)
                         .arg(table->DataColumns.join(u','), table->KeyColumns.join(u','),
                              table->ColumnsToFill.join(u','), table->SkipReason)
                         .arg(table->Differences.size()));
    return lines.join(u'\n');
}

} // namespace

// Qt Test calls initTestCase once before the other slots, so the whole run uses SQLCipher, for the
// files built here as well as for the comparer. The other tests share nothing else, as each makes
// its own files.
class TDataComparerCipherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UseProcessDriver(QStringLiteral("libsqlcipher.so.0")); }

    void ReadsTheColumnsThroughTableInfo()
    {
        TComparePair pair(
            QStringLiteral("create table t(id integer primary key, a, b); insert into t values (1, 2, 3);"),
            QStringLiteral("create table t(id integer primary key, a); insert into t values (1, 2);"));
        // This library knows no table_xinfo and answers it with no rows.
        auto probe = MakeDatabase(pair.Left, CipherDriver());
        probe->SetConnected(true);
        // Confirms the condition this test rests on: with rows here, the column lists below would
        // say nothing about table_info.
        QCOMPARE(probe->GetRecordSet(QStringLiteral("pragma main.table_xinfo([t])"))->GetRecordCount(), 0);
        probe->SetConnected(false);

        TDataComparer comparer(pair.Left, pair.Right, {}, {});
        comparer.Compare();
        const TTableComparison &table = *FindTable(comparer, QStringLiteral("t"));
        // The data columns follow the left table, so they include the key and also b, which the
        // right table lacks. That makes b a column to fill. Row 1 agrees in id and a, but the
        // left's b = 3 has no counterpart, so it counts as different.
        QCOMPARE(table.DataColumns, QStringList({"id", "a", "b"}));
        QCOMPARE(table.KeyColumns, QStringList({"id"}));
        QCOMPARE(table.ColumnsToFill, QStringList({"b"}));
        QCOMPARE(table.Different, 1);
    }

    void EncryptedFilesGiveTheSameResultsAsPlainOnes_data()
    {
        QTest::addColumn<QByteArray>("leftKey");
        QTest::addColumn<QByteArray>("rightKey");
        QTest::newRow("both encrypted") << QByteArray("left secret") << QByteArray("right secret");
        QTest::newRow("left encrypted") << QByteArray("left secret") << QByteArray();
        QTest::newRow("right encrypted") << QByteArray() << QByteArray("right secret");
    }

    void EncryptedFilesGiveTheSameResultsAsPlainOnes()
    {
        QFETCH(QByteArray, leftKey);
        QFETCH(QByteArray, rightKey);
        for (quint32 seed = 1; seed <= 6; ++seed) {
            const TCorpusPair corpus = CorpusPair(seed);
            // Declared ahead of the comparers and therefore destroyed after them, so its files are
            // removed only when nothing uses them any more.
            QTemporaryDir folder;
            const QString plainLeft = folder.filePath(QStringLiteral("left.db"));
            const QString plainRight = folder.filePath(QStringLiteral("right.db"));
            const QString secretLeft = folder.filePath(QStringLiteral("left-secret.db"));
            const QString secretRight = folder.filePath(QStringLiteral("right-secret.db"));
            BuildCipherFile(plainLeft, corpus.Left, {});
            BuildCipherFile(plainRight, corpus.Right, {});
            BuildCipherFile(secretLeft, corpus.Left, leftKey);
            BuildCipherFile(secretRight, corpus.Right, rightKey);
            // Proves that the key took effect, since two plain files would also give equal
            // summaries. A plain file reports version 3 and an encrypted one 0: the row "left
            // encrypted" expects 0 on the left and 3 on the right.
            QCOMPARE(TDLSQLiteDatabase::SQLiteFileVersion(secretLeft), leftKey.isEmpty() ? 3 : 0);
            QCOMPARE(TDLSQLiteDatabase::SQLiteFileVersion(secretRight), rightKey.isEmpty() ? 3 : 0);

            TDataComparer plain(plainLeft, plainRight, {}, {});
            plain.Compare();
            TDataComparer secret(secretLeft, secretRight, leftKey, rightKey);
            secret.Compare();
            QCOMPARE(Summary(secret), Summary(plain));
            for (const auto &table : secret.Tables())
                QVERIFY2(!table->Skipped, qPrintable(table->SkipReason));
            const QString script = secret.SyncScript();
            QVERIFY(!script.isEmpty());
            // The same text from both pairs means that neither the keys nor the file names find
            // their way into the script.
            QCOMPARE(script, plain.SyncScript());
            // The script of the encrypted pair brings the plain right file to the left's rows.
            const QString remaining = DifferencesAfterScript(plainLeft, plainRight, corpus.Fill, script,
                                                             folder.filePath(QStringLiteral("copy.db")));
            QVERIFY2(remaining.isEmpty(), qPrintable(remaining));
        }
    }

    void RaisesForAWrongKey()
    {
        QTemporaryDir folder;
        const QString left = folder.filePath(QStringLiteral("left.db"));
        const QString right = folder.filePath(QStringLiteral("right.db"));
        BuildCipherFile(left, QStringLiteral("create table t(x);"), QByteArray("good"));
        BuildCipherFile(right, QStringLiteral("create table t(x);"), QByteArray("good"));
        // The left key is correct, so the error can come only from the file on the right.
        TDataComparer comparer(left, right, QByteArray("good"), QByteArray("bad"));
        QVERIFY(!RaisedMessage([&comparer] { comparer.Compare(); }).isEmpty());
        // A Compare that fails must not leave its connection behind.
        QVERIFY(comparer.Database() == nullptr);
    }
};

QTEST_GUILESS_MAIN(TDataComparerCipherTest)
#include "TDataComparerCipherTest.moc"
