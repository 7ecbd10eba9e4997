/*
 * Runs the schema model's start-up registrations once per process: std::call_once makes a second
 * caller, even on another thread, wait for the first and then do nothing.
 */
#include "schema/SchemaRegistration.h"

#include "foundation/TIdentString.h"
#include "schema/TIdentifierPropertyComparer.h"
#include "schema/TSQLiteConstraintInfo.h"

#include <memory>
#include <mutex>

namespace Tallowin {

void RegisterSchemaClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterIdentStringType();
        TPropertyComparer::RegisterComparer(std::make_shared<TIdentifierPropertyComparer>());
        qRegisterMetaType<TSQLiteIndexFieldInfo *>();
    });
}

} // namespace Tallowin
