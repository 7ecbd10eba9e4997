// The byte forms in which the record store keeps field values: typed values to byte arrays and
// back, little-endian throughout. Pure functions, usable from any thread.
#pragma once

#include "values/DayCount.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace Tallowin {

/// One byte. Reading takes the value of an array of at most one byte (empty gives 0), 0 for longer.
QByteArray ByteToBytes(quint8 value);
quint8 BytesToByte(const QByteArray &bytes);

/// Four bytes. Reading zero-extends an array of 1 to 4 bytes; 0 for an empty or longer array.
QByteArray Int32ToBytes(qint32 value);
qint32 BytesToInt32(const QByteArray &bytes);

/// Four bytes of an unsigned 32-bit number (record bookmarks).
QByteArray CardinalToBytes(quint32 value);

/// Eight bytes. Reading zero-extends an array of 1 to 8 bytes; 0 for an empty or longer array.
QByteArray Int64ToBytes(qint64 value);
qint64 BytesToInt64(const QByteArray &bytes);

/// A currency value is a 64-bit integer counting ten-thousandths; its 8 bytes as they are.
/// Reading requires exactly 8 bytes, else 0.
QByteArray CurrencyToBytes(qint64 tenThousandths);
qint64 BytesToCurrency(const QByteArray &bytes);

/// The 8 bytes of an IEEE double; reading requires exactly 8, else 0.0.
QByteArray DoubleToBytes(double value);
double BytesToDouble(const QByteArray &bytes);

/// The 8 bytes of the day-count double; reading requires exactly 8, else 0.
QByteArray DateTimeToBytes(TDateTime value);
TDateTime BytesToDateTime(const QByteArray &bytes);

/// The 16 bytes of a GUID in memory order: the first three groups little-endian, the last eight
/// bytes as written ({00112233-4455-6677-8899-AABBCCDDEEFF} is 33 22 11 00 55 44 77 66 88 99 AA
/// BB CC DD EE FF). Reading requires exactly 16 bytes, else the zero GUID.
QByteArray GUIDToBytes(const QUuid &guid);
QUuid BytesToGUID(const QByteArray &bytes);

/// UTF-16LE code units. Reading makes (length + 1) / 2 characters; an odd last byte is the low
/// half of the last character, whose high half is zero.
QByteArray StringToBytes(const QString &text);
QString BytesToString(const QByteArray &bytes);

/// The UTF-16LE code units of a wide text up to its first zero character (or the whole text).
QByteArray WideStringToBytes(const QString &text);

/// 8-bit characters are kept as they are, both ways.
QByteArray AnsiStringToBytes(const QByteArray &text);
QByteArray BytesToAnsiString(const QByteArray &bytes);

} // namespace Tallowin
