// Stable ids for names (shader properties, animation parameters): 32-bit FNV-1a of the UTF-8 bytes,
// read as a signed int. The same name gives the same id in every run and on every machine.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine
{

class StringId
{
public:
    static constexpr uint32_t FNV_OFFSET_BASIS = 2166136261u;
    static constexpr uint32_t FNV_PRIME = 16777619u;

    static constexpr int32_t Hash(std::string_view text)
    {
        uint32_t hash = FNV_OFFSET_BASIS;
        for (char c : text)
        {
            hash ^= static_cast<uint8_t>(c);
            hash *= FNV_PRIME;
        }
        // Two's complement wrap-around, well defined since C++20.
        return static_cast<int32_t>(hash);
    }
};

} // namespace engine
