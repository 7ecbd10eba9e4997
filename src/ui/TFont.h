// The font attributes that views and the settings file share: name, size, style, colour and
// the rest of a desktop font description, observable by property name.
#pragma once

#include "foundation/TNotifyPropertyChanged.h"

#include <QObject>
#include <QString>

namespace Tallowin {

namespace FontTypes {
Q_NAMESPACE

/// How wide the characters are.
enum class TFontPitch { fpDefault, fpVariable, fpFixed };
Q_ENUM_NS(TFontPitch)

/// The style members of a font; a font's style is a set of them.
enum class TFontStyle { fsBold = 0x1, fsItalic = 0x2, fsUnderline = 0x4, fsStrikeOut = 0x8 };
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

/// How the characters are rendered.
enum class TFontQuality {
    fqDefault,
    fqDraft,
    fqProof,
    fqNonAntialiased,
    fqAntialiased,
    fqClearType,
    fqClearTypeNatural
};
Q_ENUM_NS(TFontQuality)

} // namespace FontTypes

using FontTypes::TFontPitch;
using FontTypes::TFontQuality;
using FontTypes::TFontStyle;
using FontTypes::TFontStyles;

/// Colours as the settings file writes them: 0x00BBGGRR, or a system colour (0x80000000 plus its
/// index, so the system window-text colour is -16777208).
using TColor = qint32;
constexpr TColor clWindowText = qint32(0xFF000008);

/// A font description. Size (points) and Height (pixels at 96 per inch, negative for the
/// character height) describe one quantity: setting one sets the other. Every change notifies its
/// property name; Assign notifies "Font" once when anything changed. Owned by the settings or a
/// view; main thread.
class TFont : public TNotifyPropertyChanged
{
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(qint32 Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Orientation READ Orientation WRITE SetOrientation)
    Q_PROPERTY(Tallowin::FontTypes::TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(Tallowin::FontTypes::TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(Tallowin::FontTypes::TFontQuality Quality READ Quality WRITE SetQuality)
public:
    Q_INVOKABLE explicit TFont(QObject *parent = nullptr);

    int Charset() const { return FCharset; }
    void SetCharset(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    QString Name() const { return FName; }
    void SetName(const QString &value);
    int Orientation() const { return FOrientation; }
    void SetOrientation(int value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch value);
    int Size() const;
    void SetSize(int value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    TFontQuality Quality() const { return FQuality; }
    void SetQuality(TFontQuality value);

    /// Takes every attribute of source.
    void Assign(const TFont &source);
    bool operator==(const TFont &other) const;

private:
    template <class T> void Change(T &field, const T &value, const char *name);

    int FCharset = 1;
    TColor FColor = clWindowText;
    int FHeight = -12;
    QString FName = QStringLiteral("Tahoma");
    int FOrientation = 0;
    TFontPitch FPitch = TFontPitch::fpDefault;
    TFontStyles FStyle;
    TFontQuality FQuality = TFontQuality::fqDefault;
};

} // namespace Tallowin

Q_DECLARE_OPERATORS_FOR_FLAGS(Tallowin::FontTypes::TFontStyles)
