// Blob literals and hexadecimal text: the conversions ATTACH needs for its key and the dataset
// layer offers with its other SQL literals. Header-only, pure functions, usable from any thread.
#pragma once

#include "foundation/ECustomException.h"

#include <QByteArray>
#include <QString>

namespace Tallowin {

/// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; -1 for any other character.
inline int TryHexDigitValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

/// 0-15 for "0"-"9", "A"-"F" and "a"-"f"; ECustomException "Conversion error hex to string" else.
inline int HexDigitValue(QChar ch)
{
    const int value = TryHexDigitValue(ch);
    if (value < 0)
        throw ECustomException(QStringLiteral("Conversion error hex to string"));
    return value;
}

/// Each pair of hexadecimal digits becomes one byte, the first giving the high four bits.
/// ECustomException "Conversion error hex to string" for an odd length or a non-digit.
inline QByteArray HexToBytes(const QString &text)
{
    if (text.size() % 2 != 0)
        throw ECustomException(QStringLiteral("Conversion error hex to string"));
    QByteArray result(text.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < result.size(); ++i)
        result[i] = static_cast<char>((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
    return result;
}

/// Two upper-case hexadecimal digits per byte, high four bits first; empty for no bytes.
inline QString BytesToHex(const QByteArray &bytes)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    QString result(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<quint8>(bytes[i]);
        result[2 * i] = QChar(digits[byte >> 4]);
        result[2 * i + 1] = QChar(digits[byte & 0x0F]);
    }
    return result;
}

/// True for at least 3 characters starting with x' or X' and ending with '.
inline bool IsBlobLiteral(const QString &text)
{
    return text.size() >= 3 && (text[0] == u'x' || text[0] == u'X') && text[1] == u'\'' && text.back() == u'\'';
}

/// A blob literal's bytes; for a text quoted with ' the UTF-8 bytes between the quotes (a doubled
/// quote inside stays doubled); else the UTF-8 bytes of the whole text.
inline QByteArray SQLLiteralToBytes(const QString &text)
{
    if (IsBlobLiteral(text))
        return HexToBytes(text.mid(2, text.size() - 3));
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'')
        return text.mid(1, text.size() - 2).toUtf8();
    return text.toUtf8();
}

/// Always "x'<hex>'", so no bytes give x''.
inline QString BytesToBlobLiteral(const QByteArray &bytes)
{
    return QStringLiteral("x'") + BytesToHex(bytes) + u'\'';
}

/// "x'<hex>'"; for no bytes the empty quoted string ''.
inline QString BytesToSQLLiteral(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("''");
    return BytesToBlobLiteral(bytes);
}

} // namespace Tallowin
