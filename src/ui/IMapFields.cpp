/*
 * Looks up the field mapping service in the registry at each call.
 */
#include "ui/IMapFields.h"

#include "foundation/TServices.h"

namespace Tallowin {

std::shared_ptr<IMapFields> MapFieldsService()
{
    return GetRequiredService<IMapFields>();
}

} // namespace Tallowin
