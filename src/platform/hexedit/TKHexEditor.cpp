/*
 * Shows and edits bytes as address, hex digits and text on a fixed character grid. Input handlers
 * turn a key or a point into a byte index and go through SetCaret for movement, or through
 * DeleteSelection, PutBytes, TypeDigit and TypeCharacter for edits, which finish in ChangeData.
 * FCaret and FAnchor span the selection, FDigit tells which half of the byte the next digit sets,
 * and FInText tells which pane has the keyboard. FTopLine is the first line shown and is kept in
 * step with the vertical scroll bar. Painting works from this state and reads just the bytes in
 * view.
 */
#include "platform/hexedit/TKHexEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool IsPrintable(char c)
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second.
    return c >= 0x20 && c < 0x7F;
}

// Hex pairs with blanks, tabs and line breaks between them; false for anything else or an odd
// digit count.
bool ParseHexPairs(const QString &text, QByteArray &bytes)
{
    bytes.clear();
    int high = -1;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // A blank may stand between pairs but not inside one: 4A 4b is two bytes, 4 A is
            // refused.
            if (high >= 0)
                return false;
            continue;
        }
        const int value = HexValue(c);
        if (value < 0)
            return false;
        if (high < 0)
            high = value;
        else {
            bytes.append(char(high << 4 | value));
            high = -1;
        }
    }
    // A digit left over or text of blanks alone is refused, which makes Paste take the text as
    // characters.
    return high < 0 && !bytes.isEmpty();
}

} // namespace

TKHexEditorColors TKHexEditorColors::FromPalette(const QPalette &palette)
{
    TKHexEditorColors colors;
    colors.AddressText = palette.color(QPalette::WindowText);
    colors.AddressBkGnd = palette.color(QPalette::Window);
    colors.BkGnd = palette.color(QPalette::Base);
    colors.DigitTextOdd = palette.color(QPalette::Text);
    colors.DigitTextEven = palette.color(QPalette::Text);
    colors.DigitBkGnd = palette.color(QPalette::Base);
    colors.HorzLines = palette.color(QPalette::Mid);
    colors.InactiveCaretBkGnd = Qt::white;
    colors.InactiveCaretSelBkGnd = Qt::black;
    colors.InactiveCaretSelText = Qt::white;
    colors.InactiveCaretText = Qt::black;
    colors.LinesHighLight = palette.color(QPalette::Mid);
    colors.SelBkGnd = palette.color(QPalette::Inactive, QPalette::Highlight);
    colors.SelBkGndFocused = palette.color(QPalette::Active, QPalette::Highlight);
    colors.SelText = palette.color(QPalette::Inactive, QPalette::HighlightedText);
    colors.SelTextFocused = palette.color(QPalette::Active, QPalette::HighlightedText);
    colors.Separators = palette.color(QPalette::Mid);
    colors.TextBkgnd = palette.color(QPalette::Base);
    colors.TextText = palette.color(QPalette::Text);
    colors.VertLines = palette.color(QPalette::Mid);
    return colors;
}

TKHexEditor::TKHexEditor(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    FColors = TKHexEditorColors::FromPalette(palette());
    UpdateMetrics();
}

TKHexEditor::~TKHexEditor() = default;

void TKHexEditor::SetData(const QByteArray &value)
{
    FData = TSplicedBytes(value);
    // Caret, anchor and half-byte state refer to the old content and could lie beyond the new one,
    // so they are reset before the signals reach listeners.
    FCaret = FAnchor = 0;
    FDigit = 0;
    FTopLine = 0;
    UpdateMetrics();
    viewport()->update();
    Q_EMIT DataChanged();
    Q_EMIT StateChanged();
}

void TKHexEditor::Clear()
{
    SetData(QByteArray());
}

bool TKHexEditor::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    SetData(file.readAll());
    return true;
}

bool TKHexEditor::SaveToFile(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old file in place. The runs are written one after the other without joining the
    // content in memory.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArrayView run : FData.Runs())
        if (file.write(run.data(), run.size()) != run.size())
            return false;
    return file.commit();
}

void TKHexEditor::SetInsertMode(bool value)
{
    FInsertMode = value;
    viewport()->update();
    Q_EMIT StateChanged();
}

void TKHexEditor::SetEditingText(bool value)
{
    FInText = value;
    // The text pane has no half bytes, so the next digit starts again at the high one.
    FDigit = 0;
    viewport()->update();
    Q_EMIT StateChanged();
}

void TKHexEditor::SetCaret(qint64 index, int digit, bool extend)
{
    // Index may be out of range; the arrow keys rely on the clamp, so Left at byte 0 passes -1 and
    // stays. Size itself is a valid caret position, where typing appends, and it has no low digit
    // to stand on.
    FCaret = std::clamp<qint64>(index, 0, Size());
    FDigit = FCaret == Size() ? 0 : std::clamp(digit, 0, 1);
    if (!extend)
        FAnchor = FCaret;
    EnsureCaretVisible();
    viewport()->update();
    Q_EMIT StateChanged();
}

void TKHexEditor::Select(qint64 start, qint64 length)
{
    // The anchor is set first because SetCaret, told to extend, keeps it and signals the new
    // state. Each end is clamped by itself: Select(-2, 5) on ten bytes gives anchor 0 and caret 3.
    FAnchor = std::clamp<qint64>(start, 0, Size());
    SetCaret(start + length, 0, true);
}

void TKHexEditor::SetTopLine(qint64 value)
{
    // The last page stays full: 100 lines with 20 visible allow a top line up to 80.
    const qint64 top = std::clamp<qint64>(value, 0, std::max<qint64>(0, LineCount() - VisibleLines()));
    if (top == FTopLine)
        return;
    FTopLine = top;
    if (verticalScrollBar()->value() != int(std::min<qint64>(top, std::numeric_limits<int>::max()))) {
        // The bar holds an int, so a larger line shows as its maximum. Its signals are blocked
        // because FTopLine is already set and scrollContentsBy has nothing to take over.
        const QSignalBlocker block(verticalScrollBar());
        verticalScrollBar()->setValue(int(std::min<qint64>(top, std::numeric_limits<int>::max())));
    }
    viewport()->update();
    Q_EMIT StateChanged();
}

int TKHexEditor::VisibleLines() const
{
    return std::max(1, viewport()->height() / FCharHeight);
}

int TKHexEditor::AddressDigits() const
{
    int digits = 8;
    // Testing digits < 16 first also keeps the shift below 64 bits. A size of 0xFFFFFFFF fits 8
    // digits, 0x100000000 needs 9.
    while (digits < 16 && (quint64(Size()) >> (digits * 4)) != 0)
        ++digits;
    return digits;
}

int TKHexEditor::DigitColumn(int byteInLine) const
{
    // Three cells a byte, two digits and a blank, plus one more blank before each new group; the
    // integer division counts the groups already passed. With 8 address digits and, say, a
    // GroupSize of 8, byte 7 starts at cell 31 and byte 8 at 35.
    return AddressDigits() + 2 + byteInLine * 3 + byteInLine / GroupSize;
}

int TKHexEditor::TextColumn(int byteInLine) const
{
    // Steps over the whole digit pane with its group blanks and one further blank; paintEvent
    // draws the dividing line in the cell before.
    return AddressDigits() + 2 + BytesPerLine * 3 + (BytesPerLine / GroupSize - 1) + 1 + byteInLine;
}

int TKHexEditor::LineLength() const
{
    return TextColumn(BytesPerLine) + 1;
}

void TKHexEditor::SetColors(const TKHexEditorColors &value)
{
    FColors = value;
    FColorsSet = true;
    viewport()->update();
}

void TKHexEditor::UpdateMetrics()
{
    const QFontMetrics metrics(font());
    // At least 1, because VisibleLines, HitTest and paintEvent divide by the cell size.
    FCharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    FCharHeight = std::max(1, metrics.height());
    FAscent = metrics.ascent();
    UpdateScrollBars();
}

void TKHexEditor::UpdateScrollBars()
{
    const int visible = VisibleLines();
    const qint64 maxTop = std::max<qint64>(0, LineCount() - visible);
    verticalScrollBar()->setRange(0, int(std::min<qint64>(maxTop, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, LineLength() * FCharWidth - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void TKHexEditor::EnsureCaretVisible()
{
    const qint64 line = FCaret / BytesPerLine;
    const int visible = VisibleLines();
    if (line < FTopLine)
        SetTopLine(line);
    else if (line >= FTopLine + visible)
        SetTopLine(line - visible + 1);
}

void TKHexEditor::ChangeData()
{
    // The scroll range comes first, because EnsureCaretVisible sets the bar's value and the bar
    // would clamp it to the old range.
    UpdateScrollBars();
    EnsureCaretVisible();
    viewport()->update();
    Q_EMIT DataChanged();
    Q_EMIT StateChanged();
}

void TKHexEditor::DeleteSelection()
{
    if (FReadOnly || SelLength() == 0)
        return;
    const qint64 start = SelStart();
    FData.Remove(start, SelLength());
    FCaret = FAnchor = start;
    FDigit = 0;
    ChangeData();
}

void TKHexEditor::PutBytes(const QByteArray &bytes)
{
    if (FReadOnly || bytes.isEmpty())
        return;
    if (SelLength() > 0) {
        const qint64 start = SelStart();
        FData.Remove(start, SelLength());
        FCaret = FAnchor = start;
        FData.Insert(FCaret, bytes);
    } else if (FInsertMode)
        FData.Insert(FCaret, bytes);
    else {
        // Overwriting runs past the end by growing: five bytes at index 8 of 10 replace two and
        // leave 13.
        const qint64 keep = std::min<qint64>(bytes.size(), Size() - FCaret);
        FData.Replace(FCaret, keep, bytes);
    }
    FCaret = FAnchor = std::min<qint64>(FCaret + bytes.size(), Size());
    FDigit = 0;
    ChangeData();
}

void TKHexEditor::TypeDigit(int value)
{
    if (SelLength() > 0)
        DeleteSelection();
    // The first digit sets the high half, the second the low half and moves on. Overwriting 3C
    // with A then 5 goes through AC to A5. Inserting adds A0 for the first digit, and the second
    // completes that same byte rather than inserting another.
    if (FDigit == 0) {
        const char byte = char(value << 4);
        if (FInsertMode || FCaret == Size())
            FData.Insert(FCaret, QByteArrayView(&byte, 1));
        else
            FData.SetAt(FCaret, char((uchar(FData.At(FCaret)) & 0x0F) | byte));
        FDigit = 1;
    } else {
        // FDigit 1 implies a byte under the caret, since SetCaret resets it at the end.
        FData.SetAt(FCaret, char((uchar(FData.At(FCaret)) & 0xF0) | value));
        FDigit = 0;
        ++FCaret;
    }
    FAnchor = FCaret;
    ChangeData();
}

void TKHexEditor::TypeCharacter(char value)
{
    if (SelLength() > 0)
        DeleteSelection();
    if (FInsertMode || FCaret == Size())
        FData.Insert(FCaret, QByteArrayView(&value, 1));
    else
        FData.SetAt(FCaret, value);
    FAnchor = ++FCaret;
    FDigit = 0;
    ChangeData();
}

bool TKHexEditor::CanPaste() const
{
    if (FReadOnly)
        return false;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    return mime && (mime->hasFormat(BytesMimeType) || (mime->hasText() && !mime->text().isEmpty()));
}

QMimeData *TKHexEditor::SelectionMimeData() const
{
    // The exact bytes travel in BytesMimeType, while the text form can lose some: dots stand for
    // unprintable bytes and cannot be turned back. The caller owns the object; Copy hands it to
    // the clipboard.
    auto *mime = new QMimeData;
    const QByteArray bytes = FData.Mid(SelStart(), SelLength());
    mime->setData(BytesMimeType, bytes);
    QString text;
    if (FInText) {
        text.reserve(bytes.size());
        for (const char c : bytes)
            text.append(IsPrintable(c) ? QChar::fromLatin1(c) : QChar(u'.'));
    } else
        text = QString::fromLatin1(bytes.toHex(' ').toUpper());
    mime->setText(text);
    return mime;
}

void TKHexEditor::Copy() const
{
    if (CanCopy())
        QGuiApplication::clipboard()->setMimeData(SelectionMimeData());
}

void TKHexEditor::Paste()
{
    if (FReadOnly)
        return;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    QByteArray bytes;
    if (mime->hasFormat(BytesMimeType))
        bytes = mime->data(BytesMimeType);
    else if (mime->hasText()) {
        const QString text = mime->text();
        // A failed parse may leave some bytes behind, which the assignment replaces: 4A4 has an
        // odd digit count and is pasted as three characters.
        if (FInText || !ParseHexPairs(text, bytes))
            bytes = text.toUtf8();
    }
    PutBytes(bytes);
}

bool TKHexEditor::HitTest(const QPoint &point, qint64 &index, int &digit, bool &inText) const
{
    const int x = point.x() + horizontalScrollBar()->value();
    const qint64 line = FTopLine + std::max(0, point.y()) / FCharHeight;
    const int column = x / FCharWidth;
    int byteInLine = -1;
    digit = 0;
    inText = column >= TextColumn(0) - 1;
    if (inText)
        byteInLine = std::clamp(column - TextColumn(0), 0, BytesPerLine - 1);
    else {
        byteInLine = 0;
        // The last byte whose first cell is not beyond the column wins, so the blank after a pair
        // belongs to that pair and a click on the address gives byte 0.
        for (int b = 0; b < BytesPerLine; ++b)
            if (column >= DigitColumn(b))
                byteInLine = b;
        digit = column >= DigitColumn(byteInLine) + 1 ? 1 : 0;
    }
    index = line * BytesPerLine + byteInLine;
    if (index >= Size()) {
        index = Size();
        digit = 0;
    }
    return true;
}

void TKHexEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    qint64 index = 0;
    int digit = 0;
    bool inText = false;
    HitTest(event->position().toPoint(), index, digit, inText);
    FInText = inText;
    SetCaret(index, digit, event->modifiers() & Qt::ShiftModifier);
}

void TKHexEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    qint64 index = 0;
    int digit = 0;
    bool inText = false;
    HitTest(event->position().toPoint(), index, digit, inText);
    // The selection ends before the caret, so a forward drag puts the caret one past the byte
    // under the pointer: from anchor 5 to byte 8 gives caret 9 and four bytes. Backward, the
    // caret's own byte is already inside.
    SetCaret(index >= FAnchor ? std::min<qint64>(index + 1, Size()) : index, 0, true);
}

void TKHexEditor::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        Paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        Select(0, Size());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
        // From the low digit Left goes to the high digit of the same byte, from there to the high
        // digit of the byte before. With Shift it moves whole bytes.
        if (!FInText && !shift && FDigit == 1)
            SetCaret(FCaret, 0);
        else
            SetCaret(FCaret - 1, 0, shift);
        return;
    case Qt::Key_Right:
        if (!FInText && !shift && FDigit == 0 && FCaret < Size())
            SetCaret(FCaret, 1);
        else
            SetCaret(FCaret + 1, 0, shift);
        return;
    case Qt::Key_Up:
        SetCaret(FCaret - BytesPerLine, FDigit, shift);
        return;
    case Qt::Key_Down:
        SetCaret(std::min<qint64>(FCaret + BytesPerLine, Size()), FDigit, shift);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // The view moves a page and the caret keeps its row on screen.
        const int visible = VisibleLines();
        // FTopLine is about to change, so the row is taken first; the clamp covers a caret
        // scrolled out of view.
        const qint64 rowInView = std::clamp<qint64>(FCaret / BytesPerLine - FTopLine, 0, visible - 1);
        SetTopLine(FTopLine + (event->key() == Qt::Key_PageDown ? visible : -visible));
        SetCaret(std::min<qint64>((FTopLine + rowInView) * BytesPerLine + FCaret % BytesPerLine, Size()), FDigit,
                 shift);
        return;
    }
    case Qt::Key_Home:
        SetCaret(control ? 0 : FCaret - FCaret % BytesPerLine, 0, shift);
        return;
    case Qt::Key_End:
        SetCaret(control ? Size() : std::min<qint64>(FCaret - FCaret % BytesPerLine + BytesPerLine - 1, Size()), 0,
                 shift);
        return;
    case Qt::Key_Insert:
        if (event->modifiers() == Qt::NoModifier)
            SetInsertMode(!FInsertMode);
        return;
    case Qt::Key_Delete:
        if (FReadOnly)
            return;
        // A one-byte selection is made so that DeleteSelection does the work; at the end of the
        // data it stays empty and nothing happens.
        if (SelLength() == 0 && FCaret < Size())
            FAnchor = FCaret + 1;
        DeleteSelection();
        return;
    case Qt::Key_Backspace:
        if (FReadOnly)
            return;
        if (SelLength() == 0 && FCaret > 0)
            FAnchor = FCaret - 1;
        DeleteSelection();
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Read-only mode, Ctrl and Alt combinations and keys without a single character go to the base
    // class, so TypeDigit and TypeCharacter need no read-only test.
    if (FReadOnly || text.size() != 1 || control || (event->modifiers() & Qt::AltModifier))
        return QAbstractScrollArea::keyPressEvent(event);
    const QChar c = text.at(0);
    if (FInText) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            TypeCharacter(char(c.unicode()));
            return;
        }
    } else if (HexValue(c) >= 0) {
        TypeDigit(HexValue(c));
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TKHexEditor::focusNextPrevChild(bool)
{
    // Tab switches between the digits and the text.
    SetEditingText(!FInText);
    // True tells Qt the focus move is done, so Tab and Shift+Tab stay in the editor.
    return true;
}

void TKHexEditor::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void TKHexEditor::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange && !FColorsSet) {
        FColors = TKHexEditorColors::FromPalette(palette());
        viewport()->update();
    }
}

void TKHexEditor::scrollContentsBy(int, int)
{
    // A top line beyond the int range cannot be expressed by the bar, which then stands at its
    // maximum, so its value is not taken over.
    if (verticalScrollBar()->value() != FTopLine && FTopLine <= std::numeric_limits<int>::max()) {
        FTopLine = verticalScrollBar()->value();
        Q_EMIT StateChanged();
    }
    viewport()->update();
}

void TKHexEditor::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TKHexEditor::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TKHexEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    const int left = -horizontalScrollBar()->value();
    const int width = viewport()->width();
    const int addressWidth = (AddressDigits() + 1) * FCharWidth;
    painter.fillRect(viewport()->rect(), FColors.BkGnd);
    painter.fillRect(QRect(left, 0, addressWidth, viewport()->height()), FColors.AddressBkGnd);
    painter.setPen(FColors.Separators);
    painter.drawLine(left + addressWidth, 0, left + addressWidth, viewport()->height());
    const int textLeft = left + (TextColumn(0) - 1) * FCharWidth + FCharWidth / 2;
    painter.setPen(FColors.VertLines);
    painter.drawLine(textLeft, 0, textLeft, viewport()->height());

    const bool focused = hasFocus();
    const qint64 selStart = SelStart();
    const qint64 selEnd = selStart + SelLength();
    const QColor selBack = focused ? FColors.SelBkGndFocused : FColors.SelBkGnd;
    const QColor selText = focused ? FColors.SelTextFocused : FColors.SelText;
    // One more row covers a line cut off at the lower edge.
    const int rows = viewport()->height() / FCharHeight + 1;
    const int digits = AddressDigits();
    const qint64 size = Size();
    // Only the bytes on screen are read out of the spans.
    const qint64 firstByte = std::min(FTopLine * BytesPerLine, size);
    const QByteArray shown = FData.Mid(firstByte, qint64(rows) * BytesPerLine);
    // The characters are drawn as one glyph run per colour, each glyph at its own cell: a few
    // draw calls a screen instead of two a byte.
    const QRawFont rawFont = QRawFont::fromFont(font());
    // Maps each 7-bit code to a glyph index, with a dot wherever the code is unprintable, so the
    // add lambda needs one lookup a character.
    QString ascii(128, u'.');
    for (int c = 0x20; c < 0x7F; ++c)
        ascii[c] = QChar::fromLatin1(char(c));
    const QList<quint32> glyphOf = rawFont.glyphIndexesForString(ascii);
    struct TGlyphBatch
    {
        QList<quint32> Glyphs;
        QList<QPointF> Positions;
    };
    TGlyphBatch addressGlyphs, oddGlyphs, evenGlyphs, selectedGlyphs, textGlyphs;
    const auto add = [&](TGlyphBatch &batch, char c, int x, int y) {
        batch.Glyphs.append(glyphOf.value(uchar(c) & 0x7F));
        batch.Positions.append(QPointF(x, y + FAscent));
    };
    FPaintedRows = 0;
    for (int row = 0; row < rows; ++row) {
        const qint64 line = FTopLine + row;
        if (line >= LineCount())
            break;
        ++FPaintedRows;
        const int y = row * FCharHeight;
        const qint64 offset = line * BytesPerLine;
        // The highest digit comes first: with 8 digits, offset 0x1A0 at i = 5 shifts by 8 bits and
        // gives 1.
        for (int i = 0; i < digits; ++i)
            add(addressGlyphs, HexDigits[(quint64(offset) >> ((digits - 1 - i) * 4)) & 0xF],
                left + FCharWidth / 2 + i * FCharWidth, y);
        for (int b = 0; b < BytesPerLine && offset + b < size; ++b) {
            const qint64 index = offset + b;
            const uchar byte = uchar(shown.constData()[index - firstByte]);
            const bool selected = index >= selStart && index < selEnd;
            const int dx = left + DigitColumn(b) * FCharWidth;
            const int tx = left + TextColumn(b) * FCharWidth;
            if (selected) {
                // The fill also covers the blanks up to the next byte, two before a new group, so
                // a selection looks unbroken; the last byte of a line has none to cover.
                const int gap = (b + 1) % GroupSize == 0 ? 2 : 1;
                painter.fillRect(QRect(dx, y, (2 + (b < BytesPerLine - 1 ? gap : 0)) * FCharWidth, FCharHeight),
                                 selBack);
                painter.fillRect(QRect(tx, y, FCharWidth, FCharHeight), selBack);
            }
            TGlyphBatch &digitBatch = selected ? selectedGlyphs : ((b / GroupSize) % 2 == 0 ? oddGlyphs : evenGlyphs);
            add(digitBatch, HexDigits[byte >> 4], dx, y);
            add(digitBatch, HexDigits[byte & 0xF], dx + FCharWidth, y);
            add(selected ? selectedGlyphs : textGlyphs, IsPrintable(char(byte)) ? char(byte) : '.', tx, y);
        }
        if (FCaret >= offset && FCaret < offset + BytesPerLine) {
            // The caret: a bar in insert mode, a block under the digit or character otherwise.
            const int b = int(FCaret - offset);
            const int x = left + (FInText ? TextColumn(b) : DigitColumn(b) + FDigit) * FCharWidth;
            const QColor caretColor = focused ? FColors.DigitTextOdd : FColors.InactiveCaretText;
            if (FInsertMode)
                painter.fillRect(QRect(x, y, std::max(1, FCharWidth / 6), FCharHeight), caretColor);
            else
                painter.fillRect(QRect(x, y + FCharHeight - 2, FCharWidth, 2), caretColor);
            // The same byte in the other pane gets an outline, two cells wide over digits and one
            // over text. drawRect extends one pixel past the given size, hence the minus one.
            const int ox = left + (FInText ? DigitColumn(b) : TextColumn(b)) * FCharWidth;
            painter.setPen(FColors.LinesHighLight);
            painter.drawRect(QRect(ox, y, (FInText ? 2 : 1) * FCharWidth - 1, FCharHeight - 1));
        }
    }
    const auto draw = [&](const TGlyphBatch &batch, const QColor &color) {
        if (batch.Glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(rawFont);
        run.setGlyphIndexes(batch.Glyphs);
        run.setPositions(batch.Positions);
        painter.setPen(color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    };
    // The glyphs go on last, over the selection fills and the caret.
    draw(addressGlyphs, FColors.AddressText);
    draw(oddGlyphs, FColors.DigitTextOdd);
    draw(evenGlyphs, FColors.DigitTextEven);
    draw(textGlyphs, FColors.TextText);
    draw(selectedGlyphs, selText);
    Q_UNUSED(width);
}

} // namespace Tallowin
