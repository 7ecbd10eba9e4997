// The comparison functions the record stores sort and compare bookmarks with. Each returns a
// negative number, 0 or a positive number. Pure functions, usable from any thread.
#pragma once

#include "values/DayCount.h"

#include <QByteArray>
#include <QStringView>

#include <cstddef>

namespace Tallowin {

/// Unsigned 32-bit; -1, 0 or 1.
int CompareCardinals(quint32 a, quint32 b);
/// int(a) - int(b): false sorts before true.
int CompareBooleans(bool a, bool b);
/// Signed 32-bit; -1, 0 or 1.
int CompareIntegers(qint32 a, qint32 b);
/// Signed 64-bit; -1, 0 or 1.
int CompareInt64(qint64 a, qint64 b);
/// 0 when equal, -1 when a < b, 1 otherwise (so a NaN on either side gives 1).
int CompareDoubles(double a, double b);
int CompareDateTimes(TDateTime a, TDateTime b);
/// Both converted to double first, then as CompareDoubles.
int CompareInt64AsFloat(qint64 a, qint64 b);
/// Byte by byte, unsigned; on a common prefix the shorter first; an empty array sorts after every
/// non-empty one. -1, 0 or 1.
int CompareBytes(const QByteArray &a, const QByteArray &b);
/// CompareBytes of the UTF-16LE byte forms of two texts, without building them.
int CompareTextBytes(QStringView a, QStringView b);
/// The first of count bytes that differs decides, by the sign of a's byte minus b's; 0 when equal.
int CompareMemory(const void *a, const void *b, std::size_t count);

} // namespace Tallowin
