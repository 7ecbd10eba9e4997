// The product's hex editor control: the hex-editor kit's control with row addressing, the
// clipboard commands and the skins' colours.
#pragma once

#include "platform/hexedit/TKHexEditor.h"

#include <QByteArray>
#include <QColor>

namespace Tallowin {

/// The hex editor of the binary value editor. Rows are lines of 16 bytes. A QWidget owned by its
/// parent; main thread.
class TQeltHexEditor : public TKHexEditor
{
    Q_OBJECT
public:
    explicit TQeltHexEditor(QWidget *parent = nullptr);

    /// The bytes: the array set until the first edit, else a new array built from the edits.
    QByteArray AsBytes() const { return Data(); }
    void SetAsBytes(const QByteArray &value) { SetData(value); }
    int TopRow() const;
    void SetTopRow(int value) { SetTopLine(value); }
    /// Client height divided by the character height.
    int VisibleRowCount() const;
    qint64 RowCount() const { return LineCount(); }
    /// One full line in pixels.
    int ContentWidth() const { return LineLength() * CharWidth(); }

    /// The colours of the current skin when one of ours is active; otherwise nothing changes
    /// (the palette's colours stay).
    void SetDefaultThemeColors();
    /// (3 x digit + other) / 4 per channel: other is white for a dark digit colour, else black.
    static QColor EvenDigitColor(const QColor &digitTextOdd);
};

/// The name of our skin whose palette the application shows ("DeepBlack" or "DeepWhite"), or
/// empty.
QString ActiveOwnSkin();

} // namespace Tallowin
