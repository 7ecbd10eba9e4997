// The data grid offscreen over tables on SQLite files: column layout and widths, the stretch
// column, re-layouts, keys in a cell editor, clicks below the last row and on links, the display
// of nulls, pictures, long texts and multi-line cells, hint times, jumps and the delete key.
#include "GridFixture.h"
#include "datasets/TDLTable.h"
#include "datasets/TSQLiteResultLoader.h"
#include "platform/dataaccess/TDataSource.h"
#include "ui/GridDefaults.h"
#include "ui/IMessageDialog.h"
#include "ui/TDataSetTableModel.h"
#include "ui/views/TQeltDBGrid.h"
#include "ui/views/TQeltGridCellDelegate.h"
#include "ui/views/TQeltGridStyle.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTest>
#include <QToolTip>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Answers every question with Answer and remembers the texts.
struct TFakeMessageDialog : IMessageDialog
{
    TModalResult AskYesNo(const QString &, const QString &text, TMsgDlgType) override
    {
        Questions.append(text);
        return Answer;
    }
    // Writes to the same list as AskYesNo, so a check on Questions covers both ways of asking.
    int MessageDlg(const QString &msg, TMsgDlgType, TMsgDlgButtons, int, std::optional<TMsgDlgBtn>) override
    {
        Questions.append(msg);
        return static_cast<int>(Answer);
    }
    QStringList Questions;
    TModalResult Answer = TModalResult::mrNo;
};

// Returns a real 8 x 8 PNG followed by zero bytes up to the requested size. The picture stays
// recognisable by its start while the blob grows large enough to cross a size limit; size must not
// be below the encoded length.
QByteArray PaddedPNG(int size)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes + QByteArray(size - bytes.size(), '\0');
}

// Ids run from 1 to 10000 in step with the one-based record numbers, so record n holds id n and
// name 'n' followed by n. The one-letter notes keep that column narrow unless a test widens it.
const char *const Rows10k = "create table t(id integer primary key, name text, note text);"
                            "with recursive r(n) as (select 1 union all select n + 1 from r where n < 10000) "
                            "insert into t select n, 'n' || n, 'x' from r;";

} // namespace

class TQeltDBGridDXTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new dialog for each test starts with no recorded questions and with the answer No.
    void init()
    {
        FDialog = std::make_shared<TFakeMessageDialog>();
        SetMessageDialog(FDialog);
    }
    // Runs even when a check has left the test early. That matters for the link opener, which
    // captures a local list of its test by reference and must not outlive it.
    void cleanup()
    {
        SetMessageDialog(nullptr);
        TQeltDBGridDX::SetLinkOpener(nullptr);
    }

    void StartsWithThePublishedDefaults()
    {
        TQeltDBGrid grid;
        QCOMPARE(grid.StretchColumn(), -1);
        // The -1 is not itself the limit in force: ProcessWideLimitsRelayLiveGrids leaves this
        // property alone and sees texts cut at the process-wide length.
        QCOMPARE(grid.MaxDisplayTextLength(), -1);
        QCOMPARE(grid.MaxCellLines(), -1);
        QVERIFY(grid.ShowImages());
        QVERIFY(grid.ShowNullValues());
        QVERIFY(grid.HighlightSuspiciousValues());
        QVERIFY(grid.ImmediateEditor());
        QVERIFY(grid.DynamicColumns());
        QVERIFY(!grid.ShowHyperlinks());
        QVERIFY(!grid.ReadOnly());
        QVERIFY(!grid.CellSelect());
        QVERIFY(!grid.HandlesClipboardKeys());
        QCOMPARE(grid.SelectedField(), nullptr);
        QVERIFY(IsInputControl(&grid));
        QCOMPARE(grid.ProportionalFont().family(), QStringLiteral("Courier New"));
    }

    void SameFieldsKeepTheirWidthsAndARetypedFieldRebuilds()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text);"
                                      "insert into t values(1, 'a');"));
        const int name = f.Column("name");
        // A marker far wider than the one-letter value needs. Finding it again after reopening
        // shows that the width was kept, and a smaller width at the end shows that a new layout
        // ran.
        f.Grid.View()->setColumnWidth(name, 333);
        f.Table.Close();
        f.Table.Open();
        f.Grid.ProcessMessageLoop();
        QCOMPARE(f.Grid.View()->columnWidth(f.Column("name")), 333);
        // The same name with another type: every column is laid out afresh.
        f.Table.Close();
        f.File.Execute(QStringLiteral("drop table t; create table t(id integer primary key, name real);"
                                      "insert into t values(1, 2.5);"));
        f.Table.Open();
        f.Grid.ProcessMessageLoop();
        QVERIFY(f.Grid.View()->columnWidth(f.Column("name")) < 333);
    }

    // Brackets the sample rather than pinning its end: the 20 letters in record 30 must count
    // towards the width, the 40 letters in record 60 must not.
    void SamplesTheFirst49RecordsAndRestoresTheCurrentOne()
    {
        // The call to arg binds to the second literal alone and fills both markers in one pass;
        // Rows10k is added unchanged.
        TGridFixture f(QString::fromLatin1(Rows10k) +
                       QStringLiteral("update t set note = '%1' where id = 30;"
                                      "update t set note = '%2' where id = 60;")
                           .arg(QString(20, QLatin1Char('m')), QString(40, QLatin1Char('m'))));
        // Starts away from the first record, so that a layout which failed to return after
        // sampling would be noticed.
        f.Table.SetRecNo(5);
        f.Grid.LayoutColumns();
        QCOMPARE(f.Table.RecNo(), 5);
        const int note = f.Column("note");
        const QFontMetrics metrics(f.Grid.View()->font());
        const int width = f.Grid.View()->columnWidth(note);
        QVERIFY2(width >= metrics.horizontalAdvance(QString(20, QLatin1Char('m'))), qPrintable(QString::number(width)));
        QVERIFY2(width < metrics.horizontalAdvance(QString(40, QLatin1Char('m'))), qPrintable(QString::number(width)));
    }

    // 500 letters W would need far more than the cap, so the text column must come out at exactly
    // 50 times the widest character. The id column has a one-digit value and a one-letter header
    // and tests the lower bound.
    void AutomaticWidthsStayBetween24PixelsAnd50Ws()
    {
        TGridFixture f(QStringLiteral("create table t(i integer primary key, long text);"
                                      "insert into t values(1, '%1');")
                           .arg(QString(500, QLatin1Char('W'))));
        const int w = f.Grid.WidestCharWidth();
        QVERIFY(w > 0);
        QVERIFY(f.Grid.View()->columnWidth(f.Column("i")) >= 24);
        QCOMPARE(f.Grid.View()->columnWidth(f.Column("long")), 50 * w);
        // A header wider than every value: header plus its overhead.
        const QFontMetrics metrics(f.Grid.View()->font());
        QVERIFY(f.Grid.View()->columnWidth(f.Column("i")) >=
                metrics.horizontalAdvance(QStringLiteral("i")) + f.Grid.HeaderWidthOverhead());
    }

    // In the wide window the column takes exactly what the others leave free. In the narrow one it
    // may not fall below the smaller of its own width and a third of the viewport: with a viewport
    // of 150 pixels and a wider text, that is 50.
    void StretchColumnFillsAWideWindowAndKeepsAThirdOfANarrowOne()
    {
        TGridFixture f(
            QStringLiteral("create table t(id integer primary key, a text, b text);"
                           "insert into t values(1, 'aaaa', 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb');"),
            QStringLiteral("t"), QSize(1200, 300));
        const int b = f.Column("b");
        f.Grid.SetStretchColumn(b);
        f.Grid.LayoutColumns();
        const int client = f.Grid.View()->viewport()->width();
        int others = 0;
        for (int i = 0; i < f.Grid.Model()->columnCount(); ++i)
            others += i == b ? 0 : f.Grid.View()->columnWidth(i);
        QCOMPARE(f.Grid.View()->columnWidth(b), client - others);
        // Read before the resize, so that the narrow layout is measured against a width it cannot
        // have influenced.
        const int natural = f.Grid.ColumnWidths().GetWidthsByName(QStringLiteral("b"));
        f.Grid.resize(180, 300);
        QCoreApplication::processEvents();
        const int narrowClient = f.Grid.View()->viewport()->width();
        QVERIFY(f.Grid.View()->columnWidth(b) >= std::min(natural, narrowClient / 3));
    }

    // Follows LayoutCount through each step: a layout requested during an edit is not counted,
    // switching the controls back on adds exactly one, and a reread of the model's window adds
    // none.
    void EditsHoldLayoutsBackAndEnablingControlsRelays()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text);"
                                      "insert into t values(1, 'a'), (2, 'b');"));
        const int before = f.Grid.LayoutCount();
        f.Table.Edit();
        f.Grid.LayoutColumns();
        QCOMPARE(f.Grid.LayoutCount(), before);
        f.Table.Cancel();
        // The record moves while the controls are off, so the grid can catch up only when they are
        // enabled again.
        f.Table.DisableControls();
        f.Table.Next();
        f.Table.EnableControls();
        f.Grid.ProcessMessageLoop();
        QCOMPARE(f.Grid.LayoutCount(), before + 1);
        // The grid's own window reads are no such change.
        f.Grid.Model()->Reread();
        f.Grid.ProcessMessageLoop();
        QCOMPARE(f.Grid.LayoutCount(), before + 1);
    }

    // The key pages the data set although the editor has the focus. RecNo counts from one and
    // CurrentRecord from zero: with 12 visible rows the move from the first record gives 13 and
    // 12.
    void PageDownInACellEditorMovesTheDataSet()
    {
        TGridFixture f(QString::fromLatin1(Rows10k));
        const QModelIndex cell = f.Index(0, "name");
        f.Grid.View()->setCurrentIndex(cell);
        f.Grid.View()->edit(cell);
        // QAbstractItemView::edit returns nothing, so the open editor is looked up among the
        // view's children.
        auto *editor = f.Grid.View()->findChild<QLineEdit *>();
        QVERIFY(editor);
        const QString text = editor->text();
        const int page = f.Grid.VisibleRowCount();
        QVERIFY(page > 1);
        QTest::keyClick(editor, Qt::Key_PageDown);
        QCOMPARE(f.Table.RecNo(), 1 + page);
        QCOMPARE(f.Grid.Model()->CurrentRecord(), page);
        QCOMPARE(text, QStringLiteral("n1")); // the key did not reach the editor's text
        QCOMPARE(f.Table.State(), TDataSetState::dsBrowse);
    }

    void PressBelowTheLastRowFocusesIt()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text);"
                                      "insert into t values(1, 'a'), (2, 'b'), (3, 'c');"));
        QWidget *viewport = f.Grid.View()->viewport();
        // Five pixels above the bottom edge lies in the empty area under the three short rows. The
        // click counts for the last one: record 3, view row 2.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(40, viewport->height() - 5));
        QCOMPARE(f.Table.RecNo(), 3);
        QCOMPARE(f.Grid.View()->currentIndex().row(), 2);
    }

    // Record 1 holds the nulls and a text in an integer column, which SQLite stores as it is and
    // the model marks as suspicious. Record 2 holds the overlong text and, after the update, the
    // picture.
    void ShowsNullsPicturesAndLongTexts()
    {
        const QString longText(5000, QLatin1Char('x'));
        TGridFixture f(QStringLiteral("create table t(id integer primary key, s text, b blob, n integer);"
                                      "insert into t values(1, null, null, 'text');"
                                      "insert into t values(2, '%1', null, 5);")
                           .arg(longText));
        f.Table.Close();
        // The picture is bound as a parameter, since its bytes include zeros and cannot go into
        // the SQL text. The table is closed meanwhile and reopened to read the new value.
        f.File.Execute(QStringLiteral("update t set b = ? where id = 2"), QVariantList{PaddedPNG(60000)});
        f.Table.Open();
        f.Grid.ProcessMessageLoop();
        TDataSetTableModel *model = f.Grid.Model();
        QCOMPARE(model->data(f.Index(0, "s")).toString(), QStringLiteral("(null)"));
        QCOMPARE(model->data(f.Index(0, "b")).toString(), QStringLiteral("(null)"));
        QCOMPARE(model->data(f.Index(0, "s"), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(model->data(f.Index(0, "n"), SuspiciousRole).toBool());
        f.Grid.SetShowNullValues(false);
        QCOMPARE(model->data(f.Index(0, "s")).toString(), QString());
        // The first 1024 characters remain, followed by the mark for the cut.
        QCOMPARE(model->data(f.Index(1, "s")).toString(), QString(1024, QLatin1Char('x')) + QStringLiteral("(...)"));

        auto *delegate = f.Grid.findChild<TQeltGridCellDelegate *>();
        QVERIFY(delegate);
        QCOMPARE(delegate->CellImageFormat(f.Index(1, "b")), TImageFormat::ifPNG);
        f.Grid.SetShowImages(false);
        QCOMPARE(delegate->CellImageFormat(f.Index(1, "b")), TImageFormat::ifUnknown);
        QCOMPARE(model->data(f.Index(1, "b")).toString(), QStringLiteral("(blob)"));
        f.Grid.SetShowImages(true);
        const int saved = MaxBlobSize();
        // Less than the 60000 bytes of the padded picture, so after reopening the cell falls back
        // to the label for blobs. The limit is process-wide; the guard puts it back even if a
        // check fails.
        SetMaxBlobSize(50000);
        const auto restore = qScopeGuard([saved] { SetMaxBlobSize(saved); });
        f.Table.Close();
        f.Table.Open();
        QCOMPARE(delegate->CellImageFormat(f.Index(1, "b")), TImageFormat::ifUnknown);
        QCOMPARE(model->data(f.Index(1, "b")).toString(), QStringLiteral("(blob)"));
        f.Grid.grab(); // paints pictures, labels and suspicious values without failing
    }

    // Ten lines are cut to three. The first takes the larger of the default row height and the
    // line height, the other two add a line height each, and a visible grid line adds one pixel: a
    // default of 20 and lines of 15 give 20 + 30 + 1 = 51.
    void CapsAutoHeightAtMaxCellLines()
    {
        QStringList lines;
        for (int i = 1; i <= 10; ++i)
            lines.append(QStringLiteral("line %1").arg(i));
        TGridFixture f(QStringLiteral("create table t(id integer primary key, s text);"
                                      "insert into t values(1, '%1'), (2, 'one');")
                           .arg(lines.join(QLatin1Char('\n'))));
        f.Grid.SetMaxCellLines(3);
        f.Grid.SetCellAutoHeight(true);
        QCoreApplication::processEvents();
        auto *delegate = f.Grid.findChild<TQeltGridCellDelegate *>();
        const int lineHeight = delegate->LineHeight();
        const int single = f.Grid.View()->verticalHeader()->defaultSectionSize();
        const int gridLine = f.Grid.View()->showGrid() ? 1 : 0;
        QCOMPARE(f.Grid.View()->rowHeight(0), std::max(single, lineHeight) + 2 * lineHeight + gridLine);
    }

    // Both rows fit 100 ms per character, capped at ten times the second pause: 30 characters give
    // 3000, while 400 would give 40000 and stop at 10 x 2500 = 25000.
    void HintsStayLongerForLongerTexts_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("time");
        QTest::newRow("30 characters") << 30 << 3000;
        QTest::newRow("400 characters") << 400 << 25000;
    }
    void HintsStayLongerForLongerTexts()
    {
        QFETCH(int, length);
        QFETCH(int, time);
        TGridFixture f(QStringLiteral("create table t(id integer primary key, s text);"
                                      "insert into t values(1, '%1');")
                           .arg(QString(length, QLatin1Char('h'))));
        // The pauses are static and shared by all grids, so they are set here rather than taken
        // over from whichever test ran before.
        TQeltDBGridDX::SetHintPauses(500, 2500);
        QCOMPARE(f.Grid.CellHintTime(0, f.Column("s")), time);
    }

    void HintShowsAfterThePauseAndNotAgainOnTheSameCell()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, s text);"
                                      "insert into t values(1, 'a hint of some thirty letters'), (2, 'other');"));
        // Short pauses keep the waits brief. The guard restores the longer ones for the tests that
        // follow.
        TQeltDBGridDX::SetHintPauses(50, 150);
        const auto restore = qScopeGuard([] { TQeltDBGridDX::SetHintPauses(500, 2500); });
        f.Grid.SetShowCellHints(true);
        QWidget *viewport = f.Grid.View()->viewport();
        // Sends the viewport the tool tip request Qt would send for a resting mouse. The cursor is
        // moved as well, so that its real position and the event name the same cell.
        const auto ask = [&](int row) {
            const QPoint at = f.Grid.View()->visualRect(f.Index(row, "s")).center();
            QCursor::setPos(viewport->mapToGlobal(at));
            QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &help);
        };
        ask(0);
        QVERIFY(!QToolTip::isVisible()); // not before the pause
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1000);
        QCOMPARE(QToolTip::text(), QStringLiteral("a hint of some thirty letters"));
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 3000); // 29 characters: 1,500 ms at most
        ask(0);
        // Three times the pause of 50 ms, long enough for a repeated hint to have appeared.
        QTest::qWait(150);
        QVERIFY(!QToolTip::isVisible()); // this cell's hint has had its time
        ask(1);
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 1000);
        QCOMPARE(QToolTip::text(), QStringLiteral("other"));
    }

    // GoToRecord and the scroll bar count from zero, RecNo from one, so 7000 becomes record 7001.
    // The model holds at most BufferRecords rows, while the scroll bar spans all 10000 records, 0
    // to 9999.
    void JumpsFillTheScreenFromTheWindowOnly()
    {
        TGridFixture f(QString::fromLatin1(Rows10k));
        // Waits until all records are counted, because the scroll bar's range is checked against
        // the full number.
        QTRY_COMPARE_WITH_TIMEOUT(f.Grid.Model()->RecordCount(), 10000, 10000);
        f.Grid.GoToRecord(7000);
        QCOMPARE(f.Table.RecNo(), 7001);
        QVERIFY(f.Grid.Model()->rowCount() <= TDataSetTableModel::BufferRecords);
        QCOMPARE(f.Grid.RecordScrollBar()->value(), 7000);
        QCOMPARE(f.Grid.RecordScrollBar()->maximum(), 9999);
        // A row within the model's window, not a record number; that is why it is compared with
        // the view's row and not with 7000.
        const int row = f.Grid.Model()->CurrentRow();
        QVERIFY(row >= 0);
        QCOMPARE(f.Grid.View()->currentIndex().row(), row);
        QVERIFY(f.Grid.TopRecord() <= 7000 && 7000 < f.Grid.TopRecord() + f.Grid.VisibleRowCount());
        QTest::keyClick(f.Grid.View(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.Table.RecNo(), 10000);
        QCOMPARE(f.Grid.Model()->data(f.Grid.Model()->index(f.Grid.Model()->CurrentRow(), 0)).toString(),
                 QStringLiteral("10000"));
    }

    void DeleteKeyAsksFirst_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("question");
        QTest::newRow("one") << 1 << "Delete record?";
        QTest::newRow("five") << 5 << "Delete the 5 selected records?";
    }
    // Answers No to the key first and finds all 8 records still there, then Yes to a direct
    // DeleteSelected call. For five selected records 3 remain.
    void DeleteKeyAsksFirst()
    {
        QFETCH(int, selected);
        QFETCH(QString, question);
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text);"
                                      "with recursive r(n) as (select 1 union all select n + 1 from r where n < 8) "
                                      "insert into t select n, 'n' || n from r;"));
        auto *view = f.Grid.View();
        // Rows 1 to selected, across both columns, so the count must be of records and not of
        // cells. Row 1 holds id 2: five rows cover ids 2 to 6, the range the last query expects to
        // be empty.
        view->selectionModel()->select(QItemSelection(f.Grid.Model()->index(1, 0), f.Grid.Model()->index(selected, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        QCOMPARE(f.Grid.GetSelectedCount(), selected);
        FDialog->Answer = TModalResult::mrNo;
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(FDialog->Questions, QStringList{question});
        QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t")), QStringLiteral("8"));
        FDialog->Answer = TModalResult::mrYes;
        f.Grid.DeleteSelected(true);
        QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t")), QString::number(8 - selected));
        QCOMPARE(f.File.Value(QStringLiteral("select count(*) from t where id between 2 and %1").arg(selected + 1)),
                 QStringLiteral("0"));
    }

    // Two conditions stand before the opener: the kind of address, checked without asking, and
    // then the user's Yes.
    void LinksOpenOnlyWebAndMailAddressesAfterYes()
    {
        TGridFixture f(
            QStringLiteral("create table t(id integer primary key, s text);"
                           "insert into t values(1, 'file:///usr/bin/xterm'), (2, 'mailto:ann@example.org');"));
        QList<QUrl> opened;
        TQeltDBGridDX::SetLinkOpener([&](const QUrl &url) { opened.append(url); });
        f.Grid.SetShowHyperlinks(true);
        auto *delegate = f.Grid.findChild<TQeltGridCellDelegate *>();
        const QModelIndex file = f.Index(0, "s");
        const QModelIndex mail = f.Index(1, "s");
        // The file address is still shown as a link; only the click on it leads nowhere.
        QVERIFY(delegate->ShowsLink(file));
        // Clicks near the left edge, where the text begins, because the middle of a wide cell may
        // lie beside the text.
        const auto clickText = [&](const QModelIndex &index) {
            const QRect cell = f.Grid.View()->visualRect(index);
            QTest::mouseClick(f.Grid.View()->viewport(), Qt::LeftButton, {},
                              QPoint(cell.left() + 8, cell.center().y()));
        };
        // With Yes prepared, a question would have let the address through. Both lists staying
        // empty shows that it was turned down before any question.
        FDialog->Answer = TModalResult::mrYes;
        clickText(file);
        QVERIFY(opened.isEmpty());
        QVERIFY(FDialog->Questions.isEmpty());
        FDialog->Answer = TModalResult::mrNo;
        clickText(mail);
        QVERIFY(opened.isEmpty());
        QCOMPARE(FDialog->Questions.size(), 1);
        QVERIFY(FDialog->Questions.first().contains(QStringLiteral("mailto:ann@example.org")));
        FDialog->Answer = TModalResult::mrYes;
        clickText(mail);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:ann@example.org"))});
    }

    // Without tracking, the new position reaches the data set when the thumb is released; with it,
    // at once. Slider values count from zero, so 4000 gives record 4001, and a single step
    // afterwards moves on by one record.
    void ThumbDragsFollowOnlyWithThumbTracking()
    {
        TGridFixture f(QString::fromLatin1(Rows10k));
        QTRY_COMPARE_WITH_TIMEOUT(f.Grid.Model()->RecordCount(), 10000, 10000);
        QScrollBar *bar = f.Grid.RecordScrollBar();
        const auto restore = qScopeGuard([] { SetThumbTracking(false); });
        bar->setSliderDown(true);
        bar->setSliderPosition(4000);
        QCOMPARE(f.Table.RecNo(), 1); // off: nothing while dragging
        bar->setSliderDown(false);
        QCOMPARE(f.Table.RecNo(), 4001);
        SetThumbTracking(true);
        bar->setSliderDown(true);
        bar->setSliderPosition(6000);
        QCOMPARE(f.Table.RecNo(), 6001);
        bar->setSliderDown(false);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(f.Table.RecNo(), 6002);
    }

    // Scrolling and the current record are independent: after moving 2000 rows the table is still
    // on record 11, index 10. The saved position is the focused row's distance from the top row,
    // and restoring it brings that record back to the same place.
    void WheelScrollsWithoutMovingTheCurrentRecord()
    {
        TGridFixture f(QString::fromLatin1(Rows10k));
        QTRY_COMPARE_WITH_TIMEOUT(f.Grid.Model()->RecordCount(), 10000, 10000);
        f.Grid.GoToRecord(10);
        const int offset = f.Grid.SaveScrollPosition();
        QVERIFY(offset >= 0);
        f.Grid.ScrollBy(2000); // beyond the window: it moves
        QCOMPARE(f.Table.RecNo(), 11);
        QVERIFY(f.Grid.TopRecord() >= 2000);
        // The model's window has to begin at or before the top visible record, or the first rows
        // on screen would have no data.
        QVERIFY(f.Grid.Model()->WindowTop() <= f.Grid.TopRecord());
        QCOMPARE(f.Grid.SaveScrollPosition(), -1); // the focused row lies above the top row
        f.Grid.RestoreScrollPosition(offset);
        QCOMPARE(f.Grid.SaveScrollPosition(), offset);
        QCOMPARE(f.Grid.FocusedRecord(), 10);
    }

    // The link works in both directions: setting the field moves the view's column, and moving the
    // view's index changes the field. Each change notifies once.
    void FocusedColumnIsTheSelectedField()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text, note text);"
                                      "insert into t values(1, 'a', 'b');"));
        int changes = 0;
        QObject counter;
        f.Grid.SetOnSelectedFieldChange(TNotifyEvent(&counter, "count", [&](QObject *) { ++changes; }));
        f.Grid.SetSelectedField(f.Table.FieldByName(QStringLiteral("note")));
        QCOMPARE(f.Grid.View()->currentIndex().column(), f.Column("note"));
        QCOMPARE(changes, 1);
        f.Grid.View()->setCurrentIndex(f.Index(0, "name"));
        QCOMPARE(f.Grid.SelectedField(), f.Table.FieldByName(QStringLiteral("name")));
        QCOMPARE(changes, 2);
    }

    void DoubleClicksFollowTheirRules()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, name text);"
                                      "insert into t values(1, 'a');"));
        int clicks = 0;
        QObject counter;
        f.Grid.SetOnDblClick(TNotifyEvent(&counter, "count", [&](QObject *) { ++clicks; }));
        const QRect cell = f.Grid.View()->visualRect(f.Index(0, "name"));
        QTest::mouseDClick(f.Grid.View()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(clicks, 1);
        f.Grid.SetRecordEditorOnDblClick(true); // the record editor instead (nothing at this level)
        // The count stays at 1, so with this option on the handler is no longer called.
        QTest::mouseDClick(f.Grid.View()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(clicks, 1);
    }

    // The flag column holds 1, a text and NULL. SQLite accepts the text in a boolean column, which
    // gives the delegate a value that no check box can show.
    void OptionsMapOntoTheView()
    {
        TGridFixture f(
            QStringLiteral("create table t(id integer primary key, flag boolean, strict_flag boolean not null);"
                           "insert into t values(1, 1, 0), (2, 'maybe', 1), (3, null, 1);"));
        QCOMPARE(f.Grid.View()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(f.Grid.View()->selectionMode(), QAbstractItemView::ExtendedSelection);
        f.Grid.SetCellSelect(true);
        QCOMPARE(f.Grid.View()->selectionBehavior(), QAbstractItemView::SelectItems);
        QVERIFY(f.Grid.View()->tabKeyNavigation());
        QVERIFY(f.Grid.View()->editTriggers() & QAbstractItemView::CurrentChanged);
        // Starts in the last of the three columns, so the first Return wraps to column 0 of record
        // 2 and the second moves on to column 1.
        f.Grid.View()->setCurrentIndex(f.Index(0, "strict_flag"));
        QTest::keyClick(f.Grid.View(), Qt::Key_Return); // from the last column to the next record
        QCOMPARE(f.Table.RecNo(), 2);
        QCOMPARE(f.Grid.View()->currentIndex().column(), 0);
        QTest::keyClick(f.Grid.View(), Qt::Key_Return);
        QCOMPARE(f.Grid.View()->currentIndex().column(), 1);
        f.Grid.SetReadOnly(true);
        QCOMPARE(f.Grid.View()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Something has to be selected; otherwise the missing question could simply mean that
        // there was nothing to delete.
        f.Grid.View()->selectionModel()->select(f.Index(0, "id"), QItemSelectionModel::Select);
        QTest::keyClick(f.Grid.View(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(FDialog->Questions.isEmpty());                 // a read-only grid deletes nothing
        QVERIFY(!f.Grid.View()->verticalHeader()->isHidden()); // the indicator column
        auto *delegate = f.Grid.findChild<TQeltGridCellDelegate *>();
        QVERIFY(delegate->ShowsCheckBox(f.Index(0, "flag")));
        QVERIFY(delegate->ShowsCheckBox(f.Index(2, "flag")));  // NULL: the third state
        QVERIFY(!delegate->ShowsCheckBox(f.Index(1, "flag"))); // a text: shown as text
        QCOMPARE(f.Grid.Model()->data(f.Index(1, "flag")).toString(), QStringLiteral("maybe"));
    }

    // Each new limit shows in the open grid without reopening the table. The mark "(...)" adds
    // five characters to the cut text, and a limit of 0 means no cut, so all 2000 characters
    // return.
    void ProcessWideLimitsRelayLiveGrids()
    {
        TGridFixture f(QStringLiteral("create table t(id integer primary key, s text);"
                                      "insert into t values(1, '%1');")
                           .arg(QString(2000, QLatin1Char('y'))));
        const auto restore = qScopeGuard([] { TQeltDBGridDX::SetDefaultMaxDisplayTextLength(1024); });
        QCOMPARE(f.Grid.Model()->data(f.Index(0, "s")).toString().size(), 1024 + 5);
        TQeltDBGridDX::SetDefaultMaxDisplayTextLength(10);
        QCOMPARE(f.Grid.Model()->data(f.Index(0, "s")).toString(), QStringLiteral("yyyyyyyyyy(...)"));
        SetDefaultMaxDisplayTextLength(0); // as the settings set it
        QCOMPARE(f.Grid.Model()->data(f.Index(0, "s")).toString().size(), 2000);
    }

    // The rectangle covers x from 1 to 8 and y from 1 to 6. The black points lie on its corner,
    // right edge and bottom edge; (4, 3) lies inside and (0, 0) outside, and both must keep the
    // white background.
    void FocusRectangleIsASolidBlackOutline()
    {
        TQeltGridStyle style;
        QImage image(10, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionFocusRect option;
        option.rect = QRect(1, 1, 8, 6);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
        // Painting is finished before the pixels are read.
        painter.end();
        QCOMPARE(image.pixelColor(1, 1), QColor(Qt::black));
        QCOMPARE(image.pixelColor(8, 3), QColor(Qt::black));
        QCOMPARE(image.pixelColor(4, 6), QColor(Qt::black));
        QCOMPARE(image.pixelColor(4, 3), QColor(Qt::white));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
    }

private:
    // Replaced before each test. The tests set the answer and read the questions here while the
    // grid uses the same object as its message dialog.
    std::shared_ptr<TFakeMessageDialog> FDialog;
};

QTEST_MAIN(TQeltDBGridDXTest)
#include "TQeltDBGridDXTest.moc"
