/*
 * Stores a trigger's event and UPDATE OF columns, and keeps them consistent whenever either one is
 * edited.
 */
#include "schema/TSQLiteTriggerInfo.h"

#include "schema/TSQLiteConstraintInfo.h"

namespace Tallowin {

void TSQLiteTriggerInfo::SetColumns(const QStringList &value)
{
    if (SetAndAnnounce(FColumns, value, QStringLiteral("Columns")))
        NotifyPropertyChanged(QStringLiteral("ColumnsDisplay"));
}

QString TSQLiteTriggerInfo::ColumnsDisplay() const
{
    return JoinNamesIfNeeded(FColumns);
}

void TSQLiteTriggerInfo::SetDatabaseEvent(const QString &value)
{
    if (!SetAndAnnounce(FDatabaseEvent, value, QStringLiteral("DatabaseEvent")))
        return;
    // The comparison ignores case, so "update of" keeps the columns, while "INSERT" empties them
    // after the event was announced.
    if (value.compare(QLatin1String("UPDATE OF"), Qt::CaseInsensitive) != 0)
        SetColumns(QStringList());
}

} // namespace Tallowin
