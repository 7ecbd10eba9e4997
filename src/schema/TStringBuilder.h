// A growable buffer of UTF-16 code units with its own growth policy and range checks, used to
// concatenate long DDL texts.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace Tallowin {

/// A buffer of UTF-16 code units. Every operation that changes the text returns the builder so
/// that calls chain. Positions and counts are zero-based code-unit counts. Failures are
/// ECustomException range errors with the texts "Parameter %s cannot be a negative value",
/// "List index out of bounds (%d)", "List capacity out of bounds (%d)" and
/// "Input buffer exceeded for %s = %d, %s = %d". Numbers are written in the invariant form,
/// never in the process locale's. Owned by its creator; used on one thread.
class TStringBuilder
{
public:
    static constexpr qint32 DefaultCapacity = 16;
    static constexpr qint32 DefaultMaxCapacity = 2147483647;

    TStringBuilder();
    explicit TStringBuilder(qint32 capacity);
    TStringBuilder(qint32 capacity, qint32 maxCapacity);
    explicit TStringBuilder(const QString &value);
    TStringBuilder(const QString &value, qint32 capacity);
    TStringBuilder(const QString &value, qint32 startIndex, qint32 length, qint32 capacity);

    qint32 Length() const { return FLength; }
    /// Growing follows the growth rule (new units undefined); shrinking only moves the end.
    void SetLength(qint32 value);
    qint32 Capacity() const { return static_cast<qint32>(FData.size()); }
    /// Reallocates to exactly that many units; below Length or above MaxCapacity is an error.
    void SetCapacity(qint32 value);
    qint32 MaxCapacity() const { return FMaxCapacity; }
    QChar Chars(qint32 index) const;
    void SetChars(qint32 index, QChar value);

    TStringBuilder &Append(const QString &value);
    TStringBuilder &Append(const QString &value, qint32 startIndex, qint32 count);
    TStringBuilder &Append(QChar value);
    TStringBuilder &Append(QChar value, qint32 repeatCount);
    /// Characters, not numbers: u'x' and 'x' append the character.
    TStringBuilder &Append(char16_t value) { return Append(QChar(value)); }
    TStringBuilder &Append(char value) { return Append(QChar::fromLatin1(value)); }
    /// The units up to the first NUL, or all of them when there is none.
    TStringBuilder &Append(const QVector<QChar> &value);
    TStringBuilder &Append(const QVector<QChar> &value, qint32 startIndex, qint32 charCount);
    /// An 8-bit C string (UTF-8) converted to UTF-16.
    TStringBuilder &Append(const char *value);
    /// "True" or "False".
    TStringBuilder &Append(bool value);
    TStringBuilder &Append(std::int8_t value) { return Append(static_cast<std::int64_t>(value)); }
    TStringBuilder &Append(std::uint8_t value) { return Append(static_cast<std::uint64_t>(value)); }
    TStringBuilder &Append(std::int16_t value) { return Append(static_cast<std::int64_t>(value)); }
    TStringBuilder &Append(std::uint16_t value) { return Append(static_cast<std::uint64_t>(value)); }
    TStringBuilder &Append(std::int32_t value) { return Append(static_cast<std::int64_t>(value)); }
    TStringBuilder &Append(std::uint32_t value) { return Append(static_cast<std::uint64_t>(value)); }
    TStringBuilder &Append(std::int64_t value);
    TStringBuilder &Append(std::uint64_t value);
    /// The shortest text that reads back as the same value, with "." as the decimal separator.
    TStringBuilder &Append(float value);
    TStringBuilder &Append(double value);
    /// The format with its %1, %2, ... markers replaced by the arguments in turn (QString::arg).
    TStringBuilder &AppendFormat(const QString &format, const QStringList &arguments);
    TStringBuilder &AppendLine();
    TStringBuilder &AppendLine(const QString &value);

    TStringBuilder &Insert(qint32 index, const QString &value);
    TStringBuilder &Insert(qint32 index, const QString &value, qint32 count);
    TStringBuilder &Insert(qint32 index, QChar value);
    TStringBuilder &Insert(qint32 index, char16_t value) { return Insert(index, QChar(value)); }
    TStringBuilder &Insert(qint32 index, const QVector<QChar> &value);
    TStringBuilder &Insert(qint32 index, const QVector<QChar> &value, qint32 startIndex, qint32 charCount);
    TStringBuilder &Insert(qint32 index, bool value);
    TStringBuilder &Insert(qint32 index, std::int64_t value);
    TStringBuilder &Insert(qint32 index, double value);

    TStringBuilder &Remove(qint32 startIndex, qint32 remLength);

    TStringBuilder &Replace(QChar oldChar, QChar newChar);
    TStringBuilder &Replace(QChar oldChar, QChar newChar, qint32 startIndex, qint32 count);
    TStringBuilder &Replace(const QString &oldValue, const QString &newValue);
    TStringBuilder &Replace(const QString &oldValue, const QString &newValue, qint32 startIndex, qint32 count);

    /// Length 0, capacity back to 16.
    TStringBuilder &Clear();
    /// Raises the capacity to at least capacity; returns the capacity.
    qint32 EnsureCapacity(qint32 capacity);
    void CopyTo(qint32 sourceIndex, QVector<QChar> &destination, qint32 destinationIndex, qint32 count) const;
    /// Same Length, same MaxCapacity and the same units; false for null.
    bool Equals(const TStringBuilder *other) const;
    QString ToString() const;
    QString ToString(qint32 startIndex, qint32 strLength) const;

private:
    void Grow(qint32 newLength);
    void CheckNegative(qint64 value, const char *name) const;
    void CheckIndex(qint64 index) const;
    void InsertUnits(qint32 index, const QChar *units, qint32 count);
    void AppendUnits(const QChar *units, qint32 count);

    // The buffer; its size is the capacity.
    QVector<QChar> FData;
    qint32 FLength = 0;
    qint32 FMaxCapacity = DefaultMaxCapacity;
};

} // namespace Tallowin
