// GUIDs carried in variants: creation, conversion to and from text, and comparison in
// GUID memory order.
#pragma once

#include "foundation/ECustomException.h"

#include <QByteArray>
#include <QMetaType>
#include <QUuid>
#include <QVariant>

namespace Tallowin {

/// Raised when an operation does not apply to the variants given.
class EVariantError : public ECustomException
{
public:
    using ECustomException::ECustomException;
};

/// The GUID kind of variant: a QVariant holding a QUuid, with the conversions and the ordering
/// the rest of the system expects. Class operations only; thread-safe.
class TGUIDVariantType
{
public:
    TGUIDVariantType() = delete;

    static QVariant Create(const QUuid &guid);
    static bool IsGuid(const QVariant &value);

    /// The GUID of a GUID variant; any other variant is taken as text, which must be a braced
    /// GUID ("{8-4-4-4-12 hex digits}"), else EConvertError.
    static QUuid ToGuid(const QVariant &value);

    /// A GUID variant converted to target: the braced upper-case text for text, that text
    /// converted on for other types (EVariantError when it cannot be). Other variants convert
    /// the ordinary way.
    static QVariant Cast(const QVariant &value, QMetaType target);

    /// Both must be GUID variants (else EVariantError): -1, 0 or 1 by the 16 bytes in memory order.
    static int Compare(const QVariant &left, const QVariant &right);

    /// The braced upper-case text of a GUID.
    static QString ToText(const QUuid &guid);

    /// The 16 bytes in GUID memory order (the first three groups little-endian).
    static QByteArray ToBytes(const QUuid &guid);
};

} // namespace Tallowin
