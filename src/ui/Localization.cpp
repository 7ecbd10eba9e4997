#include "ui/Localization.h"

namespace Tallowin {

QString Localize(const QString &textId)
{
    // Without language files the current language is English, whose texts are their keys.
    return textId;
}

} // namespace Tallowin
