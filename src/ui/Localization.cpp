/*
 * Passes text lookups straight on to the object Localizer() returns.
 */
#include "ui/Localization.h"

#include "ui/TLocalizer.h"

namespace Tallowin {

QString Localize(const QString &textId)
{
    return Localizer().Localize(textId);
}

} // namespace Tallowin
