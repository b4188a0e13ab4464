// A loaded navigation mesh (Detour), shared read-only by the path-search workers.
#pragma once

#include "engine/nav/NavMeshBaker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace engine
{

class NavMesh
{
public:
    // The 4-byte tag and the version at the start of a baked mesh asset.
    static constexpr char MAGIC[4] = {'T', 'N', 'A', 'V'};
    static constexpr uint32_t VERSION = 1;

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Reads a baked mesh asset; null with a reason when the bytes are not a sound mesh.
    static std::shared_ptr<const NavMesh> Load(const std::vector<uint8_t>& bytes, std::string& error);
    static std::shared_ptr<const NavMesh> Load(const uint8_t* bytes, size_t size, std::string& error);

    const dtNavMesh* Native() const { return m_Mesh; }
    float AgentRadius() const { return m_AgentRadius; }
    float AgentHeight() const { return m_AgentHeight; }
    int PolygonCount() const { return m_PolygonCount; }
    const Bounds& GetBounds() const { return m_Bounds; }

private:
    NavMesh() = default;
    dtNavMesh* m_Mesh = nullptr;
    float m_AgentRadius = 0.0f, m_AgentHeight = 0.0f;
    int m_PolygonCount = 0;
    Bounds m_Bounds;
};

} // namespace engine
