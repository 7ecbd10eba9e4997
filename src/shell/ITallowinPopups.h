// The shared popup menus of the main window that editors and result grids use.
#pragma once

#include <memory>
#include <string_view>

class QMenu;

namespace Tallowin {

/// The text popup menu of the product's editors. Main thread.
class ITallowinTextPopup
{
public:
    static constexpr std::string_view InterfaceId = "{A4F1C7D2-5B86-4E09-9C3A-71E2B8D05F14}";

    virtual ~ITallowinTextPopup() = default;
    virtual void PopupAtCursor() = 0;
};

/// The data popup menu of result grids. Main thread.
class ITallowinDataPopup
{
public:
    static constexpr std::string_view InterfaceId = "{0E8B3A61-C9D4-4F72-A15E-6B29D4C8E703}";

    virtual ~ITallowinDataPopup() = default;
    virtual void PopupAtCursor() = 0;
    virtual QMenu *GetPopupMenu() = 0;
};

/// The data popup menu of the Data tab's main grid. Main thread.
class ITallowinMainDataPopup
{
public:
    static constexpr std::string_view InterfaceId = "{F27D5E93-8A1B-4C6D-B304-9E5C17A2D8B6}";

    virtual ~ITallowinMainDataPopup() = default;
    virtual void PopupAtCursor() = 0;
    virtual QMenu *GetPopupMenu() = 0;
};

/// The services of the live main window; each raises "Service factory not found for " + the
/// interface's identifier when there is none.
std::shared_ptr<ITallowinTextPopup> TallowinTextPopup();
std::shared_ptr<ITallowinDataPopup> TallowinDataPopup();
std::shared_ptr<ITallowinMainDataPopup> TallowinMainDataPopup();

} // namespace Tallowin
