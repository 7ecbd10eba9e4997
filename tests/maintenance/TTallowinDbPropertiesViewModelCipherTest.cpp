// The properties model over SQLCipher's older library, which has no function_list.
#include "maintenance/DbPropertiesTestSupport.h"
#include "maintenance/TTallowinDbPropertiesViewModel.h"
#include "platform/dataaccess/TField.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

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
};

QTEST_GUILESS_MAIN(TTallowinDbPropertiesViewModelCipherTest)
#include "TTallowinDbPropertiesViewModelCipherTest.moc"
