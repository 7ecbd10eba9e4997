// The binary value editor as a user meets it: a real blob of a file database opened in the hex
// editor, navigated, edited, loaded from and saved to files, confirmed or cancelled; the scroll
// bar of its own, read-only cells, and a 100 MB value drawn row by row.
#include "values/views/TfrmBlobView.h"

#include "ValueEditorTestSupport.h"
#include "ui/views/TQeltButton.h"
#include "ui/views/TQeltStatusBar.h"
#include "values/views/TEditorScrollBar.h"
#include "values/views/TQeltHexEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Tallowin;
using namespace Tallowin::Test;

namespace {

/// Runs action on the hex editor once it shows, then closes it with button (none: action does).
void OnHexEditor(std::function<void(TfrmBlobView &)> action, const QString &button = QStringLiteral("btnOK"))
{
    // This call returns before the window opens, so action and button are captured by value. It
    // has to come before EditBlob, which shows the window. The actions themselves may capture the
    // locals of a test by reference, because EditBlob runs within the same test method.
    OnNextModalWindow([action = std::move(action), button](QWidget *window) {
        auto *form = qobject_cast<TfrmBlobView *>(window);
        QVERIFY(form);
        QTRY_VERIFY(form->HexEditor()->isVisible());
        action(*form);
        if (!button.isEmpty())
            form->findChild<TQeltButton *>(button)->click();
    });
}

// Panel 0 shows the modified mark, 1 the position, 2 the name of the value and 3 its size in
// bytes.
QString Panel(TfrmBlobView &form, int index)
{
    return form.StatusBar()->Panel(index)->text();
}

/// A blob of size zero bytes, as a SQL expression.
QString BlobOfSize(qint64 size)
{
    return QStringLiteral("zeroblob(%1)").arg(size);
}

// The dialog is shared by loading and saving: a test sets Chosen before it clicks, then reads back
// the title, filter and options the form has set.
TFakeOpenDialog &Files()
{
    return *TValueEditorServices::Instance().OpenDialog;
}

} // namespace

// The tests build a table with one value from a SQL expression, queue an action with OnHexEditor
// and then open the editor with EditBlob. What the user's steps did is checked afterwards on the
// data set and through Stored(), which gives the kind of value and its hex digits, such as
// "blob:0102", or "null:". Tests that expect a change call Post() before they read it.
class TfrmBlobViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test and each data row. The services and the clipboard
    // outlive a single test, so a chosen file or a copied text would otherwise carry over into the
    // next one.
    void init()
    {
        TValueEditorServices::Instance().Reset();
        QGuiApplication::clipboard()->clear();
    }

    void ShowsButtonsStatusAndCaption()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'414243'"));
        // The texts are collected while the window is open and compared after it has closed. A
        // failing QCOMPARE inside the lambda returns only from the lambda, not from the test.
        QString caption;
        QStringList buttons;
        QStringList hints;
        QStringList panels;
        OnHexEditor(
            [&](TfrmBlobView &form) {
                caption = form.windowTitle();
                for (const char *name :
                     {"btnLoad", "btnSave", "btnCopy", "btnPaste", "btnClear", "btnOK", "btnCancel"}) {
                    auto *button = form.findChild<TQeltButton *>(QString::fromLatin1(name));
                    buttons.append(button->Caption());
                    hints.append(button->toolTip());
                }
                // The status bar may be filled after the window shows, so this waits for the
                // position before the other panels are read.
                QTRY_COMPARE(Panel(form, 1), QStringLiteral("0: 0"));
                panels << Panel(form, 0) << Panel(form, 2) << Panel(form, 3);
                QCOMPARE(form.objectName(), QStringLiteral("HexEditor"));
                QVERIFY(!form.ScrollBar()->isVisible());
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
        QCOMPARE(caption, QStringLiteral("Hex Editor: v"));
        QCOMPARE(buttons, (QStringList{"Load", "Save", "Copy", "Paste", "Clear", "OK", "Cancel"}));
        QCOMPARE(hints, (QStringList{"Load from file", "Save to file", "Copy to clipboard", "Paste from clipboard",
                                     "Clear text", "Save changes and close", "Close without saving"}));
        QCOMPARE(panels, (QStringList{QString(), QStringLiteral("v"), QStringLiteral("3 bytes")}));
    }

    void TypedDigitsInsertOrOverwrite_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("stored");
        // Typing 41 at the first byte of 00 01 02 gives 41 00 01 02 when inserting, and 41 01 02
        // when overwriting.
        QTest::newRow("insert") << true << "blob:41000102";
        QTest::newRow("overwrite") << false << "blob:410102";
    }
    void TypedDigitsInsertOrOverwrite()
    {
        QFETCH(bool, insert);
        QFETCH(QString, stored);
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'000102'"));
        QString modified;
        OnHexEditor([&](TfrmBlobView &form) {
            // The editor starts out overwriting, so one press of Insert is enough to switch, and
            // the other row sends no key.
            if (insert)
                QTest::keyClick(form.HexEditor(), Qt::Key_Insert);
            // Two digits make up one byte.
            QTest::keyClicks(form.HexEditor(), QStringLiteral("41"));
            modified = Panel(form, 0);
        });
        TfrmBlobView::EditBlob(table.Value());
        QCOMPARE(modified, QStringLiteral(" Modified"));
        table.DataSet->Post();
        QCOMPARE(table.Stored(), stored);
    }

    void NothingIsWrittenUnlessTheBytesChanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty blob") << "x''";
        QTest::newRow("bytes") << "x'00ff'";
        // NULL opens as an empty editor, just like the empty blob. OK must keep the two apart and
        // must not turn one into the other.
        QTest::newRow("NULL") << "null";
    }
    void NothingIsWrittenUnlessTheBytesChanged()
    {
        QFETCH(QString, value);
        TValueTable table(QStringLiteral("blob"), value);
        const QString before = table.Stored();
        bool empty = false;
        OnHexEditor([&](TfrmBlobView &form) {
            empty = form.HexEditor()->Size() == 0;
            // Typed and typed back: the same bytes.
            if (!empty) {
                // Tab moves from the digits to the text, where "A" stands for the byte 41 and not
                // for half a byte.
                QTest::keyClick(form.HexEditor(), Qt::Key_Tab);
                QTest::keyClicks(form.HexEditor(), QStringLiteral("A"));
                // The bytes are changed and then restored, so OK has to decide by comparing bytes,
                // not by whether anything was ever edited.
                form.HexEditor()->SetData(form.SourceData());
            }
        });
        TfrmBlobView::EditBlob(table.Value());
        // Still browsing means that OK did not even put the record into edit mode.
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QCOMPARE(table.Stored(), before);
        QCOMPARE(empty, value != QLatin1String("x'00ff'"));
    }

    void DeletingEveryByteSetsNull()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'0102'"));
        OnHexEditor([&](TfrmBlobView &form) {
            // The caret starts at the first byte and stays there, so two presses remove both
            // bytes.
            QTest::keyClick(form.HexEditor(), Qt::Key_Delete);
            QTest::keyClick(form.HexEditor(), Qt::Key_Delete);
            QCOMPARE(form.HexEditor()->Size(), qint64(0));
        });
        TfrmBlobView::EditBlob(table.Value());
        table.DataSet->Post();
        // Bytes removed down to none are stored as NULL, not as an empty blob. An empty blob that
        // was left alone stays one, as the test above shows.
        QCOMPARE(table.Stored(), QStringLiteral("null:"));
    }

    void ClearThenOKSetsNull()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'0102'"));
        OnHexEditor([&](TfrmBlobView &form) { form.findChild<TQeltButton *>(QStringLiteral("btnClear"))->click(); });
        TfrmBlobView::EditBlob(table.Value());
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("null:"));
    }

    void CopyFromTheTextAndPasteIntoTheDigitsThroughTheButtons()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'41424344'"));
        bool copyEnabledBefore = true;
        OnHexEditor([&](TfrmBlobView &form) {
            // The buttons follow the editor with a delay. A fixed wait is needed to show that Copy
            // stays disabled without a selection; a polling check could pass before the first
            // update.
            QTest::qWait(150);
            copyEnabledBefore = form.CopyButton()->isEnabled();
            QTest::keyClick(form.HexEditor(), Qt::Key_Tab);
            // Bytes 1 and 2 are 42 and 43. Copied from the text side, they reach the clipboard as
            // the characters "BC".
            form.HexEditor()->Select(1, 2);
            QTRY_VERIFY(form.CopyButton()->isEnabled());
            form.CopyButton()->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("BC"));
            QTest::keyClick(form.HexEditor(), Qt::Key_Tab);
            // Position 4 lies behind the last byte, so the paste appends and overwrites nothing.
            form.HexEditor()->SetCaret(4);
            QTRY_VERIFY(form.PasteButton()->isEnabled());
            form.PasteButton()->click();
        });
        TfrmBlobView::EditBlob(table.Value());
        QVERIFY(!copyEnabledBefore);
        table.DataSet->Post();
        // "BC" could also be read as a pair of digits. The ending 4243 shows that the two copied
        // bytes were pasted, not the single byte BC.
        QCOMPARE(table.Stored(), QStringLiteral("blob:414243444243"));
    }

    void TheScrollBarFollowsTheRows_data()
    {
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<int>("largeChange");
        // A large change is a tenth of the rows: 70,000 give 7000, while 400,000 would give 40,000
        // and are held at 32767.
        QTest::newRow("70,000 rows") << qint64(70000) << 7000;
        QTest::newRow("400,000 rows: capped") << qint64(400000) << 32767;
    }
    void TheScrollBarFollowsTheRows()
    {
        QFETCH(qint64, rows);
        QFETCH(int, largeChange);
        // The bytes fill rows - 1 lines of 16 completely, yet the editor counts one row more: a
        // full last line is followed by an empty one. For 70,000 rows the blob has 69,999 * 16 =
        // 1,119,984 bytes.
        TValueTable table(QStringLiteral("blob"), BlobOfSize((rows - 1) * 16));
        OnHexEditor(
            [&](TfrmBlobView &form) {
                TQeltHexEditor *editor = form.HexEditor();
                // A height of exactly 30 lines fixes the page size, on which the end positions
                // below depend.
                editor->setFixedHeight(30 * editor->CharHeight());
                QTRY_COMPARE(editor->VisibleRowCount(), 30);
                // Brings the bar up to date at once instead of waiting for its periodic update.
                form.SyncScrollBar();
                TEditorScrollBar *bar = form.ScrollBar();
                QVERIFY(bar->isVisible());
                QCOMPARE(editor->RowCount(), rows);
                QCOMPARE(bar->Min(), 0);
                QCOMPARE(bar->Max(), int(rows - 1));
                QCOMPARE(bar->PageSize(), 30);
                QCOMPARE(bar->LargeChange(), largeChange);
                QCOMPARE(bar->SmallChange(), 3);
                QCOMPARE(bar->Position(), 0);
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                // A page step moves by the large change, here 7000 rows, not by the 30 visible
                // ones.
                QCOMPARE(editor->TopRow(), largeChange);
                // The end: range minus page plus one.
                bar->triggerAction(QAbstractSlider::SliderToMaximum);
                // With 70,000 rows this is 69,999 - 30 + 1 = 69,970.
                QCOMPARE(editor->TopRow(), int(rows - 1) - 30 + 1);
                // The wheel: small changes, down to range minus page at most.
                QWheelEvent down(QPointF(5, 5), editor->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(editor->viewport(), &down);
                // The wheel stops one row earlier than the bar: from 69,970, three rows down would
                // be 69,973, but the limit is 69,999 - 30 = 69,969, so the view even moves back by
                // one.
                QCOMPARE(bar->Position(), int(rows - 1) - 30);
                QWheelEvent up(QPointF(5, 5), editor->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(editor->viewport(), &up);
                // One notch up takes the small change of 3 from 69,969 and gives 69,966.
                QCOMPARE(bar->Position(), int(rows - 1) - 33);
                QCOMPARE(editor->TopRow(), int(rows - 1) - 33);
                // Keys move the control; the bar follows within a tick of the task.
                QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
                QTRY_COMPARE(bar->Position(), 0);
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
    }

    void OneByteHidesTheBar()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'7f'"));
        OnHexEditor(
            [&](TfrmBlobView &form) {
                // Without this call, the bar might be hidden only because it had not been updated
                // yet.
                form.SyncScrollBar();
                QVERIFY(!form.ScrollBar()->isVisible());
                QCOMPARE(form.HexEditor()->RowCount(), qint64(1));
                QCOMPARE(Panel(form, 3), QStringLiteral("1 bytes"));
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
    }

    void TheMinimumWidthShowsAWholeLine()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'00'"));
        OnHexEditor(
            [&](TfrmBlobView &form) {
                // The minimum width is set some time after the window shows, so it is polled. It
                // must exceed the content width, since the window needs room for more than the
                // line itself.
                QTRY_VERIFY(form.minimumWidth() > form.HexEditor()->ContentWidth());
                form.resize(form.minimumWidth(), form.height());
                // At the narrowest size the form allows, the area that draws the bytes must still
                // hold a full line.
                QTRY_VERIFY(form.HexEditor()->viewport()->width() >= form.HexEditor()->ContentWidth());
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
    }

    void LoadAndSaveFiles()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("in.bin"));
        {
            // The inner block closes the file, which flushes it, before the editor loads it.
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("\x10\x20\x30", 3));
        }
        const QString target = dir.filePath(QStringLiteral("out.bin"));
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'ff'"));
        QStringList titles;
        QStringList filters;
        bool overwritePrompt = false;
        OnHexEditor([&](TfrmBlobView &form) {
            // Saving comes first, so out.bin receives the original byte ff; loading then replaces
            // the content with 10 20 30, which OK writes to the table.
            Files().Chosen = target;
            form.findChild<TQeltButton *>(QStringLiteral("btnSave"))->click();
            // These are read between the two clicks, because loading sets the title and filter of
            // the same dialog again.
            titles << Files().GetTitle();
            filters << Files().GetFilter();
            overwritePrompt = Files().GetOptions().testFlag(TOpenOption::ofOverwritePrompt);
            Files().Chosen = source;
            form.findChild<TQeltButton *>(QStringLiteral("btnLoad"))->click();
            titles << Files().GetTitle();
            filters << Files().GetFilter();
        });
        TfrmBlobView::EditBlob(table.Value());
        QCOMPARE(titles, (QStringList{"Save to file", "Load from file"}));
        QCOMPARE(filters, (QStringList{"All files (*.*)|*.*", "All files (*.*)|*.*"}));
        QVERIFY(overwritePrompt);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("\xff"));
        table.DataSet->Post();
        QCOMPARE(table.Stored(), QStringLiteral("blob:102030"));
    }

    void ReadOnlyCellsAreShownOnly()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'0102'"));
        // This has to be set before the editor opens, as the buttons are checked right after it
        // shows.
        table.Value()->SetReadOnly(true);
        OnHexEditor(
            [&](TfrmBlobView &form) {
                QVERIFY(!form.OKButton()->isEnabled());
                QVERIFY(!form.findChild<TQeltButton *>(QStringLiteral("btnLoad"))->isEnabled());
                QVERIFY(!form.findChild<TQeltButton *>(QStringLiteral("btnClear"))->isEnabled());
                // The keys go to the control itself, so disabled buttons are not enough: the
                // editor has to refuse typing as well.
                QTest::keyClicks(form.HexEditor(), QStringLiteral("ff"));
                QCOMPARE(form.HexEditor()->AsBytes(), QByteArray("\x01\x02"));
                // With text on the clipboard, an empty clipboard can't be the reason for a
                // disabled Paste button. The wait gives the button time to follow the change.
                QGuiApplication::clipboard()->setText(QStringLiteral("41"));
                QTest::qWait(150);
                QVERIFY(!form.PasteButton()->isEnabled());
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
    }

    void EscapeInTheControlCloses()
    {
        TValueTable table(QStringLiteral("blob"), QStringLiteral("x'0102'"));
        OnHexEditor(
            [&](TfrmBlobView &form) {
                QTest::keyClicks(form.HexEditor(), QStringLiteral("ff"));
                // No button is named for this window, so Escape alone has to close it; if the
                // control swallowed the key, EditBlob would not return. The typed ff is dropped,
                // and the record keeps 0102.
                QTest::keyClick(form.HexEditor(), Qt::Key_Escape);
            },
            QString());
        TfrmBlobView::EditBlob(table.Value());
        QCOMPARE(table.DataSet->State(), TDataSetState::dsBrowse);
        QCOMPARE(table.Stored(), QStringLiteral("blob:0102"));
    }

    void AHundredMegabyteValueOpensWithOnlyTheVisibleRowsDrawn()
    {
        constexpr qint64 size = 100LL * 1024 * 1024;
        TValueTable table(QStringLiteral("blob"), QStringLiteral("randomblob(%1)").arg(size));
        OnHexEditor(
            [&](TfrmBlobView &form) {
                TQeltHexEditor *editor = form.HexEditor();
                QCOMPARE(editor->Size(), size);
                // The control shares the loaded bytes.
                QCOMPARE(editor->Data().constData(), form.SourceData().constData());
                // At 16 bytes per row, the value has 6,553,600 full rows and an empty one, so the
                // middle is row 3,276,800.
                form.ScrollBar()->SetPosition(int(editor->RowCount() / 2));
                // Hands the new position to the form directly, so the editor is scrolled before
                // the drawing is checked.
                form.ScrollBarMoved(form.ScrollBar()->Position());
                QVERIFY(QTest::qWaitForWindowExposed(&form));
                // Asks for a fresh paint after the scrolling; it happens only in the event loop,
                // so the count is polled.
                editor->viewport()->update();
                QTRY_VERIFY(editor->PaintedRows() > 0);
                // The extra row is the one cut off at the lower edge. A count that grew with the
                // value would show that rows out of view are drawn too.
                QVERIFY(editor->PaintedRows() <= editor->VisibleRowCount() + 1);
                QCOMPARE(editor->TopRow(), int(editor->RowCount() / 2));
                QCOMPARE(Panel(form, 3), QStringLiteral("104857600 bytes"));
            },
            QStringLiteral("btnCancel"));
        TfrmBlobView::EditBlob(table.Value());
    }
};

// Widgets need a full QApplication, unlike tests that get by without a window.
QTEST_MAIN(TfrmBlobViewTest)
#include "TfrmBlobViewTest.moc"
