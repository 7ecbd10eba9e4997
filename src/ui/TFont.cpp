/*
 * Holds a font description whose setters store a value and announce it only when it differs, so
 * writing back an equal value ends there. Height is the stored measure; Size is computed from it
 * through MulDiv, and SetSize writes Height.
 */
#include "ui/TFont.h"

#include <cstdlib>

namespace Tallowin {

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) {
        return -1;
    }
    const qint64 product = qint64(number) * numerator;
    // Rounding works on magnitudes because integer division truncates towards zero: 3 * 1 / 2
    // gives (3 + 1) / 2 = 2, and -3 * 1 / 2 gives -2.
    const qint64 half = std::llabs(denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const qint64 magnitude = (std::llabs(product) + half) / std::llabs(denominator);
    return int(negative ? -magnitude : magnitude);
}

TFont::TFont(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TFont::SetCharset(int value)
{
    if (FCharset != value) {
        FCharset = value;
        NotifyPropertyChanged(QStringLiteral("Charset"));
    }
}

void TFont::SetColor(TColor value)
{
    if (FColor != value) {
        FColor = value;
        NotifyPropertyChanged(QStringLiteral("Color"));
    }
}

void TFont::SetHeight(int value)
{
    if (FHeight != value) {
        FHeight = value;
        NotifyPropertyChanged(QStringLiteral("Height"));
        // Size derives from Height, so it is announced too, even when it rounds to the same
        // points: heights -10 and -11 both give 8.
        NotifyPropertyChanged(QStringLiteral("Size"));
    }
}

void TFont::SetName(const QString &value)
{
    if (FName != value) {
        FName = value;
        NotifyPropertyChanged(QStringLiteral("Name"));
    }
}

void TFont::SetOrientation(int value)
{
    if (FOrientation != value) {
        FOrientation = value;
        NotifyPropertyChanged(QStringLiteral("Orientation"));
    }
}

void TFont::SetPitch(TFontPitch value)
{
    if (FPitch != value) {
        FPitch = value;
        NotifyPropertyChanged(QStringLiteral("Pitch"));
    }
}

int TFont::Size() const
{
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int value)
{
    // Size 8 gives (768 + 36) / 72 = 11, hence Height -11, which reads back as (792 + 48) / 96 =
    // 8.
    SetHeight(-MulDiv(value, PixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles value)
{
    if (FStyle != value) {
        FStyle = value;
        NotifyPropertyChanged(QStringLiteral("Style"));
    }
}

void TFont::SetQuality(TFontQuality value)
{
    if (FQuality != value) {
        FQuality = value;
        NotifyPropertyChanged(QStringLiteral("Quality"));
    }
}

void TFont::Assign(const TFont &source)
{
    SetCharset(source.Charset());
    SetColor(source.Color());
    // Height is copied rather than Size, which would turn a height of -10 into -11.
    SetHeight(source.Height());
    SetName(source.Name());
    SetOrientation(source.Orientation());
    SetPitch(source.Pitch());
    SetStyle(source.Style());
    SetQuality(source.Quality());
}

bool TFont::operator==(const TFont &other) const
{
    return FCharset == other.FCharset && FColor == other.FColor && FHeight == other.FHeight && FName == other.FName &&
           FOrientation == other.FOrientation && FPitch == other.FPitch && FStyle == other.FStyle &&
           FQuality == other.FQuality;
}

} // namespace Tallowin
