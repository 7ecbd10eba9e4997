/*
 * Converts values to byte arrays and back. Integers, GUID fields and UTF-16 text are laid out in
 * little-endian order whatever the machine, whereas currency, double and date-time values are
 * copied as they lie in memory. The reading functions for numbers, dates and GUIDs report no
 * error: input of an unsuitable length gives a zero or default value, so callers that must tell
 * this from a real zero have to check the size first.
 */
#include "values/ByteForms.h"

#include <QtEndian>

#include <cstring>

namespace Tallowin {

namespace {

template <typename T> QByteArray LittleEndianBytes(T value)
{
    // The buffer may start uninitialized because the conversion writes all sizeof(T) bytes.
    QByteArray result(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, result.data());
    return result;
}

// Zero-extends 1 to maxBytes little-endian bytes; 0 for empty or longer input.
quint64 ZeroExtended(const QByteArray &bytes, qsizetype maxBytes)
{
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return 0;
    // Goes from the last byte, the most significant, to the first: 34 12 gives 0x12, then 0x1234.
    // Missing high bytes count as zero.
    quint64 result = 0;
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        result = (result << 8) | static_cast<quint8>(bytes[i]);
    return result;
}

template <typename T> QByteArray RawBytes(const T &value)
{
    QByteArray result(sizeof(T), Qt::Uninitialized);
    std::memcpy(result.data(), &value, sizeof(T));
    return result;
}

template <typename T> T FromRawBytes(const QByteArray &bytes)
{
    // Unlike ZeroExtended(), this accepts the exact size only; shorter input is not padded but
    // gives the default value.
    T result{};
    if (bytes.size() == static_cast<qsizetype>(sizeof(T)))
        std::memcpy(&result, bytes.constData(), sizeof(T));
    return result;
}

} // namespace

QByteArray ByteToBytes(quint8 value)
{
    return QByteArray(1, static_cast<char>(value));
}

quint8 BytesToByte(const QByteArray &bytes)
{
    return bytes.size() == 1 ? static_cast<quint8>(bytes[0]) : 0;
}

QByteArray Int32ToBytes(qint32 value)
{
    return LittleEndianBytes(value);
}

qint32 BytesToInt32(const QByteArray &bytes)
{
    // Only a full four bytes can give a negative number: FF FF FF FF is -1, while a single FF is
    // 255, since short input is not sign-extended.
    return static_cast<qint32>(static_cast<quint32>(ZeroExtended(bytes, 4)));
}

QByteArray CardinalToBytes(quint32 value)
{
    return LittleEndianBytes(value);
}

QByteArray Int64ToBytes(qint64 value)
{
    return LittleEndianBytes(value);
}

qint64 BytesToInt64(const QByteArray &bytes)
{
    return static_cast<qint64>(ZeroExtended(bytes, 8));
}

QByteArray CurrencyToBytes(qint64 tenThousandths)
{
    return RawBytes(tenThousandths);
}

qint64 BytesToCurrency(const QByteArray &bytes)
{
    return FromRawBytes<qint64>(bytes);
}

QByteArray DoubleToBytes(double value)
{
    return RawBytes(value);
}

double BytesToDouble(const QByteArray &bytes)
{
    return FromRawBytes<double>(bytes);
}

QByteArray DateTimeToBytes(TDateTime value)
{
    return RawBytes(value);
}

TDateTime BytesToDateTime(const QByteArray &bytes)
{
    return FromRawBytes<TDateTime>(bytes);
}

QByteArray GUIDToBytes(const QUuid &guid)
{
    // The first three fields are stored with their bytes reversed and the last eight bytes as they
    // stand: 00112233-4455-6677-8899-AABBCCDDEEFF begins 33 22 11 00 55 44 77 66 88 99.
    QByteArray result(16, Qt::Uninitialized);
    qToLittleEndian(guid.data1, result.data());
    qToLittleEndian(guid.data2, result.data() + 4);
    qToLittleEndian(guid.data3, result.data() + 6);
    std::memcpy(result.data() + 8, guid.data4, 8);
    return result;
}

QUuid BytesToGUID(const QByteArray &bytes)
{
    // Any other length gives the null GUID.
    if (bytes.size() != 16)
        return QUuid();
    QUuid guid;
    guid.data1 = qFromLittleEndian<quint32>(bytes.constData());
    guid.data2 = qFromLittleEndian<quint16>(bytes.constData() + 4);
    guid.data3 = qFromLittleEndian<quint16>(bytes.constData() + 6);
    std::memcpy(guid.data4, bytes.constData() + 8, 8);
    return guid;
}

// Both directions run over raw pointers taken once: texts are read and written per value on the
// record store's paths.
QByteArray StringToBytes(const QString &text)
{
    // Two bytes for each UTF-16 unit, low byte first and no terminator: U+20AC becomes AC 20.
    // Embedded null characters are kept.
    QByteArray result(text.size() * 2, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const char16_t *>(text.constData());
    auto *out = reinterpret_cast<uchar *>(result.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<uchar>(in[i] & 0xFF);
        out[2 * i + 1] = static_cast<uchar>(in[i] >> 8);
    }
    return result;
}

QString BytesToString(const QByteArray &bytes)
{
    // Rounds up so that an odd last byte gets a unit of its own: 41 00 42 has one pair and one
    // single byte and gives "AB".
    QString result((bytes.size() + 1) / 2, Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(bytes.constData());
    auto *out = reinterpret_cast<char16_t *>(result.data());
    const qsizetype pairs = bytes.size() / 2;
    for (qsizetype i = 0; i < pairs; ++i)
        out[i] = static_cast<char16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    if (bytes.size() % 2 != 0)
        out[pairs] = static_cast<char16_t>(in[2 * pairs]);
    return result;
}

QByteArray WideStringToBytes(const QString &text)
{
    // Stops at the first null character, unlike StringToBytes(): "ab", a null and "cd" give the
    // four bytes of "ab".
    const qsizetype terminator = text.indexOf(QChar(u'\0'));
    return StringToBytes(terminator >= 0 ? text.left(terminator) : text);
}

QByteArray AnsiStringToBytes(const QByteArray &text)
{
    return text;
}

QByteArray BytesToAnsiString(const QByteArray &bytes)
{
    return bytes;
}

} // namespace Tallowin
