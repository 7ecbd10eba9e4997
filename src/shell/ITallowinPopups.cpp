/*
 * Fetches the shared popup menus from the service registry; every call asks GetRequiredService
 * anew, and nothing is kept between calls.
 */
#include "shell/ITallowinPopups.h"

#include "foundation/TServices.h"

namespace Tallowin {

std::shared_ptr<ITallowinTextPopup> TallowinTextPopup()
{
    return GetRequiredService<ITallowinTextPopup>();
}

std::shared_ptr<ITallowinDataPopup> TallowinDataPopup()
{
    return GetRequiredService<ITallowinDataPopup>();
}

std::shared_ptr<ITallowinMainDataPopup> TallowinMainDataPopup()
{
    return GetRequiredService<ITallowinMainDataPopup>();
}

} // namespace Tallowin
