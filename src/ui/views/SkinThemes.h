// Theme modes (light, dark, following the desktop) and the product's two skins, "DeepWhite"
// and "DeepBlack", which are Fusion palettes of our own.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QPalette;

namespace Tallowin {

/// The theme mode, by ordinal: Light 0, Dark 1, System 2.
enum class TThemeMode { Light = 0, Dark = 1, System = 2 };

/// The desktop's app theme as far as it can be read.
enum class TSystemAppsTheme { Unknown = 0, Light = 1, Dark = 2 };

/// "Light", "Dark" or "System".
QString ThemeModeToString(TThemeMode mode);
/// The mode named so (ignoring case), else defaultMode.
TThemeMode StringToThemeMode(const QString &name, TThemeMode defaultMode);

/// The desktop's app theme: dark when the window colour of the desktop palette is dark by the
/// lightness rule of IsDarkColor. The desktop palette is the application's palette as the
/// platform gave it, remembered before the first of our palettes is installed.
TSystemAppsTheme ReadSystemAppsTheme();
/// Replaces how the desktop theme is read (tests); an empty function restores the default.
void SetSystemAppsThemeReader(std::function<TSystemAppsTheme()> reader);

/// Light or Dark; System resolves through the desktop (cached; unknown counts as light).
TThemeMode ResolveThemeMode(TThemeMode mode);
/// Forgets the cached desktop answer.
void ResetSystemThemeCache();

/// The dark skin (or "DeepBlack" when empty) when the resolved mode is Dark, else the light skin
/// (or "DeepWhite").
QString SkinNameForThemeMode(TThemeMode mode, const QString &lightSkin, const QString &darkSkin);

/// "DeepBlack" for the old name "OstrelBlack" (ignoring case), else the name unchanged.
QString NormalizeSkinName(const QString &name);

/// True when R x 30 + G x 59 + B x 11 is below 16500.
bool IsDarkColor(const QColor &color);

/// Whether the skin of that name is dark: (R x 30 + G x 59 + B x 11) div 100 of its content
/// colour is below 128. Names that are no skin of ours are not dark.
bool IsDarkSkin(const QString &name);

/// Whether the name is one of our skins ("DeepWhite", "DeepBlack", ignoring case).
bool IsOurSkin(const QString &name);

/// The palette of one of our skins; the application's palette for any other name.
QPalette SkinPalette(const QString &name);

/// Marks the colour overrides of "DeepBlack" or "DeepWhite" as applied, at most once per skin in
/// the process; true when this call applied them. Changes nothing the application shows: a
/// second settings object, or a preview, may ask for any skin. Other names: false.
bool ApplySkinColorOverrides(const QString &name);
/// The skins whose overrides have been applied, sorted, each once.
QStringList AppliedSkinColorOverrides();

/// For "DeepBlack" or "DeepWhite": applies the overrides, then installs the Fusion style and the
/// skin's palette on the application (when a widget application exists). Nothing for other names.
void InstallSkinPalette(const QString &name);

/// Replaces the list by the five simple styles "Flat", "Standard", "Ultra Flat", "Office",
/// "Native", then the registered skins sorted and without duplicates.
void ListBarStyles(QStringList &list);
/// Replaces the list by the names of ListBarStyles, in that order, that are dark when the
/// resolved mode is Dark, or not dark when it is Light.
void ListSkinsForThemeMode(TThemeMode mode, QStringList &list);
/// Whether the named skin is dark (IsDarkSkin).
bool IsDarkSkinName(const QString &name);

} // namespace Tallowin
