// The backup's refusal of an encrypted database, on the cipher library (the driver is
// process-wide, hence an executable of its own).
#include "TFakeBackupView.h"
#include "maintenance/TDatabaseBackup.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

class TDatabaseBackupCipherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RefusesAnEncryptedDatabaseBeforeTheOverwriteQuestion()
    {
        // Loads the cipher library as the driver that the database below is made with.
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        QTemporaryDir dir;
        auto db = MakeDatabase(dir.filePath("secret.db"), cipher);
        db->CreateDatabase(0, 1024, QStringLiteral("UTF-8"), QByteArray("secret key"));
        db->Execute(QStringLiteral("create table t(x); insert into t values (1);"));
        const QString target = dir.filePath("existing.db");
        {
            // The block closes the file, so its bytes are on disk before the backup looks at the
            // target.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's file");
        }
        TFakeBackupView view;
        // A yes to the overwrite question would let the copy go on, so the file's survival cannot
        // be owed to the answer.
        view.Answer = true;
        view.Name = target;
        TDatabaseBackup backup(*db, view);
        backup.Show();
        backup.Start();
        QCOMPARE(view.Notices, QStringList{"Cannot backup encrypted database."});
        QCOMPARE(view.Kinds.first(), IBackupView::TNotice::Warning);
        // No question and no progress text: the refusal has to come before both, or the user would
        // be asked to give up a file for a backup that cannot be made.
        QVERIFY(view.Questions.isEmpty());
        QVERIFY(view.Texts.isEmpty());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's file"));
    }
};

QTEST_GUILESS_MAIN(TDatabaseBackupCipherTest)
#include "TDatabaseBackupCipherTest.moc"
