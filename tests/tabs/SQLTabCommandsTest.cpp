// The main view model's SQL-tab commands with real SQL tabs: the auto-save of untitled work and
// its restoring at the next start, the checks before the main window closes, closing SQL tabs,
// forwarding the run commands, and Set Cells To Value.

#include "../shell/SettingsTestSupport.h"
#include "foundation/TServices.h"
#include "foundation/TallowinFolders.h"
#include "foundation/TextFiles.h"
#include "schema/TMetadataList.h"
#include "shell/TTabPlaceholders.h"
#include "shell/TTallowinMainViewModel.h"
#include "shell/TTallowinSettings.h"
#include "support/TRecordingMessageDialog.h"
#include "support/TTestDatabase.h"
#include "tabs/TTallowinSQLViewModel.h"
#include "tabs/TabViewModels.h"
#include "ui/IOptionDialog.h"
#include "ui/TViewModelList.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Records the questions and answers with the option of its queue (the default when empty).
class TRecordingOptionDialog : public IOptionDialog
{
public:
    int GetOption(const QString &caption, const QString &prompt, const QStringList &options, int defaultAction,
                  int) override
    {
        Captions.append(caption);
        Prompts.append(prompt);
        Options.append(options.join('|'));
        // An answer is an index into options: for Save|Discard|Cancel, 1 means Discard. Each
        // queued answer serves one question.
        return Answers.isEmpty() ? defaultAction : Answers.takeFirst();
    }

    QStringList Captions;
    QStringList Prompts;
    QStringList Options;
    QList<int> Answers;
};

// The factory registered in initTestCase() hands out this one object for the whole run, so init()
// resets its contents and leaves the pointer alone.
std::shared_ptr<TRecordingOptionDialog> &Options()
{
    static std::shared_ptr<TRecordingOptionDialog> dialog = std::make_shared<TRecordingOptionDialog>();
    return dialog;
}

// Path of an auto-saved untitled tab, counted from 1: 2 gives Settings/Query_2.sql in the user
// data folder.
QString AutoSaveFile(int number)
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("Settings/Query_%1.sql").arg(number));
}

// Gives null for a tab of another class, which the first test uses as its check. The other tests
// use the result directly, so they pass only tabs known to be SQL tabs.
TTallowinSQLViewModel *SQLTab(TViewModel *tab)
{
    return qobject_cast<TTallowinSQLViewModel *>(tab);
}

} // namespace

// The tests drive a TTallowinMainViewModel directly and look at its tabs, the application
// settings, the files on disk and the recorded dialogs. They rely on the positions of the fixed
// tabs: Items(8) is the SQL tab, Items(3) a tab of another kind.
class SQLTabCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once. The tab classes are registered before any main view model is built, so that the
    // model creates real SQL tabs, as the first test confirms.
    void initTestCase()
    {
        StartApplicationSettings();
        QVERIFY(ApplicationSettings());
        RegisterTabViewModels();
        RegisterServiceFactory<TRecordingOptionDialog, IOptionDialog>([] { return Options(); });
    }

    // Settings and dialogs are shared by the process, so every test starts from auto-save on, no
    // stored files and empty records.
    void init()
    {
        *Options() = TRecordingOptionDialog();
        Messages = std::make_shared<TRecordingMessageDialog>();
        SetMessageDialog(Messages);
        ApplicationSettings()->SetAutoSaveFiles(true);
        ApplicationSettings()->SetSQLFiles({});
        // Removes the files of earlier tests: a leftover Query_1.sql would, for instance, break
        // the check that Discard writes none.
        QDir(QDir(GetUserDataFolder()).filePath(QStringLiteral("Settings"))).removeRecursively();
    }

    // These hooks are static and would outlast the test. Qt Test calls this also after a failed
    // check, which matters for the lambdas in SetCellsToValue(): they refer to local variables
    // that are gone by then.
    void cleanup()
    {
        SetMessageDialog(nullptr);
        TTallowinMainViewModel::SetModalDialogQuery({});
        TTallowinMainViewModel::SetCellValuePrompt({});
        TTallowinMainViewModel::SetCellsWriter({});
    }

    void TheSQLTabOfTheFixedTabsIsTheRealOne()
    {
        TTallowinMainViewModel model;
        QVERIFY(SQLTab(model.ViewModels()->Items(8)));
        QVERIFY(IsSQLTab(model.ViewModels()->Items(8)));
        QCOMPARE(model.SQLTabs().size(), 1);
        QVERIFY(!IsSQLTab(model.ViewModels()->Items(3)));
    }

    void ClosingWithAutoSaveWritesTheUntitledTabAndTheNextStartReopensIt()
    {
        {
            // The inner block destroys the first model before the second is made, as between two
            // runs of the program: only the settings and the file carry the text over.
            TTallowinMainViewModel model;
            SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 'kept'"));
            bool canClose = true;
            model.ViewCloseQuery(nullptr, canClose);
            QVERIFY(canClose);
            // Auto-save replaces the question about unsaved files, so nothing may have been asked.
            QVERIFY(Options()->Prompts.isEmpty());
            QCOMPARE(LoadTextFromFile(AutoSaveFile(1)), QStringLiteral("select 'kept'"));
            QCOMPARE(ApplicationSettings()->SQLFiles(), QStringList{AutoSaveFile(1)});
        }
        TTallowinMainViewModel next;
        next.RestoreSQLTabs();
        const QList<TViewModel *> tabs = next.SQLTabs();
        // The restored text goes into the blank tab that the new model already has, so the count
        // stays at 1. The tab remains untitled although its text came from Query_1.sql, and it
        // counts as saved.
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(SQLTab(tabs[0])->SQL(), QStringLiteral("select 'kept'"));
        QVERIFY(SQLTab(tabs[0])->FileName().isEmpty());
        QVERIFY(SQLTab(tabs[0])->Saved());
    }

    void UntitledTabsAreNumberedInTabOrderAroundATitledOne()
    {
        QTemporaryDir folder;
        const QString titled = QDir(folder.path()).filePath(QStringLiteral("titled.sql"));
        SaveTextToFile(QStringLiteral("select 2"), titled);
        TTallowinMainViewModel model;
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 1"));
        SQLTab(model.NewSQLTab())->Open(titled);
        SQLTab(model.NewSQLTab())->SetSQL(QStringLiteral("select 3"));
        // The number counts untitled tabs only, not positions: the third tab gets Query_2.sql
        // because the titled one in between uses no number.
        QCOMPARE(model.SQLFileList(), QStringList({AutoSaveFile(1), titled, AutoSaveFile(2)}));
        model.SaveOpenFiles(false);
        QCOMPARE(ApplicationSettings()->SQLFiles(), QStringList({AutoSaveFile(1), titled, AutoSaveFile(2)}));
        QCOMPARE(LoadTextFromFile(AutoSaveFile(2)), QStringLiteral("select 3"));
        // The titled file was saved already: it is not written again.
        QCOMPARE(LoadTextFromFile(titled), QStringLiteral("select 2"));
    }

    void AMissingEntryOfTheListIsSkippedAtStart()
    {
        QTemporaryDir folder;
        const QString present = QDir(folder.path()).filePath(QStringLiteral("present.sql"));
        SaveTextToFile(QStringLiteral("select 'present'"), present);
        // gone.sql is never created. Its entry must leave no empty tab behind and must not stop
        // the loading of the entry after it.
        ApplicationSettings()->SetSQLFiles({QDir(folder.path()).filePath(QStringLiteral("gone.sql")), present});
        TTallowinMainViewModel model;
        model.RestoreSQLTabs();
        const QList<TViewModel *> tabs = model.SQLTabs();
        QCOMPARE(tabs.size(), 1);
        QCOMPARE(SQLTab(tabs[0])->SQL(), QStringLiteral("select 'present'"));
        QCOMPARE(SQLTab(tabs[0])->FileName(), present);
    }

    void DiscardSavesNothingButStoresTheList()
    {
        ApplicationSettings()->SetAutoSaveFiles(false);
        TTallowinMainViewModel model;
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 1"));
        Options()->Answers = {1};
        bool canClose = true;
        model.ViewCloseQuery(nullptr, canClose);
        QVERIFY(canClose);
        QCOMPARE(Options()->Prompts, QStringList{QStringLiteral("Save all modified files?")});
        QCOMPARE(Options()->Captions, QStringList{QStringLiteral("Unsaved files")});
        QCOMPARE(Options()->Options, QStringList{QStringLiteral("Save|Discard|Cancel")});
        QVERIFY(!QFileInfo::exists(AutoSaveFile(1)));
        // The list names Query_1.sql though it was not written; the restoring skips such an entry,
        // as the test above shows.
        QCOMPARE(ApplicationSettings()->SQLFiles(), QStringList{AutoSaveFile(1)});
    }

    void CancelAtTheUnsavedFilesQuestionKeepsTheWindowOpen()
    {
        ApplicationSettings()->SetAutoSaveFiles(false);
        TTallowinMainViewModel model;
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 1"));
        // 2 is Cancel: the close is refused and, unlike with Discard, the list of files is not
        // stored.
        Options()->Answers = {2};
        bool canClose = true;
        model.ViewCloseQuery(nullptr, canClose);
        QVERIFY(!canClose);
        QVERIFY(ApplicationSettings()->SQLFiles().isEmpty());
    }

    void AnOpenTransactionAtCloseAsksToCommitOrRollBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("canClose");
        QTest::addColumn<QString>("rows");
        QTest::newRow("commit") << 0 << true << "1";
        QTest::newRow("rollback") << 1 << true << "0";
        // Cancel leaves the transaction open. The count is 1 all the same because it is read on
        // the connection that made the insert, which sees its own uncommitted rows.
        QTest::newRow("cancel") << 2 << false << "1";
    }
    void AnOpenTransactionAtCloseAsksToCommitOrRollBack()
    {
        QFETCH(int, answer);
        QFETCH(bool, canClose);
        QFETCH(QString, rows);
        TTestDatabaseFile file(QStringLiteral("create table t(x);"));
        // Lets go of the fixture's own connection, so that the model opens the file by itself.
        file.Database.reset();
        TTallowinMainViewModel model;
        QStringList failures;
        TDLSQLiteMetadata *metadata =
            model.MetadataList()->OpenDatabase(file.FileName, QStringLiteral("db"), false, {}, failures);
        QVERIFY(metadata);
        metadata->Database()->Execute(QStringLiteral("begin; insert into t values(1)"));
        Options()->Answers = {answer};
        bool allowed = true;
        model.ViewCloseQuery(nullptr, allowed);
        QCOMPARE(allowed, canClose);
        // value(0) gives an empty string if nothing was asked, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(Options()->Prompts.value(0), QStringLiteral("Commit or rollback active transactions?"));
        QCOMPARE(Options()->Captions.value(0), QStringLiteral("Active transaction"));
        QCOMPARE(Options()->Options.value(0), QStringLiteral("Commit|Rollback|Cancel"));
        QCOMPARE(metadata->Database()->GetStringValue(QStringLiteral("select count(*) from t")), rows);
        // After a commit or a rollback there is nothing left to end; after a cancel the
        // transaction is still active and is ended before the model goes.
        if (metadata->Database()->GetInTransaction())
            metadata->Database()->Rollback();
    }

    void ACloseWithAModalDialogOpenIsRefusedSilently()
    {
        ApplicationSettings()->SetAutoSaveFiles(false);
        TTallowinMainViewModel model;
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 1"));
        // The unsaved tab with auto-save off would otherwise raise the question, so the empty list
        // of prompts shows that the modal check comes first.
        TTallowinMainViewModel::SetModalDialogQuery([] { return true; });
        bool canClose = true;
        model.ViewCloseQuery(nullptr, canClose);
        QVERIFY(!canClose);
        QVERIFY(Options()->Prompts.isEmpty());
        QVERIFY(ApplicationSettings()->SQLFiles().isEmpty());
    }

    void CloseOtherSQLTabsLeavesTheClickedAndTheRefusingTab()
    {
        TTallowinMainViewModel model;
        TViewModel *first = model.ViewModels()->Items(8);
        TViewModel *refusing = model.NewSQLTab();
        TViewModel *third = model.NewSQLTab();
        SQLTab(refusing)->SetSQL(QStringLiteral("unsaved"));
        Messages->Answer = TModalResult::mrCancel;
        // The popup tab is the clicked one and is kept. Of the others, the blank first tab closes
        // without a question; the one with text asks, and mrCancel keeps it open.
        model.SetLastPopupTab(third);
        QVERIFY(model.HasOtherSQLTabs());
        model.acCloseOtherSQLTabsFromTabExecute(nullptr);
        QCOMPARE(model.SQLTabs(), QList<TViewModel *>({refusing, third}));
        QCOMPARE(model.ViewModels()->IndexOf(first), -1);
        QCOMPARE(Messages->Texts, QStringList{QStringLiteral("Save SQL script?")});
    }

    void CloseSQLTabClosesOnlyASelectedSQLTab()
    {
        TTallowinMainViewModel model;
        const int count = model.ViewModels()->Count();
        model.ViewModels()->SetSelected(model.ViewModels()->Items(3));
        model.SetSelectedViewModel(model.ViewModels()->Items(3));
        model.acCloseSQLTabExecute(nullptr);
        // A wrong close might show only after events have run, so the unchanged count needs a
        // fixed wait; a QTRY_COMPARE would pass at once. The real close below can poll.
        QTest::qWait(50);
        QCOMPARE(model.ViewModels()->Count(), count);
        TViewModel *added = model.NewSQLTab();
        model.SetSelectedViewModel(added);
        model.acCloseSQLTabExecute(nullptr);
        QTRY_COMPARE(model.ViewModels()->Count(), count);
        QCOMPARE(model.ViewModels()->IndexOf(added), -1);
    }

    void GetEmptySQLTabReusesTheLastBlankTab()
    {
        TTallowinMainViewModel model;
        TViewModel *second = model.NewSQLTab();
        // Only blanks, so this tab counts as empty too; the search takes the last empty tab, which
        // is second. Once second has text, the choice falls back to this one.
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("   "));
        QCOMPARE(model.GetEmptySQLTab(), second);
        SQLTab(second)->SetSQL(QStringLiteral("select 1"));
        QCOMPARE(model.GetEmptySQLTab(), model.ViewModels()->Items(8));
        SQLTab(model.ViewModels()->Items(8))->SetSQL(QStringLiteral("select 2"));
        TViewModel *fresh = model.GetEmptySQLTab();
        QCOMPARE(model.SQLTabs().size(), 3);
        QCOMPARE(model.ViewModels()->Selected(), fresh);
        model.NewSQLTabWithSQL(nullptr, QStringLiteral("create index i on t(x)"));
        QCOMPARE(SQLTab(model.ViewModels()->Selected())->SQL(), QStringLiteral("create index i on t(x)"));
    }

    void ExecuteRunsTheSelectedSQLTab()
    {
        TTestDatabaseFile file(QStringLiteral("create table t(x); insert into t values(41);"));
        file.Database.reset();
        TTallowinMainViewModel model;
        QStringList failures;
        TDLSQLiteMetadata *metadata =
            model.MetadataList()->OpenDatabase(file.FileName, QStringLiteral("db"), false, {}, failures);
        auto *tab = SQLTab(model.ViewModels()->Items(8));
        tab->SetMetadata(metadata);
        tab->SetSQL(QStringLiteral("select x + 1 as y from t"));
        model.SetSelectedViewModel(tab);
        model.acExecuteSQLExecute(nullptr);
        QVERIFY(tab->DataSet()->Active());
        QCOMPARE(tab->DataSet()->FieldByName(QStringLiteral("y"))->AsString(), QStringLiteral("42"));
        // Not selected: nothing runs.
        tab->DataSet()->Close();
        // The dataset was closed just before, so Active() would reveal a run.
        model.SetSelectedViewModel(model.ViewModels()->Items(3));
        model.acExecuteSQLExecute(nullptr);
        QVERIFY(!tab->DataSet()->Active());
    }

    void SetCellsToValue_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("stored");
        // The prompt fills in 5 but returns false: nothing is written and the remembered value
        // stays.
        QTest::newRow("cancel") << false << "5" << false << "before";
        // The typed word NULL reaches the writer as a null QVariant, while the setting remembers
        // the word itself.
        QTest::newRow("NULL") << true << "NULL" << true << "NULL";
    }
    void SetCellsToValue()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        QFETCH(QString, stored);
        // A known start value: it has to appear as the prompt's default and, after a cancel, still
        // be stored.
        ApplicationSettings()->SetValues(QStringLiteral("LastSetCellValue"), QStringLiteral("before"));
        QStringList asked;
        QString shownDefault;
        TTallowinMainViewModel::SetCellValuePrompt(
            [&](const QString &caption, const QString &prompt, QString &value, const QString &defaultValue) {
                asked = {caption, prompt};
                shownDefault = defaultValue;
                value = typed;
                return confirm;
            });
        QList<QVariant> writes;
        TTallowinMainViewModel::SetCellsWriter(
            [&](QObject *, TDLSQLiteDatabase *, const QVariant &value) { writes.append(value); });
        TTallowinMainViewModel model;
        model.acSetCellsToValueExecute(nullptr);
        QCOMPARE(asked, QStringList({QStringLiteral("Set cells to the same value"),
                                     QStringLiteral("Enter the value to set the cells to:")}));
        QCOMPARE(shownDefault, QStringLiteral("before"));
        // Comes before writes[0] is read: a failed comparison leaves the test, so the index is
        // valid there.
        QCOMPARE(writes.size(), written ? 1 : 0);
        if (written)
            QVERIFY(writes[0].isNull());
        QCOMPARE(ApplicationSettings()->GetValues(QStringLiteral("LastSetCellValue")), stored);
    }

private:
    std::shared_ptr<TRecordingMessageDialog> Messages;
};

// No window is needed, but qWait() and QTRY_COMPARE rely on the event processing of
// QCoreApplication.
QTEST_GUILESS_MAIN(SQLTabCommandsTest)
#include "SQLTabCommandsTest.moc"
