// The convert-to-STRICT wizard with SQLCipher's SQLite 3.15 as the loaded library, which has no
// pragma_table_list: every table is reported as not examined, and nothing is offered.
#include "schema/views/StrictWizardTestSupport.h"
#include "schema/views/TStrictWizardViewModel.h"

#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

// Opens a two-table database through the SQLCipher driver and takes the wizard as far as its
// examination page. TWizardFixture has no driver argument, so the test wires model and wizard
// itself, keeping the fixture's order: metadata, tables, FillScope, then the page change. The
// engine's error ends up in the log, and the wizard must still finish and become idle.
class TStrictWizardViewModelSQLCipherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void EveryTableIsReportedAsNotExamined()
    {
        TDatabaseFiles files;
        const auto database = OpenFileDatabase(
            files.NewFile(), QStringLiteral("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1); CREATE TABLE u(b)"),
            LoadedDriver(SQLCipherLibrary()));
        TDLSQLiteMetadata model;
        model.SetDatabase(database.get());
        model.DatabaseAfterConnect(database.get());
        TStrictWizardViewModel wizard;
        wizard.SetMetadata(&model);
        wizard.SetTables({"t", "u"});
        wizard.FillScope();
        wizard.PageChanged(TPage::Examination);

        const QStringList log = wizard.Log(TLog::Examination);
        // Two lines for each of the two tables, then the blank line and "Done.".
        QCOMPARE(log.size(), 6);
        QCOMPARE(log[0], QStringLiteral("Examining t..."));
        QCOMPARE(log[2], QStringLiteral("Examining u..."));
        // The table name is the single character after the two-space indent, so one check serves
        // both t and u.
        for (const QString &line : {log[1], log[3]})
            QVERIFY2(
                line.startsWith(QStringLiteral("  ") + line.mid(2, 1) + QStringLiteral(" could not be examined: ")) &&
                    line.contains(QStringLiteral("pragma_table_list")),
                qPrintable(line));
        QCOMPARE(log.mid(4), (QStringList{"", "Done."}));
        QVERIFY(wizard.Plans().empty());
        QCOMPARE(wizard.MappingModel()->rowCount(), 0);
        QVERIFY(!wizard.PageChanging(TPage::Mapping, TPage::Ready).Allowed);
        QVERIFY(!wizard.Busy());
    }
};

QTEST_GUILESS_MAIN(TStrictWizardViewModelSQLCipherTest)
#include "TStrictWizardViewModelSQLCipherTest.moc"
