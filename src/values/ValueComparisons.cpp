/*
 * Three-way comparisons for numbers, byte arrays, texts and raw memory. The integer versions share
 * Sign, dates and integers taken as floats go through CompareDoubles, and the sequence versions
 * let the first difference decide.
 */
#include "values/ValueComparisons.h"

#include <algorithm>

namespace Tallowin {

namespace {

template <typename T> int Sign(T a, T b)
{
    // Comparing avoids the wrap-around of a subtraction: for unsigned 0 and 1, a - b would be
    // 4294967295 instead of negative.
    return a < b ? -1 : (a == b ? 0 : 1);
}

} // namespace

int CompareCardinals(quint32 a, quint32 b)
{
    return Sign(a, b);
}

int CompareBooleans(bool a, bool b)
{
    return static_cast<int>(a) - static_cast<int>(b);
}

int CompareIntegers(qint32 a, qint32 b)
{
    return Sign(a, b);
}

int CompareInt64(qint64 a, qint64 b)
{
    return Sign(a, b);
}

int CompareDoubles(double a, double b)
{
    if (a == b)
        return 0;
    return a < b ? -1 : 1;
}

int CompareDateTimes(TDateTime a, TDateTime b)
{
    return CompareDoubles(a, b);
}

int CompareInt64AsFloat(qint64 a, qint64 b)
{
    // Large neighbours can compare equal: 9007199254740992 and 9007199254740993 become the same
    // double.
    return CompareDoubles(static_cast<double>(a), static_cast<double>(b));
}

int CompareBytes(const QByteArray &a, const QByteArray &b)
{
    // Empty input is settled first, since the length comparison at the end would put it before
    // everything else.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const auto byteA = static_cast<quint8>(a[i]);
        const auto byteB = static_cast<quint8>(b[i]);
        if (byteA != byteB)
            return byteA < byteB ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

int CompareTextBytes(QStringView a, QStringView b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? 1 : -1);
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t unitA = a[i].unicode();
        const char16_t unitB = b[i].unicode();
        if (unitA == unitB)
            continue;
        // The low byte comes first in the byte form.
        const int lowA = unitA & 0xFF;
        const int lowB = unitB & 0xFF;
        // U+0100 has the bytes 00 01 and "a" has 61 00, so U+0100 sorts first although its code
        // unit is larger.
        if (lowA != lowB)
            return lowA < lowB ? -1 : 1;
        // The units differ but their low bytes match, so the high bytes must differ.
        return (unitA >> 8) < (unitB >> 8) ? -1 : 1;
    }
    return Sign(a.size(), b.size());
}

int CompareMemory(const void *a, const void *b, std::size_t count)
{
    const auto *bytesA = static_cast<const quint8 *>(a);
    const auto *bytesB = static_cast<const quint8 *>(b);
    for (std::size_t i = 0; i < count; ++i) {
        if (bytesA[i] != bytesB[i])
            return static_cast<int>(bytesA[i]) - static_cast<int>(bytesB[i]);
    }
    // A count of 0 also ends here, without either pointer being read.
    return 0;
}

} // namespace Tallowin
