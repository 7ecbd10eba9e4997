// The main window's popup menu of data grids as a required service of the product's views.
#pragma once

#include "foundation/TServices.h"

#include <memory>
#include <string_view>

class QWidget;

namespace Tallowin {

/// Opens the main window's data popup menu (record and cell commands) for a grid at the mouse
/// position. Implemented by the main window; main thread.
class ITallowinDataPopup
{
public:
    static constexpr std::string_view InterfaceId = "{7A4D13E9-8C26-4B5F-A0D7-91E3F6C2B845}";

    virtual ~ITallowinDataPopup() = default;
    virtual void PopupAtCursor(QWidget *grid) = 0;
};

/// The registered data popup; raises the registry's "Service factory not found for ..." when none
/// is registered.
inline std::shared_ptr<ITallowinDataPopup> DataPopup()
{
    return GetRequiredService<ITallowinDataPopup>();
}

} // namespace Tallowin
