/*
 * Reads and writes single entries in a list of name=value lines, finding the line by one shared
 * search.
 */
#include "ui/IPlacementSettings.h"

namespace Tallowin {

namespace {

qsizetype FindName(const QStringList &lines, const QString &name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype equals = lines[i].indexOf(QLatin1Char('='));
        // Lines without "=" are skipped, and the first match wins.
        if (equals >= 0 && QStringView(lines[i]).left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString PlacementValue(const QStringList &lines, const QString &name)
{
    const qsizetype index = FindName(lines, name);
    // Cuts after the first "=" only, so "Main=a=b" gives "a=b".
    return index < 0 ? QString() : lines[index].mid(lines[index].indexOf(QLatin1Char('=')) + 1);
}

void SetPlacementValue(QStringList &lines, const QString &name, const QString &value)
{
    // A replaced line takes the caller's spelling of the name.
    const QString line = name + QLatin1Char('=') + value;
    const qsizetype index = FindName(lines, name);
    if (index < 0)
        lines.append(line);
    else
        lines[index] = line;
}

} // namespace Tallowin
