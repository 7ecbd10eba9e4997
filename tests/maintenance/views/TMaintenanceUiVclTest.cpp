/*
 * Drives the maintenance windows through the service that opens them and checks what reaches the
 * window and what comes back to the caller. The calls block in a modal loop, so each test first
 * leaves a handler for the next modal window; the handler copies what it sees into locals and
 * closes the window, and the checks follow after the call. Fakes for the layout guide, the
 * settings and the file dialog are registered once, while the dialog handed out is replaced before
 * each test.
 */
#include "maintenance/views/TMaintenanceUiVcl.h"

#include "TaskWindowTestSupport.h"
#include "foundation/TServices.h"
#include "maintenance/EstimateTestSupport.h"
#include "maintenance/views/TfrmBackupDatabase.h"
#include "maintenance/views/TfrmDatabaseCheck.h"
#include "maintenance/views/TfrmDatabaseTask.h"
#include "maintenance/views/TfrmRecover.h"
#include "maintenance/views/TfrmRepair.h"
#include "maintenance/views/TfrmTextViewer.h"
#include "support/views/TFakeOpenDialog.h"
#include "support/views/TFakeViewServices.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltComboBox.h"
#include "ui/views/TQeltEdit.h"
#include "ui/views/TQeltMemo.h"
#include "ui/views/TfrmGenericTextInput.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

const QString Filter = QStringLiteral("SQLite database files (*.db3, *.sqlite)|*.db3;*.sqlite|All files (*.*)|*.*");

/// Layout metrics whose main font differs from the application's.
class TFontGuide : public TFakeUxGuide
{
public:
    // Seven points larger and italic, so a window that merely kept the application's font cannot
    // pass the font comparison.
    TFontGuide() : TFakeUxGuide(8, 13)
    {
        Font = QApplication::font();
        Font.setPointSize(Font.pointSize() + 7);
        Font.setItalic(true);
    }
    QFont GetMainFont() override { return Font; }
    QFont Font;
};

/// The dialog the file dialog service hands out next.
std::shared_ptr<TFakeOpenDialog> &NextDialog()
{
    // Returned by reference, so that init() can replace the dialog while the factory registered
    // once for the whole run goes on handing out the current one.
    static std::shared_ptr<TFakeOpenDialog> dialog;
    return dialog;
}

TMaintenanceUiVcl MakeUi()
{
    // A separate object with a known filter and extension, for the tests that compare them. The
    // registered service is reached through MaintenanceUi() instead.
    return TMaintenanceUiVcl({[] { return Filter; }, QStringLiteral(".db3")});
}

} // namespace

class TMaintenanceUiVclTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        FGuide = std::make_shared<TFontGuide>();
        UseUxGuide(FGuide);
        UsePlacementSettings(std::make_shared<TFakePlacementSettings>());
        // The lambda reads NextDialog() at each request and not at registration, when no dialog
        // has been made yet.
        RegisterServiceFactory<TFakeOpenDialog, IOpenDialog>([] { return NextDialog(); });
        RegisterServiceFactory<TFakeKeyValueSettings, IKeyValueSettings>(
            [] { return std::make_shared<TFakeKeyValueSettings>(); });
        RegisterMaintenanceUi();
        QVERIFY(MaintenanceUi());
    }
    // Qt Test calls this before each data row as well, so the count of executions and the recorded
    // options start afresh for every row.
    void init() { NextDialog() = std::make_shared<TFakeOpenDialog>(); }

    void ViewerShowsTheTextReadOnlyUntilClosed()
    {
        QString caption;
        QStringList lines;
        bool readOnly = false;
        // Must be set before ViewText, which returns only when the viewer has closed. The values
        // are copied out because the viewer need not exist any longer by then.
        OnNextModalWindow([&](QWidget *window) {
            auto *viewer = qobject_cast<TfrmTextViewer *>(window);
            QVERIFY(viewer);
            caption = viewer->windowTitle();
            lines = viewer->Memo()->toPlainText().split('\n');
            readOnly = viewer->Memo()->isReadOnly();
            QTest::mouseClick(viewer->CloseButton(), Qt::LeftButton);
        });
        MaintenanceUi()->ViewText(QStringLiteral("compile_options"), QStringLiteral("A=1\nB\nC"));
        QCOMPARE(caption, QStringLiteral("compile_options"));
        QCOMPARE(lines, (QStringList{"A=1", "B", "C"}));
        QVERIFY(readOnly);
    }

    void InputOffersTheValuesAndAnswersTheChoice_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The drop-down row types nothing: the handler picks index 1, "normal". With no values to
        // offer, the window has a plain edit and the typed text is the answer.
        QTest::newRow("drop-down") << QStringList{"off", "normal", "full"} << ""
                                   << "normal";
        QTest::newRow("free text") << QStringList{} << "4096"
                                   << "4096";
    }
    void InputOffersTheValuesAndAnswersTheChoice()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QString shownPrompt;
        QString preselected;
        OnNextModalWindow([&](QWidget *window) {
            auto *input = qobject_cast<TfrmGenericTextInput *>(window);
            QVERIFY(input);
            QCOMPARE(input->windowTitle(), QStringLiteral("Modify synchronous"));
            // The combo box is null when no values were offered, and this decides which of the two
            // controls the test reads and fills.
            if (input->ComboBox()) {
                QCOMPARE(input->ComboBox()->Items(), values);
                preselected = input->ComboBox()->Text();
                // Index 1 differs from the preselected "full" at index 2, so an answer that merely
                // returned the old value would fail.
                input->ComboBox()->SetItemIndex(1);
            } else {
                preselected = input->Edit()->Text();
                input->Edit()->SetText(typed);
            }
            QTest::mouseClick(input->OkButton(), Qt::LeftButton);
        });
        // Goes in as the current value, which the window must preselect, and comes back as the
        // answer.
        QString value = QStringLiteral("full");
        QVERIFY(MaintenanceUi()->InputText(QStringLiteral("Modify synchronous"), QStringLiteral("synchronous:"), values,
                                           value));
        QCOMPARE(preselected, QStringLiteral("full"));
        QCOMPARE(value, expected);
    }

    void SaveDialogOffersDatabaseFiles_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("confirmed") << "/data/copy.db3";
        // An empty choice stands for a cancelled dialog.
        QTest::newRow("cancelled") << "";
    }
    void SaveDialogOffersDatabaseFiles()
    {
        QFETCH(QString, chosen);
        TFakeOpenDialog &dialog = *NextDialog();
        dialog.Chosen = chosen;
        TMaintenanceUiVcl ui = MakeUi();
        // A marker the call may overwrite only on confirmation; after a cancel it must still be
        // there.
        QString fileName = QStringLiteral("unchanged");
        const bool confirmed = ui.SaveDatabaseFileName(
            {QStringLiteral("Enter the file name for the compacted database"), QStringLiteral("/data"),
             TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist},
            fileName);
        QCOMPARE(confirmed, !chosen.isEmpty());
        QCOMPARE(fileName, chosen.isEmpty() ? QStringLiteral("unchanged") : chosen);
        QCOMPARE(dialog.Executions, 1);
        QVERIFY(dialog.IsSaveDialog);
        QCOMPARE(dialog.Title, QStringLiteral("Enter the file name for the compacted database"));
        QCOMPARE(dialog.DefaultExt, QStringLiteral(".db3"));
        QCOMPARE(dialog.Filter, Filter);
        QCOMPARE(dialog.InitialDirAtExecute, QStringLiteral("/data"));
        // Added to the dialog's own options.
        QCOMPARE(dialog.Options,
                 TOpenOption::ofReadOnly | TOpenOption::ofOverwritePrompt | TOpenOption::ofPathMustExist);
    }

    void WindowsOpenModallyWithoutOwnerInTheMainFont_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("long operation") << "TfrmDatabaseTask";
        QTest::newRow("check") << "TfrmDatabaseCheck";
        QTest::newRow("repair") << "TfrmRepair";
        QTest::newRow("recover") << "TfrmRecover";
        QTest::newRow("backup") << "TfrmBackupDatabase";
    }
    void WindowsOpenModallyWithoutOwnerInTheMainFont()
    {
        QFETCH(QString, window);
        const TTaskTestFile file = MakeTaskTestFile(QStringLiteral("create table t(a); insert into t values (1)"));
        TMaintenanceUiVcl ui = MakeUi();
        // Turns null when the window is destroyed, which the last check uses to show that the call
        // leaves no window behind.
        QPointer<QWidget> shown;
        QString className;
        bool modal = false;
        bool ownerless = false;
        QFont font;
        QString filter;
        OnNextModalWindow([&](QWidget *form) {
            shown = form;
            // Drops a namespace before the class name, so "Tallowin::TfrmRepair" compares equal to
            // the row's "TfrmRepair".
            className = QString::fromLatin1(form->metaObject()->className()).section(QStringLiteral("::"), -1);
            modal = form->isModal();
            ownerless = form->parentWidget() == nullptr;
            font = form->font();
            // The repair and recover windows are both reached through this base class, so one cast
            // serves the two rows.
            if (auto *rebuild = qobject_cast<TfrmRebuild *>(form))
                filter = rebuild->DatabaseFileFilter();
            if (auto *backup = qobject_cast<TfrmBackupDatabase *>(form)) {
                filter = backup->OpenDialog()->GetFilter();
                // The form is closed without any dialog being run; the name set here is what
                // ShowBackup must return.
                backup->SetFileName(QStringLiteral("/data/backup.db3"));
            }
            if (auto *task = qobject_cast<TfrmDatabaseTask *>(form)) {
                QVERIFY(QTest::qWaitFor([task] { return task->Task().Finished(); }, 20000));
                QTest::mouseClick(task->Button(), Qt::LeftButton);
            } else {
                form->close();
            }
        });
        if (window == "TfrmDatabaseTask") {
            const TTaskResult result =
                ui.RunTask(*file.Database, {QStringLiteral("Vacuum"), QStringLiteral("Working"), QStringLiteral("Done"),
                                            QStringLiteral("Vacuum"), QStringLiteral("VACUUM")});
            QCOMPARE(result.Outcome, TTaskOutcome::toDone);
        } else if (window == "TfrmDatabaseCheck") {
            ui.ShowDatabaseCheck(*file.Database);
        } else if (window == "TfrmRepair") {
            ui.ShowRepair(*file.Database, {}, {});
        } else if (window == "TfrmRecover") {
            ui.ShowRecover(*file.Database, {}, {});
        } else {
            // This is the one window that also gives back a value, so its row checks both the
            // returned name and what was passed on to the dialog.
            const QString chosen = ui.ShowBackup(*file.Database, {QStringLiteral("Enter the filename for the backup "
                                                                                 "database"),
                                                                  QStringLiteral("/data"),
                                                                  {}});
            QCOMPARE(chosen, QStringLiteral("/data/backup.db3"));
            TFakeOpenDialog &dialog = *NextDialog();
            QCOMPARE(dialog.Title, QStringLiteral("Enter the filename for the backup database"));
            QCOMPARE(dialog.DefaultExt, QStringLiteral(".db3"));
            // The dialog was prepared but not executed, so the test reads the directory that was
            // set and not the one recorded at execution.
            QCOMPARE(dialog.InitialDir, QStringLiteral("/data"));
        }
        QCOMPARE(className, window);
        QVERIFY(modal);
        QVERIFY(ownerless);
        QCOMPARE(font, FGuide->Font);
        // The other two windows take no database file name, so filter stays empty for them and is
        // not compared.
        if (window == "TfrmRepair" || window == "TfrmRecover" || window == "TfrmBackupDatabase")
            QCOMPARE(filter, Filter);
        // Freed once it closed.
        QVERIFY(shown.isNull());
    }

private:
    // Kept beside the registered service so that the window's font can be compared with the
    // guide's own.
    std::shared_ptr<TFontGuide> FGuide;
};

QTEST_MAIN(TMaintenanceUiVclTest)
#include "TMaintenanceUiVclTest.moc"
