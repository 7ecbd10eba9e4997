/*
 * Holds the current and the chosen language, announces changes to them, and answers text lookups
 * without a dictionary.
 */
#include "ui/TLocalizer.h"

namespace Tallowin {

TLocalizer::TLocalizer(QObject *parent) : TNotifyPropertyChanged(parent) {}

void TLocalizer::SetCurrentLanguage(const QString &value)
{
    // Setting the same language again sends no notification.
    if (FCurrentLanguage == value)
        return;
    FCurrentLanguage = value;
    NotifyPropertyChanged(QStringLiteral("CurrentLanguage"));
}

void TLocalizer::SetLanguage(const QString &value)
{
    if (FLanguage == value)
        return;
    FLanguage = value;
    NotifyPropertyChanged(QStringLiteral("Language"));
}

void TLocalizer::LoadLanguages() {}

QString TLocalizer::Localize(const QString &textId) const
{
    // No dictionary yet: English shows the key, any other language marks it as missing.
    if (FCurrentLanguage == QLatin1String("English"))
        return textId;
    // For example, "Open" becomes "###OPEN###", which makes an untranslated text stand out on
    // screen.
    return QStringLiteral("###") + textId.toUpper() + QStringLiteral("###");
}

TLocalizer &Localizer()
{
    static TLocalizer localizer;
    return localizer;
}

} // namespace Tallowin
