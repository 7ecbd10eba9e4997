/*
 * Lets a QUuid travel inside a QVariant and supplies the text and ordering rules that go with it.
 * ToGuid, Cast and Compare each ask IsGuid first, then unwrap the QUuid, take another path or
 * throw. ToText feeds the conversions and ToBytes the comparison. The one thing kept between calls
 * is the compiled pattern in ToGuid.
 */
#include "TGUIDVariantType.h"

#include <QRegularExpression>

#include <cstring>

namespace Tallowin {

QVariant TGUIDVariantType::Create(const QUuid &guid)
{
    return QVariant::fromValue(guid);
}

bool TGUIDVariantType::IsGuid(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QUuid>();
}

QUuid TGUIDVariantType::ToGuid(const QVariant &value)
{
    if (IsGuid(value))
        return value.value<QUuid>();
    const QString text = value.toString();
    static const QRegularExpression braced(
        QStringLiteral("^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    // The pattern is tested first because QUuid::fromString also takes text without braces and
    // answers bad text with a null GUID instead of an error.
    if (!braced.match(text).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    return QUuid::fromString(text);
}

QVariant TGUIDVariantType::Cast(const QVariant &value, QMetaType target)
{
    if (!IsGuid(value)) {
        // convert changes the variant in place, so it works on a copy.
        QVariant result = value;
        if (!result.convert(target))
            throw EVariantError(QStringLiteral("Invalid variant type conversion"));
        return result;
    }
    if (target == QMetaType::fromType<QUuid>())
        return value;
    QVariant result(ToText(value.value<QUuid>()));
    if (target == QMetaType::fromType<QString>())
        return result;
    if (!result.convert(target))
        throw EVariantError(QStringLiteral("Invalid variant type conversion"));
    return result;
}

int TGUIDVariantType::Compare(const QVariant &left, const QVariant &right)
{
    if (!IsGuid(left) || !IsGuid(right))
        throw EVariantError(QStringLiteral("Invalid variant operation"));
    const QByteArray a = ToBytes(left.value<QUuid>());
    const QByteArray b = ToBytes(right.value<QUuid>());
    // Low bytes come first, so this is not numeric order: a first group of 00000100 is stored as
    // 00 01 00 00 and sorts before 00000001, stored as 01 00 00 00.
    const int order = std::memcmp(a.constData(), b.constData(), 16);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QString TGUIDVariantType::ToText(const QUuid &guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

QByteArray TGUIDVariantType::ToBytes(const QUuid &guid)
{
    QByteArray bytes(16, '\0');
    auto *out = reinterpret_cast<unsigned char *>(bytes.data());
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(guid.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) {
        out[4 + i] = static_cast<unsigned char>(guid.data2 >> (8 * i));
        out[6 + i] = static_cast<unsigned char>(guid.data3 >> (8 * i));
    }
    std::memcpy(out + 8, guid.data4, 8);
    return bytes;
}

} // namespace Tallowin
