// What kind of number a variant holds, as the value helpers and filters tell them apart.
#pragma once

#include <QVariant>

namespace Tallowin {

/// A variant holding an integer of any width, signed or not (bool excluded).
inline bool IsIntegerVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

/// A variant holding a single or double.
inline bool IsFloatVariant(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace Tallowin
