/*
 * Turns the bytes of a baked mesh asset into a Detour mesh ready for queries. Load checks the
 * asset header, has CheckTile walk the tile behind it, and only then gives Detour a copy of its
 * own, so the caller's buffer may go as soon as Load returns. An asset that fails a check gives
 * null and a reason. The header layout and byte order must match what NavMeshBaker::Bake writes.
 */
#include "engine/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

namespace engine
{

namespace
{
// Tag at 0, version at 4, agent radius, height and climb at 8, 12 and 16, tile size at 20: 24
// bytes in all, then the tile.
constexpr size_t HEADER_BYTES = 4 + 4 + 4 * 3 + 4;

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float GetF32(const uint8_t* p)
{
    uint32_t v = GetU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Detour trusts its tile data; a mesh asset comes from a bundle, so every count, offset and index
// the queries follow is checked before Detour sees it.
bool CheckTile(const uint8_t* data, size_t size, std::string& error)
{
    if (size < sizeof(dtMeshHeader))
    {
        error = "navigation mesh: tile data too short";
        return false;
    }
    dtMeshHeader h;
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION)
    {
        error = "navigation mesh: not Detour tile data of a known version";
        return false;
    }
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The upper limit of 2^24 keeps int products such as 4 * detailTriCount and vertCount * 3 in
    // range.
    for (int c : counts)
        if (c < 0 || c > (1 << 24))
        {
            error = "navigation mesh: bad counts in the tile header";
            return false;
        }
    // Details are looked up by polygon index, so there must be one for each polygon, and corner
    // indices are 16-bit, which caps the vertices.
    if (h.offMeshConCount != 0 || h.polyCount == 0 || h.detailMeshCount != h.polyCount ||
        h.vertCount > 0xffff)
    {
        error = "navigation mesh: unsupported tile layout";
        return false;
    }
    const size_t headerSize = dtAlign4(sizeof(dtMeshHeader));
    const size_t vertsSize = dtAlign4(sizeof(float) * 3 * h.vertCount);
    const size_t polysSize = dtAlign4(sizeof(dtPoly) * h.polyCount);
    const size_t linksSize = dtAlign4(sizeof(dtLink) * h.maxLinkCount);
    const size_t detailMeshesSize = dtAlign4(sizeof(dtPolyDetail) * h.detailMeshCount);
    const size_t detailVertsSize = dtAlign4(sizeof(float) * 3 * h.detailVertCount);
    const size_t detailTrisSize = dtAlign4(4 * h.detailTriCount);
    const size_t bvSize = dtAlign4(sizeof(dtBVNode) * h.bvNodeCount);
    // The sections lie in this order, each padded to 4 bytes. Since the sum must equal the tile's
    // size exactly, the pointers set below stay inside the buffer, and so do indices checked
    // against the counts.
    if (headerSize + vertsSize + polysSize + linksSize + detailMeshesSize + detailVertsSize + detailTrisSize +
            bvSize !=
        size)
    {
        error = "navigation mesh: tile size does not match its header";
        return false;
    }
    const uint8_t* p = data + headerSize;
    const float* verts = reinterpret_cast<const float*>(p);
    p += vertsSize;
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(p);
    p += polysSize + linksSize;
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(p);
    p += detailMeshesSize + detailVertsSize;
    const uint8_t* tris = p;
    p += detailTrisSize;
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(p);

    for (int i = 0; i < h.vertCount * 3; ++i)
        if (!std::isfinite(verts[i]))
        {
            error = "navigation mesh: vertex is not a finite number";
            return false;
        }
    // The links of a tile are made by Detour when it is added; the polygon data must allow them.
    int links = 0;
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND)
        {
            error = "navigation mesh: bad polygon";
            return false;
        }
        for (int j = 0; j < poly.vertCount; ++j)
        {
            // An edge's neighbour is 0 for none, else a polygon index plus 1, unless DT_EXT_LINK
            // marks a border with another tile. With 10 polygons, 10 means polygon 9 and 11 is
            // refused.
            unsigned short n = poly.neis[j];
            if (poly.verts[j] >= h.vertCount || (!(n & DT_EXT_LINK) && n > h.polyCount))
            {
                error = "navigation mesh: polygon refers outside the tile";
                return false;
            }
            links += n != 0 ? 1 : 0;
        }
        const dtPolyDetail& d = details[i];
        // Widened to size_t because a base near the 32-bit limit plus its count would wrap round
        // and pass.
        if (size_t(d.vertBase) + d.vertCount > size_t(h.detailVertCount) ||
            size_t(d.triBase) + d.triCount > size_t(h.detailTriCount))
        {
            error = "navigation mesh: detail mesh refers outside the tile";
            return false;
        }
        // A detail triangle takes 4 bytes: three indices and a flag byte. Indices count the
        // polygon's own corners first, then its extra vertices, so 4 corners and 2 extras allow 0
        // to 5.
        for (int t = 0; t < d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[(d.triBase + t) * 4 + k] >= poly.vertCount + d.vertCount)
                {
                    error = "navigation mesh: detail triangle refers outside its polygon";
                    return false;
                }
    }
    if (links > h.maxLinkCount)
    {
        error = "navigation mesh: too few links for the polygons";
        return false;
    }
    for (int i = 0; i < h.bvNodeCount; ++i)
    {
        // A leaf holds a polygon index; a negative value says how many nodes to jump ahead when
        // the box is missed. At node 3 of 10, -7 lands just past the end and is allowed, -8 is
        // not. The widening lets even the lowest int be negated.
        int n = nodes[i].i;
        if ((n >= 0 && n >= h.polyCount) || (n < 0 && (-int64_t(n) > h.bvNodeCount - i)))
        {
            error = "navigation mesh: bad search tree";
            return false;
        }
    }
    return true;
}
} // namespace

NavMesh::~NavMesh()
{
    dtFreeNavMesh(m_Mesh);
}

std::shared_ptr<const NavMesh> NavMesh::Load(const std::vector<uint8_t>& bytes, std::string& error)
{
    return Load(bytes.data(), bytes.size(), error);
}

std::shared_ptr<const NavMesh> NavMesh::Load(const uint8_t* bytes, size_t size, std::string& error)
{
    if (size < HEADER_BYTES || std::memcmp(bytes, MAGIC, 4) != 0)
    {
        error = "navigation mesh: not a baked mesh asset";
        return nullptr;
    }
    if (GetU32(bytes + 4) != VERSION)
    {
        error = "navigation mesh: unsupported version " + std::to_string(GetU32(bytes + 4));
        return nullptr;
    }
    const uint32_t dataSize = GetU32(bytes + 20);
    // The subtraction cannot wrap, since the first test made size at least HEADER_BYTES.
    if (dataSize != size - HEADER_BYTES)
    {
        error = "navigation mesh: truncated or oversized data";
        return nullptr;
    }
    const uint8_t* tile = bytes + HEADER_BYTES;
    if (!CheckTile(tile, dataSize, error))
        return nullptr;

    auto mesh = std::shared_ptr<NavMesh>(new NavMesh());
    mesh->m_AgentRadius = GetF32(bytes + 8);
    mesh->m_AgentHeight = GetF32(bytes + 12);
    // Detour keeps (and frees) its own copy of the tile.
    auto* copy = static_cast<unsigned char*>(dtAlloc(dataSize, DT_ALLOC_PERM));
    std::memcpy(copy, tile, dataSize);
    mesh->m_Mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the copy to the Detour mesh, which frees it when ~NavMesh destroys
    // that mesh.
    if (!mesh->m_Mesh ||
        dtStatusFailed(mesh->m_Mesh->init(copy, static_cast<int>(dataSize), DT_TILE_FREE_DATA)))
    {
        if (!mesh->m_Mesh)
            dtFree(copy);
        error = "navigation mesh: Detour refused the data";
        return nullptr;
    }
    dtMeshHeader h;
    std::memcpy(&h, tile, sizeof h);
    mesh->m_PolygonCount = h.polyCount;
    mesh->m_Bounds.SetMinMax({h.bmin[0], h.bmin[1], h.bmin[2]}, {h.bmax[0], h.bmax[1], h.bmax[2]});
    return mesh;
}

} // namespace engine
