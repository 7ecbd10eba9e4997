// The shared popup menu of text editors, served by the main window.
#pragma once

#include <memory>
#include <string_view>

namespace Tallowin {

/// Shows the text popup menu at the mouse position. Main thread.
class IQeltTextPopup
{
public:
    static constexpr std::string_view InterfaceId = "{6C1D9E0B-2F47-4A3E-8B51-0D7E2A94C3F6}";

    virtual ~IQeltTextPopup() = default;
    virtual void PopupAtCursor() = 0;
};

/// The registered text popup; null when there is none (never raises).
std::shared_ptr<IQeltTextPopup> QeltTextPopup();

} // namespace Tallowin
