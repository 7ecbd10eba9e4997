// The analyzer and the open statements window reached through their commands in the real main
// window as the program starts it: "Run sqlite3_analyzer" on a database file made here measures
// it with Debian's tool, and "Open Statements" shows a statement left open on the database's
// connection with its holder and a hold time that grows.
#include "MonitoringWindowTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "maintenance/OpenStatementsTestSupport.h"
#include "maintenance/TDbPropertiesItems.h"
#include "maintenance/views/TMaintenanceUiVcl.h"
#include "maintenance/views/TfrmAnalyzer.h"
#include "maintenance/views/TfrmOpenStatements.h"
#include "objecteditor/views/TVclObjectEditor.h"
#include "platform/dataaccess/TField.h"
#include "schema/TDLSQLiteMetadata.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettingsViewModel.h"
#include "shell/views/TTallowinMainViewFactory.h"
#include "shell/views/TTallowinMainViewPanel.h"
#include "shell/views/TVclThemePropertyEditor.h"
#include "support/views/MainWindowRunner.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TabViews.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TViewFactory.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltMemo.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Gives null when the registered main view model is of another type. The tests use the result
// unchecked, so they can run only once the program has set up its main window.
TTallowinMainViewModel *MainModel()
{
    return qobject_cast<TTallowinMainViewModel *>(TViewFactory::MainViewModel());
}

// The main window's command, once it is enabled; null when it never is.
QAction *EnabledCommand(const char *name)
{
    auto *action = ApplicationMainForm()->findChild<QAction *>(QString::fromLatin1(name));
    // A missing action skips the wait and gives null at once. The wait keeps the event loop
    // running, so a command whose state is updated from there gets up to five seconds to become
    // enabled.
    return action && QTest::qWaitFor([action] { return action->isEnabled(); }, 5000) ? action : nullptr;
}

// A database file made here, open in the window under the alias "measured".
struct TOpenFile
{
    // The file has to exist before it is opened, and the alias can be looked up only after that.
    // Metadata stays null when the alias is not found, so each test checks it first.
    TOpenFile()
    {
        FileName = MakeMeasuredFile(Dir.filePath(QStringLiteral("measured.db")));
        MainModel()->OpenDatabase(FileName, QStringLiteral("measured"), false);
        Metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("measured"));
    }
    // Closes every database open in the main window, not just this one. The body runs before the
    // members are destroyed, so the file is closed before Dir deletes its folder.
    ~TOpenFile() { MainModel()->acFileCloseAllExecute(nullptr); }

    QTemporaryDir Dir;
    QString FileName;
    TDLSQLiteMetadata *Metadata = nullptr;
};

} // namespace

class MonitoringWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void RunAnalyzerMeasuresTheCurrentDatabase()
    {
        const TAnalyzerToolScope tool({RealAnalyzer});
        TOpenFile open;
        QVERIFY(open.Metadata);
        MainModel()->MetadataList()->SetCurrentMetadata(open.Metadata);
        QAction *command = EnabledCommand("acRunAnalyzer");
        QVERIFY(command);
        QString report;
        QString title;
        // No real row count is -1, so a callback that gave up early cannot pass the comparison
        // with 5 below.
        int rows = -1;
        QStringList slices;
        QStringList names;
        // The analyzer window is modal and trigger() returns only once it has closed. The
        // inspection is therefore queued beforehand, runs inside the window's own event loop and
        // copies what it sees into locals that outlive the form.
        QTimer::singleShot(0, this, [&] {
            TfrmAnalyzer *form = nullptr;
            const bool shown = QTest::qWaitFor(
                [&form] { return (form = qobject_cast<TfrmAnalyzer *>(QApplication::activeModalWidget())); }, 10000);
            if (!shown || !form || !QTest::qWaitFor([form] { return !form->Working(); }, 60000))
                return;
            report = form->OutputMemo()->Text();
            title = form->ChartView()->chart()->title();
            rows = form->Grid()->Model()->rowCount();
            for (const QPieSlice *slice : form->Series()->slices())
                slices << slice->label();
            // Reads the order from the loaded table itself, largest payload first, which is the
            // order the slices must have. It has to happen here because the run's database is
            // reached through the form.
            form->Run().Database().GetValues(QStringLiteral("select name from space_used order by payload desc"),
                                             names);
            // Closing the window ends the modal loop, which lets trigger() return to the test.
            QTest::keyClick(form, Qt::Key_Escape);
        });
        command->trigger();
        QVERIFY(!TfrmAnalyzer::Exists());
        QVERIFY2(report.startsWith(QStringLiteral("/** Disk-Space Utilization Report For ") + open.FileName),
                 qPrintable(report.left(200)));
        QCOMPARE(title, QStringLiteral("Disk Space Utilization Report for measured"));
        QCOMPARE(rows, 5);
        QCOMPARE(slices, names);
    }

    void RunAnalyzerDoesNothingOnAnInMemoryDatabase()
    {
        MainModel()->OpenDatabase(QStringLiteral(":memory:"), QStringLiteral("scratch"), false);
        TDLSQLiteMetadata *metadata = MainModel()->MetadataList()->FindAlias(QStringLiteral("scratch"));
        QVERIFY(metadata);
        MainModel()->MetadataList()->SetCurrentMetadata(metadata);
        auto *command = ApplicationMainForm()->findChild<QAction *>(QStringLiteral("acRunAnalyzer"));
        QVERIFY(command);
        // The enabled state follows the current database with a delay, so the check is repeated
        // until the command is disabled.
        QTRY_VERIFY(!command->isEnabled());
        // Had a window opened, this would close it.
        QTimer::singleShot(3000, this, [] {
            if (QWidget *window = QApplication::activeModalWidget())
                window->close();
        });
        QElapsedTimer clock;
        // A window that opened would hold the call until the timer closes it after about 3000 ms.
        // An elapsed time under 2000 ms therefore shows that nothing modal was run.
        clock.start();
        // Calls the handler directly, because triggering a disabled action does nothing and would
        // prove nothing about the handler's own check.
        MainModel()->acRunAnalyzerExecute(nullptr);
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(!TfrmAnalyzer::Exists());
        MainModel()->acFileCloseAllExecute(nullptr);
    }

    void OpenStatementsShowsAStatementHeldOpen()
    {
        TOpenFile open;
        QVERIFY(open.Metadata);
        // Declared after open and so destroyed before it: the statement is gone by the time the
        // database is closed.
        TRawStatement held(*open.Metadata->Database(), QStringLiteral("select y from a"), true);
        QAction *command = EnabledCommand("acShowOpenStatements");
        QVERIFY(command);
        command->trigger();
        TfrmOpenStatements *form = nullptr;
        // This window is not modal, so trigger() returns and no queued callback is needed. The
        // assignment inside the condition keeps the form that was found for the checks that
        // follow.
        QTRY_VERIFY((form = ApplicationMainForm()->findChild<TfrmOpenStatements *>()) && form->isVisible());
        QVERIFY(!form->isModal());
        QCOMPARE(form->MetadataList(), MainModel()->MetadataList());
        QVERIFY2(
            form->Summary()->text().contains(QStringLiteral("holding. Another application cannot write to: measured")),
            qPrintable(form->Summary()->text()));
        TDLMemDataSet *rows = form->DataSet();
        // Finds the test's statement by its SQL, since other statements may be listed too. Record
        // numbers start at 1, and the comma operator moves to the record before its field is read.
        // Each call searches afresh, so a retried check sees current values. Without a match the
        // list is empty and value(n) gives an empty string instead of failing on the index.
        const auto heldRow = [rows]() -> QStringList {
            for (int i = 1; i <= rows->RecordCount(); ++i)
                if (rows->SetRecNo(i),
                    rows->FieldByName(QStringLiteral("SQL"))->AsString() == QLatin1String("select y from a"))
                    return {rows->FieldByName(QStringLiteral("Database"))->AsString(),
                            rows->FieldByName(QStringLiteral("Holding"))->AsString(),
                            rows->FieldByName(QStringLiteral("Held"))->AsString()};
            return {};
        };
        QCOMPARE(heldRow().value(0), QStringLiteral("measured"));
        QCOMPARE(heldRow().value(1), QStringLiteral("yes"));
        // The timer counts the hold up by seconds.
        QTRY_VERIFY_WITH_TIMEOUT(heldRow().value(2) == QLatin1String("2s"), 5000);
        // A second, later value shows that the time goes on counting and was not merely filled in
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(heldRow().value(2) == QLatin1String("3s"), 5000);
        // The pointer turns null when the form is destroyed, so the check below tells a deleted
        // window from one that is only hidden. It is retried because the deletion may come after
        // close() has returned.
        QPointer<TfrmOpenStatements> closing(form);
        form->close();
        QTRY_VERIFY(!closing);
    }
};

int main(int argc, char *argv[])
{
    // The registrations come first because the main window and its commands look up their views
    // and view models there. The second function tells when the main view panel exists, and the
    // third runs the tests against that live window.
    Test::RunInMainWindow(
        argc, argv,
        [] {
            RegisterVclObjectEditor(&RegisterThemePropertyEditor);
            RegisterTallowinSettingsViewModel();
            RegisterDbPropertiesViewModels();
            RegisterMaintenanceUi();
            RegisterTabViews();
            RegisterMainWindowViews();
        },
        [] { return TTallowinMainViewPanel::Instance() != nullptr; },
        [argc, argv] {
            MonitoringWindowTest test;
            return QTest::qExec(&test, argc, argv);
        });
}

#include "MonitoringWindowTest.moc"
