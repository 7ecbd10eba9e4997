// The view helpers: the result label under a grid (parts, separator and hints by the dataset's
// editability and scroll strategy), handing a grid's sort to its SQL dataset, the bar manager,
// button rows and margins.
#include "ui/views/ViewTools.h"

#include "GridFixture.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "ui/views/IUxGuide.h"
#include "ui/views/TAlignLayout.h"
#include "ui/views/TApplicationForms.h"
#include "ui/views/TQeltHintParts.h"
#include "ui/views/TUxGuide.h"

#include <QLabel>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// The hint is held by a TQeltHintParts object below the label, so it is searched among the label's
// children. A label without one gives an empty string, which lets a missing hint fail the checks
// on its contents instead of crashing the test.
QString HintOf(QLabel &label)
{
    auto *parts = label.findChild<TQeltHintParts *>();
    return parts ? parts->Description : QString();
}

} // namespace

class ViewToolsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ShowsTheResultInfo_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("keyset");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("hintParts");
        const QString people = QStringLiteral("create table t(id integer primary key, name text);"
                                              "insert into t(name) values ('a'), ('b');");
        // All three rows expect two hint parts: one on editability, one on the scroll strategy.
        // The caption shortens the same two facts.
        QTest::newRow("editable, keyed") << people << "t" << true << "editable · fast scrolling" << 2;
        QTest::newRow("editable, sequential") << people << "t" << false << "editable · sequential scrolling" << 2;
        QTest::newRow("read-only view, sequential") << people + "create view v as select id, name || 'x' as n from t;"
                                                    << "v" << false << "read-only · sequential scrolling" << 2;
    }

    void ShowsTheResultInfo()
    {
        QFETCH(QString, setup);
        QFETCH(QString, table);
        QFETCH(bool, keyset);
        QFETCH(QString, caption);
        QFETCH(int, hintParts);
        TGridTestTable file(setup, table);
        TDLTable &dataSet = file.Table();
        // The fixture's table is closed around the change, so that the scroll strategy is settled
        // by an opening with keyset paging already off.
        if (!keyset) {
            dataSet.Close();
            dataSet.SetKeysetPaging(false);
            dataSet.Open();
        }
        QLabel label;
        ShowResultInfo(&label, &dataSet);
        QCOMPARE(label.text(), caption);
        const QString hint = HintOf(label);
        // The parts are joined by a blank line. An empty hint would count as 1 here, not 0,
        // because splitting an empty string yields one empty piece.
        QCOMPARE(hint.split(QStringLiteral("\n\n")).size(), hintParts);
        QVERIFY(hint.contains(dataSet.ScrollStrategyDescription()));
        if (caption.startsWith(QLatin1String("editable")))
            QVERIFY(hint.startsWith(QStringLiteral("The rows in this result can be changed")));
        else
            QVERIFY(hint.startsWith(dataSet.CannotModifyReason()));
        // The same label is used again on purpose: it still shows the caption from above, so an
        // empty text proves that a closed dataset clears it. The call with a null label after it
        // only has to return.
        dataSet.Close();
        ShowResultInfo(&label, &dataSet);
        QCOMPARE(label.text(), QString());
        ShowResultInfo(nullptr, &dataSet);
    }

    void ShowsReadOnlyForOtherDataSets()
    {
        TDLMemDataSet memory;
        memory.AddField(QStringLiteral("id"), TFieldType::ftLargeint);
        memory.Open();
        QLabel label;
        ShowResultInfo(&label, &memory);
        // The whole text is compared, so a dataset in memory must get neither the separator nor a
        // scrolling part.
        QCOMPARE(label.text(), memory.CanModify() ? QStringLiteral("editable") : QStringLiteral("read-only"));
    }

    void HandsTheGridsOrderToAnSQLDataSet()
    {
        TGridFixture grid(QStringLiteral("create table t(id integer primary key, name text);"
                                         "insert into t(name) values ('b'), ('a'), ('c');"));
        // A row is selected first; otherwise the count of 0 below would hold even if applying the
        // order left the selection alone.
        grid.Grid.View()->selectRow(0);
        // The flag stands for descending: true ends up as DESC in the order clause, and of the
        // names b, a and c the first record is then c.
        grid.Grid.SortOrder().SetColumns({{QStringLiteral("name"), true}});
        ApplyGridOrderClause(&grid.Grid);
        QCOMPARE(grid.Table.OrderClause(), QStringLiteral("order by \"name\" DESC"));
        QCOMPARE(grid.Grid.GetSelectedCount(), 0);
        grid.Table.First();
        QCOMPARE(grid.Table.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("c"));
    }

    void LeavesAGridOverAnotherDataSetAlone()
    {
        TDLMemDataSet memory;
        memory.AddField(QStringLiteral("id"), TFieldType::ftLargeint);
        memory.Open();
        memory.AppendRecord({qint64(1)});
        memory.AppendRecord({qint64(2)});
        TDataSource source;
        source.SetDataSet(&memory);
        TQeltDBGrid grid;
        grid.resize(300, 200);
        grid.SetDataSource(&source);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.ProcessMessageLoop();
        grid.View()->selectRow(1);
        grid.SortOrder().SetColumns({{QStringLiteral("id"), false}});
        // The counterpart of the SQL case: the grid has a sort order here too, but the dataset
        // takes no order clause, so the selected row must survive.
        ApplyGridOrderClause(&grid);
        QCOMPARE(grid.GetSelectedCount(), 1);
        ApplyGridOrderClause(nullptr);
    }

    void FindsTheBarManagerOfThePanelsForm()
    {
        // The manager is a plain QObject known only by its object name. The panel reaches it
        // through the form that is the parent of both.
        QWidget form;
        auto *manager = new QObject(&form);
        manager->setObjectName(QStringLiteral("BarManager"));
        auto *panel = new QWidget(&form);
        QCOMPARE(FindViewBarManager(panel), manager);
        {
            QWidget mainForm;
            auto *mainManager = new QObject(&mainForm);
            mainManager->setObjectName(QStringLiteral("BarManager"));
            // The widget below has no form of its own with a manager, so the lookup falls back to
            // the main form, as it does for null.
            SetApplicationMainForm(&mainForm);
            QWidget loose;
            QCOMPARE(FindViewBarManager(&loose), mainManager);
            QCOMPARE(FindViewBarManager(nullptr), mainManager);
        }
        // The main form died with the block above and nobody withdrew it here. The lookup has to
        // notice that and return null instead of following the old pointer.
        QCOMPARE(FindViewBarManager(nullptr), nullptr);
        QWidget bare;
        QCOMPARE(FindViewBarManager(new QWidget(&bare)), nullptr);
    }

    void ButtonRowsAreAsHighAsTheTallerControl()
    {
        RegisterUxGuide();
        IUxGuide &guide = UxGuide();
        QCOMPARE(ButtonRowHeight(), std::max(guide.GetCommandButtonHeight(), guide.GetComboBoxHeight()));
    }

    void AppliesMarginsAndRejectsNegativeOnes()
    {
        QWidget control;
        QCOMPARE(VerticalMargins(&control), 0);
        ApplyControlMargins(&control, 1, 2, 3, 4);
        QCOMPARE(VerticalMargins(&control), 6);
        // The top margin is the negative one. The refusal must come before anything is stored, so
        // the margins 1, 2, 3, 4 set earlier, whose top and bottom made 2 + 4 = 6, are still there
        // afterwards.
        QVERIFY_THROWS_EXCEPTION(ECustomException, ApplyControlMargins(&control, 0, -1, 0, 0));
        QCOMPARE(ControlMargins(&control), QMargins(1, 2, 3, 4));
    }
};

// The slots create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(ViewToolsTest)
#include "ViewToolsTest.moc"
