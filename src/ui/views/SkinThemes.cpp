/*
 * Turns a theme mode into a skin name and a skin name into a Qt palette, and installs that palette
 * on the application. SkinColors is the one table of skins: whether a name is ours, whether it is
 * dark and what its palette holds all follow from it. The process shares a single TThemeState with
 * the reader, the cached desktop answer, the desktop palette and the applied overrides. The
 * desktop palette has to be captured before the first skin palette is installed, since the default
 * reading judges the desktop by it.
 */
#include "ui/views/SkinThemes.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <optional>

namespace Tallowin {

namespace {

struct TThemeState
{
    // Empty means that ReadSystemAppsTheme judges by the desktop palette itself.
    std::function<TSystemAppsTheme()> Reader;
    // No value until System is first resolved; false also covers an Unknown answer.
    std::optional<bool> CachedDark;
    std::optional<QPalette> DesktopPalette;
    // The skins whose overrides are applied; sorted, no duplicates.
    QStringList AppliedOverrides;
};

TThemeState &State()
{
    static TThemeState state;
    return state;
}

// The application's palette as the platform gave it, taken before ours replaces it.
QPalette DesktopPalette()
{
    // The first call fixes the snapshot, so it must come before the application's palette is
    // replaced; after that, QGuiApplication::palette would return the skin's colours.
    TThemeState &state = State();
    if (!state.DesktopPalette)
        state.DesktopPalette = QGuiApplication::palette();
    return *state.DesktopPalette;
}

// SkinColors fills these by position and they all have the same type, so reordering the fields
// would swap colours without a compile error.
struct TSkinColors
{
    QColor Content;
    QColor EvenRows;
    QColor ScrollContent;
    QColor FormContent;
    QColor Text;
    QColor Button;
    QColor ButtonText;
    QColor Highlight;
};

std::optional<TSkinColors> SkinColors(const QString &name)
{
    if (name.compare(QLatin1String("DeepBlack"), Qt::CaseInsensitive) == 0)
        return TSkinColors{QColor(0x00, 0x00, 0x00), QColor(0x20, 0x20, 0x20), QColor(0x1A, 0x1A, 0x1A),
                           QColor(0x00, 0x00, 0x00), QColor(0xE6, 0xE6, 0xE6), QColor(0x32, 0x32, 0x32),
                           QColor(0xE6, 0xE6, 0xE6), QColor(0x2F, 0x65, 0xCA)};
    if (name.compare(QLatin1String("DeepWhite"), Qt::CaseInsensitive) == 0)
        return TSkinColors{QColor(0xFF, 0xFF, 0xFF), QColor(0xF4, 0xF4, 0xF4), QColor(0xE8, 0xE8, 0xE8),
                           QColor(0xF3, 0xF3, 0xF3), QColor(0x0E, 0x0E, 0x0E), QColor(0xFF, 0xFF, 0xFF),
                           QColor(0x0E, 0x0E, 0x0E), QColor(0x40, 0x8B, 0xCB)};
    return std::nullopt;
}

// The weights add up to 100, so the result stays within 0 to 255: white gives 255, black 0.
int Lightness(const QColor &color)
{
    return (color.red() * 30 + color.green() * 59 + color.blue() * 11) / 100;
}

} // namespace

QString ThemeModeToString(TThemeMode mode)
{
    switch (mode) {
    case TThemeMode::Dark:
        return QStringLiteral("Dark");
    case TThemeMode::System:
        return QStringLiteral("System");
    case TThemeMode::Light:
        break;
    }
    // Reached for Light and for a value outside the enumeration.
    return QStringLiteral("Light");
}

TThemeMode StringToThemeMode(const QString &name, TThemeMode defaultMode)
{
    // Comparing with ThemeModeToString keeps one spelling for both directions.
    for (TThemeMode mode : {TThemeMode::Light, TThemeMode::Dark, TThemeMode::System})
        if (name.compare(ThemeModeToString(mode), Qt::CaseInsensitive) == 0)
            return mode;
    return defaultMode;
}

TSystemAppsTheme ReadSystemAppsTheme()
{
    if (State().Reader)
        return State().Reader();
    // The cast gives null both without an application object and for a console one; neither has a
    // palette to judge.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return TSystemAppsTheme::Unknown;
    return IsDarkColor(DesktopPalette().color(QPalette::Window)) ? TSystemAppsTheme::Dark : TSystemAppsTheme::Light;
}

void SetSystemAppsThemeReader(std::function<TSystemAppsTheme()> reader)
{
    State().Reader = std::move(reader);
}

TThemeMode ResolveThemeMode(TThemeMode mode)
{
    if (mode != TThemeMode::System)
        return mode;
    TThemeState &state = State();
    // The answer is kept until ResetSystemThemeCache, so a reader set after the first resolve is
    // asked only after a reset.
    if (!state.CachedDark)
        state.CachedDark = ReadSystemAppsTheme() == TSystemAppsTheme::Dark;
    return *state.CachedDark ? TThemeMode::Dark : TThemeMode::Light;
}

void ResetSystemThemeCache()
{
    State().CachedDark.reset();
}

QString SkinNameForThemeMode(TThemeMode mode, const QString &lightSkin, const QString &darkSkin)
{
    if (ResolveThemeMode(mode) == TThemeMode::Dark)
        return darkSkin.isEmpty() ? QStringLiteral("DeepBlack") : darkSkin;
    return lightSkin.isEmpty() ? QStringLiteral("DeepWhite") : lightSkin;
}

QString NormalizeSkinName(const QString &name)
{
    if (name.compare(QLatin1String("OstrelBlack"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DeepBlack");
    return name;
}

bool IsDarkColor(const QColor &color)
{
    // The sum runs up to 25500, so for a grey the limit is 165: 164 gives 16400 and is dark, 165
    // gives 16500 and is not. Skins are judged by Lightness against 128 instead.
    return color.red() * 30 + color.green() * 59 + color.blue() * 11 < 16500;
}

bool IsDarkSkin(const QString &name)
{
    const std::optional<TSkinColors> colors = SkinColors(name);
    return colors && Lightness(colors->Content) < 128;
}

bool IsOurSkin(const QString &name)
{
    return SkinColors(name).has_value();
}

QPalette SkinPalette(const QString &name)
{
    const std::optional<TSkinColors> colors = SkinColors(name);
    if (!colors)
        return QGuiApplication::palette();
    QPalette palette;
    palette.setColor(QPalette::Window, colors->FormContent);
    palette.setColor(QPalette::WindowText, colors->Text);
    palette.setColor(QPalette::Base, colors->Content);
    palette.setColor(QPalette::AlternateBase, colors->EvenRows);
    palette.setColor(QPalette::Text, colors->Text);
    palette.setColor(QPalette::Button, colors->Button);
    palette.setColor(QPalette::ButtonText, colors->ButtonText);
    palette.setColor(QPalette::ToolTipBase, colors->Content);
    palette.setColor(QPalette::ToolTipText, colors->Text);
    // darker(150) divides the brightness by 1.5, so DeepBlack's text value of 230 becomes about
    // 153.
    palette.setColor(QPalette::PlaceholderText, colors->Text.darker(150));
    palette.setColor(QPalette::Highlight, colors->Highlight);
    palette.setColor(QPalette::HighlightedText, QColor(Qt::white));
    palette.setColor(QPalette::Light, colors->ScrollContent.lighter(130));
    palette.setColor(QPalette::Midlight, colors->ScrollContent.lighter(115));
    palette.setColor(QPalette::Mid, colors->ScrollContent);
    palette.setColor(QPalette::Dark, colors->ScrollContent.darker(130));
    palette.setColor(QPalette::Shadow, colors->ScrollContent.darker(200));
    // Setting a colour without a group writes it to all groups, so the disabled shades must come
    // after the general ones or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, colors->Text.darker(170));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, colors->Text.darker(170));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors->Text.darker(170));
    return palette;
}

bool ApplySkinColorOverrides(const QString &name)
{
    if (!IsOurSkin(name))
        return false;
    // The canonical spelling: one entry per skin whatever case the caller used.
    const QString skin = IsDarkSkin(name) ? QStringLiteral("DeepBlack") : QStringLiteral("DeepWhite");
    QStringList &applied = State().AppliedOverrides;
    if (applied.contains(skin))
        return false;
    applied.append(skin);
    applied.sort();
    return true;
}

QStringList AppliedSkinColorOverrides()
{
    return State().AppliedOverrides;
}

void ListBarStyles(QStringList &list)
{
    list = {QStringLiteral("Flat"), QStringLiteral("Standard"), QStringLiteral("Ultra Flat"), QStringLiteral("Office"),
            QStringLiteral("Native")};
    QStringList skins = {QStringLiteral("DeepWhite"), QStringLiteral("DeepBlack")};
    skins.sort();
    skins.removeDuplicates();
    list += skins;
}

void ListSkinsForThemeMode(TThemeMode mode, QStringList &list)
{
    const bool dark = ResolveThemeMode(mode) == TThemeMode::Dark;
    QStringList styles;
    ListBarStyles(styles);
    list.clear();
    for (const QString &name : std::as_const(styles)) {
        // The simple styles are no skins of ours and count as not dark: Light yields those five
        // and DeepWhite, Dark yields DeepBlack alone.
        if (IsDarkSkinName(name) == dark)
            list.append(name);
    }
}

bool IsDarkSkinName(const QString &name)
{
    return IsDarkSkin(name);
}

void InstallSkinPalette(const QString &name)
{
    ApplySkinColorOverrides(name);
    if (!IsOurSkin(name) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // Called for its effect: it captures the desktop palette while the application still has it.
    DesktopPalette();
    // The style goes first and the palette last, because a style change can bring in a palette of
    // its own. The application takes ownership of the new style.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(SkinPalette(name));
}

} // namespace Tallowin
