// A hex editor control: bytes as addresses, hexadecimal digits and text, drawn row by row for
// the rows on screen only.
#pragma once

#include "platform/hexedit/TSplicedBytes.h"

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>

class QMimeData;

namespace Tallowin {

/// The colours the control draws with. A value.
struct TKHexEditorColors
{
    QColor AddressText;
    QColor AddressBkGnd;
    QColor BkGnd;
    QColor DigitTextOdd;
    QColor DigitTextEven;
    QColor DigitBkGnd;
    QColor HorzLines;
    QColor InactiveCaretBkGnd;
    QColor InactiveCaretSelBkGnd;
    QColor InactiveCaretSelText;
    QColor InactiveCaretText;
    QColor LinesHighLight;
    QColor SelBkGnd;
    QColor SelBkGndFocused;
    QColor SelText;
    QColor SelTextFocused;
    QColor Separators;
    QColor TextBkgnd;
    QColor TextText;
    QColor VertLines;

    /// The colours of a palette.
    static TKHexEditorColors FromPalette(const QPalette &palette);
    bool operator==(const TKHexEditorColors &) const = default;
};

/// The control. The bytes are a list of spans over the array it was given, which is shared and
/// never written, so an edit costs what it changes whatever the size. The caret is a
/// byte index from 0 to the size (the size: after the last byte, where typing appends) and a
/// digit (0 high, 1 low); the selection runs from the anchor to the caret. A QWidget owned by
/// its parent; main thread.
class TKHexEditor : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int BytesPerLine = 16;
    static constexpr int GroupSize = 4;
    /// The clipboard format of raw bytes.
    static inline const QString BytesMimeType = QStringLiteral("application/octet-stream");

    explicit TKHexEditor(QWidget *parent = nullptr);
    ~TKHexEditor() override;

    /// The bytes: the array given to SetData itself until the first edit, else a new array.
    QByteArray Data() const { return FData.ToByteArray(); }
    /// Replaces the bytes (shared with value, which is never written); caret to 0, no selection.
    void SetData(const QByteArray &value);
    qint64 Size() const { return FData.Size(); }
    /// Whether the bytes equal value, comparing only what an edit may have changed.
    bool DataEquals(const QByteArray &value) const { return FData.Equals(value); }
    /// Whether the bytes still are value's own array, unedited.
    bool SharesData(const QByteArray &value) const { return FData.SharesData(value); }
    void Clear();
    /// Loads or saves a file's bytes; raise nothing, false on failure.
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName) const;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool InsertMode() const { return FInsertMode; }
    void SetInsertMode(bool value);
    /// The caret stands in the text column.
    bool EditingText() const { return FInText; }
    void SetEditingText(bool value);

    qint64 CaretIndex() const { return FCaret; }
    int CaretDigit() const { return FDigit; }
    /// Moves the caret (clamped); with extend the anchor stays, else it follows.
    void SetCaret(qint64 index, int digit = 0, bool extend = false);
    qint64 SelStart() const { return std::min(FAnchor, FCaret); }
    qint64 SelLength() const { return std::max(FAnchor, FCaret) - SelStart(); }
    void Select(qint64 start, qint64 length);

    /// Lines of BytesPerLine bytes, with room for the caret after the last byte.
    qint64 LineCount() const { return Size() / BytesPerLine + 1; }
    qint64 TopLine() const { return FTopLine; }
    void SetTopLine(qint64 value);
    /// The whole lines the viewport shows.
    int VisibleLines() const;
    int CharWidth() const { return FCharWidth; }
    int CharHeight() const { return FCharHeight; }
    /// The characters of one line: address, separator, digits with group gaps, separator, text.
    int LineLength() const;
    int AddressDigits() const;

    const TKHexEditorColors &Colors() const { return FColors; }
    void SetColors(const TKHexEditorColors &value);

    bool CanCopy() const { return SelLength() > 0; }
    bool CanPaste() const;
    void Copy() const;
    void Paste();
    /// The clipboard content of the selection (bytes, and hex pairs or characters).
    QMimeData *SelectionMimeData() const;
    /// Inserts (insert mode) or writes over (overwrite mode) bytes at the caret, replacing the
    /// selection.
    void PutBytes(const QByteArray &bytes);
    void DeleteSelection();

    /// Rows painted by the last paint event (for tests and measurements).
    int PaintedRows() const { return FPaintedRows; }

Q_SIGNALS:
    /// The bytes changed.
    void DataChanged();
    /// The caret, the selection, the mode or the top line changed.
    void StateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void UpdateMetrics();
    void UpdateScrollBars();
    void EnsureCaretVisible();
    void TypeDigit(int value);
    void TypeCharacter(char value);
    void ChangeData();
    // The byte index and digit at a viewport point, and whether it is in the text column.
    bool HitTest(const QPoint &point, qint64 &index, int &digit, bool &inText) const;
    // The x of a byte's first digit and of its character, in characters from the left edge.
    int DigitColumn(int byteInLine) const;
    int TextColumn(int byteInLine) const;

    TSplicedBytes FData;
    TKHexEditorColors FColors;
    qint64 FTopLine = 0;
    qint64 FCaret = 0;
    qint64 FAnchor = 0;
    int FDigit = 0;
    bool FInText = false;
    bool FInsertMode = false;
    bool FReadOnly = false;
    bool FColorsSet = false;
    int FCharWidth = 8;
    int FCharHeight = 16;
    int FAscent = 12;
    int FPaintedRows = 0;
};

} // namespace Tallowin
