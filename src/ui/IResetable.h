// Objects whose option editor offers a reset to the defaults.
#pragma once

#include <string_view>

namespace Tallowin {

/// Restores the defaults. Main thread.
class IResetable
{
public:
    static constexpr std::string_view InterfaceId = "{A3B19CCC-6324-4066-AD69-2586659AECA8}";

    virtual ~IResetable() = default;

    virtual void Reset() = 0;
};

} // namespace Tallowin
