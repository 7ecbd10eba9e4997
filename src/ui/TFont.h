// The platform font as the settings store it: name, size or height, style, colour and the
// rendering hints, converted to a QFont by the views.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"
#include "ui/TColor.h"

#include <QString>

namespace Tallowin {

/// A font description with exactly the published properties Charset, Color, Height, Name,
/// Orientation, Pitch, Size, Style and Quality. Size is in points, Height in pixels at
/// PixelsPerInch (negative: the character height without internal leading); setting one sets
/// the other. Every change is announced by property name. Owned by its creator or QObject parent;
/// main thread.
class TFont : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    // Published as its number, the form the settings file and the object editor's rows store.
    Q_PROPERTY(qint32 Color READ ColorValue WRITE SetColorValue)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(Tallowin::TFont::TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(Tallowin::TFont::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(Tallowin::TFont::TFontQuality Quality READ Quality WRITE SetQuality)
public:
    enum class TFontPitch { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)
    enum class TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)
    enum class TFontQuality {
        fqDefault,
        fqDraft,
        fqProof,
        fqNonAntialiased,
        fqAntialiased,
        fqClearType,
        fqClearTypeNatural
    };
    Q_ENUM(TFontQuality)

    /// The resolution that relates Size and Height.
    static constexpr int PixelsPerInch = 96;

    Q_INVOKABLE explicit TFont(QObject *parent = nullptr);

    int Charset() const { return FCharset; }
    void SetCharset(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    qint32 ColorValue() const { return FColor.Value; }
    void SetColorValue(qint32 value) { SetColor(TColor(value)); }
    int Height() const { return FHeight; }
    void SetHeight(int value);
    QString Name() const { return FName; }
    void SetName(const QString &value);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    /// -MulDiv(Height, 72, PixelsPerInch).
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);

    /// Copies every property of source.
    void Assign(const TFont &source);
    /// Every published property equal.
    bool operator==(const TFont &other) const;

private:
    int FCharset = 1;
    TColor FColor = SystemWindowText;
    int FHeight = -11;
    QString FName = QStringLiteral("Tahoma");
    int FOrientation = 0;
    TFontPitch FPitch = TFontPitch::fpDefault;
    TFontStyles FStyle;
    TFontQuality FQuality = TFontQuality::fqDefault;
};

/// MulDiv with a 64-bit intermediate, rounded to nearest, halves away from zero (as the layout
/// arithmetic expects).
int MulDiv(int number, int numerator, int denominator);

} // namespace Tallowin

Q_DECLARE_OPERATORS_FOR_FLAGS(Tallowin::TFont::TFontStyles)
