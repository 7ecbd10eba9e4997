/*
 * Turns a look-and-feel name into a painter holding a style, a palette and a fixed table of twelve
 * colours. GetSkinPainter first brings the name down to one of three looks, takes that look's
 * palette and lets ColorTable derive the colours from it. The finished painter only reads these
 * members: panels are a plain fill, while headers go through the style with the header colours put
 * into the option's palette.
 */
#include "ui/views/TSkinPainter.h"

#include "ui/views/SkinThemes.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionHeader>

namespace Tallowin {

namespace {

using TColors = std::array<QColor, 12>;

// The table, in TSkinColor order, of a painter over palette p; the overrides of our skins
// replace the palette's entries where the skin sets its own colour.
TColors ColorTable(const QPalette &p, const QString &skin)
{
    // Positions count: a new TSkinColor item needs its entry at the same place and a larger array,
    // here and in the header, or at() throws for it.
    TColors colors = {p.color(QPalette::Window), p.color(QPalette::Window),     p.color(QPalette::Base),
                      p.color(QPalette::Text),   p.color(QPalette::Base),       p.color(QPalette::Text),
                      p.color(QPalette::Button), p.color(QPalette::ButtonText), p.color(QPalette::AlternateBase),
                      p.color(QPalette::Base),   p.color(QPalette::Window),     p.color(QPalette::Mid)};
    // QColor(QRgb) ignores the alpha byte, so 0x000000 is opaque black, not transparent.
    const auto set = [&colors](TSkinColor item, QRgb rgb) { colors.at(static_cast<size_t>(item)) = QColor(rgb); };
    if (skin == QLatin1String("DeepBlack")) {
        set(TSkinColor::DefaultContent, 0x000000);
        set(TSkinColor::GridContent, 0x000000);
        set(TSkinColor::GridEvenRow, 0x202020);
        set(TSkinColor::GridOddRow, 0x000000);
        set(TSkinColor::ScrollBarBackground, 0x1A1A1A);
        // The scroll-thumb group's default state (index 1 of the colour table).
        set(TSkinColor::ScrollThumb, 0x4A4A4A);
    } else if (skin == QLatin1String("DeepWhite")) {
        set(TSkinColor::DefaultContentText, 0x0E0E0E);
        set(TSkinColor::GridContentText, 0x0E0E0E);
        set(TSkinColor::ScrollBarBackground, 0xE8E8E8);
        set(TSkinColor::ScrollThumb, 0xBDBDBD);
    }
    return colors;
}

std::unique_ptr<QStyle> DesktopStyle()
{
    // The first key the factory lists stands for the desktop's look; Fusion steps in when it lists
    // none.
    const QStringList keys = QStyleFactory::keys();
    return std::unique_ptr<QStyle>(QStyleFactory::create(keys.isEmpty() ? QStringLiteral("Fusion") : keys.first()));
}

} // namespace

TSkinPainter::TSkinPainter(const QString &name, std::unique_ptr<QStyle> style, const QPalette &palette,
                           const std::array<QColor, 12> &colors)
    : FName(name), FStyle(std::move(style)), FPalette(palette), FColors(colors)
{}

// Defined here because the header only forward-declares QStyle, and unique_ptr needs the full type
// to delete it.
TSkinPainter::~TSkinPainter() = default;

void TSkinPainter::DrawPanelContent(QPainter &painter, const QRect &rect) const
{
    painter.fillRect(rect, Color(TSkinColor::PanelContent));
}

void TSkinPainter::DrawHeader(QPainter &painter, const QRect &rect, const QString &caption, const QWidget *widget) const
{
    QStyleOptionHeader option;
    if (widget)
        option.initFrom(widget);
    // Overwrites the state taken by initFrom, so a disabled or hovered widget still gives an
    // enabled, raised header.
    option.state = QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_Horizontal;
    option.rect = rect;
    option.text = caption;
    option.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Middle;
    // Replaces the widget's palette with a copy, so the header colours set next don't reach
    // FPalette.
    option.palette = FPalette;
    option.palette.setColor(QPalette::Button, Color(TSkinColor::Header));
    option.palette.setColor(QPalette::Window, Color(TSkinColor::Header));
    option.palette.setColor(QPalette::ButtonText, Color(TSkinColor::HeaderText));
    // The common style leaves an empty clip region behind on a painter that had none.
    painter.save();
    FStyle->drawControl(QStyle::CE_Header, &option, &painter, widget);
    painter.restore();
}

std::unique_ptr<TSkinPainter> GetSkinPainter(const QString &name)
{
    // Styles need a QApplication; the cast also fails for a plain QGuiApplication.
    if (name.isEmpty() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    ApplySkinColorOverrides(name);
    if (name.compare(QLatin1String("Native"), Qt::CaseInsensitive) == 0) {
        std::unique_ptr<QStyle> style = DesktopStyle();
        // Read before the std::move below leaves the local pointer null.
        const QPalette palette = style->standardPalette();
        return std::make_unique<TSkinPainter>(QStringLiteral("Native"), std::move(style), palette,
                                              ColorTable(palette, QString()));
    }
    // Our two skins by name; everything else, "Office" included, is drawn by the standard painter.
    const QString skin =
        IsOurSkin(name) && IsDarkSkin(name) ? QStringLiteral("DeepBlack") : QStringLiteral("DeepWhite");
    // From here the resolved name counts, so "Office" gives a painter whose Name() is "DeepWhite".
    const QPalette palette = SkinPalette(skin);
    return std::make_unique<TSkinPainter>(skin,
                                          std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion"))),
                                          palette, ColorTable(palette, skin));
}

} // namespace Tallowin
