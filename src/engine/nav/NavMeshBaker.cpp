/*
 * Gathers scene geometry as world-space triangles and turns it into the bytes of a navigation mesh
 * asset. CollectScene fills a NavMeshInput with marked meshes and with boxes for colliders; Bake
 * runs that through Recast, from voxel grid to regions, outlines and polygons, and has Detour pack
 * the result. Triangles flagged as not walkable still take part, because they block the space they
 * fill. NavMesh::Load reads these bytes, so a change to the header must be made in both places.
 */
#include "engine/nav/NavMeshBaker.h"

#include "engine/nav/NavMesh.h"
#include "engine/nav/WalkableMesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace engine
{

namespace
{
// Owns what the Recast stages allocate, so Bake can return at any failed step; the free functions
// accept null for stages not reached.
struct RecastParts
{
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* polys = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastParts()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
    }
};

// Set on polygons to walk on. A Detour query filter passes only polygons that share a flag with
// it, so one left at 0 stays out of paths.
constexpr unsigned short WALK_FLAG = 1;

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutF32(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
} // namespace

void NavMeshInput::AddBox(const Matrix4x4& m, bool isWalkable)
{
    const int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the corner of a cube with side 1: 1 for x, 2 for y, 4 for z. Corner
        // 6 is (-0.5, 0.5, 0.5), and the top has corners 2, 3, 6 and 7. The scale in m is thus the
        // full size of the box.
        Vector4 p((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
        vertices.push_back(Vector3(m * p));
    }
    // Faces wound so that, seen from outside, Recast finds the top facing up.
    static const int FACES[12][3] = {{2, 7, 3}, {2, 6, 7}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                     {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : FACES)
    {
        indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
        walkable.push_back(isWalkable ? 1 : 0);
    }
}

void NavMeshInput::AddMesh(const Mesh& mesh, const Matrix4x4& meshToWorld, bool isWalkable)
{
    const int base = static_cast<int>(vertices.size());
    for (const Vector3& v : mesh.vertices)
        vertices.push_back(Vector3(meshToWorld * Vector4(v, 1.0f)));
    // One or two leftover indices at the end are ignored. All vertices were added above, so base
    // plus a mesh index stays right even when triangles are skipped.
    for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3)
    {
        if (!mesh.IsValidTriangle(t))
            continue;
        int a = base + mesh.triangles[t], b = base + mesh.triangles[t + 1], c = base + mesh.triangles[t + 2];
        // Ground faces up whatever the mesh's winding, so that the slope test reads it as ground.
        Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        // Swapping two corners turns the normal round. It is measured in world space, so a
        // mirrored object is handled too; obstacles are left alone, since Bake clears their area
        // anyway.
        if (isWalkable && n.y < 0.0f)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
        walkable.push_back(isWalkable ? 1 : 0);
    }
}

NavMeshInput NavMeshBaker::CollectScene(World& world)
{
    NavMeshInput input;
    std::vector<SceneObject*> stack(world.Roots().begin(), world.Roots().end());
    while (!stack.empty())
    {
        SceneObject* o = stack.back();
        stack.pop_back();
        // The children are not pushed either, so an inactive object takes its whole subtree out.
        if (!o->activeInHierarchy())
            continue;
        for (Transform* child : o->GetTransform()->Children())
            stack.push_back(child->GetSceneObject());
        if (auto* marker = o->GetComponent<WalkableMesh>(); marker && marker->IsActiveAndEnabled())
            if (auto* filter = o->GetComponent<MeshFilter>(); filter && filter->sharedMesh())
                input.AddMesh(*filter->sharedMesh(), o->GetTransform()->LocalToWorldMatrix(),
                              marker->walkable);
        for (Collider* c : o->GetComponents<Collider>())
        {
            if (!c->IsActiveAndEnabled() || c->isTrigger || c->IsController())
                continue;
            if (!c->walkable && c->AttachedBody())
                continue; // moving things are not scenery
            Vector3 size;
            // Spheres and capsules count as the box around them, in the collider's local space. A
            // capsule's long axis gets its height, but at least the diameter: radius 0.5, height 2
            // and direction 1 give (1, 2, 1).
            if (auto* box = dynamic_cast<BoxCollider*>(c))
                size = box->size;
            else if (auto* sphere = dynamic_cast<SphereCollider*>(c))
                size = Vector3(2.0f * sphere->radius);
            else if (auto* capsule = dynamic_cast<CapsuleCollider*>(c))
            {
                size = Vector3(2.0f * capsule->radius);
                size[std::clamp(static_cast<int>(capsule->direction), 0, 2)] =
                    std::max(capsule->height, 2.0f * capsule->radius);
            }
            else
                continue;
            // Read right to left: the unit cube is scaled to size, moved to the collider's centre,
            // then taken into the world by the object's transform.
            input.AddBox(c->GetTransform()->LocalToWorldMatrix() *
                             Mat4::TRS(c->center, Quaternion(1, 0, 0, 0), size),
                         c->walkable);
        }
    }
    return input;
}

bool NavMeshBaker::Bake(const NavMeshInput& input, const NavAgentSettings& s, std::vector<uint8_t>& bytes,
                        std::string& error)
{
    const int nv = static_cast<int>(input.vertices.size());
    const int nt = static_cast<int>(input.indices.size() / 3);
    if (nt == 0 || input.indices.size() % 3 != 0)
    {
        error = "navigation mesh: no triangles";
        return false;
    }
    // An empty list is allowed and means that slope alone decides what is walkable.
    if (!input.walkable.empty() && input.walkable.size() != size_t(nt))
    {
        error = "navigation mesh: walkable flags do not match the triangles";
        return false;
    }
    for (int index : input.indices)
        if (index < 0 || index >= nv)
        {
            error = "navigation mesh: triangle index out of range";
            return false;
        }
    // Written as negations so that NaN, which fails these comparisons, is refused too.
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentRadius >= 0.0f))
    {
        error = "navigation mesh: cell sizes and agent height must be positive";
        return false;
    }
    std::vector<float> verts(size_t(nv) * 3);
    for (int i = 0; i < nv; ++i)
    {
        const Vector3& v = input.vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        {
            error = "navigation mesh: vertex is not a finite number";
            return false;
        }
        verts[i * 3] = v.x, verts[i * 3 + 1] = v.y, verts[i * 3 + 2] = v.z;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Lengths become whole cells, with headroom and radius rounded up and climb rounded down. For
    // cells 0.5 wide and 0.25 high, a height of 1.8 gives 8, a climb of 0.4 gives 1 and a radius
    // of 0.6 gives 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Both areas count cells, so they grow with the cell size: 64 cells of side 0.5 cover 16
    // square units. Isolated regions below the first are dropped; those below the second are
    // merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in 64 bits so that it cannot overflow. A grid of 4000 by 4000 just
    // passes; an area thinner than half a cell rounds to 0 cells and is refused here.
    if (cfg.width <= 0 || cfg.height <= 0 || int64_t(cfg.width) * cfg.height > 16'000'000)
    {
        error = "navigation mesh: the area is too large for the cell size";
        return false;
    }

    // Ground triangles flat enough to stand on are walkable; obstacles only occupy space.
    std::vector<unsigned char> areas(size_t(nt), RC_NULL_AREA);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, input.indices.data(), nt,
                            areas.data());
    // Must come after the slope marking, which would otherwise set flat obstacle triangles
    // walkable again.
    if (!input.walkable.empty())
        for (int i = 0; i < nt; ++i)
            if (!input.walkable[i])
                areas[i] = RC_NULL_AREA;

    RecastParts r;
    r.solid = rcAllocHeightfield();
    if (!r.solid ||
        !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) ||
        !rcRasterizeTriangles(&ctx, verts.data(), nv, input.indices.data(), areas.data(), nt, *r.solid,
                              cfg.walkableClimb))
    {
        error = "navigation mesh: rasterizing failed";
        return false;
    }
    // The filters work on voxel spans before the compact form is built from the walkable ones. Low
    // steps are made walkable first, so the ledge and headroom tests that follow can still rule
    // them out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);
    r.compact = rcAllocCompactHeightfield();
    // The walkable area shrinks by the agent's radius before regions are formed, so paths keep the
    // agent's centre clear of walls and edges. The 0 is the border size: everything is one tile,
    // with no neighbours to overlap.
    if (!r.compact ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.compact) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.compact) ||
        !rcBuildDistanceField(&ctx, *r.compact) ||
        !rcBuildRegions(&ctx, *r.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    {
        error = "navigation mesh: building regions failed";
        return false;
    }
    r.contours = rcAllocContourSet();
    r.polys = rcAllocPolyMesh();
    r.detail = rcAllocPolyMeshDetail();
    if (!r.contours || !r.polys || !r.detail ||
        !rcBuildContours(&ctx, *r.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours) ||
        !rcBuildPolyMesh(&ctx, *r.contours, cfg.maxVertsPerPoly, *r.polys) ||
        !rcBuildPolyMeshDetail(&ctx, *r.polys, *r.compact, cfg.detailSampleDist, cfg.detailSampleMaxError,
                               *r.detail))
    {
        error = "navigation mesh: building polygons failed";
        return false;
    }
    if (r.polys->npolys == 0)
    {
        error = "navigation mesh: nothing walkable";
        return false;
    }
    // Detour stores vertex indices in 16 bits, so a bigger mesh could not be addressed.
    if (r.polys->nverts >= 0xffff)
    {
        error = "navigation mesh: too many vertices for one tile; use a larger cell size";
        return false;
    }
    for (int i = 0; i < r.polys->npolys; ++i)
        r.polys->flags[i] = r.polys->areas[i] == RC_WALKABLE_AREA ? WALK_FLAG : 0;

    dtNavMeshCreateParams p{};
    p.verts = r.polys->verts;
    p.vertCount = r.polys->nverts;
    p.polys = r.polys->polys;
    p.polyAreas = r.polys->areas;
    p.polyFlags = r.polys->flags;
    p.polyCount = r.polys->npolys;
    p.nvp = r.polys->nvp;
    p.detailMeshes = r.detail->meshes;
    p.detailVerts = r.detail->verts;
    p.detailVertsCount = r.detail->nverts;
    p.detailTris = r.detail->tris;
    p.detailTriCount = r.detail->ntris;
    // Agent sizes go in as world units here, not as the cell counts in cfg. Polygon vertices are
    // still in cells; cs, ch and bmin let Detour place them in the world.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.maxClimb;
    rcVcopy(p.bmin, r.polys->bmin);
    rcVcopy(p.bmax, r.polys->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize))
    {
        error = "navigation mesh: creating the Detour data failed";
        return false;
    }
    // The output is touched only now, so a failed bake leaves the caller's old bytes in place.
    bytes.clear();
    bytes.insert(bytes.end(), NavMesh::MAGIC, NavMesh::MAGIC + 4);
    PutU32(bytes, NavMesh::VERSION);
    PutF32(bytes, s.agentRadius);
    PutF32(bytes, s.agentHeight);
    PutF32(bytes, s.maxClimb);
    PutU32(bytes, static_cast<uint32_t>(dataSize));
    bytes.insert(bytes.end(), data, data + dataSize);
    dtFree(data);
    return true;
}

} // namespace engine
