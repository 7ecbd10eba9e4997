// The fuzzers' bytes as the text a user pastes: UTF-8 when it decodes, else each byte a character.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace Tallowin::Fuzz {

inline QString InputText(const std::uint8_t *data, std::size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    return QString::fromUtf8(chars, qsizetype(size));
}

} // namespace Tallowin::Fuzz
