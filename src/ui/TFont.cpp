#include "ui/TFont.h"

#include <cmath>

namespace Tallowin {

namespace {
constexpr int PixelsPerInch = 96;

// Rounded a * b / c, as the desktop's MulDiv computes it.
int MulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * double(b) / double(c)));
}
} // namespace

TFont::TFont(QObject *parent) : TNotifyPropertyChanged(parent) {}

template <class T> void TFont::Change(T &field, const T &value, const char *name)
{
    if (field == value)
        return;
    field = value;
    NotifyPropertyChanged(QString::fromLatin1(name));
}

void TFont::SetCharset(int value)
{
    Change(FCharset, value, "Charset");
}

void TFont::SetColor(TColor value)
{
    Change(FColor, value, "Color");
}

void TFont::SetHeight(int value)
{
    Change(FHeight, value, "Height");
}

void TFont::SetName(const QString &value)
{
    Change(FName, value, "Name");
}

void TFont::SetOrientation(int value)
{
    Change(FOrientation, value, "Orientation");
}

void TFont::SetPitch(TFontPitch value)
{
    Change(FPitch, value, "Pitch");
}

int TFont::Size() const
{
    return -MulDiv(FHeight, 72, PixelsPerInch);
}

void TFont::SetSize(int value)
{
    if (value == Size())
        return;
    FHeight = -MulDiv(value, PixelsPerInch, 72);
    NotifyPropertyChanged(QStringLiteral("Size"));
}

void TFont::SetStyle(TFontStyles value)
{
    Change(FStyle, value, "Style");
}

void TFont::SetQuality(TFontQuality value)
{
    Change(FQuality, value, "Quality");
}

void TFont::Assign(const TFont &source)
{
    if (&source == this || *this == source)
        return;
    FCharset = source.FCharset;
    FColor = source.FColor;
    FHeight = source.FHeight;
    FName = source.FName;
    FOrientation = source.FOrientation;
    FPitch = source.FPitch;
    FStyle = source.FStyle;
    FQuality = source.FQuality;
    NotifyPropertyChanged(QStringLiteral("Font"));
}

bool TFont::operator==(const TFont &other) const
{
    return FCharset == other.FCharset && FColor == other.FColor && FHeight == other.FHeight && FName == other.FName &&
           FOrientation == other.FOrientation && FPitch == other.FPitch && FStyle == other.FStyle &&
           FQuality == other.FQuality;
}

} // namespace Tallowin
