// The properties model over SQLCipher's older library, which has no function_list and no
// VACUUM INTO.
#include "maintenance/DbPropertiesTestSupport.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "platform/dataaccess/TField.h"

#include <QDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Runs the properties model with the older cipher driver and checks how it copes with two missing
// engine features. Showing and refreshing the routines must succeed, with the function rows left
// empty and the columns that need them hidden. A vacuum into a file must end as a failed task
// whose result carries the engine's text, with no partial file left behind.
class TTallowinDbPropertiesViewModelCipherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { InstallDbPropertiesServices(); }

    void FunctionColumnsStayHiddenWithoutTheFunctionList()
    {
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a)"), false,
                                     Driver(QStringLiteral("libsqlcipher.so.0")));
        fixture.Show();
        fixture.Model->RefreshRoutines(nullptr);

        QVERIFY2(fixture.Errors.isEmpty(), qPrintable(fixture.Errors.join('\n')));
        // A missing list counts as no rows, not as an error: the error list is empty, and
        // collations still load in the same refresh.
        QCOMPARE(fixture.Model->FunctionItems().Count(), 0);
        QVERIFY(RowNamed(fixture.Model->CollationItems(), QStringLiteral("NOCASE")));
        const TBaseObjectDataSet &functions = *fixture.Model->FunctionsDataSet();
        QVERIFY(functions.Active());
        for (const char *column : {"Arguments", "Encoding", "BuiltIn", "Deterministic", "DirectOnly"})
            QVERIFY2(!functions.FieldByName(QString::fromLatin1(column))->Visible(), column);
        QVERIFY(functions.FieldByName(QStringLiteral("Name"))->Visible());
        // The pragmas read as on any other library.
        QCOMPARE(RowNamed(fixture.Model->DbPropertyItems(), QStringLiteral("journal_mode"))->Value(),
                 QStringLiteral("delete"));
    }

    void VacuumIntoFailsWithTheEngineMessageAndLeavesNoFile()
    {
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a); insert into t values (1)"), false,
                                     Driver(QStringLiteral("libsqlcipher.so.0")));
        fixture.Show();
        const QString target = fixture.Folder.filePath(QStringLiteral("copy.db3"));
        fixture.Ui->SaveAnswer = target;
        // The runner must be set before VacuumInto, because the checks below read the recorded run
        // as soon as that call returns.
        fixture.Ui->Runner = [](TDLSQLiteDatabase &database, const TDatabaseTaskArgs &args) {
            return RunDatabaseTaskWithoutWindow(database, args);
        };
        fixture.Model->VacuumInto(nullptr);

        QCOMPARE(fixture.Ui->Runs.size(), 1);
        const TTaskResult &result = fixture.Ui->Runs[0].Result;
        QCOMPARE(result.Outcome, TTaskOutcome::toFailed);
        QVERIFY2(result.ErrorMessage.contains(QStringLiteral("syntax error")), qPrintable(result.ErrorMessage));
        QVERIFY(!QFileInfo::exists(target));
        // Listing the whole folder also catches a leftover under another name, such as a journal,
        // which the check on the target alone would miss.
        QCOMPARE(QDir(fixture.Folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("data.db")});
        QVERIFY(fixture.Ui->Messages.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TTallowinDbPropertiesViewModelCipherTest)
#include "TTallowinDbPropertiesViewModelCipherTest.moc"
