// The hex editor control as a user meets it: the layout of a line, the caret in the digits and in
// the text, insert and overwrite, selection, the clipboard, and a large value painted row by row.
#include "platform/hexedit/TKHexEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Tallowin;

namespace {

// An editor with the given bytes, visible and focused, so that it takes keys as it would from a
// user. It starts in overwrite mode with the caret in the digits at byte 0.
struct TEditorFixture
{
    explicit TEditorFixture(const QByteArray &bytes)
    {
        Editor.resize(800, 300);
        Editor.SetData(bytes);
        Editor.show();
        Editor.setFocus();
    }

    void Type(const QString &keys) { QTest::keyClicks(&Editor, keys); }

    TKHexEditor Editor;
};

} // namespace

class TKHexEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The clipboard outlives a test, so what an earlier one copied must not be there for the next
    // to paste.
    void init() { QGuiApplication::clipboard()->clear(); }

    void LinesHoldSixteenBytesAfterAnEightDigitAddress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<int>("addressDigits");
        QTest::newRow("empty") << qint64(0) << qint64(1) << 8;
        QTest::newRow("one byte") << qint64(1) << qint64(1) << 8;
        // Lines are counted as size / 16 + 1. Sixteen bytes fill one line, and the second, empty
        // one gives the caret a place after the last byte; 17 bytes need no more than those two.
        QTest::newRow("one full line") << qint64(16) << qint64(2) << 8;
        QTest::newRow("17 bytes") << qint64(17) << qint64(2) << 8;
    }
    void LinesHoldSixteenBytesAfterAnEightDigitAddress()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, lines);
        QFETCH(int, addressDigits);
        TKHexEditor editor;
        editor.SetData(QByteArray(int(size), 'a'));
        QCOMPARE(editor.LineCount(), lines);
        QCOMPARE(editor.AddressDigits(), addressDigits);
        // Address, two blanks, 16 pairs with blanks and three group gaps, a blank, 16 characters.
        QCOMPARE(editor.LineLength(), addressDigits + 2 + 16 * 3 + 3 + 1 + 16 + 1);
    }

    void TypingDigitsInsertsOrOverwrites_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QByteArray>("result");
        // The two digits make one byte. Inserting puts 41 before the 00 and gives four bytes;
        // overwriting replaces the 00 and keeps three. The caret ends on byte 1 either way.
        QTest::newRow("insert") << true << QByteArray("\x41\x00\x01\x02", 4);
        QTest::newRow("overwrite") << false << QByteArray("\x41\x01\x02", 3);
    }
    void TypingDigitsInsertsOrOverwrites()
    {
        QFETCH(bool, insert);
        QFETCH(QByteArray, result);
        // The length is passed because the data starts with a zero byte, at which a plain C string
        // would already end.
        TEditorFixture fixture(QByteArray("\x00\x01\x02", 3));
        QVERIFY(!fixture.Editor.InsertMode());
        // The Insert key toggles the mode, and the editor starts out overwriting.
        if (insert)
            QTest::keyClick(&fixture.Editor, Qt::Key_Insert);
        QCOMPARE(fixture.Editor.InsertMode(), insert);
        fixture.Type(QStringLiteral("41"));
        QCOMPARE(fixture.Editor.Data(), result);
        QCOMPARE(fixture.Editor.CaretIndex(), qint64(1));
    }

    void TextColumnTakesCharactersAndTabSwitches()
    {
        TEditorFixture fixture(QByteArray("abc"));
        QTest::keyClick(&fixture.Editor, Qt::Key_Tab);
        QVERIFY(fixture.Editor.EditingText());
        fixture.Type(QStringLiteral("XY"));
        QCOMPARE(fixture.Editor.Data(), QByteArray("XYc"));
        QTest::keyClick(&fixture.Editor, Qt::Key_Tab);
        QVERIFY(!fixture.Editor.EditingText());
        // "z" is not a hex digit, so the digits column ignores it and the data stays as it was.
        fixture.Type(QStringLiteral("zz"));
        QCOMPARE(fixture.Editor.Data(), QByteArray("XYc"));
    }

    void TypingAtTheEndAppends()
    {
        TEditorFixture fixture(QByteArray("a"));
        // Ctrl+End goes behind the last byte. There is nothing to overwrite there, so typing
        // appends although insert mode is off.
        QTest::keyClick(&fixture.Editor, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(fixture.Editor.CaretIndex(), qint64(1));
        fixture.Type(QStringLiteral("ff"));
        QCOMPARE(fixture.Editor.Data(), QByteArray("a\xff"));
    }

    void DeleteAndBackspaceRemoveBytesOrTheSelection()
    {
        TEditorFixture fixture(QByteArray("abcdef"));
        QTest::keyClick(&fixture.Editor, Qt::Key_Delete);
        QCOMPARE(fixture.Editor.Data(), QByteArray("bcdef"));
        // In the digits the caret stops at each of the two digits, so it takes two presses to move
        // on by one byte.
        QTest::keyClick(&fixture.Editor, Qt::Key_Right);
        QTest::keyClick(&fixture.Editor, Qt::Key_Right);
        QCOMPARE(fixture.Editor.CaretIndex(), qint64(1));
        // Removes the byte before the caret, here "b", and not just one digit of it.
        QTest::keyClick(&fixture.Editor, Qt::Key_Backspace);
        QCOMPARE(fixture.Editor.Data(), QByteArray("cdef"));
        // With Shift a press extends the selection by a whole byte, so two presses select "cd".
        QTest::keyClick(&fixture.Editor, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(&fixture.Editor, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(fixture.Editor.SelLength(), qint64(2));
        QTest::keyClick(&fixture.Editor, Qt::Key_Delete);
        QCOMPARE(fixture.Editor.Data(), QByteArray("ef"));
    }

    void CopyFromTheTextAndPasteIntoTheDigits()
    {
        TEditorFixture fixture(QByteArray("AB\x01Z", 4));
        QTest::keyClick(&fixture.Editor, Qt::Key_Tab);
        fixture.Editor.Select(0, 3);
        QVERIFY(fixture.Editor.CanCopy());
        QTest::keyClick(&fixture.Editor, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        // Copying puts the data on the clipboard twice: the exact bytes under the editor's own
        // type, and text for other programs in which 01, having no printable character, is shown
        // as a dot.
        QCOMPARE(copied->data(TKHexEditor::BytesMimeType), QByteArray("AB\x01"));
        QCOMPARE(copied->text(), QStringLiteral("AB."));
        // Back in the digits, the bytes come before the text.
        QTest::keyClick(&fixture.Editor, Qt::Key_Tab);
        // Index 4 is the end of the four bytes, so the paste adds the three copied ones behind
        // them.
        fixture.Editor.SetCaret(4);
        QVERIFY(fixture.Editor.CanPaste());
        QTest::keyClick(&fixture.Editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(fixture.Editor.Data(), QByteArray("AB\x01ZAB\x01"));
    }

    void CopyFromTheDigitsGivesHexPairs()
    {
        TEditorFixture fixture(QByteArray("\x0a\xff", 2));
        fixture.Editor.Select(0, 2);
        fixture.Editor.Copy();
        // The caret is in the digits here, so the text form is upper-case pairs with a blank
        // between them, where the text column would give characters.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0A FF"));
    }

    void PastedTextIsHexPairsInTheDigitsElseItsUtf8_data()
    {
        QTest::addColumn<bool>("inText");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("result");
        // Blanks and line breaks between the pairs are skipped.
        QTest::newRow("pairs in the digits") << false << "41 42\n43" << QByteArray("ABC");
        QTest::newRow("no pairs in the digits") << false << "hé" << QByteArray("h\xc3\xa9");
        // Three digits do not make whole pairs, so the text is taken as it stands, as three
        // characters, and no digit is dropped or padded.
        QTest::newRow("odd digit count") << false << "414" << QByteArray("414");
        // The same kind of text that would be one byte in the digits is two characters in the text
        // column.
        QTest::newRow("pairs in the text") << true << "41" << QByteArray("41");
    }
    void PastedTextIsHexPairsInTheDigitsElseItsUtf8()
    {
        QFETCH(bool, inText);
        QFETCH(QString, text);
        QFETCH(QByteArray, result);
        // Braces are needed: with parentheses this line would declare a function instead of
        // creating an editor.
        TEditorFixture fixture{QByteArray()};
        fixture.Editor.SetEditingText(inText);
        QGuiApplication::clipboard()->setText(text);
        fixture.Editor.Paste();
        QCOMPARE(fixture.Editor.Data(), result);
    }

    void ReadOnlyRefusesEveryChange()
    {
        TEditorFixture fixture(QByteArray("ab"));
        fixture.Editor.SetReadOnly(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("41"));
        // The clipboard holds text that could be pasted, so the refusal comes from the read-only
        // state alone.
        QVERIFY(!fixture.Editor.CanPaste());
        fixture.Type(QStringLiteral("41"));
        QTest::keyClick(&fixture.Editor, Qt::Key_Delete);
        fixture.Editor.Paste();
        QCOMPARE(fixture.Editor.Data(), QByteArray("ab"));
    }

    void MouseClicksPlaceTheCaretAndDragsSelect()
    {
        TEditorFixture fixture(QByteArray(64, 'x'));
        // Positions are computed in character cells, so the test does not depend on the font. It
        // does repeat the line layout and has to change with it.
        const int w = fixture.Editor.CharWidth();
        const int h = fixture.Editor.CharHeight();
        const int digitsLeft = (fixture.Editor.AddressDigits() + 2) * w;
        // The second line, the byte after the first group: column 4 (three blanks and a gap in).
        const QPoint fifth(digitsLeft + (4 * 3 + 1) * w + 1, h + h / 2);
        // Second line, byte 4 of that line, so index 16 + 4 = 20.
        QTest::mouseClick(fixture.Editor.viewport(), Qt::LeftButton, {}, fifth);
        QCOMPARE(fixture.Editor.CaretIndex(), qint64(16 + 4));
        QVERIFY(!fixture.Editor.EditingText());
        // Skips the address, the two blanks, the digits with their gaps and the separating blank,
        // then two characters: the third byte of the first line in the text column. The extra
        // pixel keeps the click inside the cell.
        const QPoint text((fixture.Editor.AddressDigits() + 2 + 16 * 3 + 3 + 1 + 2) * w + 1, h / 2);
        QTest::mouseClick(fixture.Editor.viewport(), Qt::LeftButton, {}, text);
        QCOMPARE(fixture.Editor.CaretIndex(), qint64(2));
        QVERIFY(fixture.Editor.EditingText());
        // Shift keeps the earlier click at 2 as the anchor and extends to 20. The clicked byte
        // itself is not included, so 18 bytes are selected, and it makes no difference that the
        // clicks fell in different columns.
        QTest::mouseClick(fixture.Editor.viewport(), Qt::LeftButton, Qt::ShiftModifier, fifth);
        QCOMPARE(fixture.Editor.SelStart(), qint64(2));
        QCOMPARE(fixture.Editor.SelLength(), qint64(18));
    }

    void ALargeValuePaintsOnlyTheRowsOnScreen()
    {
        QByteArray bytes(100 * 1024 * 1024, '\x5a');
        TKHexEditor editor;
        editor.resize(700, 20 * editor.CharHeight());
        editor.SetData(bytes);
        // Shared until the first edit.
        QCOMPARE(editor.Data().constData(), bytes.constData());
        editor.show();
        // Nothing is painted before the window is on screen, so the row count below would mean
        // nothing without this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.SetTopLine(editor.LineCount() / 2);
        editor.viewport()->repaint();
        // One row more than the visible lines is allowed, for a last row that is cut off.
        QVERIFY(editor.PaintedRows() <= editor.VisibleLines() + 1);
        QVERIFY(editor.PaintedRows() > 0);
        QCOMPARE(editor.TopLine(), qint64(100 * 1024 * 1024 / 16 + 1) / 2);
        QTest::keyClick(&editor, Qt::Key_PageDown);
        QCOMPARE(editor.TopLine(), qint64(100 * 1024 * 1024 / 16 + 1) / 2 + editor.VisibleLines());
        editor.SetInsertMode(true);
        editor.SetCaret(0);
        // In insert mode a single digit already adds a whole byte. This first edit makes the
        // editor take a copy of its own, so its buffer is no longer that of "bytes", which keeps
        // its content.
        QTest::keyClicks(&editor, QStringLiteral("4"));
        QCOMPARE(editor.Size(), qint64(bytes.size()) + 1);
        QVERIFY(editor.Data().constData() != bytes.constData());
        QCOMPARE(bytes.at(0), '\x5a');
    }

    void LoadAndSaveFiles()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("bytes.bin"));
        TKHexEditor editor;
        editor.SetData(QByteArray("\x00\x01\xfe", 3));
        QVERIFY(editor.SaveToFile(name));
        // Emptying the editor first makes sure that the bytes compared below come from the file.
        editor.Clear();
        QCOMPARE(editor.Size(), qint64(0));
        QVERIFY(editor.LoadFromFile(name));
        QCOMPARE(editor.Data(), QByteArray("\x00\x01\xfe", 3));
        QVERIFY(!editor.LoadFromFile(dir.filePath(QStringLiteral("missing.bin"))));
        // A failed load leaves the present data alone instead of clearing it.
        QCOMPARE(editor.Data(), QByteArray("\x00\x01\xfe", 3));
    }
};

// The editor is a widget and needs a full QApplication, which this macro creates.
QTEST_MAIN(TKHexEditorTest)
#include "TKHexEditorTest.moc"
