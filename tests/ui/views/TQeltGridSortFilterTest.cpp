// The grid's sorting, filter row and conditional formats offscreen, as a user meets them: header
// clicks with Shift and Ctrl ordering the table's rows, typing into filter cells (a text column
// after a pause, a date column when the cell is left), clearing the filter, the filter box, and
// cells coloured by rules, with the rules dialog's column areas.
#include "GridFixture.h"
#include "datasets/TDLMemDataSet.h"
#include "foundation/ECustomException.h"
#include "platform/dataaccess/TField.h"
#include "ui/TPropertyBinding.h"
#include "ui/views/OverrideBusyCursor.h"
#include "ui/views/TQeltGridHeader.h"
#include "ui/views/TfrmGridFormatRules.h"
#include "ui/views/ViewTools.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

// Bo and Al tie on amount, so a second sort column has a visible effect. Al has no date, which
// serves the null cases, and the bracket in the last column's name keeps it out of the filter row.
// Unsorted, the tests expect the rows in the order of insertion: Ann 0, Bo 1, Cy 2, Al 3.
const char *const PeopleSQL = "create table t(id integer primary key, name text, amount int, born date, \"a]b\" int);"
                              "insert into t(name, amount, born) values ('Ann', 30, '2024-01-05'),"
                              " ('Bo', 10, '1999-12-31'), ('Cy', 20, '2024-03-01'), ('Al', 10, null);";

/// The grid over the people table with sorting and the filter row on, the sort handed to the
/// table as the product's views hand it.
struct TPeopleGrid : TGridFixture
{
    TPeopleGrid() : TGridFixture(QString::fromLatin1(PeopleSQL))
    {
        // Typed dates such as 2024-01-01 are read in this format.
        Table.SetFilterDateFormat(QStringLiteral("yyyy-mm-dd"));
        Grid.SetSorting(true);
        Grid.SetShowFilter(true);
        // A header click changes only the grid's own order; this handler carries it on to the
        // table. It captures this, so the fixture must stay where it was constructed.
        Grid.SetOnSortingChanged(
            TNotifyEvent(&Grid, "sortingChanged", [this](QObject *) { ApplyGridOrderClause(&Grid); }));
        // Lets pending events run, so that a test starts on a grid that has caught up with these
        // settings.
        Grid.ProcessMessageLoop();
    }

    // Reads the names from the table rather than the view, so the result proves the dataset's own
    // order and filter. The walk leaves the table at its end.
    QStringList Names()
    {
        // As code that reads a shown dataset does: the grid does not follow the walk.
        const TControlsDisabled disabled(Table);
        QStringList names;
        for (Table.First(); !Table.Eof(); Table.Next())
            names << Table.FieldByName(QStringLiteral("name"))->AsString();
        return names;
    }

    // Clicks the middle of the caption. Half of CaptionHeight() is used rather than half of the
    // header, because the filter cells lie below the captions and a lower click could land in one.
    void ClickHeader(const char *name, Qt::KeyboardModifiers modifiers = {})
    {
        TQeltGridHeader *header = Grid.Header();
        const int column = Column(name);
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->CaptionHeight() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    // Null when the column has no filter cell or the filter row is off, so a test that types into
    // it needs a column that has one.
    QLineEdit *Cell(const char *name) { return Grid.Header()->FilterEditor(Column(name)); }
};

} // namespace

class TQeltGridSortFilterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        InstallOverrideBusyCursor();
        // Shortens the pause after typing to 30 ms for the whole class; the waits below are chosen
        // against this value.
        TQeltDBGridDX::SetFilterApplyDelay(30);
    }

    void HeaderGesturesOrderTheRows()
    {
        TPeopleGrid grid;
        grid.ClickHeader("name");
        QCOMPARE(grid.Grid.OrderClause(), QStringLiteral("order by \"name\""));
        QCOMPARE(grid.Names(), (QStringList{"Al", "Ann", "Bo", "Cy"}));
        grid.ClickHeader("name");
        QCOMPARE(grid.Names(), (QStringList{"Cy", "Bo", "Ann", "Al"}));
        // A click without a modifier starts the sort afresh, so the descending order of name is
        // forgotten and Shift adds it ascending.
        grid.ClickHeader("amount");
        grid.ClickHeader("name", Qt::ShiftModifier);
        QCOMPARE(grid.Grid.OrderClause(), QStringLiteral("order by \"amount\", \"name\""));
        // Bo and Al share the amount 10 and name puts Al first; Cy (20) and Ann (30) follow.
        QCOMPARE(grid.Names(), (QStringList{"Al", "Bo", "Cy", "Ann"}));
        // Shift on a column already in the sort turns its direction and keeps its place: amount
        // now descends, while the tied pair stays Al, Bo.
        grid.ClickHeader("amount", Qt::ShiftModifier);
        QCOMPARE(grid.Names(), (QStringList{"Ann", "Cy", "Al", "Bo"}));
        // Ctrl takes one column out of the sort and leaves the others in it.
        grid.ClickHeader("amount", Qt::ControlModifier);
        QCOMPARE(grid.Grid.OrderClause(), QStringLiteral("order by \"name\""));
        QCOMPARE(grid.Table.OrderClause(), QStringLiteral("order by \"name\""));
    }

    void TheHeaderMarksTheSortedColumns()
    {
        TPeopleGrid grid;
        grid.ClickHeader("name");
        grid.ClickHeader("amount", Qt::ShiftModifier);
        TQeltGridHeader *header = grid.Grid.Header();
        const QImage image = header->viewport()->grab().toImage();
        // Dark pixels at the right end of a caption: the sort mark.
        const auto marked = [&](const char *name) {
            const int column = grid.Column(name);
            // The strip examined is 14 pixels wide and ends 2 pixels before the section's edge; 2
            // rows are also left out at top and bottom, so that border lines are not counted as a
            // mark.
            const int right = header->sectionViewportPosition(column) + header->sectionSize(column) - 2;
            int dark = 0;
            for (int x = right - 14; x < right; ++x)
                for (int y = 2; y < header->CaptionHeight() - 2; ++y)
                    dark += QColor(image.pixel(x, y)).lightness() < 100 ? 1 : 0;
            return dark;
        };
        QVERIFY(marked("name") > 4);
        QVERIFY(marked("amount") > 4);
        // The unsorted column is the counter-check: neither its caption nor a border may reach
        // into the strip, or the counts above would prove nothing.
        QCOMPARE(marked("id"), 0);
    }

    void HeaderClicksDoNothingWithoutSorting()
    {
        TPeopleGrid grid;
        grid.Grid.SetSorting(false);
        grid.ClickHeader("name");
        QCOMPARE(grid.Grid.OrderClause(), QString());
    }

    void ApplyingTheOrderClearsTheSelection()
    {
        TPeopleGrid grid;
        grid.Grid.View()->selectRow(1);
        QCOMPARE(grid.Grid.GetSelectedCount(), 1);
        // The click reaches the table through the handler set in the fixture, and that reordering
        // is what must empty the selection.
        grid.ClickHeader("amount");
        QCOMPARE(grid.Grid.GetSelectedCount(), 0);
    }

    void TheFilterRowAndBoxShowWithShowFilter()
    {
        TPeopleGrid grid;
        QVERIFY(grid.Cell("name"));
        QVERIFY(grid.Cell("name")->isVisible());
        QVERIFY(grid.Cell("born"));
        // The other columns get their cells; this one is skipped, and asking for its editor yields
        // null.
        QVERIFY2(!grid.Cell("a]b"), "a name with a bracket has no filter cell");
        QVERIFY(grid.Grid.FilterBox()->isVisible());
        QCOMPARE(grid.Grid.FilterCaptionLabel()->text(), QStringLiteral("No filter"));
        // The cell sits under its column's caption and follows a resize.
        TQeltGridHeader *header = grid.Grid.Header();
        const int column = grid.Column("name");
        QCOMPARE(grid.Cell("name")->x(), header->sectionViewportPosition(column));
        header->resizeSection(column, 150);
        QCOMPARE(grid.Cell("name")->width(), 150);
        grid.Grid.SetShowFilter(false);
        QVERIFY(!grid.Grid.FilterBox()->isVisible());
        // With the row off the header returns no editor at all, not a hidden one.
        QVERIFY(!grid.Grid.Header()->FilterEditor(column));
    }

    void ATextColumnFiltersAfterAPauseInTyping()
    {
        TPeopleGrid grid;
        QLineEdit *cell = grid.Cell("name");
        cell->setFocus();
        QTest::keyClicks(cell, QStringLiteral("A"));
        QVERIFY(grid.Grid.IsFilterRowFocused());
        // The pause is still running, since no events have been processed for that long; the check
        // below then waits for the filter to come.
        QVERIFY(!grid.Table.Filtered());
        QTRY_VERIFY(grid.Table.Filtered());
        QCOMPARE(grid.Table.Filter(), QStringLiteral("(name LIKE '%A%')"));
        // Bo and Cy contain no "a"; the grid's record count has to shrink along with the table.
        QCOMPARE(grid.Names(), (QStringList{"Ann", "Al"}));
        QCOMPARE(grid.Grid.Model()->RecordCount(), 2);
        QCOMPARE(grid.Grid.FilterCaptionLabel()->text(), QStringLiteral("(name LIKE '%A%')"));
    }

    void ADateColumnFiltersOnlyWhenTheCellIsLeft()
    {
        TPeopleGrid grid;
        QLineEdit *cell = grid.Cell("born");
        cell->setFocus();
        QTest::keyClicks(cell, QStringLiteral(">2024-01-01"));
        // Five times the delay set for text columns, so a timer started by typing would have fired
        // by now.
        QTest::qWait(150);
        QVERIFY2(!grid.Table.Filtered(), "a half-typed date must not filter");
        // Return applies the criterion at once, with no pause, which is why the next check needs
        // no waiting.
        QTest::keyClick(cell, Qt::Key_Return);
        QVERIFY(grid.Table.Filtered());
        // Bo's date is too early, and Al's missing date does not satisfy the comparison.
        QCOMPARE(grid.Names(), (QStringList{"Ann", "Cy"}));
    }

    void CriteriaOfTwoColumnsCombine()
    {
        TPeopleGrid grid;
        QTest::keyClicks(grid.Cell("amount"), QStringLiteral("10"));
        QTest::keyClick(grid.Cell("amount"), Qt::Key_Return);
        QTest::keyClicks(grid.Cell("name"), QStringLiteral("b"));
        QTest::keyClick(grid.Cell("name"), Qt::Key_Return);
        // A bare number becomes an equality and text a LIKE. The criteria stand in the order they
        // were entered here, although name precedes amount in the table.
        QCOMPARE(grid.Table.Filter(), QStringLiteral("(amount = 10) AND (name LIKE '%b%')"));
        QVERIFY(grid.Table.ServerFilter());
        // Amount 10 leaves Bo and Al; the lower-case "b" then matches Bo, so the comparison
        // ignores case.
        QCOMPARE(grid.Names(), QStringList{"Bo"});
    }

    void FilteringKeepsTheSortOrder()
    {
        TPeopleGrid grid;
        grid.ClickHeader("name");
        grid.ClickHeader("name");
        QTest::keyClicks(grid.Cell("amount"), QStringLiteral("<25"));
        QTest::keyClick(grid.Cell("amount"), Qt::Key_Return);
        // Ann's 30 falls out and the rest stay in descending order.
        QCOMPARE(grid.Names(), (QStringList{"Cy", "Bo", "Al"}));
        bool descending = false;
        // Place 0 is the first sort column. The direction comes back through the reference, which
        // starts as false so that true can only come from the call.
        QCOMPARE(grid.Grid.Header()->SortPlace(grid.Column("name"), descending), 0);
        QVERIFY(descending);
        QCOMPARE(grid.Table.OrderClause(), QStringLiteral("order by \"name\" DESC"));
    }

    void ClearingEveryCriterionShowsAllRows()
    {
        TPeopleGrid grid;
        QTest::keyClicks(grid.Cell("amount"), QStringLiteral("<15"));
        QTest::keyClick(grid.Cell("amount"), Qt::Key_Return);
        QCOMPARE(grid.Names(), (QStringList{"Bo", "Al"}));
        // The button is enabled only while there is a filter to clear, and clicking it has to
        // disable it again, empty the cell's text and bring back all four records.
        QVERIFY(grid.Grid.ClearFilterButton()->isEnabled());
        QTest::mouseClick(grid.Grid.ClearFilterButton(), Qt::LeftButton);
        QVERIFY(!grid.Table.Filtered());
        QCOMPARE(grid.Cell("amount")->text(), QString());
        QCOMPARE(grid.Names().size(), 4);
        QCOMPARE(grid.Grid.Model()->RecordCount(), 4);
        QVERIFY(!grid.Grid.ClearFilterButton()->isEnabled());
    }

    void AFailingFilterRestoresTheCursorAndPassesTheErrorOn()
    {
        TPeopleGrid grid;
        // A column the engine does not know: preparing the filtered SELECT fails.
        grid.Grid.FilterCriteria().SetCriterion(QStringLiteral("nosuch"), TFieldType::ftLargeint, QStringLiteral("1"));
        // Called directly rather than by typing, so that the exception reaches this check instead
        // of having to cross Qt's event delivery, which does not support exceptions.
        QVERIFY_THROWS_EXCEPTION(ECustomException, grid.Grid.FilterChanged());
        // The busy cursor has to be taken back on the error path too, or it would stay over the
        // whole application.
        QVERIFY(!QApplication::overrideCursor());
        // The dataset keeps the state it reached (closed); without the criterion it opens again.
        grid.Grid.FilterCriteria().Clear();
        grid.Grid.FilterChanged();
        grid.Table.Open();
        QVERIFY(!grid.Table.Filtered());
        QCOMPARE(grid.Names().size(), 4);
    }

    void RulesColourTheCellsTheyCover()
    {
        TPeopleGrid grid;
        TGridFormatRules rules;
        TGridFormatRule high;
        high.FieldName = QStringLiteral("amount");
        high.Condition = TGridFormatRule::TCondition::GreaterEqual;
        high.Value1 = QStringLiteral("20");
        high.BackColor = TColor::FromRGB(255, 0, 0);
        // Amount decides, but the colour covers every cell of the record: row 0 (30) and row 2
        // (20) qualify, the two rows with 10 do not.
        high.WholeRecord = true;
        TGridFormatRule noDate;
        noDate.FieldName = QStringLiteral("born");
        noDate.Condition = TGridFormatRule::TCondition::IsNull;
        noDate.BackColor = TColor::FromRGB(0, 0, 255);
        // An area field limits the colour to that column, so row 3 turns blue under born while its
        // name cell stays plain.
        noDate.AreaField = QStringLiteral("born");
        rules.Rules() = {high, noDate};
        grid.Grid.SetFormatRules(rules);
        grid.Grid.ProcessMessageLoop();
        QCOMPARE(grid.Grid.CellFormat(0, grid.Column("name")).BackColor, TColor::FromRGB(255, 0, 0));
        QVERIFY(!grid.Grid.CellFormat(1, grid.Column("name")).Any);
        QCOMPARE(grid.Grid.CellFormat(3, grid.Column("born")).BackColor, TColor::FromRGB(0, 0, 255));
        QVERIFY(!grid.Grid.CellFormat(3, grid.Column("name")).Any);
        // What the view paints: the first record's name cell in red.
        QTableView *view = grid.Grid.View();
        const QRect rect = view->visualRect(grid.Index(0, "name"));
        const QImage image = view->viewport()->grab().toImage();
        // Sampled 3 pixels inside the right edge, at half height, to hit the background and not
        // the short name or the grid line.
        QCOMPARE(QColor(image.pixel(rect.right() - 3, rect.center().y())), QColor(255, 0, 0));
    }

    void TheRulesArePersistedUnderTheOwnersKey()
    {
        TPeopleGrid grid;
        // The key is given before the rules are set, so that setting them also stores them.
        grid.Grid.PersistFormatRules(QStringLiteral("GridSortFilterTest.Rules"));
        TGridFormatRules rules;
        TGridFormatRule rule;
        rule.FieldName = QStringLiteral("name");
        rule.Condition = TGridFormatRule::TCondition::Contains;
        rule.Value1 = QStringLiteral("o");
        rule.Bold = true;
        rule.AreaField = QStringLiteral("name");
        rules.Rules() = {rule};
        grid.Grid.SetFormatRules(rules);
        const QString line = QStringLiteral("GridSortFilterTest.Rules=") + rules.ToText();
        QVERIFY(PropertyBinder().PersistedProperties().contains(line));
        TPeopleGrid other;
        // The second grid is given no rules; naming the same key is enough for it to load those
        // stored by the first. The property binder is shared between grids, so another test should
        // use a key of its own.
        other.Grid.PersistFormatRules(QStringLiteral("GridSortFilterTest.Rules"));
        QCOMPARE(other.Grid.FormatRules().Rules(), rules.Rules());
    }

    void TheRulesDialogKeepsTheColumnAreas()
    {
        TPeopleGrid grid;
        TfrmGridFormatRules dialog(grid.Grid, grid.Grid.FormatRules());
        QComboBox *mode = dialog.DisplayModeBox();
        QCOMPARE(mode->currentText(), QStringLiteral("All"));
        // Two general entries come before the columns, so a column's entry stands at 2 plus its
        // index.
        QCOMPARE(mode->itemText(2), QStringLiteral("id"));
        QCOMPARE(mode->count(), 2 + int(dialog.ColumnFields().size()));
        TGridFormatRule amount;
        amount.FieldName = QStringLiteral("amount");
        amount.Condition = TGridFormatRule::TCondition::Greater;
        amount.Value1 = QStringLiteral("15");
        dialog.AddRule(amount);
        TGridFormatRule name = amount;
        name.FieldName = QStringLiteral("name");
        name.Condition = TGridFormatRule::TCondition::Contains;
        dialog.AddRule(name);
        // The rule was added without an area; the dialog fills in the field it tests.
        QCOMPARE(dialog.Rules().Rules()[0].AreaField, QStringLiteral("amount"));
        // Checking "Apply to the record" gives the whole record; unchecking the tested column.
        dialog.SetApplyToTheRecord(1, true);
        QVERIFY(dialog.Rules().Rules()[1].WholeRecord);
        QTreeWidget *list = dialog.RulesList();
        QCOMPARE(list->topLevelItem(1)->checkState(3), Qt::Checked);
        // A rule for the whole record shows no column as its area.
        QCOMPARE(list->topLevelItem(1)->text(2), QString());
        // A column's entry lists the rules whose area covers it.
        mode->setCurrentIndex(2 + grid.Column("amount"));
        // Amount is covered by the first rule's area and by the second rule, which takes the whole
        // record. For born only the second remains.
        QCOMPARE(list->topLevelItemCount(), 2);
        mode->setCurrentIndex(2 + grid.Column("born"));
        QCOMPARE(list->topLevelItemCount(), 1);
        // The index counts all the rules, not the lines listed: the list holds one entry here, yet
        // 1 still means the second rule.
        dialog.SetApplyToTheRecord(1, false);
        QVERIFY(!dialog.Rules().Rules()[1].WholeRecord);
        QCOMPARE(dialog.Rules().Rules()[1].AreaField, QStringLiteral("name"));
        // The second rule's area has shrunk back to name, so the list for born empties without the
        // mode being chosen again.
        QCOMPARE(list->topLevelItemCount(), 0);
        dialog.SetRuleArea(0, grid.Column("born"));
        QCOMPARE(dialog.Rules().Rules()[0].AreaField, QStringLiteral("born"));
        QCOMPARE(list->topLevelItemCount(), 1);
        // OK applies the rules to the grid.
        grid.Grid.OnEditFormatRules = [&](TQeltDBGridDX *, TGridFormatRules &rules) {
            rules = dialog.Rules();
            return true;
        };
        grid.Grid.ShowCustomFormatDialog();
        QCOMPARE(grid.Grid.FormatRules().Rules().size(), std::size_t(2));
    }
};

QTEST_MAIN(TQeltGridSortFilterTest)
#include "TQeltGridSortFilterTest.moc"
