// Helpers shared by the schema comparison and the migration script.
#pragma once

#include <QString>

namespace Tallowin::SchemaCompareDetail {

/// Object names match ignoring case.
inline bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The text right-trimmed and ended by ";" (added when missing); empty for a blank text.
inline QString EndedStatement(const QString &sql)
{
    qsizetype end = sql.size();
    while (end > 0 && sql.at(end - 1).isSpace())
        --end;
    if (end == 0)
        return QString();
    const QString text = sql.left(end);
    return text.endsWith(QLatin1Char(';')) ? text : text + QLatin1Char(';');
}

} // namespace Tallowin::SchemaCompareDetail
