/*
 * Turns a mesh into a flat byte array and back. Write decides which per-vertex arrays are present,
 * records them as flags in the header and appends the data in a fixed order; Read takes it back in
 * the same order, so a change to one needs the same change in the other. Read compares the total
 * size with the header before it touches the data, which its unchecked Reader relies on, and then
 * tests indices, bones and sub-meshes as they arrive.
 */
#include "engine/render/MeshFile.h"

#include "engine/core/Error.h"

#include <cstring>

namespace engine
{

namespace
{

// Layout: "TMSH", version, vertex count, index count, sub-mesh count, bind-pose count, flags; then
// positions, the arrays the flags name (each one entry per vertex), indices, sub-meshes (start,
// count), bind poses (16 floats, column-major).
constexpr char MAGIC[4] = {'T', 'M', 'S', 'H'};
// One bit per optional array. A new one also needs its bit in KNOWN_FLAGS, its size in Read's
// perVertex sum, and matching code in both Write and Read.
enum : uint32_t
{
    HAS_NORMALS = 1,
    HAS_TANGENTS = 2,
    HAS_COLORS = 4,
    HAS_UV = 8,
    HAS_UV2 = 16,
    HAS_WEIGHTS = 32,
};
constexpr uint32_t KNOWN_FLAGS = 63;
// Bone indices are stored in 16 bits; a skin is far below that (the shader takes fewer still).
constexpr uint32_t MAX_BONES = 0xFFFF;

// Appends numbers lowest byte first by shifting, so the result does not depend on the host's byte
// order: 0x01020304 becomes 04 03 02 01. Floats go out as their bit pattern, without rounding.
struct Writer
{
    std::vector<uint8_t> out;
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    void F32(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
};

// Does no range checks: the caller must have made sure that enough bytes remain. It holds a
// reference, so the byte vector must outlive it.
struct Reader
{
    const std::vector<uint8_t>& in;
    size_t at = 0;
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(in[at + size_t(i)]) << (8 * i);
        at += 4;
        return v;
    }
    uint16_t U16()
    {
        const uint16_t v = uint16_t(in[at] | (in[at + 1] << 8));
        at += 2;
        return v;
    }
    float F32()
    {
        const uint32_t v = U32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

bool Sized(size_t n, size_t vertices)
{
    return n == vertices;
}

} // namespace

std::vector<uint8_t> MeshFile::Write(const Mesh& mesh)
{
    const size_t n = mesh.vertices.size();
    uint32_t flags = 0;
    // An array whose length differs from the vertex count is left out of the file without an
    // error. The empty test matters for a mesh with no vertices, where 0 equals 0 and would set
    // the flag.
    if (!mesh.normals.empty() && Sized(mesh.normals.size(), n))
        flags |= HAS_NORMALS;
    if (!mesh.tangents.empty() && Sized(mesh.tangents.size(), n))
        flags |= HAS_TANGENTS;
    if (!mesh.colors.empty() && Sized(mesh.colors.size(), n))
        flags |= HAS_COLORS;
    if (!mesh.uv.empty() && Sized(mesh.uv.size(), n))
        flags |= HAS_UV;
    if (!mesh.uv2.empty() && Sized(mesh.uv2.size(), n))
        flags |= HAS_UV2;
    if (!mesh.boneWeights.empty() && Sized(mesh.boneWeights.size(), n))
        flags |= HAS_WEIGHTS;
    Writer w;
    w.out.insert(w.out.end(), MAGIC, MAGIC + 4);
    w.U32(VERSION);
    w.U32(uint32_t(n));
    w.U32(uint32_t(mesh.triangles.size()));
    w.U32(uint32_t(mesh.subMeshes.size()));
    w.U32(uint32_t(mesh.bindposes.size()));
    w.U32(flags);
    // Just an estimate to avoid regrowth. With all arrays present a vertex takes 12 + 12 + 16 + 16
    // + 8 + 8 + 24 = 96 bytes, so 100 covers it.
    w.out.reserve(w.out.size() + n * 100 + mesh.triangles.size() * 4);
    for (const Vector3& p : mesh.vertices)
        w.F32(p.x), w.F32(p.y), w.F32(p.z);
    if (flags & HAS_NORMALS)
        for (const Vector3& v : mesh.normals)
            w.F32(v.x), w.F32(v.y), w.F32(v.z);
    if (flags & HAS_TANGENTS)
        for (const Vector4& v : mesh.tangents)
            w.F32(v.x), w.F32(v.y), w.F32(v.z), w.F32(v.w);
    if (flags & HAS_COLORS)
        for (const Color& c : mesh.colors)
            w.F32(c.r), w.F32(c.g), w.F32(c.b), w.F32(c.a);
    if (flags & HAS_UV)
        for (const Vector2& v : mesh.uv)
            w.F32(v.x), w.F32(v.y);
    if (flags & HAS_UV2)
        for (const Vector2& v : mesh.uv2)
            w.F32(v.x), w.F32(v.y);
    if (flags & HAS_WEIGHTS)
        for (const BoneWeight& b : mesh.boneWeights)
        {
            // Negative bone indices are stored as 0, since the 16-bit field has no sign.
            for (int i : b.boneIndex)
                w.U16(uint16_t(std::max(0, i)));
            for (float f : b.weight)
                w.F32(f);
        }
    for (int i : mesh.triangles)
        w.U32(uint32_t(i));
    for (const SubMesh& s : mesh.subMeshes)
        w.U32(uint32_t(s.indexStart)), w.U32(uint32_t(s.indexCount));
    for (const Matrix4x4& m : mesh.bindposes)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                w.F32(m[c][r]);
    // A member of a local object is not moved implicitly on return, so without std::move the whole
    // buffer would be copied.
    return std::move(w.out);
}

std::unique_ptr<Mesh> MeshFile::Read(const std::vector<uint8_t>& bytes, const std::string& source)
{
    constexpr size_t HEADER = 4 + 6 * 4;
    if (bytes.size() < HEADER || std::memcmp(bytes.data(), MAGIC, 4) != 0)
        throw Error("{}: not a mesh file", source);
    Reader r{bytes, 4};
    const uint32_t version = r.U32();
    if (version != VERSION)
        throw Error("{}: mesh file version {} (this player reads {})", source, version, VERSION);
    // Held in 64 bits so that the size sum below is computed in 64 bits. The declarators are
    // evaluated left to right, which must match the header's order.
    const uint64_t n = r.U32(), indexCount = r.U32(), subCount = r.U32(), boneCount = r.U32();
    const uint32_t flags = r.U32();
    if (flags & ~KNOWN_FLAGS)
        throw Error("{}: unknown mesh arrays (flags {})", source, flags);
    if (boneCount > MAX_BONES)
        throw Error("{}: {} bind poses, over the limit of {}", source, boneCount, MAX_BONES);
    // Bytes per vertex, starting with the position's 12. Weights take four 16-bit indices and four
    // floats, 8 + 16 = 24. Normals and uv together give 12 + 12 + 8 = 32.
    uint64_t perVertex = 12;
    perVertex += (flags & HAS_NORMALS) ? 12 : 0;
    perVertex += (flags & HAS_TANGENTS) ? 16 : 0;
    perVertex += (flags & HAS_COLORS) ? 16 : 0;
    perVertex += (flags & HAS_UV) ? 8 : 0;
    perVertex += (flags & HAS_UV2) ? 8 : 0;
    perVertex += (flags & HAS_WEIGHTS) ? 24 : 0;
    // Counts are 32-bit, so these products cannot overflow 64 bits.
    const uint64_t expected = HEADER + n * perVertex + indexCount * 4 + subCount * 8 + boneCount * 64;
    // Rejects both short files and trailing bytes. Four vertices of 32 bytes and 6 indices need 28
    // + 128 + 24 = 180. It must precede the resizes and reads below, which trust the counts.
    if (expected != bytes.size())
        throw Error("{}: the mesh file is {} bytes, its header describes {}", source, bytes.size(), expected);
    if (indexCount % 3 != 0)
        throw Error("{}: {} indices do not make whole triangles", source, indexCount);

    auto mesh = std::make_unique<Mesh>();
    mesh->vertices.resize(n);
    for (Vector3& p : mesh->vertices)
        p.x = r.F32(), p.y = r.F32(), p.z = r.F32();
    if (flags & HAS_NORMALS)
    {
        mesh->normals.resize(n);
        for (Vector3& v : mesh->normals)
            v.x = r.F32(), v.y = r.F32(), v.z = r.F32();
    }
    if (flags & HAS_TANGENTS)
    {
        mesh->tangents.resize(n);
        for (Vector4& v : mesh->tangents)
            v.x = r.F32(), v.y = r.F32(), v.z = r.F32(), v.w = r.F32();
    }
    if (flags & HAS_COLORS)
    {
        mesh->colors.resize(n);
        for (Color& c : mesh->colors)
            c.r = r.F32(), c.g = r.F32(), c.b = r.F32(), c.a = r.F32();
    }
    if (flags & HAS_UV)
    {
        mesh->uv.resize(n);
        for (Vector2& v : mesh->uv)
            v.x = r.F32(), v.y = r.F32();
    }
    if (flags & HAS_UV2)
    {
        mesh->uv2.resize(n);
        for (Vector2& v : mesh->uv2)
            v.x = r.F32(), v.y = r.F32();
    }
    if (flags & HAS_WEIGHTS)
    {
        mesh->boneWeights.resize(n);
        for (BoneWeight& b : mesh->boneWeights)
        {
            // The index is read and stored before the test. With no bind poses there is nothing to
            // compare against, so any bone index is accepted.
            for (int& i : b.boneIndex)
                if ((i = r.U16()) >= int(boneCount) && boneCount > 0)
                    throw Error("{}: a vertex names bone {} of {}", source, i, boneCount);
            for (float& f : b.weight)
                f = r.F32();
        }
    }
    mesh->triangles.resize(indexCount);
    for (int& i : mesh->triangles)
    {
        const uint32_t v = r.U32();
        // Compared while still unsigned. With 4 vertices, 3 is the last index accepted; with none,
        // any index throws.
        if (v >= n)
            throw Error("{}: index {} names a vertex past the {} there are", source, v, n);
        i = int(v);
    }
    mesh->subMeshes.resize(subCount);
    for (SubMesh& s : mesh->subMeshes)
    {
        // 64-bit values keep start + count from wrapping round to a small sum that would pass the
        // test. Empty and overlapping runs are accepted.
        const uint64_t start = r.U32(), count = r.U32();
        if (start + count > indexCount || start % 3 || count % 3)
            throw Error("{}: a sub-mesh runs past the {} indices or splits a triangle", source, indexCount);
        s.indexStart = int(start);
        s.indexCount = int(count);
    }
    mesh->bindposes.resize(boneCount);
    for (Matrix4x4& m : mesh->bindposes)
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                m[c][row] = r.F32();
    // Bounds are not part of the file, so they are derived from the vertices; ones given through
    // SetBounds before writing do not come back.
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace engine
