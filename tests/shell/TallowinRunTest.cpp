#include "foundation/TChildRun.h"
#include "foundation/TTestFiles.h"
#include "support/TTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin::Test;

namespace {

// The program the build made, beside the test tree (src/app/tallowin).
QString AppPath()
{
    return Tallowin::Test::TestBinaryDir() + QStringLiteral("/../src/app/tallowin");
}

QHash<QString, QString> Environment(const QTemporaryDir &home)
{
    return {{QStringLiteral("HOME"), home.path()},
            {QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data"))},
            {QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("common"))},
            {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
            // No secret service: a run must not wait for one.
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus")}};
}

} // namespace

// The program as a person starts it: with no window yet, a run still leaves its settings file.
class TallowinRunTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ARunLeavesTheSettingsFile()
    {
        QTemporaryDir home;
        const TChildRun run = TChildRun::Start(QStringLiteral("-"), Environment(home), AppPath());
        QCOMPARE(run.ExitCode, 0);
        const QByteArray text =
            ReadFile(home.filePath(QStringLiteral("data/Tallowin/Professional 6 - 64bit/Settings/Settings.json")));
        QVERIFY(text.startsWith("{\"Type\":\"TTallowinSettings\",\"Value\":{\"Language\":\"English\","));
        QVERIFY(text.endsWith("}}\r\n"));
        QVERIFY(text.contains("\"ThemeMode\":\"System\""));
    }

    void APortableRunAsksNothingAndKeepsItsSettingsBesideTheProgram()
    {
        QTemporaryDir home;
        QTemporaryDir program;
        const QString copy = program.filePath(QStringLiteral("tallowin"));
        QVERIFY(QFile::copy(AppPath(), copy));
        QFile::setPermissions(copy, QFile::permissions(AppPath()));
        WriteFile(copy + QStringLiteral(".ini"), "[Settings]\nPortable=1\n");
        // An earlier version's settings would be offered (through a modal box) if not portable.
        WriteFile(home.filePath(QStringLiteral("data/Tallowin/Professional 5 - 64bit/Settings/Settings.json")), "{}");
        const TChildRun run = TChildRun::Start(QStringLiteral("-"), Environment(home), copy);
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(QFile::exists(program.filePath(QStringLiteral("Settings/Settings.json"))));
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("data/Tallowin/Professional 6 - 64bit/Settings"))));
    }
};

QTEST_GUILESS_MAIN(TallowinRunTest)
#include "TallowinRunTest.moc"
