// Interface of objects that finish a published-property copy themselves.
#pragma once

#include <string_view>

class QObject;

namespace Tallowin {

/// Implemented by objects whose state is not reached by copying their published properties
/// (observable lists copy their items through it). Called by CopyPublishedProperties on the
/// destination, last, on the thread that copies.
class ICopyProperties
{
public:
    static constexpr std::string_view InterfaceId = "{D19524F9-EC10-4C0F-871C-0AE9AE8A1412}";

    virtual ~ICopyProperties() = default;

    /// Copies from source the state that the property copy does not reach.
    virtual void CopyProperties(const QObject &source) = 0;
};

} // namespace Tallowin
