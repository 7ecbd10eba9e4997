// The main window's text-editing popup menu, offered to the code memos of dialogs that have no
// menu of their own.
#pragma once

#include <string_view>

namespace Tallowin {

/// Opens the text-editing popup menu at the mouse cursor; it acts on the focused text control.
/// Implemented by the main window; an optional lookup. Main thread.
class IQeltTextPopup
{
public:
    static constexpr std::string_view InterfaceId = "{5B0E8D2C-3F41-4A7E-9C15-6E2D9A8B7F30}";

    virtual ~IQeltTextPopup() = default;

    virtual void Popup() = 0;
};

} // namespace Tallowin
