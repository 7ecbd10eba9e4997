// What kind of number a variant holds, as the value helpers and filters tell them apart.
#pragma once

#include "foundation/MetaTypeKinds.h"

#include <QVariant>

namespace Tallowin {

/// A variant holding an integer of any width, signed or not (bool excluded).
inline bool IsIntegerVariant(const QVariant &value)
{
    return IsIntegerMetaType(value.typeId()) || IsCharMetaType(value.typeId());
}

/// A variant holding a single or double.
inline bool IsFloatVariant(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace Tallowin
