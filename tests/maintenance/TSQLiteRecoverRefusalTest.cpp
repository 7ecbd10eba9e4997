// The recover engine on a library without the recover extension (built once per Debian library,
// each in a test process of its own): it refuses before it touches any file.
#include "RebuildTestSupport.h"
#include "maintenance/TSQLiteRecover.h"
#include "support/RaisedMessage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// These cases load a library that works as SQLite but reports no recover support, then ask the
// engine for a recovery into a new file and for one in place. Both must raise the same message
// before any log line, callback or file appears. The source's bytes are taken before the call and
// compared after it.
class TSQLiteRecoverRefusalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RefusesAtOnceWithoutTheExtension_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("into a new file") << false;
        QTest::newRow("in place") << true;
    }

    void RefusesAtOnceWithoutTheExtension()
    {
        QFETCH(bool, inPlace);
        TSQLite3Driver &driver = Driver(QStringLiteral(TALLOWIN_REFUSING_LIBRARY));
        // Checked apart from the next line, so that a library that failed to load cannot pass for
        // one without recover support.
        QVERIFY(driver.DriverLoaded());
        QVERIFY(!driver.sqlite3drv_supports_recover());
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("x.db"));
        MakeFile(source, QStringLiteral("create table t(v); insert into t values (1);"));
        const QByteArray original = FileBytes(source);

        TSQLiteRecover recover;
        TRunLog log;
        recover.Callback = log.Handler();
        int events = 0;
        recover.BeforeRecover = [&events](TSQLiteRecover *) { ++events; };
        recover.AfterRecover = [&events](TSQLiteRecover *) { ++events; };
        const QString message = RaisedMessage([&] {
            recover.SQLiteRecover(driver, source, dir.filePath(QStringLiteral("y.db")), QByteArray(), inPlace);
        });

        QCOMPARE(message, QStringLiteral("This SQLite library was built without the recover extension."));
        QVERIFY(log.Lines.isEmpty());
        QCOMPARE(events, 0);
        // The listing would also show a y.db or a temporary file beside the source, so it covers
        // both modes.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList(QStringLiteral("x.db")));
        QCOMPARE(FileBytes(source), original);
    }
};

QTEST_GUILESS_MAIN(TSQLiteRecoverRefusalTest)
#include "TSQLiteRecoverRefusalTest.moc"
