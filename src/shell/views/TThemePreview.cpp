/*
 * Paints a miniature of a themed window: a SQL band above a two-column grid with striped rows and
 * a scroll bar. SetThemeName fetches the skin painter for a name and asks for a repaint;
 * paintEvent then takes its colours from that painter, or shows a plain button face when there is
 * none. The layout is worked out afresh on each paint from the widget's size and LineHeight, and
 * parts that no longer fit are left out.
 */
#include "shell/views/TThemePreview.h"

#include "ui/Localization.h"
#include "ui/views/TSkinPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <cmath>

namespace Tallowin {

namespace {

// Between the window's edge and the miniature, and between the SQL band and the grid.
constexpr int Inset = 6;
// The text of a band or a cell starts this far from its left edge (and ends as far from the right).
constexpr int TextInset = 4;

// Replaces the marker as plain text, since QString::arg only knows %1-style markers. A translation
// without %d comes back unchanged.
QString Numbered(const QString &format, int number)
{
    QString text = format;
    return text.replace(QLatin1String("%d"), QString::number(number));
}

// Text too long for the cell is cut off at the inset, not elided. The painter keeps the new pen
// afterwards.
void DrawCellText(QPainter &painter, const QRect &rect, const QString &text, const QColor &color)
{
    painter.setPen(color);
    painter.drawText(rect.adjusted(TextInset, 0, -TextInset, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);
}

} // namespace

TThemePreview::TThemePreview(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle before any
    // of its returns.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(240, 160);
}

TThemePreview::~TThemePreview() = default;

void TThemePreview::SetThemeName(const QString &value)
{
    if (value == FThemeName)
        return;
    FThemeName = value;
    FPainter = GetSkinPainter(FThemeName);
    update();
}

int TThemePreview::LineHeight() const
{
    // "W" and "g" cover capital height and descender; the 4 extra pixels are spacing, so text 14
    // high gives a line of 18.
    return fontMetrics().boundingRect(QStringLiteral("Wg")).height() + 4;
}

void TThemePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    // 1. No painter: the button face only.
    if (!FPainter) {
        painter.fillRect(r, palette().color(QPalette::Button));
        return;
    }
    const TSkinPainter &skin = *FPainter;
    // 2. and 3.
    const int line = LineHeight();
    painter.fillRect(r, skin.Color(TSkinColor::SizeGripArea));
    skin.DrawPanelContent(painter, r);
    // 4.
    const QRect inner = r.adjusted(Inset, Inset, -Inset, -Inset);
    // Reached when the width or height is 12 or less, as both insets use it up.
    if (inner.isEmpty())
        return;
    // 5. The SQL band, two lines high, its text in the first line.
    const QRect band(inner.left(), inner.top(), inner.width(), qMin(2 * line, inner.height()));
    painter.fillRect(band, skin.Color(TSkinColor::DefaultContent));
    DrawCellText(painter, QRect(band.left(), band.top(), band.width(), line),
                 Localize(QStringLiteral("select * from Customers")), skin.Color(TSkinColor::DefaultContentText));
    // 6. The grid, under the band.
    QRect grid = inner;
    // Moves only the top edge; the bottom stays. At 240 x 160 with a line of 18 the top is 6 + 36
    // + 6 = 48 and 106 pixels remain. If the band was cut short, the height falls below one line
    // and the next check stops.
    grid.setTop(band.top() + 2 * line + Inset);
    if (grid.height() < line)
        return;
    // 7. Scroll strip, header and data.
    const int stripWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The + 1 is needed because QRect::right() is the last pixel inside the rectangle.
    const QRect strip(grid.right() - stripWidth + 1, grid.top(), stripWidth, grid.height());
    const int cellsWidth = grid.width() - stripWidth;
    // The grid may be just one line high, less than the header wants, so the header is cut to fit.
    const QRect header = QRect(grid.left(), grid.top(), cellsWidth, line + 2).intersected(grid);
    const QRect cells(grid.left(), header.bottom() + 1, cellsWidth, grid.bottom() - header.bottom());
    painter.fillRect(cells, skin.Color(TSkinColor::GridContent));
    // 8. Two columns.
    const int firstWidth = cellsWidth / 2;
    const QRect firstHeader(header.left(), header.top(), firstWidth, header.height());
    // Takes the remainder, so an odd width leaves no gap: 101 splits into 50 and 51.
    const QRect secondHeader(header.left() + firstWidth, header.top(), cellsWidth - firstWidth, header.height());
    const QString columnFormat = Localize(QStringLiteral("Column %d"));
    skin.DrawHeader(painter, firstHeader, Numbered(columnFormat, 1), this);
    skin.DrawHeader(painter, secondHeader, Numbered(columnFormat, 2), this);
    // 9. Whole rows only.
    const QString rowFormat = Localize(QStringLiteral("Row %d"));
    const QString value = Localize(QStringLiteral("value"));
    // With 86 pixels and a line of 18 this gives 4 rows; the 14 left over keep the grid's content
    // colour.
    const int rows = cells.height() > 0 ? cells.height() / line : 0;
    for (int j = 0; j < rows; ++j) {
        const QRect rowRect(cells.left(), cells.top() + j * line, cellsWidth, line);
        painter.fillRect(rowRect, skin.Color(j % 2 == 0 ? TSkinColor::GridEvenRow : TSkinColor::GridOddRow));
        const QColor text = skin.Color(TSkinColor::GridContentText);
        DrawCellText(painter, QRect(rowRect.left(), rowRect.top(), firstWidth, line), Numbered(rowFormat, j + 1), text);
        DrawCellText(painter, QRect(rowRect.left() + firstWidth, rowRect.top(), cellsWidth - firstWidth, line), value,
                     text);
    }
    // 10. The scroll bar with its thumb from 20 % to 60 % of its height.
    painter.fillRect(strip, skin.Color(TSkinColor::ScrollBarBackground));
    // Both edges are rounded from the strip's top: a height of 106 gives 21 and 64, a thumb of 43.
    const int thumbTop = strip.top() + static_cast<int>(std::lround(strip.height() * 0.2));
    const int thumbBottom = strip.top() + static_cast<int>(std::lround(strip.height() * 0.6));
    painter.fillRect(QRect(strip.left(), thumbTop, strip.width(), thumbBottom - thumbTop),
                     skin.Color(TSkinColor::ScrollThumb));
}

} // namespace Tallowin
