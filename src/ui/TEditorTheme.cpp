/*
 * Supplies the editor's colours, taken from the current skin when there is one and from the plain
 * theme otherwise. The provider set by SetEditorSkinColorsProvider is asked anew in each getter of
 * TEditorThemeDX, so no colour is cached here and a skin change shows at the next read.
 */
#include "ui/IEditorTheme.h"

namespace Tallowin {

namespace {

constexpr TColor Silver = TColor::FromRGB(0xC0, 0xC0, 0xC0);

TEditorSkinColorsProvider &SkinColorsProvider()
{
    static TEditorSkinColorsProvider provider;
    return provider;
}

std::optional<TEditorSkinColors> SkinColors()
{
    const TEditorSkinColorsProvider &provider = SkinColorsProvider();
    // No provider and a provider that returns no colours end alike, in the base theme's colours.
    return provider ? provider() : std::nullopt;
}

// Half-way towards black on a dark content colour, towards white on a light one.
TColor HalfTowardsContrast(TColor color, TColor content)
{
    return BlendColors(IsDarkColor(content) ? Black : White, color, 128);
}

} // namespace

TColor TEditorTheme::GetGutterBorderColor() const
{
    return Silver;
}

TColor TEditorTheme::GetRightEdgeColor() const
{
    return Silver;
}

void SetEditorSkinColorsProvider(TEditorSkinColorsProvider provider)
{
    // Replaces the earlier provider; an empty one brings the base colours back. Nothing is
    // announced here, so colours already read stay as they were.
    SkinColorsProvider() = std::move(provider);
}

TColor TEditorThemeDX::GetColor() const
{
    const auto skin = SkinColors();
    return skin ? HalfTowardsContrast(skin->Content, skin->Content) : TEditorTheme::GetColor();
}

TColor TEditorThemeDX::GetFontColor() const
{
    const auto skin = SkinColors();
    return skin ? skin->ContentText : TEditorTheme::GetFontColor();
}

TColor TEditorThemeDX::GetGutterColor() const
{
    const auto skin = SkinColors();
    // The direction follows Content, not Header, so the gutter shifts the same way as the text
    // background even when the header's brightness differs.
    return skin ? HalfTowardsContrast(skin->Header, skin->Content) : TEditorTheme::GetGutterColor();
}

TColor TEditorThemeDX::GetGutterFontColor() const
{
    const auto skin = SkinColors();
    if (!skin)
        return TEditorTheme::GetGutterFontColor();
    // White over black and black over white at alpha 192: 0xC0C0C0 and 0x3F3F3F.
    return IsDarkColor(skin->Content) ? BlendColors(White, Black, 192) : BlendColors(Black, White, 192);
}

TColor TEditorThemeDX::GetGutterBorderColor() const
{
    const auto skin = SkinColors();
    return skin ? skin->GridLine : TEditorTheme::GetGutterBorderColor();
}

TColor TEditorThemeDX::GetRightEdgeColor() const
{
    const auto skin = SkinColors();
    return skin ? skin->GridLine : TEditorTheme::GetRightEdgeColor();
}

IEditorTheme &EditorTheme()
{
    static TEditorThemeDX theme;
    return theme;
}

} // namespace Tallowin
