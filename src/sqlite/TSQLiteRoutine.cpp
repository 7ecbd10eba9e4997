/*
 * Keeps a routine's distinct argument counts in arrival order and renders them as sorted text from
 * a copy, so indexes already handed out stay valid.
 */
#include "sqlite/TSQLiteRoutine.h"

#include <QStringList>

#include <algorithm>

namespace Tallowin {

int TSQLiteRoutine::AddArgCount(int value)
{
    const qsizetype index = FArgCounts.indexOf(value);
    if (index >= 0)
        return static_cast<int>(index);
    FArgCounts.append(value);
    return static_cast<int>(FArgCounts.size() - 1);
}

QString TSQLiteRoutine::ArgCountText() const
{
    QList<int> counts = FArgCounts;
    std::sort(counts.begin(), counts.end());
    QStringList texts;
    for (const int count : counts) {
        // Encoded minimums are negative and sort first: 2, -1 and -4 give "2+, any, 2".
        if (count >= 0)
            texts.append(QString::number(count));
        else if (count == -1)
            texts.append(QStringLiteral("any"));
        else if (count <= -3)
            texts.append(QString::number(-count - 2) + QLatin1Char('+'));
    }
    return texts.join(QLatin1String(", "));
}

} // namespace Tallowin
