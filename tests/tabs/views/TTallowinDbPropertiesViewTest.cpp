// The Database tab: the button area's layout as rows, the remembered page, editing a pragma by
// Enter or double click, the buttons with their commands, and the factory's bindings to a
// recording view model and to the real one over a real database.
#include "tabs/views/TTallowinDbPropertiesView.h"

#include "maintenance/DbPropertiesTestSupport.h"
#include "platform/dataaccess/TDataSet.h"
#include "platform/dataaccess/TDataSource.h"
#include "schema/TMetadataList.h"
#include "shell/TTallowinMainViewModel.h"
#include "tabs/views/DbPropertiesButtonLayout.h"
#include "tabs/views/TTallowinDbPropertiesViewFactory.h"
#include "tabs/views/TabViewTestSupport.h"
#include "ui/TDataSetTableModel.h"
#include "ui/TQeltAction.h"
#include "ui/TQeltActionList.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltHintParts.h"
#include "ui/views/TQeltPageControl.h"
#include "ui/views/TUxGuide.h"

#include <QMenu>
#include <QTest>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Records the calls of the methods the tab's bindings reach, by name.
class TRecordingDbPropertiesViewModel : public TTallowinDbPropertiesViewModel
{
    Q_OBJECT
public:
    // Q_INVOKABLE on the constructor lets QMetaObject::newInstance build this class too, not just
    // plain C++ code.
    Q_INVOKABLE explicit TRecordingDbPropertiesViewModel(QObject *parent = nullptr)
        : TTallowinDbPropertiesViewModel(parent)
    {}
    // Each stub has the same shape: it appends its own name and does not call the base class, so a
    // test sees which method a command reached without any maintenance work being done.
    // Q_INVOKABLE puts the method into the meta-object, where it can be found by name. The
    // appended text must stay equal to the method's name, since the data rows below compare
    // against it.
    Q_INVOKABLE void RefreshRoutines(QObject *) { Calls << QStringLiteral("RefreshRoutines"); }
    Q_INVOKABLE void EditDbProperties(QObject *) { Calls << QStringLiteral("EditDbProperties"); }
    Q_INVOKABLE void EditLibProperties(QObject *) { Calls << QStringLiteral("EditLibProperties"); }
    Q_INVOKABLE void Analyze(QObject *) { Calls << QStringLiteral("Analyze"); }
    Q_INVOKABLE void Optimize(QObject *) { Calls << QStringLiteral("Optimize"); }
    Q_INVOKABLE void IncrementalVacuum(QObject *) { Calls << QStringLiteral("IncrementalVacuum"); }
    Q_INVOKABLE void CheckpointPassive(QObject *) { Calls << QStringLiteral("CheckpointPassive"); }
    Q_INVOKABLE void CheckpointFull(QObject *) { Calls << QStringLiteral("CheckpointFull"); }
    Q_INVOKABLE void CheckpointRestart(QObject *) { Calls << QStringLiteral("CheckpointRestart"); }
    Q_INVOKABLE void CheckpointTruncate(QObject *) { Calls << QStringLiteral("CheckpointTruncate"); }
    Q_INVOKABLE void IntegrityCheck(QObject *) { Calls << QStringLiteral("IntegrityCheck"); }
    Q_INVOKABLE void Vacuum(QObject *) { Calls << QStringLiteral("Vacuum"); }
    Q_INVOKABLE void VacuumInto(QObject *) { Calls << QStringLiteral("VacuumInto"); }
    Q_INVOKABLE void Reindex(QObject *) { Calls << QStringLiteral("Reindex"); }
    Q_INVOKABLE void Repair(QObject *) { Calls << QStringLiteral("Repair"); }
    Q_INVOKABLE void Recover(QObject *) { Calls << QStringLiteral("Recover"); }
    Q_INVOKABLE void Backup(QObject *) { Calls << QStringLiteral("Backup"); }
    Q_INVOKABLE void Refresh(QObject *) { Calls << QStringLiteral("Refresh"); }
    Q_INVOKABLE void Apply(QObject *) { Calls << QStringLiteral("Apply"); }
    Q_INVOKABLE void Cancel(QObject *) { Calls << QStringLiteral("Cancel"); }

    // Names in call order, including calls made while the tab is being bound and shown. Tests that
    // care about one action clear the list just before it.
    QStringList Calls;
};

/// A Database tab bound by the factory to a recording view model and a real main view model.
struct TBoundDbPropertiesView
{
    // The caller must have set up its TTabViewServices first, because a remembered page is already
    // applied by the time this constructor ends. The width is that of the host and decides how the
    // button area wraps.
    explicit TBoundDbPropertiesView(int width = 900)
        : Host(width, 600), Model(std::make_unique<TRecordingDbPropertiesViewModel>())
    {
        // The factory creates the view inside the container and hands back nothing that is used
        // here, so the view is looked up among the container's children afterwards.
        TTallowinDbPropertiesViewFactory().BindViewModelToView(Model.get(), &Main, Host.Container);
        View = Host.Container->findChild<TTallowinDbPropertiesView *>();
        Host.Pages.show();
        // Runs the pending show and layout events, so that tests can read geometry and focus right
        // after construction.
        QApplication::processEvents();
    }
    // Finds a command by its name in the main view model's action list, the same actions that the
    // tab's buttons show.
    TQeltAction *Command(const char *name) const { return Main.Actions()->GetItemByName(QLatin1String(name)); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // recording model goes first, then the host with the view in it, and the main view model with
    // its actions goes last.
    TTallowinMainViewModel Main;
    TTabHost Host;
    std::unique_ptr<TRecordingDbPropertiesViewModel> Model;
    // Not owned here: the view is a child of the host's container and is destroyed with it.
    TTallowinDbPropertiesView *View = nullptr;
};

/// The rows as text: the button indexes of each row apart by blanks, the rows by "|".
QString RowsText(const TButtonAreaLayout &layout)
{
    // Rows {0, 1} and {2, 3} become "0 1|2 3". No rows at all give an empty text, which the "all
    // hidden" case expects.
    QStringList rows;
    for (const std::vector<int> &row : layout.Rows) {
        QStringList items;
        for (int index : row)
            items << QString::number(index);
        rows << items.join(u' ');
    }
    return rows.join(u'|');
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests create their TTabViewServices before the view, so the services
// also outlive it.
class TTallowinDbPropertiesViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once, before the first test of the class.
    void initTestCase() { InstallDbPropertiesServices(); }

    void TheButtonAreaWrapsIntoRows_data()
    {
        // Six buttons of 80 pixels unless told, Apply and Cancel 70 each, H = V = 4, B = 23.
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("clientWidth");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("pairShares");
        // Written as n button heights plus n + 1 gaps, with n counting the pair's own row where it
        // has one. One row is 23 + 2 * 4 = 31.
        QTest::addColumn<int>("panelHeight");
        const QList<int> six{80, 80, 80, 80, 80, 80};
        // The pair takes 70 + 4 + 70 = 144 pixels and the six buttons 6 * 80 + 5 * 4 = 500. With a
        // gap between them that is 648, well within 1280 - 8 = 1272.
        QTest::newRow("wide: one row") << six << 1280 << "0 1 2 3 4 5" << true << 31;
        // W is 200 - 8 = 192, so two buttons (164) fit in a row but three (248) do not. The pair
        // beside two buttons would need 144 + 4 + 164 = 312, so it gets a row of its own and the
        // panel is four rows high.
        QTest::newRow("narrow: the pair on its own row") << six << 200 << "0 1|2 3|4 5" << false << 23 * 4 + 4 * 5;
        // W = 320: rows of three (R = 2) leave no room; rows of ceil(6 / 3) = 2 do.
        QTest::newRow("only k = R + 1 shares") << six << 328 << "0 1|2 3|4 5" << true << 23 * 3 + 4 * 4;
        // One row (R = 1) leaves no room for the pair; two rows of three (k = R + 1) do.
        QTest::newRow("one row split in two for the pair") << six << 600 << "0 1 2|3 4 5" << true << 23 * 2 + 4 * 3;
        // The wide button sits alone in its row, from the left edge.
        QTest::newRow("a button wider than W") << QList<int>{80, 500, 80} << 300 << "0|1|2" << true << 23 * 3 + 4 * 4;
        // Without maintenance buttons there is no first row to share, so the flag is false, yet
        // the panel keeps the height of one row for Apply and Cancel.
        QTest::newRow("all hidden") << QList<int>{} << 500 << "" << false << 31;
        QTest::newRow("one button") << QList<int>{80} << 500 << "0" << true << 31;
    }
    void TheButtonAreaWrapsIntoRows()
    {
        QFETCH(QList<int>, widths);
        QFETCH(int, clientWidth);
        QFETCH(QString, rows);
        QFETCH(bool, pairShares);
        QFETCH(int, panelHeight);
        TButtonAreaInput input;
        input.MaintenanceWidths.assign(widths.begin(), widths.end());
        input.ApplyWidth = 70;
        input.CancelWidth = 70;
        input.ButtonHeight = 23;
        input.HorzSpacing = 4;
        input.VertSpacing = 4;
        input.ClientWidth = clientWidth;
        // The layout is worked out from plain numbers, so these cases need no view, font or style.
        const TButtonAreaLayout layout = LayOutButtonArea(input);
        QCOMPARE(RowsText(layout), rows);
        QCOMPARE(layout.PairSharesFirstRow, pairShares);
        QCOMPARE(layout.PanelHeight, panelHeight);
        // Apply and Cancel at the left of the top row.
        QCOMPARE(layout.ApplyRect, QRect(4, 4, 70, 23));
        // 78 is the left gap 4, the Apply width 70 and one more gap of 4. The pair stays here in
        // every case, whether or not it shares the row.
        QCOMPARE(layout.CancelRect, QRect(78, 4, 70, 23));
        // Each row right-aligned (never left of H), its buttons H apart, below the pair's row
        // when the pair has one.
        for (size_t i = 0; i < layout.Rows.size(); ++i) {
            const std::vector<int> &row = layout.Rows[i];
            const QRect last = layout.MaintenanceRects[size_t(row.back())];
            const QRect first = layout.MaintenanceRects[size_t(row.front())];
            // 27 is one button height plus one gap. When the pair has its own row, the first
            // maintenance row starts at 4 + 27 = 31 instead of 4.
            const int top = 4 + (int(i) + (pairShares ? 0 : 1)) * 27;
            QCOMPARE(first.top(), top);
            // QRect::right() is the last pixel inside the rectangle, hence the + 1. A row that
            // does not end at the right margin must start at the left one: the 500 pixel button in
            // a client width of 300 cannot end at 296, so it starts at 4.
            if (last.right() + 1 != clientWidth - 4)
                QCOMPARE(first.left(), 4);
            for (size_t j = 1; j < row.size(); ++j)
                QCOMPARE(layout.MaintenanceRects[size_t(row[j])].left(),
                         layout.MaintenanceRects[size_t(row[j - 1])].right() + 1 + 4);
        }
        // A shared first row must also keep clear of Cancel. In the 328 case the two buttons take
        // 164 pixels and end at 324, so they start at 160, while Cancel covers 78 to 147.
        if (pairShares && !layout.Rows.empty())
            QVERIFY(layout.MaintenanceRects[size_t(layout.Rows.front().front())].left() >=
                    layout.CancelRect.right() + 4);
    }

    void TheRememberedPageOpens_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("page");
        // How many RefreshRoutines calls opening the tab causes: one when it opens on a routine
        // page (Functions or Modules here), none for Databases and Connection.
        QTest::addColumn<int>("refreshes");
        QTest::newRow("2 opens Functions") << true << "2" << 2 << 1;
        QTest::newRow("4 opens Modules") << true << "4" << 4 << 1;
        QTest::newRow("1 opens Connection") << true << "1" << 1 << 0;
        // There are five pages, 0 to 4. A number outside that range falls back to the first page,
        // as do a text that is no number and a missing key.
        QTest::newRow("7 is no page") << true << "7" << 0 << 0;
        QTest::newRow("-1 is no page") << true << "-1" << 0 << 0;
        QTest::newRow("x is no number") << true << "x" << 0 << 0;
        QTest::newRow("no key") << false << "" << 0 << 0;
    }
    void TheRememberedPageOpens()
    {
        QFETCH(bool, present);
        QFETCH(QString, stored);
        QFETCH(int, page);
        QFETCH(int, refreshes);
        // The stored value has to be in place before the view is built, since the page is checked
        // as soon as the binding is done.
        TTabViewServices services;
        if (present)
            services.KeyValues->Lines.append({QStringLiteral("DatabasePage_TabIndex"), stored});
        TBoundDbPropertiesView bound;
        QCOMPARE(bound.View->PageControl()->TabIndex(), page);
        // Counted before the list is cleared, so this covers only the calls made while the tab was
        // opened.
        QCOMPARE(int(bound.Model->Calls.count(QStringLiteral("RefreshRoutines"))), refreshes);
        // Another routine page refreshes again; the Databases page does not.
        bound.Model->Calls.clear();
        // The target differs from the open page whichever page that is, so the index really
        // changes. Starting from 4, for instance, it goes to 3.
        bound.View->PageControl()->SetTabIndex(page == 3 ? 4 : 3);
        bound.View->PageControl()->SetTabIndex(0);
        // One entry for the two page changes: the routine page refreshed and the return to page 0
        // added nothing.
        QCOMPARE(bound.Model->Calls, QStringList{QStringLiteral("RefreshRoutines")});
    }

    void ThePagesAndTheirCaptions()
    {
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        TQeltPageControl *pages = bound.View->PageControl();
        QCOMPARE(pages->count(), 5);
        // The order is part of what is stored, because the remembered value is the page's index:
        // "2" means Functions only while Functions is third.
        const QStringList captions{"Databases", "Connection", "Functions", "Collations", "Modules"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(pages->tabText(i), captions[i]);
        QCOMPARE(bound.View->DbPropertiesGroupBox()->title(), QStringLiteral("Database properties"));
        QCOMPARE(bound.View->LibPropertiesGroupBox()->title(), QStringLiteral("Library/Session/Connection properties"));
        QCOMPARE(bound.Host.Container->Caption(), QStringLiteral("Database"));
        // A braced list in a range-based for needs one element type, so the first pointer is cast
        // to the type that the other getters return.
        for (TQeltDBGrid *grid : {static_cast<TQeltDBGrid *>(bound.View->DbGrid()), bound.View->DbPropertiesGrid(),
                                  bound.View->LibPropertiesGrid(), bound.View->FunctionsGrid(),
                                  bound.View->CollationsGrid(), bound.View->ModulesGrid()})
            QVERIFY(grid->ReadOnly());
        QCOMPARE(bound.View->DbGrid()->StretchColumn(), 2);
        QCOMPARE(bound.View->DbPropertiesGrid()->StretchColumn(), 1);
        QCOMPARE(bound.View->FunctionsGrid()->StretchColumn(), 1);
        QCOMPARE(bound.View->CollationsGrid()->StretchColumn(), 0);
        QCOMPARE(bound.View->LibPropertiesGrid()->MaxDisplayTextLength(), 0);
        QCOMPARE(bound.View->LibPropertiesGrid()->MaxCellLines(), 0);
    }

    void DestructionStoresThePage()
    {
        // Declared outside the inner block, so that the stored value can still be read once the
        // view is gone.
        TTabViewServices services;
        {
            TBoundDbPropertiesView bound;
            // The end of this block destroys the view. The page is then expected under the same
            // key that TheRememberedPageOpens fills by hand.
            bound.View->PageControl()->SetTabIndex(3);
        }
        QCOMPARE(services.KeyValues->GetValues(QStringLiteral("DatabasePage_TabIndex")), QStringLiteral("3"));
    }

    void EnterAndDoubleClickEditAPragma_data()
    {
        QTest::addColumn<bool>("libraryGrid");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("method");
        QTest::newRow("Enter on the library grid") << true << false << "EditLibProperties";
        QTest::newRow("Enter on the database grid") << false << false << "EditDbProperties";
        QTest::newRow("double click on the library grid") << true << true << "EditLibProperties";
        QTest::newRow("double click on the database grid") << false << true << "EditDbProperties";
    }
    void EnterAndDoubleClickEditAPragma()
    {
        QFETCH(bool, libraryGrid);
        QFETCH(bool, doubleClick);
        QFETCH(QString, method);
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        // The library grid is on page 1 and the database grid on page 0. The grid's page is opened
        // first, so that the grid is on show when the input arrives.
        bound.View->PageControl()->SetTabIndex(libraryGrid ? 1 : 0);
        QApplication::processEvents();
        TQeltDBGrid *grid = libraryGrid ? bound.View->LibPropertiesGrid() : bound.View->DbPropertiesGrid();
        // Drops whatever opening the tab or changing the page recorded, leaving just the effect of
        // the input.
        bound.Model->Calls.clear();
        // An item view takes mouse events through its viewport but key events itself, so the two
        // kinds of input go to different widgets.
        if (doubleClick)
            QTest::mouseDClick(grid->View()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        else
            QTest::keyClick(grid->View(), Qt::Key_Return);
        // Comparing the whole list also proves that the method ran once and that the other grid's
        // method did not run.
        QCOMPARE(bound.Model->Calls, QStringList{method});
    }

    void AClickOnAGroupBoxFocusesItsGrid()
    {
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        // QApplication::focusWidget() reports a widget only in the active window, so the window is
        // activated before the click.
        bound.Host.Pages.activateWindow();
        // QTest sends the click straight to the group box, so the grid can gain the focus only if
        // the box passes it on.
        QTest::mouseClick(bound.View->DbPropertiesGroupBox(), Qt::LeftButton, {}, QPoint(3, 3));
        // QCOMPARE needs both sides to have the same type, hence the cast to QWidget.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bound.View->DbPropertiesGrid()->View()));
    }

    void TheButtonsShowTheirCommands()
    {
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        TTallowinDbPropertiesView &view = *bound.View;
        QCOMPARE(view.IntegrityCheckButton()->Action(), bound.Command("acIntegrityCheck"));
        // The tab gives this button a short caption of its own, while the hint name checked below
        // is the longer "Integrity Check".
        QCOMPARE(view.IntegrityCheckButton()->Caption(), QStringLiteral("Check"));
        QCOMPARE(view.ReindexButton()->Caption(), QStringLiteral("Reindex"));
        QCOMPARE(view.VacuumButton()->Caption(), QStringLiteral("Vacuum"));
        QCOMPARE(view.BackupButton()->Caption(), QStringLiteral("Backup"));
        QCOMPARE(view.ApplyButton()->Action(), bound.Command("acApplyDbProperties"));
        QCOMPARE(view.VacuumIntoItem()->Action(), bound.Command("acVacuumInto"));
        QCOMPARE(view.RecoverItem()->Action(), bound.Command("acRecover"));
        // The drop-down of the Vacuum button is the view's VacuumMenu, so Vacuum Into is reached
        // from the same button.
        QCOMPARE(view.VacuumButton()->menu(), view.VacuumMenu());
        QCOMPARE(view.VacuumMenu()->actions().value(0)->text(), QStringLiteral("Vacuum Into..."));
        QCOMPARE(view.RepairMenu()->actions().value(0)->text(), QStringLiteral("Recover"));
        // The hint's heading and description are held by a child object of the button, so they are
        // compared as separate texts.
        auto *parts = view.IntegrityCheckButton()->findChild<TQeltHintParts *>();
        QVERIFY(parts);
        QCOMPARE(parts->HintName, QStringLiteral("Integrity Check"));
        QCOMPARE(parts->Description,
                 QStringLiteral("Look for damage: pages, indexes, orphaned foreign keys,\r\nand views and triggers "
                                "naming things that are gone."));
        parts = view.ReindexButton()->findChild<TQeltHintParts *>();
        QVERIFY(parts);
        QCOMPARE(parts->HintName, QStringLiteral("Reindex All Tables"));
        QCOMPARE(parts->Description, QStringLiteral("Rebuild every index from the table data. The repair for\r\nan "
                                                    "index out of step with its table."));
        for (TQeltButton *button :
             {view.IntegrityCheckButton(), view.VacuumButton(), view.ReindexButton(), view.RepairButton(),
              view.BackupButton(), view.RefreshButton(), view.ApplyButton(), view.CancelButton()}) {
            QVERIFY(button->icon().isNull());
            QVERIFY(!button->CommandButton());
            // The widths come from the captions, and the row layout relies on them: a button at
            // any other width would wrap at another place.
            QCOMPARE(button->width(), button->GetOptimalWidth());
        }
        // A change of the command shows it again under the tab's own caption.
        bound.Command("acIntegrityCheck")->SetEnabled(true);
        // Two changes are made, so at least one differs from the state before and the button has
        // to take up the command again.
        bound.Command("acIntegrityCheck")->SetEnabled(false);
        QCOMPARE(view.IntegrityCheckButton()->Caption(), QStringLiteral("Check"));
        // The tab order.
        QList<QWidget *> order;
        // The focus chain is a ring, and widgets that are not TQeltButton are passed over. The
        // loop ends because Apply itself is met again on each round; with fewer than eight buttons
        // the list would hold repeats and fail the comparison.
        for (QWidget *w = view.ApplyButton(); order.size() < 8; w = w->nextInFocusChain())
            if (qobject_cast<TQeltButton *>(w))
                order << w;
        const QList<QWidget *> expected{view.ApplyButton(),          view.CancelButton(), view.RefreshButton(),
                                        view.IntegrityCheckButton(), view.VacuumButton(), view.ReindexButton(),
                                        view.RepairButton(),         view.BackupButton()};
        QCOMPARE(order, expected);
    }

    void AHiddenCommandTakesNoPlace()
    {
        TTabViewServices services;
        // Wide enough for all six maintenance buttons to stand in one row, which the next two
        // checks confirm.
        TBoundDbPropertiesView bound(1280);
        QCOMPARE(bound.View->ButtonLayout().Rows.size(), size_t(1));
        QCOMPARE(bound.View->ButtonLayout().Rows.front().size(), size_t(6));
        // Only the command is hidden. The button must follow it and the layout must be worked out
        // again at once, since no events are processed before the checks.
        bound.Command("acBackup")->SetVisible(false);
        QVERIFY(bound.View->BackupButton()->isHidden());
        QCOMPARE(bound.View->ButtonLayout().Rows.front().size(), size_t(5));
        // A narrow tab wraps the rest below Apply and Cancel.
        bound.Host.Pages.resize(330, 600);
        // Lets the resize reach the view before its new layout is read.
        QApplication::processEvents();
        QVERIFY(bound.View->ButtonLayout().Rows.size() > 1);
        QVERIFY(!bound.View->ButtonLayout().PairSharesFirstRow);
        // These two checks compare the real widgets with the computed layout, so a layout that was
        // worked out but not applied would fail.
        QVERIFY(bound.View->RefreshButton()->geometry().top() > bound.View->ApplyButton()->geometry().bottom());
        QCOMPARE(bound.View->BottomPanel()->height(), bound.View->ButtonLayout().PanelHeight);
    }

    void FlagsEnableTheirCommands_data()
    {
        // The name of a property of the view model, set by name in the test, with the commands
        // that must follow it.
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("Modified") << "Modified" << QStringList{"acApplyDbProperties", "acCancelDbProperties"};
        QTest::newRow("CanIncrementalVacuum") << "CanIncrementalVacuum" << QStringList{"acIncrementalVacuum"};
        QTest::newRow("CanCheckpoint") << "CanCheckpoint"
                                       << QStringList{"acCheckpointPassive", "acCheckpointFull", "acCheckpointRestart",
                                                      "acCheckpointTruncate"};
    }
    void FlagsEnableTheirCommands()
    {
        QFETCH(QString, flag);
        QFETCH(QStringList, commands);
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        // Both directions are tried, and false comes last, so each row leaves its flag switched
        // off.
        for (bool value : {true, false}) {
            // A name that is not a declared property would not raise an error: Qt would add a
            // dynamic property, and the check of the commands would fail instead.
            bound.Model->setProperty(qPrintable(flag), value);
            for (const QString &name : commands)
                QCOMPARE(bound.Command(qPrintable(name))->Enabled(), value);
        }
        // The Modified row has just switched its flag off, and the other rows never switched it
        // on, so Apply must be disabled in all of them.
        QVERIFY(!bound.View->ApplyButton()->isEnabled());
    }

    void CommandsCallTheirMethods_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("method");
        QTest::newRow("acAnalyze") << "acAnalyze"
                                   << "Analyze";
        QTest::newRow("acOptimize") << "acOptimize"
                                    << "Optimize";
        QTest::newRow("acIncrementalVacuum") << "acIncrementalVacuum"
                                             << "IncrementalVacuum";
        QTest::newRow("acCheckpointPassive") << "acCheckpointPassive"
                                             << "CheckpointPassive";
        QTest::newRow("acCheckpointFull") << "acCheckpointFull"
                                          << "CheckpointFull";
        QTest::newRow("acCheckpointRestart") << "acCheckpointRestart"
                                             << "CheckpointRestart";
        QTest::newRow("acCheckpointTruncate") << "acCheckpointTruncate"
                                              << "CheckpointTruncate";
        QTest::newRow("acIntegrityCheck") << "acIntegrityCheck"
                                          << "IntegrityCheck";
        QTest::newRow("acVacuum") << "acVacuum"
                                  << "Vacuum";
        QTest::newRow("acVacuumInto") << "acVacuumInto"
                                      << "VacuumInto";
        // The method is not always the command's name without its prefix: here it is Reindex, and
        // the last three rows map to Refresh, Apply and Cancel.
        QTest::newRow("acReindexAllTables") << "acReindexAllTables"
                                            << "Reindex";
        QTest::newRow("acRepair") << "acRepair"
                                  << "Repair";
        QTest::newRow("acRecover") << "acRecover"
                                   << "Recover";
        QTest::newRow("acBackup") << "acBackup"
                                  << "Backup";
        QTest::newRow("acDatabaseRefresh") << "acDatabaseRefresh"
                                           << "Refresh";
        QTest::newRow("acApplyDbProperties") << "acApplyDbProperties"
                                             << "Apply";
        QTest::newRow("acCancelDbProperties") << "acCancelDbProperties"
                                              << "Cancel";
    }
    void CommandsCallTheirMethods()
    {
        QFETCH(QString, command);
        QFETCH(QString, method);
        TTabViewServices services;
        TBoundDbPropertiesView bound;
        bound.Model->Calls.clear();
        TQeltAction *action = bound.Command(qPrintable(command));
        // The handler is called directly with the action as its sender, so the test neither clicks
        // a button nor sets the flags that enable some of these commands.
        action->OnExecute()(action);
        QCOMPARE(bound.Model->Calls, QStringList{method});
    }

    void TheRealViewModelOverARealDatabase()
    {
        TTabViewServices services;
        TTallowinMainViewModel main;
        TDbPropertiesFixture fixture(QStringLiteral("create table t(a); create index ix on t(a);"));
        QStringList failures;
        // The database is opened before the binding, so the view model has to pick it up while it
        // is being bound.
        TDLSQLiteMetadata *metadata =
            main.MetadataList()->OpenDatabase(fixture.FileName, QStringLiteral("data"), false, {}, failures);
        QVERIFY(metadata);
        TTabHost host;
        TTallowinDbPropertiesViewModel model;
        TTallowinDbPropertiesViewFactory().BindViewModelToView(&model, &main, host.Container);
        auto *view = host.Container->findChild<TTallowinDbPropertiesView *>();
        QVERIFY(view);
        host.Pages.show();
        // Checked before Settle, because the metadata must be known as soon as the binding is
        // done, while the items below are read after it.
        QCOMPARE(model.Metadata(), metadata);
        Settle();
        QVERIFY(model.DbItems().Count() >= 1);
        QCOMPARE(view->DbDataSource()->DataSet(), static_cast<TDataSet *>(model.DbDataSet()));
        QVERIFY(model.DbDataSet()->Active());
        QCOMPARE(view->DbGrid()->Model()->rowCount() > 0, true);
        // The functions page lists the library's functions once it is shown.
        view->PageControl()->SetTabIndex(TTallowinDbPropertiesView::pgFunctions);
        Settle();
        // A lower bound, since the number of built-in functions depends on how the SQLite library
        // was built.
        QVERIFY(model.FunctionItems().Count() > 10);
        QVERIFY(fixture.Errors.isEmpty());
        // The repair events reach the main view model, which closes the databases first.
        model.BeforeRepair()(&model);
        // The event was raised by hand, so no repair runs. An empty list shows that the handler
        // bound to it closed the database opened above.
        QCOMPARE(main.MetadataList()->Count(), 0);
    }
};

// Supplies main() with a QApplication. The include of the .moc file is needed because both
// Q_OBJECT classes are defined in this source file rather than in a header.
QTEST_MAIN(TTallowinDbPropertiesViewTest)

#include "TTallowinDbPropertiesViewTest.moc"
