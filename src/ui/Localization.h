// The one lookup every user-visible text of the system passes through: the English text is the
// key, and the localizer gives the current language's text for it.
#pragma once

#include <QString>

namespace Tallowin {

/// The text of the current language for the English text textId, through the localizer
/// (TLocalizer::Localize). Main thread.
QString Localize(const QString &textId);

} // namespace Tallowin
