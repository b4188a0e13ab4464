// An asset holding a file's bytes as they were packed: scripts (".bytes"), texts and data files.
#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class TextAsset : public Object
{
public:
    TextAsset() = default;
    TextAsset(std::string name, std::vector<uint8_t> bytes)
        : Object(std::move(name)), m_Bytes(std::move(bytes))
    {
    }

    std::string text() const { return std::string(m_Bytes.begin(), m_Bytes.end()); }
    const std::vector<uint8_t>& bytes() const { return m_Bytes; }
    const std::string& name() const { return GetName(); }

private:
    std::vector<uint8_t> m_Bytes;
};

} // namespace engine
