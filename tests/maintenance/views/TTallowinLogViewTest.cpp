// The SQL log tab offscreen: the factory binds a real view to a real log, the grid shows the
// log's records with the log's settings, Clear empties it, and ShowCellHints follows the setting.
#include "maintenance/views/TTallowinLogView.h"

#include "../../shell/SettingsTestSupport.h"
#include "datasets/TDLMemDataSet.h"
#include "maintenance/TTallowinLogViewModel.h"
#include "maintenance/views/TTallowinLogViewFactory.h"
#include "shell/TTallowinSettings.h"
#include "tabs/views/TSQLiteDBGrid.h"
#include "tabs/views/TabViewTestSupport.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TEventSourceInfos.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TUxGuide.h"

#include <QAbstractItemModel>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// A log view bound to its own log by the factory, in a tab container.
struct TBoundLogView
{
    // The factory is a temporary that is gone after this line, so the binding must hold without
    // it. View stays null when no view was put into the container, which the first test checks.
    TBoundLogView()
    {
        TTallowinLogViewFactory().BindViewModelToView(&Model, nullptr, Host.Container);
        View = Host.Container->findChild<TTallowinLogView *>();
        Host.Pages.show();
    }
    // Members are destroyed in reverse order: the log model first, then the host with the view,
    // and the services last.
    TTabViewServices Services;
    TTabHost Host;
    TTallowinLogViewModel Model;
    TTallowinLogView *View = nullptr;
};

} // namespace

class TTallowinLogViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The settings must be running before a log view is made, because the view takes its
        // options from them.
        StartApplicationSettings();
        RegisterWindowEventHandlers();
    }

    void TheFactoryBindsARealViewToARealLog()
    {
        TBoundLogView bound;
        QVERIFY(bound.View);
        QCOMPARE(bound.Host.Container->property("Caption").toString(), QStringLiteral("Log"));
        QCOMPARE(bound.View->DataSource()->DataSet(), bound.Model.DataSet());
        TSQLiteDBGrid *grid = bound.View->Grid();
        QVERIFY(grid->ReadOnly());
        QVERIFY(grid->Sorting());
        QVERIFY(!grid->ShowFilter());
        QVERIFY(!grid->CellSelect());
        QVERIFY(!grid->ShowHyperlinks());
        QVERIFY(!grid->ShowNullValues());
        QVERIFY(!grid->ShowImages());
        QVERIFY(!grid->HighlightSuspiciousValues());
        QVERIFY(grid->ShowEditButtons());
        QVERIFY(grid->CellAutoHeight());
        QCOMPARE(bound.View->ClearButton()->Caption(), QStringLiteral("Clear"));
        // The bottom panel: a command button and twice the smallest vertical spacing.
        IUxGuide &guide = UxGuide();
        // Retried because the panel gets its final height only when the layout has been applied
        // after show().
        QTRY_COMPARE(bound.View->BottomPanel()->height(),
                     guide.GetCommandButtonHeight() + 2 * guide.GetSpacingSmallestSpaceBetweenControlsVert());
        QVERIFY(bound.View->ClearButton()->x() < bound.View->width() / 2);
        QVERIFY(grid->geometry().bottom() < bound.View->BottomPanel()->geometry().top());
    }

    void TheGridShowsTheEntriesAndClearEmptiesIt()
    {
        TBoundLogView bound;
        for (int i = 1; i <= 3; ++i)
            bound.Model.Add(nullptr, QStringLiteral("select %1").arg(i), QString(), 2, -1, 7);
        // The grid follows the log with a delay, so its row count is waited for, while the data
        // set can be read directly.
        QTRY_COMPARE(bound.View->Grid()->Model()->rowCount(), 3);
        QVERIFY(!bound.Model.DataSet()->ControlsDisabled());
        // The cursor stands on the newest entry, the third of three.
        QCOMPARE(bound.Model.DataSet()->RecNo(), 3);
        QTest::mouseClick(bound.View->ClearButton(), Qt::LeftButton);
        // Clear empties the data set within the click itself; only the grid's model needs the wait
        // that follows.
        QCOMPARE(bound.Model.DataSet()->RecordCount(), 0);
        QTRY_COMPARE(bound.View->Grid()->Model()->rowCount(), 0);
        bound.Model.Add(nullptr, QStringLiteral("select again"), QString(), 2, -1, 7);
        QTRY_COMPARE(bound.View->Grid()->Model()->rowCount(), 1);
        // The numbering starts over after Clear: the new entry has ID 1, where going on from the
        // three removed ones would give 4.
        QCOMPARE(bound.Model.LastID(), qint64(1));
    }

    void ShowCellHintsFollowsTheSetting()
    {
        TTallowinSettings *settings = ApplicationSettings();
        // The test works with the opposite of the present value, so it shows a change whatever the
        // default is.
        const bool before = settings->ShowCellHints();
        TBoundLogView bound;
        QCOMPARE(bound.View->ShowCellHints(), before);
        settings->SetShowCellHints(!before);
        // No wait here: the change must reach the grid within the setter call.
        QCOMPARE(bound.View->Grid()->ShowCellHints(), !before);
        // Checks the way back and also leaves the shared setting as it was for later tests.
        settings->SetShowCellHints(before);
        QCOMPARE(bound.View->Grid()->ShowCellHints(), before);
    }
};

QTEST_MAIN(TTallowinLogViewTest)
#include "TTallowinLogViewTest.moc"
