/*
 * Adds row figures and skin colours to the hex-editor kit's control. The active skin is recognised
 * by comparing the application's palette with those of the two own skins, and only after a match
 * does the control get a full colour set from that skin's painter.
 */
#include "values/views/TQeltHexEditor.h"

#include "ui/views/SkinThemes.h"
#include "ui/views/TSkinPainter.h"

#include <QApplication>

#include <limits>
#include <memory>

namespace Tallowin {

QString ActiveOwnSkin()
{
    // A plain QCoreApplication has no palette to compare, so no skin counts as active.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return {};
    const QPalette current = QApplication::palette();
    // Three roles decide the match; a palette that differs only in other roles still counts as the
    // skin.
    for (const QString &name : {QStringLiteral("DeepBlack"), QStringLiteral("DeepWhite")}) {
        const QPalette skin = SkinPalette(name);
        if (skin.color(QPalette::Window) == current.color(QPalette::Window) &&
            skin.color(QPalette::Base) == current.color(QPalette::Base) &&
            skin.color(QPalette::Text) == current.color(QPalette::Text))
            return name;
    }
    return {};
}

TQeltHexEditor::TQeltHexEditor(QWidget *parent) : TKHexEditor(parent)
{
    setObjectName(QStringLiteral("HexEditor"));
}

int TQeltHexEditor::TopRow() const
{
    // Line numbers are 64-bit; beyond the int range the result stays at the int maximum instead of
    // wrapping.
    return int(std::min<qint64>(TopLine(), std::numeric_limits<int>::max()));
}

int TQeltHexEditor::VisibleRowCount() const
{
    // Whole rows only: 205 pixels at 20 per row give 10.
    return viewport()->height() / CharHeight();
}

QColor TQeltHexEditor::EvenDigitColor(const QColor &digitTextOdd)
{
    // Black digits mix with white to 255 / 4 = 63 per channel, a dark grey; white digits mix with
    // black to 765 / 4 = 191.
    const QColor other = IsDarkColor(digitTextOdd) ? QColor(Qt::white) : QColor(Qt::black);
    return QColor((3 * digitTextOdd.red() + other.red()) / 4, (3 * digitTextOdd.green() + other.green()) / 4,
                  (3 * digitTextOdd.blue() + other.blue()) / 4);
}

void TQeltHexEditor::SetDefaultThemeColors()
{
    const QString skin = ActiveOwnSkin();
    if (skin.isEmpty())
        return;
    const std::unique_ptr<TSkinPainter> painter = GetSkinPainter(skin);
    if (!painter)
        return;
    const QPalette &palette = painter->Palette();
    TKHexEditorColors colors;
    colors.AddressText = painter->Color(TSkinColor::HeaderText);
    colors.AddressBkGnd = painter->Color(TSkinColor::Header);
    colors.BkGnd = painter->Color(TSkinColor::DefaultContent);
    colors.DigitTextOdd = painter->Color(TSkinColor::DefaultContentText);
    colors.DigitTextEven = EvenDigitColor(colors.DigitTextOdd);
    colors.DigitBkGnd = painter->Color(TSkinColor::GridContent);
    colors.TextBkgnd = colors.DigitBkGnd;
    colors.HorzLines = colors.LinesHighLight = colors.VertLines = palette.color(QPalette::Mid);
    // These four stay black and white whatever the skin, with the pair swapped inside a selection.
    colors.InactiveCaretBkGnd = colors.InactiveCaretSelText = Qt::white;
    colors.InactiveCaretSelBkGnd = colors.InactiveCaretText = Qt::black;
    colors.SelBkGnd = colors.SelBkGndFocused = palette.color(QPalette::Highlight);
    colors.SelText = colors.SelTextFocused = palette.color(QPalette::HighlightedText);
    colors.Separators = palette.color(QPalette::Mid);
    colors.TextText = painter->Color(TSkinColor::GridContentText);
    SetColors(colors);
}

} // namespace Tallowin
