// The platform colour value: 0x00BBGGRR for plain colours, 0xFF0000nn for the system colour nn,
// plus the no-colour and default values; and the brightness and blend helpers on it.
#pragma once

#include <QMetaType>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace Tallowin {

/// A colour as the settings and the views keep it: a signed 32-bit value, 0x00BBGGRR for an RGB
/// colour; a value whose high byte is 0xFF names the system colour of its low byte, resolved by the
/// views through their palette; NoColor and DefaultColor are values of their own. A distinct
/// metatype, so that converters and property editors dispatch on it. Value type.
struct TColor
{
    qint32 Value = 0;

    constexpr TColor() = default;
    constexpr explicit TColor(qint32 value) : Value(value) {}
    static constexpr TColor FromRGB(int r, int g, int b)
    {
        return TColor(static_cast<qint32>(quint32(r & 0xFF) | quint32(g & 0xFF) << 8 | quint32(b & 0xFF) << 16));
    }

    constexpr bool IsSystemColor() const { return (quint32(Value) & 0xFF000000u) == 0xFF000000u; }
    /// The index of a system colour (the low byte).
    constexpr int SystemColorIndex() const { return Value & 0xFF; }
    friend constexpr bool operator==(TColor a, TColor b) { return a.Value == b.Value; }
};

inline constexpr TColor NoColor{0x1FFFFFFF};
inline constexpr TColor DefaultColor{0x20000000};
inline constexpr TColor Black = TColor::FromRGB(0, 0, 0);
inline constexpr TColor White = TColor::FromRGB(255, 255, 255);
/// The system colours the views resolve (index in the low byte).
inline constexpr TColor SystemWindowText{qint32(0xFF000008)};
inline constexpr TColor SystemWindow{qint32(0xFF000005)};
inline constexpr TColor SystemButtonFace{qint32(0xFF00000F)};
inline constexpr TColor SystemButtonText{qint32(0xFF000012)};
inline constexpr TColor SystemHighlight{qint32(0xFF00000D)};
inline constexpr TColor SystemHighlightText{qint32(0xFF00000E)};
inline constexpr TColor SystemGrayText{qint32(0xFF000011)};
inline constexpr TColor SystemInfoBackground{qint32(0xFF000018)};
inline constexpr TColor SystemInfoText{qint32(0xFF000017)};

/// Resolves a system colour index to 0x00BBGGRR; empty when the index is unknown. The views
/// install the palette-based resolver; until then no system colour resolves.
using TSystemColorResolver = std::function<std::optional<quint32>(int index)>;
void SetSystemColorResolver(TSystemColorResolver resolver);

/// The RGB value (0x00BBGGRR) of a colour: plain colours as they are, system colours through the
/// resolver; empty for a system colour that does not resolve and for negative values.
std::optional<quint32> ColorToRGB(TColor color);

/// True when R × 30 + G × 59 + B × 11 is below 16500. Throws ECustomException "Range check
/// error" for a colour that has no RGB value.
bool IsDarkColor(TColor color);

/// Per channel round((1 − x) × background + x × foreground), x = alpha / 255 (alpha clamped to
/// 0..255), halves to even. Throws ECustomException "Range check error" when either colour has no
/// RGB value.
TColor BlendColors(TColor foreground, TColor background, int alpha);

} // namespace Tallowin

Q_DECLARE_METATYPE(Tallowin::TColor)
