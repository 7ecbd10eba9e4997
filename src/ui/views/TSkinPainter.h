// The painter of one look-and-feel name: the style that draws its controls and the colours a
// miniature of a window in that look asks for.
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <array>
#include <memory>

class QPainter;
class QRect;
class QStyle;
class QWidget;

namespace Tallowin {

/// The colours a painter answers.
enum class TSkinColor {
    SizeGripArea,
    PanelContent,
    DefaultContent,
    DefaultContentText,
    GridContent,
    GridContentText,
    Header,
    HeaderText,
    GridEvenRow,
    GridOddRow,
    ScrollBarBackground,
    ScrollThumb,
};

/// One look and feel: "Native" draws with the desktop's style and palette, "DeepBlack" and
/// "DeepWhite" with Fusion, their palette and their overrides; every other name is the standard
/// painter, DeepWhite's. Owns its style. Main thread (it needs a widget application).
class TSkinPainter
{
public:
    TSkinPainter(const QString &name, std::unique_ptr<QStyle> style, const QPalette &palette,
                 const std::array<QColor, 12> &colors);
    ~TSkinPainter();
    TSkinPainter(const TSkinPainter &) = delete;
    TSkinPainter &operator=(const TSkinPainter &) = delete;

    /// The look-and-feel name the painter draws: "Native", "DeepBlack" or "DeepWhite".
    const QString &Name() const { return FName; }
    QStyle *Style() const { return FStyle.get(); }
    const QPalette &Palette() const { return FPalette; }
    /// The colour of one item of the miniature, from the painter's one table.
    QColor Color(TSkinColor item) const { return FColors.at(static_cast<size_t>(item)); }

    /// Fills the rectangle with the panel content colour.
    void DrawPanelContent(QPainter &painter, const QRect &rect) const;
    /// One header cell with its caption, drawn by the painter's style (CE_Header) in the header
    /// colours; widget gives the style its font and direction.
    void DrawHeader(QPainter &painter, const QRect &rect, const QString &caption, const QWidget *widget) const;

private:
    QString FName;
    // The style that draws this look; owned.
    std::unique_ptr<QStyle> FStyle;
    QPalette FPalette;
    std::array<QColor, 12> FColors;
};

/// The painter of a look-and-feel name: none for an empty name (or without a widget
/// application); otherwise the skin's colour overrides are applied (ApplySkinColorOverrides)
/// and a new painter made. "Native" in any case is the desktop's look; "DeepBlack" and
/// "DeepWhite" (any case) are ours; "Office" and every other name give the standard painter.
std::unique_ptr<TSkinPainter> GetSkinPainter(const QString &name);

} // namespace Tallowin
