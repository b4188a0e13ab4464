// The packed form of a mesh in a bundle (`*.mesh`): what the model importer writes and the bundle
// loader reads back. Binary, little-endian, every array sized up front so a reader checks the
// whole file against its header before it builds anything.
#pragma once

#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class MeshFile
{
public:
    static constexpr uint32_t VERSION = 1;

    static std::vector<uint8_t> Write(const Mesh& mesh);
    // Throws engine::Error naming `source` when the bytes are not a whole, consistent mesh file
    // (wrong magic or version, sizes that disagree with the header, an index or bone out of range).
    static std::unique_ptr<Mesh> Read(const std::vector<uint8_t>& bytes, const std::string& source);
};

} // namespace engine
