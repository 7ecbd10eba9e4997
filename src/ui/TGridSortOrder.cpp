/*
 * Turns header gestures into an ordered list of sort columns and renders that list as an SQL order
 * clause. Apply, Retain and Clear report whether the list changed, so a caller can tell whether
 * the order has to be applied again.
 */
#include "ui/TGridSortOrder.h"

#include <QStringList>

#include <algorithm>

namespace Tallowin {

// Names are compared case-sensitively.
int TGridSortOrder::IndexOf(const QString &fieldName) const
{
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].FieldName == fieldName)
            return static_cast<int>(i);
    return -1;
}

bool TGridSortOrder::Apply(const QString &fieldName, TGesture gesture)
{
    const int index = IndexOf(fieldName);
    switch (gesture) {
    case TGesture::Click:
        // Only a column that already sorts alone is reversed. Clicking one of several sorted
        // columns drops the others and starts it ascending, whatever its direction was.
        if (FColumns.size() == 1 && index == 0)
            FColumns[0].Descending = !FColumns[0].Descending;
        else
            FColumns = {{fieldName, false}};
        return true;
    case TGesture::ShiftClick:
        if (index >= 0)
            FColumns[static_cast<std::size_t>(index)].Descending =
                !FColumns[static_cast<std::size_t>(index)].Descending;
        else
            FColumns.push_back({fieldName, false});
        return true;
    case TGesture::CtrlClick:
        if (index < 0)
            return false;
        // The columns behind it move up one place and keep their directions.
        FColumns.erase(FColumns.begin() + index);
        return true;
    }
    return false;
}

bool TGridSortOrder::Retain(const std::vector<QString> &fieldNames)
{
    const std::size_t before = FColumns.size();
    std::erase_if(FColumns, [&](const TSortColumn &column) {
        return std::find(fieldNames.begin(), fieldNames.end(), column.FieldName) == fieldNames.end();
    });
    return FColumns.size() != before;
}

bool TGridSortOrder::Clear()
{
    const bool had = !FColumns.empty();
    FColumns.clear();
    return had;
}

QString TGridSortOrder::OrderClause() const
{
    // Double quotes whatever the configured quote pair: no column name can end the identifier
    // early once its double quotes are doubled.
    QString list;
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
        QString name = FColumns[i].FieldName;
        // A column named a"b is written as "a""b", so the inner quote stays part of the name.
        name.replace(QLatin1Char('"'), QLatin1String("\"\""));
        list += QLatin1Char('"') + name + QLatin1Char('"');
        if (FColumns[i].Descending)
            list += QLatin1String(" DESC");
        if (i + 1 < FColumns.size())
            list += QLatin1String(", ");
    }
    list = list.trimmed();
    return list.isEmpty() ? QString() : QStringLiteral("order by ") + list;
}

} // namespace Tallowin
