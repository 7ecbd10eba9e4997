/*
 * Builds text in FData, whose size is the capacity, while FLength marks where the text ends; units
 * past FLength are spare room. Text enters through AppendUnits and InsertUnits, which lengthen the
 * builder with SetLength, and that calls Grow when the room runs out. FLength must not exceed the
 * capacity, because the copying code works on FData without further checks. Range checks come
 * before the text is changed, so a rejected range leaves it as it was.
 */
#include "schema/TStringBuilder.h"

#include "foundation/ECustomException.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace Tallowin {

namespace {

// Takes 64 bits so that a computed end position, such as start + count - 1, can be reported
// without wrapping.
[[noreturn]] void ThrowIndex(qint64 index)
{
    throw ECustomException(QStringLiteral("List index out of bounds (%1)").arg(index));
}

[[noreturn]] void ThrowCapacity(qint64 capacity)
{
    throw ECustomException(QStringLiteral("List capacity out of bounds (%1)").arg(capacity));
}

[[noreturn]] void ThrowBufferExceeded(const char *name1, qint64 value1, const char *name2, qint64 value2)
{
    throw ECustomException(QStringLiteral("Input buffer exceeded for %1 = %2, %3 = %4")
                               .arg(QLatin1String(name1))
                               .arg(value1)
                               .arg(QLatin1String(name2))
                               .arg(value2));
}

// The shortest decimal text that reads back as the same value, never in the locale's form.
QString InvariantNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

TStringBuilder::TStringBuilder() : FData(DefaultCapacity) {}

TStringBuilder::TStringBuilder(qint32 capacity) : TStringBuilder(capacity, DefaultMaxCapacity) {}

// Both values are checked before the buffer is sized, so a negative or contradictory capacity
// never reaches resize. The other constructors that take a capacity delegate here.
TStringBuilder::TStringBuilder(qint32 capacity, qint32 maxCapacity) : FMaxCapacity(maxCapacity)
{
    CheckNegative(capacity, "aCapacity");
    CheckNegative(maxCapacity, "aMaxCapacity");
    if (capacity > maxCapacity)
        ThrowCapacity(capacity);
    FData.resize(capacity);
}

// The default 16 units are only a start: a value of 40 units makes Append grow the buffer to 80,
// since doubling to 32 is not enough.
TStringBuilder::TStringBuilder(const QString &value) : TStringBuilder()
{
    Append(value);
}

TStringBuilder::TStringBuilder(const QString &value, qint32 capacity) : TStringBuilder(capacity)
{
    Append(value);
}

TStringBuilder::TStringBuilder(const QString &value, qint32 startIndex, qint32 length, qint32 capacity)
    : TStringBuilder(capacity)
{
    Append(value, startIndex, length);
}

void TStringBuilder::SetLength(qint32 value)
{
    CheckNegative(value, "Value");
    // The limit is tested before growing, so Grow may cap its result at FMaxCapacity and still
    // have room for the requested length.
    if (value > FMaxCapacity)
        ThrowCapacity(value);
    if (value > Capacity())
        Grow(value); // an allocation failure leaves FLength as it was
    FLength = value;
}

void TStringBuilder::SetCapacity(qint32 value)
{
    // Going below FLength is refused because it would cut off text and break the rule that the
    // text fits in the buffer.
    if (value < FLength || value > FMaxCapacity)
        ThrowCapacity(value);
    FData.resize(value);
}

QChar TStringBuilder::Chars(qint32 index) const
{
    // CheckIndex tests only the upper end, so negative positions need their own check here and in
    // the other range methods.
    CheckNegative(index, "Index");
    CheckIndex(index);
    return FData[index];
}

void TStringBuilder::SetChars(qint32 index, QChar value)
{
    CheckNegative(index, "Index");
    CheckIndex(index);
    FData[index] = value;
}

TStringBuilder &TStringBuilder::Append(const QString &value)
{
    AppendUnits(value.constData(), static_cast<qint32>(value.size()));
    return *this;
}

TStringBuilder &TStringBuilder::Append(const QString &value, qint32 startIndex, qint32 count)
{
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(count, "Count");
    // The sum is made in 64 bits so that two large qint32 values cannot wrap round and pass. An
    // end equal to the size is allowed: start 3 with count 2 fits a value of 5 units. The error
    // names the start, not the end.
    if (qint64(startIndex) + count > value.size())
        ThrowIndex(startIndex);
    AppendUnits(value.constData() + startIndex, count);
    return *this;
}

TStringBuilder &TStringBuilder::Append(QChar value)
{
    AppendUnits(&value, 1);
    return *this;
}

TStringBuilder &TStringBuilder::Append(QChar value, qint32 repeatCount)
{
    CheckNegative(repeatCount, "RepeatCount");
    // The old end is kept because SetLength moves FLength; the fill then covers just the new
    // units, which hold no defined text until written.
    const qint32 start = FLength;
    SetLength(FLength + repeatCount);
    std::fill(FData.begin() + start, FData.begin() + FLength, value);
    return *this;
}

TStringBuilder &TStringBuilder::Append(const QVector<QChar> &value)
{
    // Without a NUL, find returns end() and the whole vector is appended. The overload with a
    // range and the vector Insert overloads do not stop at a NUL.
    const auto nul = std::find(value.begin(), value.end(), QChar(u'\0'));
    AppendUnits(value.constData(), static_cast<qint32>(nul - value.begin()));
    return *this;
}

TStringBuilder &TStringBuilder::Append(const QVector<QChar> &value, qint32 startIndex, qint32 charCount)
{
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(charCount, "CharCount");
    if (qint64(startIndex) + charCount > value.size())
        ThrowIndex(startIndex);
    AppendUnits(value.constData() + startIndex, charCount);
    return *this;
}

// Needed as its own overload: without it a string literal would convert to bool in preference to
// QString and append "True".
TStringBuilder &TStringBuilder::Append(const char *value)
{
    return Append(QString::fromUtf8(value));
}

TStringBuilder &TStringBuilder::Append(bool value)
{
    return Append(value ? QStringLiteral("True") : QStringLiteral("False"));
}

TStringBuilder &TStringBuilder::Append(std::int64_t value)
{
    return Append(QString::number(static_cast<qlonglong>(value)));
}

TStringBuilder &TStringBuilder::Append(std::uint64_t value)
{
    return Append(QString::number(static_cast<qulonglong>(value)));
}

TStringBuilder &TStringBuilder::Append(float value)
{
    return Append(QString::number(value, 'g', QLocale::FloatingPointShortest));
}

TStringBuilder &TStringBuilder::Append(double value)
{
    return Append(InvariantNumber(value));
}

TStringBuilder &TStringBuilder::AppendFormat(const QString &format, const QStringList &arguments)
{
    // Each pass fills the lowest-numbered marker still in the text, so the order of the arguments
    // decides where they go.
    QString text = format;
    for (const QString &argument : arguments)
        text = text.arg(argument);
    return Append(text);
}

TStringBuilder &TStringBuilder::AppendLine()
{
    // The line end is CR LF on every platform.
    return Append(QStringLiteral("\r\n"));
}

TStringBuilder &TStringBuilder::AppendLine(const QString &value)
{
    Append(value);
    return AppendLine();
}

TStringBuilder &TStringBuilder::Insert(qint32 index, const QString &value)
{
    InsertUnits(index, value.constData(), static_cast<qint32>(value.size()));
    return *this;
}

TStringBuilder &TStringBuilder::Insert(qint32 index, const QString &value, qint32 count)
{
    CheckNegative(count, "count");
    // A count of 0 gives an empty string, yet InsertUnits still checks the index.
    return Insert(index, value.repeated(count));
}

TStringBuilder &TStringBuilder::Insert(qint32 index, QChar value)
{
    InsertUnits(index, &value, 1);
    return *this;
}

TStringBuilder &TStringBuilder::Insert(qint32 index, const QVector<QChar> &value)
{
    InsertUnits(index, value.constData(), static_cast<qint32>(value.size()));
    return *this;
}

TStringBuilder &TStringBuilder::Insert(qint32 index, const QVector<QChar> &value, qint32 startIndex, qint32 charCount)
{
    CheckNegative(startIndex, "startIndex");
    CheckNegative(charCount, "charCount");
    // Guards the source range within the vector; the position in the builder is checked separately
    // by InsertUnits.
    if (qint64(startIndex) + charCount > value.size())
        ThrowBufferExceeded("startIndex", startIndex, "charCount", charCount);
    InsertUnits(index, value.constData() + startIndex, charCount);
    return *this;
}

TStringBuilder &TStringBuilder::Insert(qint32 index, bool value)
{
    return Insert(index, value ? QStringLiteral("True") : QStringLiteral("False"));
}

TStringBuilder &TStringBuilder::Insert(qint32 index, std::int64_t value)
{
    return Insert(index, QString::number(static_cast<qlonglong>(value)));
}

TStringBuilder &TStringBuilder::Insert(qint32 index, double value)
{
    return Insert(index, InvariantNumber(value));
}

TStringBuilder &TStringBuilder::Remove(qint32 startIndex, qint32 remLength)
{
    // Tested before the range checks, so removing nothing succeeds whatever startIndex is.
    if (remLength == 0)
        return *this;
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(remLength, "RemLength");
    // Checks the last unit to be removed. With length 5, start 3 and count 2 give index 4 and
    // pass; count 3 gives 5 and throws.
    CheckIndex(qint64(startIndex) + remLength - 1);
    // Moves the text after the gap to the left. A forward copy suits this overlap because the
    // destination lies before the source.
    std::copy(FData.begin() + startIndex + remLength, FData.begin() + FLength, FData.begin() + startIndex);
    FLength -= remLength;
    // Gives memory back once the text fills a quarter of the buffer or less, halving it but never
    // cutting into the text. With capacity 64 and 16 units left, 64 / 4 >= 16 holds and the
    // capacity becomes 32.
    if (Capacity() / 4 >= FLength)
        FData.resize(std::max(Capacity() / 2, FLength));
    return *this;
}

TStringBuilder &TStringBuilder::Replace(QChar oldChar, QChar newChar)
{
    // Stops at FLength, so the spare units behind the text are not touched.
    std::replace(FData.begin(), FData.begin() + FLength, oldChar, newChar);
    return *this;
}

TStringBuilder &TStringBuilder::Replace(QChar oldChar, QChar newChar, qint32 startIndex, qint32 count)
{
    if (count == 0)
        return *this;
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(count, "Count");
    CheckIndex(qint64(startIndex) + count - 1);
    std::replace(FData.begin() + startIndex, FData.begin() + startIndex + count, oldChar, newChar);
    return *this;
}

TStringBuilder &TStringBuilder::Replace(const QString &oldValue, const QString &newValue)
{
    return Replace(oldValue, newValue, 0, FLength);
}

// Scans from left to right and edits the buffer in place, shifting the tail at each match.
// Replacing "ab" by "xyz" in "abab" matches at 0, which moves position to 3 and rangeEnd from 4 to
// 5; the second match at 3 then gives "xyzxyz". A match must lie wholly inside the range.
TStringBuilder &TStringBuilder::Replace(const QString &oldValue, const QString &newValue, qint32 startIndex,
                                        qint32 count)
{
    if (count == 0)
        return *this;
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(count, "Count");
    if (qint64(startIndex) + count > FLength)
        ThrowBufferExceeded("StartIndex", startIndex, "Count", count);
    // An empty search text would match at every position, so it is refused; a count of 0 has
    // already returned by then.
    if (oldValue.isEmpty())
        ThrowIndex(startIndex);
    const qint32 oldLength = static_cast<qint32>(oldValue.size());
    const qint32 newLength = static_cast<qint32>(newValue.size());
    qint32 rangeEnd = startIndex + count; // one past the range; moves with every replacement
    qint32 position = startIndex;
    while (position + oldLength <= rangeEnd) {
        if (!std::equal(oldValue.begin(), oldValue.end(), FData.begin() + position)) {
            ++position;
            continue;
        }
        const qint32 delta = newLength - oldLength;
        const qint32 tailStart = position + oldLength;
        // Must be read before SetLength changes FLength, or the tail would be counted too long.
        const qint32 tailLength = FLength - tailStart;
        if (delta > 0)
            SetLength(FLength + delta);
        // Shift the tail by the length difference, then write the new text.
        if (delta > 0)
            std::copy_backward(FData.begin() + tailStart, FData.begin() + tailStart + tailLength,
                               FData.begin() + tailStart + tailLength + delta);
        else if (delta < 0)
            std::copy(FData.begin() + tailStart, FData.begin() + tailStart + tailLength,
                      FData.begin() + tailStart + delta);
        // The length shrinks only after the tail has moved left; growing had to come before the
        // move, to make the room.
        if (delta < 0)
            FLength += delta;
        std::copy(newValue.begin(), newValue.end(), FData.begin() + position);
        // Skips the new text so that it is not searched again; replacing "a" by "aa" therefore
        // ends.
        position += newLength;
        rangeEnd += delta;
    }
    return *this;
}

TStringBuilder &TStringBuilder::Clear()
{
    FLength = 0;
    // Also drops a large buffer instead of keeping it for reuse; FMaxCapacity stays as set.
    FData.resize(DefaultCapacity);
    return *this;
}

qint32 TStringBuilder::EnsureCapacity(qint32 capacity)
{
    CheckNegative(capacity, "aCapacity");
    if (capacity > FMaxCapacity)
        ThrowIndex(capacity);
    // Goes to exactly the requested capacity, without the doubling of Grow, and never shrinks the
    // buffer.
    if (Capacity() < capacity)
        SetCapacity(capacity);
    return Capacity();
}

void TStringBuilder::CopyTo(qint32 sourceIndex, QVector<QChar> &destination, qint32 destinationIndex,
                            qint32 count) const
{
    CheckNegative(sourceIndex, "SourceIndex");
    CheckNegative(destinationIndex, "DestinationIndex");
    CheckNegative(count, "Count");
    if (count == 0)
        return;
    CheckIndex(qint64(sourceIndex) + count - 1);
    // The destination is not resized, so the caller must size it beforehand; the units go over
    // those already there.
    if (qint64(destinationIndex) + count > destination.size())
        ThrowBufferExceeded("DestinationIndex", destinationIndex, "Count", count);
    std::copy(FData.begin() + sourceIndex, FData.begin() + sourceIndex + count, destination.begin() + destinationIndex);
}

bool TStringBuilder::Equals(const TStringBuilder *other) const
{
    // The lengths are compared first, which keeps std::equal from reading past the shorter text.
    // Capacity plays no part.
    return other && other->FLength == FLength && other->FMaxCapacity == FMaxCapacity &&
           std::equal(FData.begin(), FData.begin() + FLength, other->FData.begin());
}

QString TStringBuilder::ToString() const
{
    return QString(FData.constData(), FLength);
}

QString TStringBuilder::ToString(qint32 startIndex, qint32 strLength) const
{
    // An empty request returns before the start is checked, as in Remove.
    if (strLength == 0)
        return QString();
    CheckNegative(startIndex, "StartIndex");
    CheckNegative(strLength, "StrLength");
    CheckIndex(qint64(startIndex) + strLength - 1);
    return QString(FData.constData() + startIndex, strLength);
}

// Doubles the capacity, or takes twice the needed length when doubling falls short, so that a run
// of small appends seldom reallocates. From 16, a need of 20 gives 32 and a need of 50 gives 100;
// FMaxCapacity caps both.
void TStringBuilder::Grow(qint32 newLength)
{
    qint64 capacity = qint64(Capacity()) * 2;
    if (capacity < newLength)
        capacity = qint64(newLength) * 2;
    capacity = std::min<qint64>(capacity, FMaxCapacity);
    if (capacity > std::numeric_limits<qint32>::max())
        capacity = newLength;
    FData.resize(static_cast<qsizetype>(capacity));
}

void TStringBuilder::CheckNegative(qint64 value, const char *name) const
{
    if (value < 0)
        throw ECustomException(QStringLiteral("Parameter %1 cannot be a negative value").arg(QLatin1String(name)));
}

void TStringBuilder::CheckIndex(qint64 index) const
{
    // Compares with FLength, not the capacity, so spare units cannot be reached by position.
    if (index >= FLength)
        ThrowIndex(index);
}

void TStringBuilder::InsertUnits(qint32 index, const QChar *units, qint32 count)
{
    CheckNegative(index, "Index");
    // An index equal to FLength is valid and inserts at the end.
    if (index > FLength)
        ThrowIndex(index);
    if (count == 0)
        return;
    const QString copy(units, count); // the units may lie inside this buffer
    const qint32 oldLength = FLength;
    SetLength(FLength + count);
    // Opens the gap from the back, because the destination overlaps the source to its right.
    // Inserting "XY" at 1 in "abcd" moves units 1 to 3 to places 3 to 5, then fills 1 and 2.
    std::copy_backward(FData.begin() + index, FData.begin() + oldLength, FData.begin() + FLength);
    std::copy(copy.begin(), copy.end(), FData.begin() + index);
}

void TStringBuilder::AppendUnits(const QChar *units, qint32 count)
{
    if (count == 0)
        return;
    // Taken before SetLength, which may reallocate FData and would leave a pointer into it
    // dangling.
    const QString copy(units, count);
    const qint32 start = FLength;
    SetLength(FLength + count);
    std::copy(copy.begin(), copy.end(), FData.begin() + start);
}

} // namespace Tallowin
