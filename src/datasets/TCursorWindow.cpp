/*
 * Keeps one window of rows as text; Clear empties it for refilling, Reverse flips rows gathered in
 * descending order, and Signature condenses it to its kept count and edge rows.
 */
#include "datasets/TCursorWindow.h"

#include <algorithm>
#include <stdexcept>

namespace Tallowin {

void TCursorWindow::Clear()
{
    FRows.clear();
    FBumped = 0;
    FHasKeys = false;
}

void TCursorWindow::Reverse()
{
    std::reverse(FRows.begin(), FRows.end());
}

const QStringList &TCursorWindow::GetRow(int index) const
{
    if (index < 0 || index >= KeptCount())
        throw std::out_of_range("Argument out of range");
    return FRows[static_cast<size_t>(index)];
}

QString TCursorWindow::Signature() const
{
    QString result = QString::number(KeptCount());
    if (FRows.empty())
        return result;
    for (const QString &text : FRows.front())
        result += QLatin1Char('|') + text;
    result += QStringLiteral(" .. ");
    for (const QString &text : FRows.back())
        result += QLatin1Char('|') + text;
    return result;
}

void TCursorWindow::AssignFrom(const TCursorWindow &source)
{
    FOffset = source.FOffset;
    FFirstKey = source.FFirstKey;
    FLastKey = source.FLastKey;
    FHasKeys = source.FHasKeys;
    FRows = source.FRows;
    // Rows given to a sink were never kept here, so the copy starts at zero and its Count equals
    // its KeptCount.
    FBumped = 0;
}

} // namespace Tallowin
