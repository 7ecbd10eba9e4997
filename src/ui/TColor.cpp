/*
 * Reduces colours to RGB channels for a brightness test and a blend, both of which turn an
 * unresolvable colour into an exception, while system colours depend on one shared resolver.
 */
#include "ui/TColor.h"

#include "foundation/ECustomException.h"

#include <cmath>

namespace Tallowin {

namespace {

TSystemColorResolver &Resolver()
{
    // Built empty on first use, so a resolver can be installed even during static initialisation.
    static TSystemColorResolver resolver;
    return resolver;
}

quint32 RequireRGB(TColor color)
{
    const std::optional<quint32> rgb = ColorToRGB(color);
    if (!rgb) {
        throw ECustomException(QStringLiteral("Range check error"));
    }
    return *rgb;
}

int Channel(quint32 rgb, int shift)
{
    return int((rgb >> shift) & 0xFF);
}

} // namespace

void SetSystemColorResolver(TSystemColorResolver resolver)
{
    Resolver() = std::move(resolver);
}

std::optional<quint32> ColorToRGB(TColor color)
{
    // Tested before the sign, because a high byte of 0xFF makes system colours negative too.
    if (color.IsSystemColor()) {
        if (!Resolver()) {
            return std::nullopt;
        }
        return Resolver()(color.SystemColorIndex());
    }
    if (color.Value < 0) {
        return std::nullopt;
    }
    return quint32(color.Value);
}

bool IsDarkColor(TColor color)
{
    const quint32 rgb = RequireRGB(color);
    // The weights add up to 100, so grey 164 gives 16400 (dark) and grey 165 gives 16500 (not
    // dark).
    return Channel(rgb, 0) * 30 + Channel(rgb, 8) * 59 + Channel(rgb, 16) * 11 < 16500;
}

TColor BlendColors(TColor foreground, TColor background, int alpha)
{
    const quint32 fore = RequireRGB(foreground);
    const quint32 back = RequireRGB(background);
    // Single precision, as the colour weights are kept; rounding halves to even.
    const float x = float(qBound(0, alpha, 255)) / 255.0f;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        // With alpha 51, x is 0.2: background 100 and foreground 200 mix to 120.
        const float mixed = (1.0f - x) * float(Channel(back, i * 8)) + x * float(Channel(fore, i * 8));
        channels[i] = int(std::nearbyint(mixed));
        if (channels[i] < 0 || channels[i] > 255) {
            throw ECustomException(QStringLiteral("Range check error"));
        }
    }
    return TColor::FromRGB(channels[0], channels[1], channels[2]);
}

} // namespace Tallowin
