/*
 * Makes identifiers and QString convertible inside variants; call_once keeps repeated or
 * concurrent calls from registering the two converters twice.
 */
#include "foundation/TIdentString.h"

#include <mutex>

namespace Tallowin {

void RegisterIdentStringType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<TIdentString, QString>([](const TIdentString &value) { return value.Value; });
        QMetaType::registerConverter<QString, TIdentString>([](const QString &value) { return TIdentString(value); });
    });
}

} // namespace Tallowin
