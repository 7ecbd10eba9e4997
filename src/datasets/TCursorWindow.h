// One window of a query result as a cursor pager produced it: the kept rows as text, the rows
// handed to a row sink, the row number of the first row and, for the keyset pager, its keys.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Tallowin {

/// A window of up to WindowSize consecutive rows. Owned by its pager (or by a pager's window
/// cache); used on the pager's thread.
class TCursorWindow
{
public:
    TCursorWindow() = default;

    /// Row number of the first row; -1 when the window has no known position.
    qint64 Offset() const { return FOffset; }
    void SetOffset(qint64 value) { FOffset = value; }
    bool HasKeys() const { return FHasKeys; }
    void SetHasKeys(bool value) { FHasKeys = value; }
    qint64 FirstKey() const { return FFirstKey; }
    void SetFirstKey(qint64 value) { FFirstKey = value; }
    qint64 LastKey() const { return FLastKey; }
    void SetLastKey(qint64 value) { FLastKey = value; }
    /// Kept rows plus rows handed to a row sink.
    int Count() const { return static_cast<int>(FRows.size()) + FBumped; }
    int KeptCount() const { return static_cast<int>(FRows.size()); }
    int Bumped() const { return FBumped; }
    /// The kept row at index (0-based); std::out_of_range at or beyond the kept count.
    const QStringList &Rows(int index) const { return GetRow(index); }

    /// Empties the rows, the bumped count and HasKeys; Offset and the keys stay.
    void Clear();
    void Add(const QStringList &row) { FRows.push_back(row); }
    /// Counts one row handed to a row sink.
    void Bump() { ++FBumped; }
    void Reverse();
    const QStringList &GetRow(int index) const;
    /// "<kept rows>" and, with any kept row, "|" + each column of the first row, " .. ", then
    /// "|" + each column of the last row: two rows 1,a and 2,b give "2|1|a .. |2|b".
    QString Signature() const;
    /// Copies offset, keys, HasKeys and kept rows of source.
    void AssignFrom(const TCursorWindow &source);

private:
    qint64 FOffset = -1;
    std::vector<QStringList> FRows;
    int FBumped = 0;
    qint64 FFirstKey = 0;
    qint64 FLastKey = 0;
    bool FHasKeys = false;
};

} // namespace Tallowin
