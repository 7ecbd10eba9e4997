// What follows an export: nothing unless the setting asks, the default application looked up
// in the mimeapps.list files, and the file manager's ShowItems over D-Bus, answered by a
// stand-in service (this executable started again) on a private session bus.
#include "transfer/views/OpenExportedFile.h"

#include "transfer/views/TextTransferTestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Checks what happens to a file once an export has written it. The executable plays two parts:
// main looks at the variable below and either runs the test class or becomes a D-Bus service that
// writes down what it is asked to show. The plain tests use recording services, built anew by init
// and torn down by cleanup, and look at which names reached the opener. The file manager tests
// need a bus of their own, and one of them starts this program a second time, waits for its bus
// name and reads the record back.
const char *StandInVariable = "TALLOWIN_STAND_IN_FILE_MANAGER";

/// org.freedesktop.FileManager1 as far as the test needs it: ShowItems writes its addresses to
/// the record file, one a line.
class TStandInFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    explicit TStandInFileManager(QString record) : FRecord(std::move(record)) {}

public Q_SLOTS:
    // The slot's name and its two parameters form the D-Bus method that callers see, so startupId
    // has to stay although it is not used. WriteBytes truncates, so the record holds the last call
    // only.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        WriteBytes(FRecord, uris.join(u'\n').toUtf8());
    }

private:
    QString FRecord;
};

int RunStandIn(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The variable is both the switch that main tests and the path of the record file.
    TStandInFileManager manager(qEnvironmentVariable(StandInVariable));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name: the test waits for the name, and once it appears
    // the object can already answer.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1")))
        return 3;
    return app.exec();
}

} // namespace

class OpenExportedFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { FServices = std::make_unique<TTextDialogServices>(); }
    void cleanup() { FServices.reset(); }

    void OpensOnlyAnExistingFileWhileTheSettingIsOn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("opened");
        QTest::newRow("written, setting on") << "out.csv" << true << true;
        QTest::newRow("written, setting off") << "out.csv" << false << false;
        QTest::newRow("missing") << "missing.csv" << true << false;
        QTest::newRow("no name") << "" << true << false;
    }
    void OpensOnlyAnExistingFileWhileTheSettingIsOn()
    {
        QFETCH(QString, name);
        QFETCH(bool, setting);
        QFETCH(bool, opened);
        QTemporaryDir folder;
        WriteBytes(folder.filePath(QStringLiteral("out.csv")), "a\r\n");
        FServices->Settings->SetOpenExportedFile(setting);
        // filePath with an empty name would give the folder itself, which exists, so the empty
        // name is passed on unchanged.
        const QString fileName = name.isEmpty() ? name : folder.filePath(name);
        OpenExportedFile(fileName);
        QCOMPARE(FServices->Opened, opened ? QStringList{fileName} : QStringList());
    }

    void WithoutSettingsNothingIsOpened()
    {
        QTemporaryDir folder;
        WriteBytes(folder.filePath(QStringLiteral("out.csv")), "a\r\n");
        // The settings installed by init have OpenExportedFile on by default, so an empty list
        // here comes from the missing service and not from a setting that is off.
        UseTestService<IKeyValueSettings>(nullptr);
        OpenExportedFile(folder.filePath(QStringLiteral("out.csv")));
        QVERIFY(FServices->Opened.isEmpty());
    }

    void TheDefaultApplicationComesFromTheMimeappsLists()
    {
        // The test's XDG folders are temporary ones of its own.
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString data = qEnvironmentVariable("XDG_DATA_HOME");
        QVERIFY(!config.isEmpty() && !data.isEmpty());
        QDir().mkpath(config);
        QDir().mkpath(data + QStringLiteral("/applications"));
        // text/csv must skip added.desktop, which is only an added association, and take the first
        // of the two defaults. The list in the config folder also wins over later.desktop in the
        // data folder, while application/json is found only there.
        WriteBytes(config + QStringLiteral("/mimeapps.list"),
                   "[Added Associations]\ntext/csv=added.desktop;\n\n[Default Applications]\n"
                   "text/csv=sheets.desktop;editor.desktop;\n");
        WriteBytes(data + QStringLiteral("/applications/mimeapps.list"),
                   "[Default Applications]\napplication/json=viewer.desktop\ntext/csv=later.desktop\n");
        QCOMPARE(DefaultApplicationForMimeType(QStringLiteral("text/csv")), QStringLiteral("sheets.desktop"));
        QCOMPARE(DefaultApplicationForMimeType(QStringLiteral("application/json")), QStringLiteral("viewer.desktop"));
        QCOMPARE(DefaultApplicationForMimeType(QStringLiteral("text/tab-separated-values")), QString());
        QFile::remove(config + QStringLiteral("/mimeapps.list"));
        QFile::remove(data + QStringLiteral("/applications/mimeapps.list"));
    }

    void AFileWithoutApplicationIsShownInTheFileManager()
    {
        if (qEnvironmentVariableIsEmpty("TALLOWIN_FILE_MANAGER_TEST"))
            QSKIP("runs on the private bus of its own CTest entry");
        QTemporaryDir folder;
        const QString fileName = folder.filePath(QStringLiteral("rows.unknownexport"));
        WriteBytes(fileName, "a\r\n");
        const QString record = folder.filePath(QStringLiteral("shown.txt"));
        QProcess standIn;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable goes into the child's environment only, so this process remains the test.
        environment.insert(QString::fromLatin1(StandInVariable), record);
        standIn.setProcessEnvironment(environment);
        standIn.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(standIn.waitForStarted());
        const auto stop = qScopeGuard([&standIn] {
            standIn.kill();
            standIn.waitForFinished();
        });
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QVERIFY(bus);
        // A started process has not necessarily claimed its name yet, hence the second wait.
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QStringLiteral("org.freedesktop.FileManager1")), 10000);
        DesktopOpenExportedFile(fileName);
        QCOMPARE(QString::fromUtf8(ReadBytes(record)), QUrl::fromLocalFile(fileName).toString());
    }

    void WithoutAFileManagerShowItemsReportsFailure()
    {
        if (qEnvironmentVariableIsEmpty("TALLOWIN_FILE_MANAGER_TEST"))
            QSKIP("runs on the private bus of its own CTest entry");
        QTemporaryDir folder;
        WriteBytes(folder.filePath(QStringLiteral("rows.unknownexport")), "a\r\n");
        QVERIFY(!ShowInFileManager(folder.filePath(QStringLiteral("rows.unknownexport"))));
    }

private:
    std::unique_ptr<TTextDialogServices> FServices;
};

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsEmpty(StandInVariable))
        return RunStandIn(argc, argv);
    QApplication app(argc, argv);
    OpenExportedFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OpenExportedFileTest.moc"
