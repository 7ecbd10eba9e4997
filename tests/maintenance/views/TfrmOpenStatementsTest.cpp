// The open statements window offscreen: its parts and texts, the Show all switch kept in the
// settings, the 500 ms refresh that pauses while minimised, the held time of a statement left
// open on a real connection, and the grid staying on its record across refreshes.
#include "maintenance/views/TfrmOpenStatements.h"

#include "MonitoringWindowTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/IKeyValueSettings.h"
#include "maintenance/EstimateTestSupport.h"
#include "maintenance/OpenStatementsTestSupport.h"
#include "platform/dataaccess/TField.h"
#include "schema/TMetadataList.h"
#include "sqlite/TLockWatch.h"
#include "support/views/TFakeViewServices.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltToggleSwitch.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The clock counts in days, as the 2.0 / 86400 steps below show. A quarter is exact in binary, and
// a double near 46000 still resolves well under a millisecond, so adding whole seconds loses
// nothing visible.
constexpr double Day0 = 46000.25;

// The open databases of the tests: one file with a table of a few rows.
struct TOpenDatabases
{
    // Both members exist before this body runs. The setup SQL goes to the file first, so the list
    // opens a file that already holds table t with its three rows.
    TOpenDatabases()
    {
        const QString file = Dir.filePath(QStringLiteral("open.db"));
        OpenDatabase(file, QStringLiteral("create table t(a); insert into t values (1), (2), (3);"));
        QStringList failures;
        List.OpenDatabase(file, QStringLiteral("shop"), false, QByteArray(), failures);
    }
    // The list holds just the one database, shown as "shop". Statements must be prepared on this
    // very connection to turn up in the window.
    TDLSQLiteDatabase &Database() const { return *List.Items(0)->Database(); }

    QTemporaryDir Dir;
    // Declared after Dir, so it is destroyed first: the connection goes before the temporary
    // folder is removed.
    TMetadataList List{&Driver()};
};

// Reads one field of every record by moving the dataset through them, as record numbers start at
// 1. The caller's record is restored afterwards, which matters to the test of the grid's position.
// An empty dataset gives an empty list and is not moved.
QStringList Column(TDLMemDataSet *dataSet, const QString &name)
{
    QStringList values;
    const int here = dataSet->RecNo();
    for (int i = 1; i <= dataSet->RecordCount(); ++i) {
        dataSet->SetRecNo(i);
        values << dataSet->FieldByName(name)->AsString();
    }
    if (here > 0)
        dataSet->SetRecNo(here);
    return values;
}

} // namespace

// Each test puts statements on a real connection, builds the window over the list that owns it,
// and compares the dataset, the summary and the stored setting with what was opened. Time comes
// from FNow, so held times are exact, while the refresh timer runs in real time and needs the
// event loop.
class TfrmOpenStatementsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        UseUxGuide(std::make_shared<TFakeUxGuide>(8, 16));
        QVERIFY(Driver().DriverLoaded());
    }
    // Runs before every data row too, so a stored switch cannot reach the next case. The clock is
    // static and captures this; it reads FNow at each call, so a test moves time just by assigning
    // to it.
    void init()
    {
        FSettings = std::make_shared<TFakeKeyValueSettings>();
        UseTestService<IKeyValueSettings>(FSettings);
        FNow = Day0;
        TfrmOpenStatements::Clock() = [this] { return FNow; };
    }
    void cleanup() { UseTestService<IKeyValueSettings>(nullptr); }

    void ShowsItsPartsAndTheSummary()
    {
        TOpenDatabases open;
        TfrmOpenStatements form;
        form.SetMetadataList(&open.List);
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Open Statements"));
        QCOMPARE(form.PlacementKey(), QStringLiteral("OpenStatements"));
        QVERIFY(!form.isModal());
        QCOMPARE(form.DataSet()->objectName(), QStringLiteral("StatementsDataSet"));
        QCOMPARE(form.Grid()->objectName(), QStringLiteral("grdStatements"));
        QCOMPARE(form.RefreshButton()->objectName(), QStringLiteral("btnRefresh"));
        QCOMPARE(form.CloseButton()->objectName(), QStringLiteral("btnClose"));
        QCOMPARE(form.ShowAllSwitch()->objectName(), QStringLiteral("chkShowAll"));
        QVERIFY(form.findChild<QWidget *>(QStringLiteral("pnlBottom")));
        QCOMPARE(form.ShowAllSwitch()->Caption(), QStringLiteral("Show all statements"));
        // Qt marks a button's access key with "&". Dropping it lets the check hold wherever the
        // key is placed.
        QCOMPARE(form.RefreshButton()->text().remove(QLatin1Char('&')), QStringLiteral("Refresh"));
        QCOMPARE(form.CloseButton()->text().remove(QLatin1Char('&')), QStringLiteral("Close"));
        // These are the headings a user sees. The other tests read by field name, where the held
        // time is "Held" and the statement text is "SQL".
        QStringList labels;
        for (int i = 0; i < form.Grid()->Model()->columnCount(); ++i)
            labels << form.Grid()->Model()->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(labels, (QStringList{"Database", "Holding", "For", "Statement"}));
        QCOMPARE(form.Summary()->text(),
                 QStringLiteral("0 open, none holding. Another application can read and write every open database."));
        // Setting the list and showing the window make one refresh between them. The timer adds
        // none, as it needs the event loop, which this test does not run.
        QCOMPARE(form.RefreshCount(), 1);
    }

    // Only the exact text "1" counts as on. The row "none" stores an empty text rather than
    // leaving the key out.
    void TheSwitchReadsOnOnlyForAStoredOne_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("-1") << "-1" << false;
        QTest::newRow("none") << "" << false;
    }
    void TheSwitchReadsOnOnlyForAStoredOne()
    {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        // Must come before the window is built: the switch is checked right after construction,
        // without showing the window.
        FSettings->SetValues(QStringLiteral("OpenStatements.ShowAll"), stored);
        TfrmOpenStatements form;
        QCOMPARE(form.ShowAllSwitch()->Checked(), on);
    }

    void TogglingStoresTheChoiceAndRefreshes()
    {
        TOpenDatabases open;
        // The last argument leaves this statement prepared but not holding, so the window counts
        // it yet keeps it out of the grid until Show all is on.
        TRawStatement cached(open.Database(), RowsStatement(QStringLiteral("cached")), false);
        TfrmOpenStatements form;
        form.SetMetadataList(&open.List);
        form.show();
        QCOMPARE(form.DataSet()->RecordCount(), 0);
        QVERIFY2(form.Summary()->text().endsWith(QStringLiteral("(1 not shown, holding nothing)")),
                 qPrintable(form.Summary()->text()));
        // Taken as the base, so the checks below prove one refresh for each click.
        const int refreshes = form.RefreshCount();
        QTest::mouseClick(form.ShowAllSwitch(), Qt::LeftButton);
        QVERIFY(form.ShowAllSwitch()->Checked());
        QCOMPARE(FSettings->GetValues(QStringLiteral("OpenStatements.ShowAll")), QStringLiteral("1"));
        QCOMPARE(form.RefreshCount(), refreshes + 1);
        QCOMPARE(Column(form.DataSet(), QStringLiteral("SQL")), QStringList{RowsStatement(QStringLiteral("cached"))});
        QVERIFY(!form.Summary()->text().contains(QStringLiteral("not shown")));
        QTest::mouseClick(form.ShowAllSwitch(), Qt::LeftButton);
        // Switching off writes "0"; the key is not removed.
        QCOMPARE(FSettings->GetValues(QStringLiteral("OpenStatements.ShowAll")), QStringLiteral("0"));
        QCOMPARE(form.RefreshCount(), refreshes + 2);
        QCOMPARE(form.DataSet()->RecordCount(), 0);
    }

    void AStatementHeldOpenShowsItsHolderAndAGrowingTime()
    {
        TOpenDatabases open;
        // Started and not finished, this select keeps its read lock, which is why the summary says
        // that others cannot write to "shop".
        TRawStatement busy(open.Database(), QStringLiteral("select a from t"), true);
        TfrmOpenStatements form;
        form.SetMetadataList(&open.List);
        form.show();
        QCOMPARE(form.Summary()->text(),
                 QStringLiteral("1 open, 1 holding. Another application cannot write to: shop"));
        QCOMPARE(Column(form.DataSet(), QStringLiteral("SQL")), QStringList{"select a from t"});
        QCOMPARE(Column(form.DataSet(), QStringLiteral("Database")), QStringList{"shop"});
        QCOMPARE(Column(form.DataSet(), QStringLiteral("Holding")), QStringList{"yes"});
        // The clock has not moved since the window first listed the statement, and a held time of
        // nothing shows as an empty text.
        QCOMPARE(Column(form.DataSet(), QStringLiteral("Held")), QStringList{QString()});
        // Two of the 86400 seconds in a day, so Held must read "2s" however long the test really
        // took.
        FNow = Day0 + 2.0 / 86400;
        QTest::mouseClick(form.RefreshButton(), Qt::LeftButton);
        QCOMPARE(Column(form.DataSet(), QStringLiteral("Held")), QStringList{"2s"});
        // Held counts from the first sighting and not from the last refresh, so this gives "7s"
        // and not "5s". There is no click: the waiting check runs the event loop, where the 500 ms
        // timer fires.
        FNow = Day0 + 7.0 / 86400;
        // The timer refreshes on its own.
        QTRY_COMPARE(Column(form.DataSet(), QStringLiteral("Held")), QStringList{"7s"});
        // A lock hold of the program is listed under its owner.
        TLockHoldScope hold(QStringLiteral("backup"), QStringLiteral("copying shop"));
        // The hold lasts to the end of the test, so it is still in force here. Its owner stands
        // where a database name would, and its description takes the place of the SQL.
        form.RefreshStatements();
        QCOMPARE(form.Summary()->text(),
                 QStringLiteral("2 open, 2 holding. Another application cannot write to: shop, backup"));
        QCOMPARE(Column(form.DataSet(), QStringLiteral("SQL")), (QStringList{"select a from t", "copying shop"}));
    }

    // No list is set, so this also shows that refreshes run and are counted without one.
    void TheTimerRefreshesOnlyWhileShownAndNotMinimised()
    {
        TfrmOpenStatements form;
        form.show();
        QCOMPARE(form.Timer().interval(), 500);
        QVERIFY(form.Timer().isActive());
        QTRY_VERIFY(form.RefreshCount() >= 2);
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());
        const int minimised = form.RefreshCount();
        // Long enough for two intervals of 500 ms, so a refresh that did not pause would show in
        // the count.
        QTest::qWait(1200);
        QCOMPARE(form.RefreshCount(), minimised);
        form.showNormal();
        QTRY_VERIFY(form.RefreshCount() > minimised);
        form.close();
        QVERIFY(!form.Timer().isActive());
    }

    void TheGridStaysOnItsRecordAcrossRefreshes()
    {
        TOpenDatabases open;
        // Held by pointers so that single statements can be finished in the middle of the test.
        auto first = std::make_unique<TRawStatement>(open.Database(), RowsStatement(QStringLiteral("first")), true);
        auto second = std::make_unique<TRawStatement>(open.Database(), RowsStatement(QStringLiteral("second")), true);
        auto third = std::make_unique<TRawStatement>(open.Database(), RowsStatement(QStringLiteral("third")), true);
        TfrmOpenStatements form;
        form.SetMetadataList(&open.List);
        form.show();
        QVERIFY2(form.DataSet()->RecordCount() == 3, qPrintable(form.Summary()->text()));
        form.DataSet()->First();
        form.DataSet()->Next();
        // Remembered by its text, so the loop does not depend on the order in which the statements
        // are listed.
        const QString current = form.DataSet()->FieldByName(QStringLiteral("SQL"))->AsString();
        for (int i = 0; i < 3; ++i) {
            form.RefreshStatements();
            QCOMPARE(form.DataSet()->FieldByName(QStringLiteral("SQL"))->AsString(), current);
        }
        // Its record gone, the grid goes to the first row.
        third.reset();
        // Listed oldest or newest first, the middle one of three is "second", so the current
        // record goes with these two.
        second.reset();
        form.RefreshStatements();
        QCOMPARE(form.DataSet()->RecordCount(), 1);
        QCOMPARE(form.DataSet()->FieldByName(QStringLiteral("SQL"))->AsString(),
                 RowsStatement(QStringLiteral("first")));
    }

private:
    std::shared_ptr<TFakeKeyValueSettings> FSettings;
    // In days, like Day0.
    double FNow = Day0;
};

QTEST_MAIN(TfrmOpenStatementsTest)
#include "TfrmOpenStatementsTest.moc"
