// Which built-in meta types hold integers, as conversions and property kinds tell them apart.
#pragma once

#include <QMetaType>

namespace Tallowin {

/// An integer of short width or wider, signed or not (bool and the char types excluded).
constexpr bool IsIntegerMetaType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

/// A char-sized integer: char, signed char or unsigned char.
constexpr bool IsCharMetaType(int typeId)
{
    return typeId == QMetaType::Char || typeId == QMetaType::SChar || typeId == QMetaType::UChar;
}

} // namespace Tallowin
