/*
 * Writes GUIDs as blobs or texts according to the settings and reads them back. All text reading
 * ends in TryStringToGUID, which accepts one braced form; callers that allow the bare form add the
 * braces first. Stored cells that do not parse give the zero GUID, while parameter texts that do
 * not parse raise.
 */
#include "values/StoredGuids.h"

#include "foundation/ECustomException.h"
#include "values/ByteForms.h"
#include "values/SQLLiterals.h"

namespace Tallowin {

namespace {

// Reads count hexadecimal digits starting at from; false when one is not a digit.
bool ReadHex(const QString &text, qsizetype from, int count, quint64 &value)
{
    // The caller must have checked that the digits lie inside the text. Each digit shifts the
    // earlier ones up by four bits: "1F" goes from 1 to 31.
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = TryHexDigitValue(text[from + i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return true;
}

} // namespace

// QUuid writes lower-case digits, hence the conversion.
QString GUIDToString(const QUuid &guid, bool withBraces)
{
    return guid.toString(withBraces ? QUuid::WithBraces : QUuid::WithoutBraces).toUpper();
}

bool TryStringToGUID(const QString &text, QUuid &guid)
{
    // The length is tested first, which makes the fixed indexes here and below valid.
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return false;
    quint64 data1 = 0;
    quint64 data2 = 0;
    quint64 data3 = 0;
    if (!ReadHex(text, 1, 8, data1) || !ReadHex(text, 10, 4, data2) || !ReadHex(text, 15, 4, data3))
        return false;
    QUuid result;
    result.data1 = static_cast<quint32>(data1);
    result.data2 = static_cast<quint16>(data2);
    result.data3 = static_cast<quint16>(data3);
    // Start of each digit pair in the last two groups; the step from 22 to 25 skips the hyphen at
    // 24.
    static constexpr qsizetype byteStarts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        quint64 byte = 0;
        if (!ReadHex(text, byteStarts[i], 2, byte))
            return false;
        result.data4[i] = static_cast<uchar>(byte);
    }
    // Assigned once every group has been read, so a failure halfway leaves the caller's value
    // alone.
    guid = result;
    return true;
}

QUuid StringToGUID(const QString &text)
{
    QUuid guid;
    if (!TryStringToGUID(text, guid))
        throw ECustomException(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    return guid;
}

QVariant GUIDToStoredValue(const QUuid &guid, const TSQLiteStorageSettings &settings)
{
    switch (settings.GuidType) {
    case TGuidType::gtBlob:
        return GUIDToBytes(guid);
    case TGuidType::gtText:
        return GUIDToString(guid, false);
    case TGuidType::gtTextWithBraces:
        return GUIDToString(guid, true);
    }
    return GUIDToBytes(guid);
}

QUuid StoredValueToGUID(const QVariant &stored)
{
    switch (StorageClassOf(stored)) {
    case TSQLiteStorageClass::scBlob:
        return BytesToGUID(stored.toByteArray());
    case TSQLiteStorageClass::scText: {
        QString text = stored.toString();
        // The text is not trimmed, unlike in ParamValueToGUID, so surrounding spaces lead to the
        // zero GUID.
        if (text.size() == 36)
            text = u'{' + text + u'}';
        QUuid guid;
        return TryStringToGUID(text, guid) ? guid : QUuid();
    }
    default:
        return QUuid();
    }
}

QUuid GUIDParamValueToGUID(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return BytesToGUID(value.toByteArray());
    // No braces are added here: a bare 36-character text raises, though ParamValueToGUID accepts
    // it.
    return StringToGUID(value.toString());
}

QUuid ParamValueToGUID(const QVariant &value)
{
    if (value.typeId() == QMetaType::QUuid)
        return value.toUuid();
    if (value.typeId() == QMetaType::QByteArray)
        return GUIDParamValueToGUID(value);
    const QString text = value.toString().trimmed();
    if (text.size() == 36)
        return StringToGUID(u'{' + text + u'}');
    // An empty text, which a null value gives, fails the length test and raises.
    return StringToGUID(text);
}

} // namespace Tallowin
