/*
 * Tracks open savepoints as a stack of names: releasing and rolling back both search from the
 * innermost end and cut off the tail of the list.
 */
#include "sqlite/TSavepointList.h"

namespace Tallowin {

int TSavepointList::IndexOfSavepoint(const QString &name) const
{
    for (qsizetype i = FNames.size() - 1; i >= 0; --i) {
        if (FNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void TSavepointList::Savepoint(const QString &name)
{
    FNames.append(name);
}

void TSavepointList::Release(const QString &name)
{
    const int index = IndexOfSavepoint(name);
    if (index >= 0)
        FNames.erase(FNames.begin() + index, FNames.end());
}

void TSavepointList::Rollback(const QString &name)
{
    if (name.isEmpty()) {
        FNames.clear();
        return;
    }
    const int index = IndexOfSavepoint(name);
    // The + 1 spares the found savepoint: rolling back to b in a, b, c leaves a, b.
    if (index >= 0)
        FNames.erase(FNames.begin() + index + 1, FNames.end());
}

} // namespace Tallowin
