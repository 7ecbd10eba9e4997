/*
 * Runs the program's entry routine in a child process and judges it by what it leaves behind: exit
 * code, printed lines, log and settings file. The same executable plays both parts, since main
 * hands over to the child side when a child mode is set and otherwise runs the test cases. Each
 * run gets its own temporary home folder through the environment, so runs share no settings. The
 * child prints where its log is, and the parent reads the log from there. One case needs no child
 * and binds the window's views in the test process.
 */
#include "app/TallowinStartup.h"

#include "foundation/DebugSwitches.h"
#include "foundation/TChildRun.h"
#include "foundation/TTestFiles.h"
#include "shell/SplashScreen.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "ui/TEventSourceInfos.h"
#include "ui/TViewModelList.h"
#include "ui/views/TUxGuide.h"
#include "ui/views/TViewFactoryVcl.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The main view model of the child's run, to tell whether closing the window freed it.
QPointer<TViewModel> GMainViewModel;

// A main view that closes as soon as the loop runs, freeing its view model as the window does.
class TClosingMainViewFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TTallowinMainViewModel::staticMetaObject; }
    void BindViewModelToView(TViewModel *viewModel, TViewModel *, QObject *view) const override
    {
        auto *form = static_cast<QWidget *>(view);
        // The guarded pointer turns null if the model is freed before the timer fires, and the
        // close command is then skipped.
        QPointer<TTallowinMainViewModel> model = static_cast<TTallowinMainViewModel *>(viewModel);
        GMainViewModel = viewModel;
        // A zero timer puts the closing off until events are handled, after binding has returned.
        // With the form as context, the call is dropped if the form goes first.
        QTimer::singleShot(0, form, [form, model]() {
            CloseSplashScreen(QStringLiteral("TTallowinMainViewPanel.SplashTimerTimer"));
            if (model)
                model->ViewClose(form);
            form->close();
        });
    }
};

// Gives the about view model a view with nothing bound to it, so the child does without the real
// about view.
class TEmptySplashFactory : public TViewFactoryVcl
{
public:
    const QMetaObject &ViewModelClass() const override { return TTallowinHelpAboutViewModel::staticMetaObject; }
    void BindViewModelToView(TViewModel *, TViewModel *, QObject *) const override {}
};

// Child side: the real entry routine, then the process ends as the program's does.
int RunChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int exitCode = RunTallowin([]() {
        TViewFactory::RegisterViewFactoryClass<TClosingMainViewFactory>();
        TViewFactory::RegisterViewFactoryClass<TEmptySplashFactory>();
    });
    // The parent looks for these two lines. The log path must come last, because LogMessages takes
    // everything after "log=" as the path.
    std::printf("freed=%d\n", GMainViewModel.isNull() ? 1 : 0);
    std::printf("log=%s\n", qPrintable(GetLogFileName()));
    // _Exit does not flush the standard streams, so without this the lines above could be lost
    // when the output is a pipe.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// Moves the home and XDG folders under the temporary folder, so a run neither reads nor changes
// the settings of the account running the tests. The offscreen platform needs no display.
QHash<QString, QString> Environment(const QTemporaryDir &home)
{
    return {{QStringLiteral("HOME"), home.path()},
            {QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data"))},
            {QStringLiteral("XDG_DATA_DIRS"), home.filePath(QStringLiteral("common"))},
            {QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config"))},
            {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
            {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus")}};
}

// Must agree with XDG_DATA_HOME in Environment, which ends in the same "data" folder.
QString SettingsFolder(const QTemporaryDir &home)
{
    return home.filePath(QStringLiteral("data/Tallowin/Professional 6 - 64bit/Settings"));
}

// The log's messages, without their time stamps.
QStringList LogMessages(const TChildRun &run)
{
    // Output of "freed=1\nlog=/tmp/a.log\n" gives "/tmp/a.log": the part after the first "log=",
    // without the line end.
    const QString logFile = run.Output.section(QStringLiteral("log="), 1).trimmed();
    QStringList messages;
    // The first 25 characters of a line are its stamp. A line shorter than that becomes an empty
    // message.
    for (const QString &line : QString::fromUtf8(ReadFile(logFile)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        messages.append(line.mid(25));
    return messages;
}

// Serves messages whose end varies, such as a version. Returns the first match, or -1 when there
// is none.
int IndexOfPrefix(const QStringList &messages, const QString &prefix)
{
    for (int i = 0; i < messages.size(); ++i) {
        if (messages[i].startsWith(prefix))
            return i;
    }
    return -1;
}

} // namespace

// The program's entry routine from the first unit to the settings save, run as a child process.
class TallowinStartupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void TheWindowViewsBindToRealViewModels()
    {
        // The layout metrics, as start-up registers them: the tab views read them.
        RegisterUxGuide();
        RegisterWindowEventHandlers();
        RegisterMainWindowViews();
        RegisterPlaceholderTabViews();
        std::unique_ptr<TViewModel> created;
        auto *form =
            qobject_cast<QWidget *>(CreateViewModelWithView(TTallowinMainViewModel::staticMetaObject, created));
        QVERIFY(form);
        // From here the test no longer owns the view model: closing the window has to free it,
        // which the guarded pointer shows.
        QPointer<TViewModel> model = created.release();
        QCOMPARE(form->windowTitle(), QStringLiteral("Tallowin Professional 6.0 (x86)"));
        // Every fixed tab has a view to be placed in the window.
        auto *mainModel = static_cast<TTallowinMainViewModel *>(model.data());
        for (int i = 0; i < mainModel->ViewModels()->Count(); ++i) {
            TViewModel *tab = mainModel->ViewModels()->Items(i);
            std::unique_ptr<QObject> container(TViewFactory::CreateView(tab));
            QVERIFY2(container, tab->metaObject()->className());
        }
        form->show();
        form->close();
        // The freeing may come only after more events are handled, so this waits for it. The form
        // is deleted after that.
        QTRY_VERIFY(model.isNull());
        delete form;
    }

    void ARunLogsItsStepsInOrderAndSavesTheSettings()
    {
        QTemporaryDir home;
        const TChildRun run = TChildRun::Start(QStringLiteral("run"), Environment(home));
        QCOMPARE(run.Status, QProcess::NormalExit);
        QCOMPARE(run.ExitCode, 0);
        const QStringList messages = LogMessages(run);
        const int start = messages.indexOf(QStringLiteral("dpr start"));
        const int library = IndexOfPrefix(messages, QStringLiteral("SQLite library: "));
        const int beforeRun = messages.indexOf(QStringLiteral("before Application.Run"));
        // The check for start >= 0 is needed because a missing first message gives -1, which would
        // still be below the others. A missing later message gives -1 too and breaks the order by
        // itself.
        QVERIFY2(start >= 0 && start < library && library < beforeRun, qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(messages.last(), QStringLiteral("Program stopping normally"));
        // Closing the window freed the main view model before the way out.
        QVERIFY(run.Output.contains(QLatin1String("freed=1")));
        // The chosen library and the language are saved with the other settings.
        const QByteArray settings = ReadFile(SettingsFolder(home) + QStringLiteral("/Settings.json"));
        QVERIFY(settings.contains("\"Language\":\"English\""));
        QVERIFY(settings.contains("\"SQLiteLibrary\":\"libsqlite3.so.0\""));
    }

    void ASettingsFileThatCannotBeWrittenLeavesTheExitCodeZero()
    {
        QTemporaryDir home;
        // The settings file's place is taken by a folder: the save at exit fails.
        QVERIFY(QDir().mkpath(SettingsFolder(home) + QStringLiteral("/Settings.json/blocked")));
        const TChildRun run = TChildRun::Start(QStringLiteral("run"), Environment(home));
        QCOMPARE(run.Status, QProcess::NormalExit);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(LogMessages(run).last(), QStringLiteral("Program stopping normally"));
    }

    void AFirstRunLeavesASettingsFileWithTheDefaults()
    {
        QTemporaryDir home;
        const TChildRun run = TChildRun::Start(QStringLiteral("run"), Environment(home));
        QCOMPARE(run.ExitCode, 0);
        const QByteArray text = ReadFile(SettingsFolder(home) + QStringLiteral("/Settings.json"));
        // The settings are wrapped in an object naming their type, with the language first. The
        // two closing braces checked next end the inner and the outer object.
        QVERIFY(text.startsWith("{\"Type\":\"TTallowinSettings\",\"Value\":{\"Language\":\"English\","));
        QVERIFY(text.endsWith("}}\r\n"));
        QVERIFY(text.contains("\"ThemeMode\":\"System\""));
    }

    void APortableRunAsksNothingAndKeepsItsSettingsBesideTheProgram()
    {
        QTemporaryDir home;
        QTemporaryDir program;
        // The child runs from a copy in a folder of its own, so that the files beside the program
        // belong to this case alone.
        const QString copy = program.filePath(QStringLiteral("tallowin"));
        QVERIFY(QFile::copy(SelfPath(), copy));
        QFile::setPermissions(copy, QFile::permissions(SelfPath()));
        WriteFile(copy + QStringLiteral(".ini"), "[Settings]\nPortable=1\n");
        // An earlier version's settings would be offered (through a modal box) if not portable.
        WriteFile(home.filePath(QStringLiteral("data/Tallowin/Professional 5 - 64bit/Settings/Settings.json")), "{}");
        const TChildRun run = TChildRun::Start(QStringLiteral("run"), Environment(home), copy);
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(QFile::exists(program.filePath(QStringLiteral("Settings/Settings.json"))));
        QVERIFY(!QFile::exists(SettingsFolder(home)));
    }
};

int main(int argc, char *argv[])
{
    // Decided before a QApplication exists here, because RunChild makes its own and a process may
    // have only one at a time.
    if (!ChildMode().isEmpty())
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TallowinStartupTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TallowinStartupTest.moc"
