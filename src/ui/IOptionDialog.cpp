/*
 * Looks up the option dialog in the service registry at each call.
 */
#include "ui/IOptionDialog.h"

#include "foundation/TServices.h"

namespace Tallowin {

std::shared_ptr<IOptionDialog> OptionDialog()
{
    return GetRequiredService<IOptionDialog>();
}

} // namespace Tallowin
