/*
 * Takes enumerator names from Qt's meta-object data, so no separate name table needs upkeep.
 */
#include "values/TFieldType.h"

#include <QMetaEnum>

namespace Tallowin {

QString FieldTypeName(TFieldType dataType)
{
    const char *key = QMetaEnum::fromType<TFieldType>().valueToKey(static_cast<int>(dataType));
    return key ? QString::fromLatin1(key) : QString();
}

} // namespace Tallowin
