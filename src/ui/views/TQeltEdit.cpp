/*
 * Translates stored colours and fonts to Qt's types and back, and builds two line edits that
 * report through event handlers. A colour set on an edit goes through ToQColor, which looks system
 * colours up in a fixed table of palette roles and unpacks plain ones byte by byte. The resolver
 * installed for TColor uses the same table, but reads the application's palette because it has no
 * widget to ask.
 */
#include "ui/views/TQeltEdit.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace Tallowin {

namespace {

/// The platform's system-colour indexes and the palette roles that stand for them.
struct TSystemColorRole
{
    int Index;
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// Entries are found by Index, not by position, so gaps are allowed: 25 has no entry and resolves
// to nothing. The group matters as much as the role: 8 and 17 both use Text, but 17 takes the
// Disabled shade.
constexpr TSystemColorRole SystemColorRoles[] = {
    {0, QPalette::Active, QPalette::Window},           // scroll bar
    {1, QPalette::Active, QPalette::Window},           // background
    {2, QPalette::Active, QPalette::Highlight},        // active caption
    {3, QPalette::Inactive, QPalette::Window},         // inactive caption
    {4, QPalette::Active, QPalette::Window},           // menu
    {5, QPalette::Active, QPalette::Base},             // window
    {6, QPalette::Active, QPalette::Shadow},           // window frame
    {7, QPalette::Active, QPalette::WindowText},       // menu text
    {8, QPalette::Active, QPalette::Text},             // window text
    {9, QPalette::Active, QPalette::HighlightedText},  // caption text
    {10, QPalette::Active, QPalette::Mid},             // active border
    {11, QPalette::Inactive, QPalette::Mid},           // inactive border
    {12, QPalette::Active, QPalette::Dark},            // application workspace
    {13, QPalette::Active, QPalette::Highlight},       // highlight
    {14, QPalette::Active, QPalette::HighlightedText}, // highlight text
    {15, QPalette::Active, QPalette::Button},          // button face
    {16, QPalette::Active, QPalette::Dark},            // button shadow
    {17, QPalette::Disabled, QPalette::Text},          // gray text
    {18, QPalette::Active, QPalette::ButtonText},      // button text
    {19, QPalette::Inactive, QPalette::WindowText},    // inactive caption text
    {20, QPalette::Active, QPalette::Light},           // button highlight
    {21, QPalette::Active, QPalette::Shadow},          // 3D dark shadow
    {22, QPalette::Active, QPalette::Midlight},        // 3D light
    {23, QPalette::Active, QPalette::ToolTipText},     // info text
    {24, QPalette::Active, QPalette::ToolTipBase},     // info background
    {26, QPalette::Active, QPalette::Link},            // hot light
    {27, QPalette::Active, QPalette::Highlight},       // gradient active caption
    {28, QPalette::Inactive, QPalette::Window},        // gradient inactive caption
    {29, QPalette::Active, QPalette::Highlight},       // menu highlight
    {30, QPalette::Active, QPalette::Window},          // menu bar
};

std::optional<QColor> SystemColor(int index, const QPalette &palette)
{
    for (const TSystemColorRole &entry : SystemColorRoles)
        if (entry.Index == index)
            return palette.color(entry.Group, entry.Role);
    return std::nullopt;
}

} // namespace

// An invalid QColor also comes back for a system index that the table lacks, so callers need a
// fallback of their own.
QColor ToQColor(TColor color, const QWidget *widget)
{
    if (color == NoColor || color == DefaultColor)
        return {};
    if (color.IsSystemColor()) {
        const QPalette palette = widget ? widget->palette() : QApplication::palette();
        return SystemColor(color.SystemColorIndex(), palette).value_or(QColor());
    }
    // Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB order:
    // 0x336699 gives red 153, green 102, blue 51. The top byte is ignored.
    const quint32 rgb = quint32(color.Value);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

TColor FromQColor(const QColor &color)
{
    // An invalid colour still has readable components, so without this test it would be stored as
    // a real colour. Alpha is dropped from valid ones.
    if (!color.isValid())
        return NoColor;
    return TColor::FromRGB(color.red(), color.green(), color.blue());
}

QFont ToQFont(const TFont &font)
{
    QFont result(font.Name());
    // The sign of Height is dropped, so -16 and 16 both give 16 pixels. The lower bound turns 0
    // into 1, because Qt accepts only pixel sizes above zero.
    result.setPixelSize(std::max(1, std::abs(font.Height())));
    const TFont::TFontStyles style = font.Style();
    result.setBold(style.testFlag(TFont::TFontStyle::fsBold));
    result.setItalic(style.testFlag(TFont::TFontStyle::fsItalic));
    result.setUnderline(style.testFlag(TFont::TFontStyle::fsUnderline));
    result.setStrikeOut(style.testFlag(TFont::TFontStyle::fsStrikeOut));
    result.setFixedPitch(font.Pitch() == TFont::TFontPitch::fpFixed);
    if (font.Quality() == TFont::TFontQuality::fqNonAntialiased)
        result.setStyleStrategy(QFont::NoAntialias);
    else if (font.Quality() == TFont::TFontQuality::fqAntialiased)
        result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

void AssignQFont(TFont &font, const QFont &qfont)
{
    font.SetName(qfont.family());
    // Qt reports a pixel size of -1 for a font that was sized in points. A 13 pixel font is stored
    // as Height -13, which ToQFont turns back into 13; a 9.75 point font is stored as size 10.
    if (qfont.pixelSize() > 0)
        font.SetHeight(-qfont.pixelSize());
    else
        font.SetSize(qRound(qfont.pointSizeF()));
    TFont::TFontStyles style;
    style.setFlag(TFont::TFontStyle::fsBold, qfont.bold());
    style.setFlag(TFont::TFontStyle::fsItalic, qfont.italic());
    style.setFlag(TFont::TFontStyle::fsUnderline, qfont.underline());
    style.setFlag(TFont::TFontStyle::fsStrikeOut, qfont.strikeOut());
    font.SetStyle(style);
    if (qfont.fixedPitch())
        font.SetPitch(TFont::TFontPitch::fpFixed);
}

void InstallSystemColorResolver()
{
    // The palette is read on each call, so a changed application palette shows in the next lookup.
    SetSystemColorResolver([](int index) -> std::optional<quint32> {
        const std::optional<QColor> color = SystemColor(index, QApplication::palette());
        if (!color)
            return std::nullopt;
        return quint32(FromQColor(*color).Value);
    });
}

TQeltEdit::TQeltEdit(QWidget *parent) : QLineEdit(parent)
{
    // Qt emits textChanged for typing and for setText alike, so a handler that sets a different
    // text is entered again. Listeners of the signal run before the OnChange handler.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        Q_EMIT TextChanged(text);
        FOnChange(this);
    });
}

void TQeltEdit::SetColor(TColor value)
{
    FColor = value;
    QPalette colors = palette();
    const QColor color = ToQColor(value, this);
    // The fallback comes from the application's palette, since this edit's own Base may hold a
    // colour from an earlier call.
    colors.setColor(QPalette::Base, color.isValid() ? color : QApplication::palette().color(QPalette::Base));
    setPalette(colors);
}

TQeltButtonEdit::TQeltButtonEdit(QWidget *parent) : TQeltEdit(parent)
{
    // The edit owns the action. The handler is looked up at click time, so it can be set after
    // construction.
    QAction *button = addAction(style()->standardIcon(QStyle::SP_FileDialogStart), QLineEdit::TrailingPosition);
    connect(button, &QAction::triggered, this, [this] { FOnButtonClick(this); });
}

} // namespace Tallowin
