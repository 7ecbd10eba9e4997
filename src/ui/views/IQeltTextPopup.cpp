/*
 * Looks the popup up in the service registry on every call.
 */
#include "ui/views/IQeltTextPopup.h"

#include "foundation/TServices.h"

namespace Tallowin {

std::shared_ptr<IQeltTextPopup> QeltTextPopup()
{
    return GetService<IQeltTextPopup>();
}

} // namespace Tallowin
