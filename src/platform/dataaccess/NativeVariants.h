// Reading a field's value from the variant it travels in: the fields hand values over as variants
// of their own type, read here in place; any other variant converts as QVariant does.
#pragma once

#include <QVariant>

namespace Tallowin {

inline qint32 NativeInt32(const QVariant &value)
{
    return value.typeId() == QMetaType::Int ? *static_cast<const int *>(value.constData()) : value.toInt();
}

inline qint64 NativeInt64(const QVariant &value)
{
    return value.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong *>(value.constData())
                                                 : value.toLongLong();
}

inline bool NativeBool(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool ? *static_cast<const bool *>(value.constData()) : value.toBool();
}

inline double NativeDouble(const QVariant &value)
{
    return value.typeId() == QMetaType::Double ? *static_cast<const double *>(value.constData()) : value.toDouble();
}

} // namespace Tallowin
