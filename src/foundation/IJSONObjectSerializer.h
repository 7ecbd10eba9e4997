// Hook of objects that write and read their JSON content themselves instead of through their
// published properties (the highlighter list of the editors does).
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace Tallowin {

/// The JSON tree of the settings file and of every serialized object; members keep their order.
using TJSONValue = nlohmann::ordered_json;

/// Implemented by objects whose "Value" content the generic serializer leaves to them.
/// Used on the thread that serializes.
class IJSONObjectSerializer
{
public:
    static constexpr std::string_view InterfaceId = "{C5B0E0B6-7E8E-4E52-9A60-9F0B5D4D2E11}";

    virtual ~IJSONObjectSerializer() = default;

    /// The content object written as the object's "Value".
    virtual TJSONValue ToJSON() const = 0;
    /// Fills the object from its content object.
    virtual void FromJSON(const TJSONValue &content) = 0;
};

} // namespace Tallowin
