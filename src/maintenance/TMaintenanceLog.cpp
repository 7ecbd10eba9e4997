/*
 * Adds texts to a list of log lines, replacing the last line for progress texts and placeholders,
 * and tells the caller which of the two happened.
 */
#include "maintenance/TMaintenanceLog.h"

namespace Tallowin {

QString TMaintenanceLog::Text() const
{
    return FLines.join(u'\n');
}

TMaintenanceLog::TChange TMaintenanceLog::Add(const QString &text)
{
    const bool progress = text.startsWith(u'\b');
    const QString shown = progress ? text.mid(1) : text;
    // Emptiness is tested first because constLast needs a line to look at.
    if (FLines.isEmpty() || !(progress || FLines.constLast() == QLatin1String(" "))) {
        FLines.append(shown);
        return TChange::Appended;
    }
    FLines.last() = shown;
    return TChange::Replaced;
}

} // namespace Tallowin
