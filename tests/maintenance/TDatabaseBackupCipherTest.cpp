// The backup's refusal of an encrypted database, on the cipher library (the driver is
// process-wide, hence an executable of its own).
#include "maintenance/TDatabaseBackup.h"
#include "support/TTestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

class TAnsweringView : public IBackupView
{
public:
    QString FileName() const override { return Name; }
    void SetFileName(const QString &value) override { Name = value; }
    QString InitialDir() const override { return QString(); }
    void SetStartEnabled(bool) override {}
    void SetStartCaption(const QString &) override {}
    void SetCloseEnabled(bool) override {}
    void SetBusy(bool) override {}
    void SetProgress(int, int) override {}
    void SetProgressText(const QString &value) override { Texts.append(value); }
    void ProcessEvents() override {}
    bool AskYesNo(const QString &text) override
    {
        Questions.append(text);
        return true;
    }
    void Notify(TNotice kind, const QString &text) override
    {
        Notices.append(text);
        Kinds.append(kind);
    }

    QString Name;
    QStringList Texts, Questions, Notices;
    QList<TNotice> Kinds;
};

} // namespace

class TDatabaseBackupCipherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RefusesAnEncryptedDatabaseBeforeTheOverwriteQuestion()
    {
        TSQLite3Driver &cipher = Driver(QStringLiteral("libsqlcipher.so.0"));
        QTemporaryDir dir;
        auto db = MakeDatabase(dir.filePath("secret.db"), cipher);
        db->CreateDatabase(0, 1024, QStringLiteral("UTF-8"), QByteArray("secret key"));
        db->Execute(QStringLiteral("create table t(x); insert into t values (1);"));
        const QString target = dir.filePath("existing.db");
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("the user's file");
        }
        TAnsweringView view;
        view.Name = target;
        TDatabaseBackup backup(*db, view);
        backup.Show();
        backup.Start();
        QCOMPARE(view.Notices, QStringList{"Cannot backup encrypted database."});
        QCOMPARE(view.Kinds.first(), IBackupView::TNotice::Warning);
        QVERIFY(view.Questions.isEmpty());
        QVERIFY(view.Texts.isEmpty());
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the user's file"));
    }
};

QTEST_GUILESS_MAIN(TDatabaseBackupCipherTest)
#include "TDatabaseBackupCipherTest.moc"
