// The main window's text-editing popup menu as a required service of the product's views.
#pragma once

#include "foundation/TServices.h"

#include <memory>
#include <string_view>

namespace Tallowin {

/// Opens the main window's text-editing popup menu at the mouse position, acting on the focused
/// text control. Implemented by the main window's panel; main thread.
class ITallowinTextPopup
{
public:
    static constexpr std::string_view InterfaceId = "{0E6B7C2A-54D1-4F3B-9A8E-2C71D5B94F06}";

    virtual ~ITallowinTextPopup() = default;
    virtual void PopupAtCursor() = 0;
};

/// The registered text popup; raises the registry's "Service factory not found for ..." when
/// none is registered.
inline std::shared_ptr<ITallowinTextPopup> TallowinTextPopup()
{
    return GetRequiredService<ITallowinTextPopup>();
}

} // namespace Tallowin
