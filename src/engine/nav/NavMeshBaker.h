// Builds a navigation mesh from triangles and the agent's size (Recast), as the bytes of a baked
// mesh asset that NavMesh::Load reads; the content packer and the path service both call it.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class Mesh;
class World;

struct NavAgentSettings
{
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    // Highest ledge the agent steps up.
    float maxClimb = 0.4f;
    // Steepest walkable slope, degrees.
    float maxSlope = 45.0f;
    // Voxel size of the build: smaller is finer and slower.
    float cellSize = 0.25f;
    float cellHeight = 0.2f;
};

// World-space triangles; `walkable` per triangle (1: ground to walk on, 0: an obstacle that only
// blocks). An empty `walkable` makes every triangle ground.
struct NavMeshInput
{
    std::vector<Vector3> vertices;
    std::vector<int> indices; // three per triangle
    std::vector<uint8_t> walkable;

    void AddBox(const Matrix4x4& boxToWorld, bool isWalkable); // the unit box -0.5..0.5 mapped
    // The mesh's triangles (those whose indices are valid) placed by `meshToWorld`.
    void AddMesh(const Mesh& mesh, const Matrix4x4& meshToWorld, bool isWalkable);
};

class NavMeshBaker
{
public:
    // The bytes of a baked mesh asset, or false with a reason (bad triangles, nothing walkable,
    // a mesh too large for one tile).
    static bool Bake(const NavMeshInput& input, const NavAgentSettings& settings, std::vector<uint8_t>& bytes,
                     std::string& error);
    // The walkable geometry of the loaded scene: active colliders marked walkable are ground; the
    // other solid colliders without a body are obstacles (spheres and capsules go in as their
    // boxes); meshes of objects with a WalkableMesh are ground or obstacles as it says.
    static NavMeshInput CollectScene(World& world);
};

} // namespace engine
