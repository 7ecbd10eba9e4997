// One routine a library or database offers (function, collation or module) with its kind,
// argument counts and flags, as the library catalogue lists them.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Tallowin {

enum class TSQLiteRoutineKind { rkScalar, rkAggregate, rkWindow, rkCollation, rkModule, rkUnknown };

/// A routine of the catalogue. Owned by the TSQLiteRoutineList it was added to; plain data, no
/// thread affinity.
class TSQLiteRoutine
{
public:
    TSQLiteRoutine() = default;
    TSQLiteRoutine(const QString &name, TSQLiteRoutineKind kind) : Name(name), Kind(kind) {}

    /// The argument counts seen, each once, in the order seen: n >= 0 exactly n, -1 any number,
    /// -(N + 2) at least N.
    const QList<int> &ArgCounts() const { return FArgCounts; }
    /// The index of the count, appending it when absent.
    int AddArgCount(int value);
    /// The counts ascending: "any" for -1, "N+" for at least N, the number otherwise; joined by ", ".
    QString ArgCountText() const;
    /// The flags were read and SQLITE_DETERMINISTIC (0x800) is set.
    bool Deterministic() const { return FlagsKnown && (Flags & 0x800) != 0; }
    /// The flags were read and SQLITE_DIRECTONLY (0x80000) is set.
    bool DirectOnly() const { return FlagsKnown && (Flags & 0x80000) != 0; }

    QString Name;
    TSQLiteRoutineKind Kind = TSQLiteRoutineKind::rkUnknown;
    /// Built into the library (always true for collations and modules).
    bool BuiltIn = false;
    /// Text encoding: utf8, utf16le or utf16be.
    QString Encoding;
    /// Or-ed over every row of the routine.
    qint32 Flags = 0;
    bool FlagsKnown = false;

private:
    QList<int> FArgCounts;
};

/// An owning list of routines.
using TSQLiteRoutineList = std::vector<std::unique_ptr<TSQLiteRoutine>>;

} // namespace Tallowin
