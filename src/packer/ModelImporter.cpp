/*
 * Turns one glTF or GLB model of a bundle folder into the assets the engine loads: meshes,
 * materials, pictures, clips with their controller, and a prefab of the node tree.
 * ModelImporter::Import builds a one-use Import object, and its Run does the work and gathers the
 * results in m_Result. Node names and paths must be settled before Clips builds track paths from
 * them, and the clips must exist before NodeJson decides whether a node gets a state machine.
 * NodeJson walks the tree and asks for meshes, materials and, through these, textures when first
 * needed; caches keyed by model index return the same asset name afterwards. Bad input throws
 * engine::Error, so a partial result is not returned.
 */
#include "packer/ModelImporter.h"

#include "engine/anim/AnimationClip.h"
#include "engine/core/Error.h"
#include "engine/core/Math.h"
#include "engine/core/StringUtil.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"

#include <nlohmann/json.hpp>

#include <stb_image.h>

#include <fstream> // the library's writer, compiled in though never called

// The model library is a single header; this file holds its implementation. It reads through the
// callbacks below (no file system access of its own: every read comes from the bundle folder the
// packer has already confined), decodes nothing (images go into the bundle as they are) and never
// writes.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_JSON
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wfloat-equal"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#pragma GCC diagnostic ignored "-Wpragmas"
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Tessary
{

namespace
{

using engine::Error;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using json = nlohmann::json;

// Folder and file name of a "/" path.
std::string FolderOf(const std::string& path)
{
    // The slash stays on the result so that a URI can be appended directly: "models/hero.glb"
    // gives "models/", while "hero.glb" gives an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Without a slash, npos + 1 wraps to 0 and the whole path is the leaf. The last dot alone cuts the
// name, so "models/hero.v2.glb" gives "hero.v2"; a leaf whose last dot is its first character,
// such as ".glb", is kept whole.
std::string StemOf(const std::string& path)
{
    std::string leaf = path.substr(path.find_last_of('/') + 1);
    const size_t dot = leaf.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? leaf : leaf.substr(0, dot);
}

// A URI of the model resolved against its folder inside the bundle folder: percent escapes
// decoded, "." and ".." applied; empty when it leaves the folder (such a file is never read).
std::string ResolveInFolder(const std::string& folder, const std::string& uri)
{
    // Escapes are decoded before the checks below, so these see the real characters: "%2Fa.png"
    // becomes "/a.png" and is refused as an absolute path.
    std::string decoded;
    for (size_t i = 0; i < uri.size(); ++i)
    {
        // An escape needs two hex digits after the percent sign; otherwise the sign is copied as
        // it stands, as in "50%.png". Testing the digits first also keeps std::stoi from throwing.
        // The casts matter because std::isxdigit is undefined for a negative char.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2])))
        {
            decoded += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            decoded += uri[i];
    }
    // An absolute path, a backslash, a colon (a scheme or a drive letter) or a NUL byte refuses
    // the whole URI with an empty result.
    if (decoded.empty() || decoded.front() == '/' || decoded.find('\\') != std::string::npos ||
        decoded.find(':') != std::string::npos || decoded.find('\0') != std::string::npos)
        return {};
    // The kept parts work as a stack. With the folder "models/", "../tex/a.png" pushes "models",
    // pops it and ends as "tex/a.png"; "../../a.png" finds the stack empty at its second ".." and
    // is refused.
    std::vector<std::string> parts;
    for (const std::string& p : engine::StringUtil::Split(folder + decoded, '/'))
    {
        if (p.empty() || p == ".")
            continue;
        if (p == "..")
        {
            if (parts.empty())
                return {};
            parts.pop_back();
            continue;
        }
        parts.push_back(p);
    }
    // Joined without a leading slash, because the callers look the result up as a key of the
    // folder's file map.
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

// What the loader's callbacks receive through their void* argument: the files they may read and
// the set that records which ones they did. It owns neither, and lives on the stack of Load while
// the loader runs.
struct FsContext
{
    const ModelImporter::Files* folder;
    std::set<std::string>* consumed;
};

// The library has already put the base folder in front of the URI, so the path is resolved against
// an empty folder here. A path that resolves to nothing counts as a missing file.
bool FileExists(const std::string& path, void* user)
{
    auto* ctx = static_cast<FsContext*>(user);
    const std::string inside = ResolveInFolder("", path);
    return !inside.empty() && ctx->folder->count(inside) > 0;
}

// Returned unchanged: the paths are keys of a map in memory, so there is no home folder or
// variable to expand.
std::string ExpandFilePath(const std::string& path, void*)
{
    return path;
}

// Copies the file's bytes out of the map, so the loader has its own buffer and the folder's files
// stay as they are.
bool ReadWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user)
{
    auto* ctx = static_cast<FsContext*>(user);
    const std::string inside = ResolveInFolder("", path);
    // A refused path is treated like one that was not found, so both end in the same message
    // below.
    auto it = inside.empty() ? ctx->folder->end() : ctx->folder->find(inside);
    if (it == ctx->folder->end())
    {
        if (err)
            *err += "the file " + path + " is not in the bundle folder\n";
        return false;
    }
    *out = it->second;
    // The resolved path is recorded, not the one asked for, so "tex/./a.png" and "tex/a.png" count
    // as one file.
    ctx->consumed->insert(inside);
    return true;
}

// Fills the write slot of the loader's callback set with a function that reports failure.
bool WriteWholeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err)
        *err += "the importer writes no files\n";
    return false;
}

// The length is tested before memcmp, so fewer than 8 bytes are never read past their end.
bool IsPng(const unsigned char* b, int n)
{
    static const unsigned char SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return n >= 8 && std::memcmp(b, SIG, 8) == 0;
}

// Compares the first three bytes, again after the length, since a truncated picture may have
// fewer.
bool IsJpeg(const unsigned char* b, int n)
{
    return n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// Images stay encoded: the bundle stores PNG and JPEG as they are and the player decodes them.
// The picture's header is read here so a broken or foreign image fails the pack, not the player.
bool KeepEncodedImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void*)
{
    // The signature test comes first because stb_image also understands formats other than these
    // two. stbi_info_from_memory then reads the size from the header without decoding the pixels.
    int w = 0, h = 0, comp = 0;
    if (!(IsPng(bytes, size) || IsJpeg(bytes, size)) || !stbi_info_from_memory(bytes, size, &w, &h, &comp))
    {
        if (err)
            *err += "image " + std::to_string(index) + " is not a PNG or JPEG picture\n";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = comp;
    image->bits = 8;
    // From here on image->image holds the encoded file and not pixels. TextureAsset depends on
    // that: it looks for the PNG signature in these bytes and writes them out unchanged. The as_is
    // flag marks the image as undecoded.
    image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// glTF is right-handed with the model facing +z; the engine is left-handed with the same up and
// forward, so x is mirrored. Mirroring also turns the format's counter-clockwise front faces into
// the engine's clockwise ones, so indices keep their order.
Vector3 MirrorPoint(Vector3 v)
{
    // Negating x is right for directions as well as points, so normals also go through here: (1,
    // 2, 3) becomes (-1, 2, 3).
    return {-v.x, v.y, v.z};
}

// Mirrors the space before and after the transform. As the mirror is its own inverse,
// MirrorMatrix(a * b) equals MirrorMatrix(a) * MirrorMatrix(b), so each node's local matrix and
// each bind pose can be converted by itself and the hierarchy still fits together. A translation
// by (5, 0, 0) becomes one by (-5, 0, 0); a pure scale is unchanged.
Matrix4x4 MirrorMatrix(const Matrix4x4& m)
{
    const Matrix4x4 s = glm::scale(Matrix4x4(1.0f), Vector3(-1, 1, 1));
    return s * m * s;
}

// Needed although CheckNodes tests the file's doubles: a finite double such as 1e300 becomes
// infinite when it is narrowed to float, and NodeJson catches that here.
bool Finite(const Matrix4x4& m)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

// Everything one import works on, so each error can name the file and the element.
class Import
{
public:
    // The folder is held by reference, so it must outlive this object; the path and the bundle
    // name are copied.
    Import(const std::string& path, const ModelImporter::Files& folder, const std::string& bundle)
        : m_Path(path), m_Folder(folder), m_Bundle(bundle), m_Stem(StemOf(path))
    {
    }

    ModelImporter::Result Run();

private:
    // Formats the detail first and then puts the model's path in front. Being [[noreturn]], it
    // lets callers go on after a failed check without a return of their own.
    template <typename... Args>
    [[noreturn]] void Fail(fmt::format_string<Args...> format, Args&&... args) const
    {
        throw Error("model {}: {}", m_Path, fmt::format(format, std::forward<Args>(args)...));
    }

    void Load();
    void ReadSideFile();
    void CheckNodes();
    const tinygltf::Accessor& AccessorAt(int index, const char* what) const;
    // The accessor's elements as floats (normalised integers scaled to 0..1 or -1..1), `components`
    // per element; the element type must have exactly that many.
    std::vector<float> Floats(int index, int components, const char* what) const;
    std::vector<uint32_t> Integers(int index, int components, const char* what) const;
    const unsigned char* ElementBytes(const tinygltf::Accessor& a, int index, size_t& stride,
                                      size_t& elementSize, const char* what) const;
    Matrix4x4 LocalMatrix(int node) const;
    std::string MeshAsset(int mesh, int skin);
    std::string MaterialAsset(int material);
    std::string TextureAsset(int texture, const char* what);
    json NodeJson(int node, const std::string& path);
    void Clips();
    std::string UniqueAsset(std::string base);

    std::string m_Path;
    const ModelImporter::Files& m_Folder;
    std::string m_Bundle;
    std::string m_Stem;
    tinygltf::Model m_Model;
    // Starts as an empty object, so that contains() and value() work the same when the model has
    // no side file.
    json m_Side = json::object();
    ModelImporter::Result m_Result;
    // Parent index of each node, -1 for one without a parent. CheckNodes fills it; Clips climbs it
    // to build track paths.
    std::vector<int> m_Parent;
    std::vector<std::string> m_NodeName; // unique among siblings
    // Stays empty for a node that the chosen scene does not reach, which is how Run recognises a
    // skin joint outside the scene.
    std::vector<std::string> m_NodePath; // from the template root (exclusive), "/" separated
    // Keyed by mesh and skin index, with a negative skin for none, because the same mesh yields
    // different data under another skin.
    std::map<std::pair<int, int>, std::string> m_Meshes;
    // Asset names by the model's material and texture index, so an element used many times is
    // written once.
    std::map<int, std::string> m_Materials, m_Textures;
    // Names already given out, in lower case, so that two assets never differ by case alone.
    std::set<std::string> m_AssetNames;
    std::string m_DefaultMaterial;
    std::string m_AnimatorPath;
    int m_AnimatorNode = -1; // -1: the template root
    // Parallel lists: entry i of one is the asset name, entry i of the other the name the model
    // and side file use for the same clip. Clips looks up a position in the second to read the
    // first.
    std::vector<std::string> m_ClipAssets, m_ClipNames;
};

// Gives a free asset name and reserves it at once, so calling it twice with the same base gives
// two names.
std::string Import::UniqueAsset(std::string base)
{
    // Slashes, backslashes, control characters and "|" become underscores. This happens before the
    // search for a free name, so "a/b" and "a_b" are seen as the same name and told apart by a
    // number.
    for (char& c : base)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == '|')
            c = '_';
    // The comparison ignores case but the result keeps it: after "hero@Body", the base "hero@body"
    // comes out as "hero@body_1", and the next one as "hero@body_2".
    std::string name = base;
    for (int i = 1; m_AssetNames.count(engine::StringUtil::ToLower(name)); ++i)
        name = base + "_" + std::to_string(i);
    m_AssetNames.insert(engine::StringUtil::ToLower(name));
    return name;
}

// Parses the model into m_Model, along with the buffers and pictures it refers to, and notes which
// files of the folder were read for it.
void Import::Load()
{
    std::set<std::string> consumed;
    // ctx and consumed must outlive the loader's work, since the callbacks reach both through the
    // raw pointer given here.
    FsContext ctx{&m_Folder, &consumed};
    tinygltf::TinyGLTF loader;
    tinygltf::FsCallbacks fs{&FileExists, &ExpandFilePath, &ReadWholeFile, &WriteWholeFile, &ctx};
    loader.SetFsCallbacks(fs);
    // Set before loading, so that each picture goes through KeepEncodedImage and stays in its
    // encoded form.
    loader.SetImageLoader(&KeepEncodedImage, nullptr);
    const std::vector<uint8_t>& bytes = m_Folder.at(m_Path);
    std::string err, warn;
    const std::string folder = FolderOf(m_Path);
    bool ok = false;
    // The loader takes the size as an unsigned int. Without this test the casts below would cut a
    // larger size down silently: 4 GB plus 10 bytes would be read as 10 bytes.
    if (bytes.size() > 0xFFFFFFFFull)
        Fail("the file is larger than 4 GB");
    // The extension picks the parser, whatever its case: "Hero.GLB" is read as binary, and
    // anything that does not end in ".glb" as JSON text.
    const bool binary = engine::StringUtil::EndsWith(engine::StringUtil::ToLower(m_Path), ".glb");
    // The library joins the base folder and the URI; the read callbacks resolve the result inside
    // the bundle folder and read only its files, so a URI can never reach anything outside.
    std::string base = folder.empty() ? std::string() : folder.substr(0, folder.size() - 1);
    if (binary)
        ok = loader.LoadBinaryFromMemory(&m_Model, &err, &warn, bytes.data(),
                                         static_cast<unsigned>(bytes.size()), base);
    else
        ok = loader.LoadASCIIFromString(&m_Model, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<unsigned>(bytes.size()), base);
    if (!ok)
    {
        // Trailing newlines and spaces are removed from the collected errors, since the text ends
        // a message of our own.
        while (!err.empty() && (err.back() == '\n' || err.back() == ' '))
            err.pop_back();
        Fail("{}", err.empty() ? "not a glTF 2.0 file" : err);
    }
    for (const std::string& f : consumed)
        m_Result.consumed.insert(f);
}

// The side file lies next to the model and shares its stem: "models/hero.glb" looks for
// "models/hero.model.json". It is optional; without it m_Side stays an empty object.
void Import::ReadSideFile()
{
    const std::string side = FolderOf(m_Path) + m_Stem + ".model.json";
    auto it = m_Folder.find(side);
    if (it == m_Folder.end())
        return;
    m_Result.consumed.insert(side);
    // The last argument turns exceptions off, so malformed text gives a discarded value that the
    // next test turns into an error naming the side file.
    m_Side = json::parse(it->second.begin(), it->second.end(), nullptr, false);
    if (m_Side.is_discarded() || !m_Side.is_object())
        throw Error("model side file {}: not a JSON object", side);
    // Takes the type test as a pointer to a json member function, such as is_string, and applies
    // it to the value under the key. A key that is absent passes, as each one is optional. Later
    // code relies on these types, for instance when it reads "animator" as a string.
    auto check = [&](const char* key, bool (json::*is)() const noexcept, const char* what)
    {
        if (m_Side.contains(key) && !(m_Side[key].*is)())
            throw Error("model side file {}: \"{}\" must be {}", side, key, what);
    };
    check("animator", &json::is_string, "a node path");
    check("clips", &json::is_object, "an object of clip names");
    check("controller", &json::is_object, "an animation controller object");
    check("nodes", &json::is_object, "an object of node paths");
    // An unknown key is an error so that a misspelt one, say "clip" for "clips", is reported and
    // not silently ignored.
    for (auto& [k, v] : m_Side.items())
        if (k != "animator" && k != "clips" && k != "controller" && k != "nodes")
            throw Error("model side file {}: unknown key \"{}\" (animator, clips, controller, nodes)", side,
                        k);
}

// Fills m_Parent and proves that the nodes form a forest. It has to run before the naming in Run,
// NodeJson and Clips, because those follow child and parent links without any guard against bad
// indices or endless loops.
void Import::CheckNodes()
{
    const int n = static_cast<int>(m_Model.nodes.size());
    m_Parent.assign(static_cast<size_t>(n), -1);
    for (int i = 0; i < n; ++i)
        for (int c : m_Model.nodes[static_cast<size_t>(i)].children)
        {
            if (c < 0 || c >= n)
                Fail("node {} names the child {}, past the {} nodes there are", i, c, n);
            if (c == i)
                Fail("node {} is its own child (a cycle in the node tree)", i);
            // A parent that is already set means a second one claims the child. The same node
            // listing a child twice is refused here too.
            if (m_Parent[static_cast<size_t>(c)] >= 0)
                Fail("node {} has two parents ({} and {}), or the node tree has a cycle", c,
                     m_Parent[static_cast<size_t>(c)], i);
            m_Parent[static_cast<size_t>(c)] = i;
        }
    // With one parent each, a cycle is a loop of parents that never reaches a root.
    for (int i = 0; i < n; ++i)
    {
        // A climb in a proper tree of n nodes passes the root after at most n steps. With n = 3
        // and the ring 0 to 1 to 2 to 0, each node has exactly one parent and passes the test
        // above, but the climb never gets to -1 and fails once steps is 4.
        int at = i;
        for (int steps = 0; at >= 0; ++steps)
        {
            if (steps > n)
                Fail("node {} is in a cycle of the node tree", i);
            at = m_Parent[static_cast<size_t>(at)];
        }
    }
    for (int i = 0; i < n; ++i)
    {
        const tinygltf::Node& node = m_Model.nodes[static_cast<size_t>(i)];
        // Checked in the file's own double precision and before any matrix is built, so the error
        // can name the node.
        bool finite = true;
        for (double v : node.matrix)
            finite = finite && std::isfinite(v);
        for (double v : node.translation)
            finite = finite && std::isfinite(v);
        for (double v : node.rotation)
            finite = finite && std::isfinite(v);
        for (double v : node.scale)
            finite = finite && std::isfinite(v);
        if (!finite)
            Fail("node {} (\"{}\"): its transform has a value that is not a finite number", i, node.name);
        // Just the upper bound is tested for mesh and skin: a negative index means the node has
        // none, and later code asks for >= 0 before using it.
        if (node.mesh >= static_cast<int>(m_Model.meshes.size()))
            Fail("node {} names mesh {}, past the {} meshes there are", i, node.mesh, m_Model.meshes.size());
        if (node.skin >= static_cast<int>(m_Model.skins.size()))
            Fail("node {} names skin {}, past the {} skins there are", i, node.skin, m_Model.skins.size());
    }
}

// Every index into the accessors goes through here, so a bad one is reported with the use it was
// meant for. The reference points into m_Model. Sparse accessors are refused because their base
// data alone lacks the replaced values.
const tinygltf::Accessor& Import::AccessorAt(int index, const char* what) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Model.accessors.size())
        Fail("{} names accessor {}, past the {} accessors there are", what, index, m_Model.accessors.size());
    const tinygltf::Accessor& a = m_Model.accessors[static_cast<size_t>(index)];
    if (a.sparse.isSparse)
        Fail("accessor {} ({}) is sparse, which the importer does not read", index, what);
    return a;
}

// Follows the accessor to its buffer view and buffer, checks each link, and returns the address of
// the first element. The caller may then read count elements, stride bytes apart, without further
// bounds checks. The pointer belongs to m_Model's buffer.
const unsigned char* Import::ElementBytes(const tinygltf::Accessor& a, int index, size_t& stride,
                                          size_t& elementSize, const char* what) const
{
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    if (componentSize <= 0 || components <= 0)
        Fail("accessor {} ({}) has an unknown component or element type", index, what);
    elementSize = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
    if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_Model.bufferViews.size())
        Fail("accessor {} ({}) names buffer view {}, which is not there", index, what, a.bufferView);
    const tinygltf::BufferView& view = m_Model.bufferViews[static_cast<size_t>(a.bufferView)];
    if (view.buffer < 0 || static_cast<size_t>(view.buffer) >= m_Model.buffers.size())
        Fail("buffer view {} names buffer {}, which is not there", a.bufferView, view.buffer);
    const std::vector<unsigned char>& data = m_Model.buffers[static_cast<size_t>(view.buffer)].data;
    // A stride of 0 means the elements are packed without gaps. A larger one is used for
    // interleaved data, for example 32 bytes between positions of 12 bytes each.
    stride = view.byteStride ? view.byteStride : elementSize;
    if (stride < elementSize)
        Fail("buffer view {} has a stride of {} bytes, shorter than accessor {}'s elements ({} bytes)",
             a.bufferView, stride, index, elementSize);
    // Added in 64 bits, then compared with the bytes actually loaded and not with the length the
    // file claims for the buffer.
    const uint64_t viewEnd = uint64_t(view.byteOffset) + uint64_t(view.byteLength);
    if (viewEnd > data.size())
        Fail("buffer view {} runs past the end of buffer {} ({} > {} bytes)", a.bufferView, view.buffer,
             viewEnd, data.size());
    if (a.count > 0)
    {
        // The last element needs its own size, not a whole stride: 3 elements of 12 bytes at a
        // stride of 16 take 2 * 16 + 12 = 44 bytes, not 48. The test for count > 0 keeps count - 1
        // from wrapping around.
        const uint64_t need = uint64_t(a.byteOffset) + uint64_t(stride) * uint64_t(a.count - 1) + elementSize;
        if (need > view.byteLength)
            Fail("accessor {} ({}) runs past the end of buffer view {} ({} > {} bytes)", index, what,
                 a.bufferView, need, view.byteLength);
    }
    return data.data() + view.byteOffset + a.byteOffset;
}

// Reads one component at p. Wider types are copied with memcpy because the address need not be
// aligned for them.
float ComponentAsFloat(const unsigned char* p, int type, bool normalized)
{
    switch (type)
    {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
    {
        float f;
        std::memcpy(&f, p, 4);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return normalized ? float(p[0]) / 255.0f : float(p[0]);
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        // Signed types have one more negative value than positive ones: -128 / 127 is about
        // -1.008, so the result is clamped to -1. The 16-bit case below does the same for -32768.
        return normalized ? std::max(float(int8_t(p[0])) / 127.0f, -1.0f) : float(int8_t(p[0]));
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? float(v) / 65535.0f : float(v);
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    {
        int16_t v;
        std::memcpy(&v, p, 2);
        return normalized ? std::max(float(v) / 32767.0f, -1.0f) : float(v);
    }
    // The normalized flag has no effect on this type, and a float cannot hold every value above
    // 16777216 exactly.
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return float(v);
    }
    default:
        return 0.0f;
    }
}

// The result is packed tightly whatever the stride in the file, so callers find component c of
// element e at e * components + c.
std::vector<float> Import::Floats(int index, int components, const char* what) const
{
    const tinygltf::Accessor& a = AccessorAt(index, what);
    if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components)
        Fail("accessor {} ({}) has {} components per element, expected {}", index, what,
             tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)), components);
    std::vector<float> out(a.count * static_cast<size_t>(components));
    // An accessor without elements returns before ElementBytes, so it may lack a buffer view.
    if (a.count == 0)
        return out;
    size_t stride = 0, elementSize = 0;
    const unsigned char* base = ElementBytes(a, index, stride, elementSize, what);
    const size_t componentSize = elementSize / static_cast<size_t>(components);
    for (size_t e = 0; e < a.count; ++e)
        for (int c = 0; c < components; ++c)
        {
            // The address is the element's start plus the component's offset: element 2, component
            // 1 of three floats at a stride of 16 lies at byte 2 * 16 + 4 = 36. Any type other
            // than float is read as normalised, even when the accessor does not say so, so an
            // unsigned byte 255 comes out as 1.0.
            const float v =
                ComponentAsFloat(base + e * stride + componentSize * size_t(c), a.componentType,
                                 a.normalized || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT);
            if (!std::isfinite(v))
                Fail("accessor {} ({}) holds a value that is not a finite number at element {}", index, what,
                     e);
            out[e * size_t(components) + size_t(c)] = v;
        }
    return out;
}

// The counterpart of Floats for indices and joint numbers, which must stay exact: 8, 16 and 32-bit
// values are widened to 32 bits and never scaled.
std::vector<uint32_t> Import::Integers(int index, int components, const char* what) const
{
    const tinygltf::Accessor& a = AccessorAt(index, what);
    if (tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components)
        Fail("accessor {} ({}) has {} components per element, expected {}", index, what,
             tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)), components);
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
        a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        Fail("accessor {} ({}) must hold unsigned integers", index, what);
    std::vector<uint32_t> out(a.count * static_cast<size_t>(components));
    if (a.count == 0)
        return out;
    size_t stride = 0, elementSize = 0;
    const unsigned char* base = ElementBytes(a, index, stride, elementSize, what);
    const size_t componentSize = elementSize / static_cast<size_t>(components);
    for (size_t e = 0; e < a.count; ++e)
        for (int c = 0; c < components; ++c)
        {
            const unsigned char* p = base + e * stride + componentSize * size_t(c);
            uint32_t v = 0;
            // The type check above leaves sizes 1, 2 and 4, so the last branch always copies
            // exactly 4 bytes.
            if (componentSize == 1)
                v = p[0];
            else if (componentSize == 2)
            {
                uint16_t s;
                std::memcpy(&s, p, 2);
                v = s;
            }
            else
                std::memcpy(&v, p, 4);
            out[e * size_t(components) + size_t(c)] = v;
        }
    return out;
}

// The node's transform relative to its parent, still in the model's right-handed space; NodeJson
// mirrors it afterwards.
Matrix4x4 Import::LocalMatrix(int index) const
{
    const tinygltf::Node& node = m_Model.nodes[static_cast<size_t>(index)];
    Matrix4x4 m(1.0f);
    // A full matrix takes the place of the separate parts. The format and glm both store columns
    // first, so number c * 4 + r goes to column c, row r, and the translation sits in numbers 12
    // to 14.
    if (node.matrix.size() == 16)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                m[c][r] = float(node.matrix[size_t(c * 4 + r)]);
        return m;
    }
    if (!node.matrix.empty())
        Fail("node {}: a matrix has 16 numbers, this one {}", index, node.matrix.size());
    // A part the node does not give keeps its neutral value, so a node with no transform at all
    // yields the identity.
    Vector3 t(0.0f), s(1.0f);
    Quaternion q(1, 0, 0, 0);
    if (node.translation.size() == 3)
        t = Vector3(float(node.translation[0]), float(node.translation[1]), float(node.translation[2]));
    // The file stores x, y, z, w while this constructor takes w first. Normalising keeps a
    // slightly off-length rotation from adding scale.
    if (node.rotation.size() == 4)
        q = glm::normalize(Quaternion(float(node.rotation[3]), float(node.rotation[0]),
                                      float(node.rotation[1]), float(node.rotation[2])));
    if (node.scale.size() == 3)
        s = Vector3(float(node.scale[0]), float(node.scale[1]), float(node.scale[2]));
    // Read from the right: a point is scaled, then rotated, then moved, so the translation is not
    // affected by the node's own scale.
    return glm::translate(Matrix4x4(1.0f), t) * glm::mat4_cast(q) * glm::scale(Matrix4x4(1.0f), s);
}

// Writes the texture's picture as an asset on first use and returns its name without the
// extension, the form in which materials refer to it.
std::string Import::TextureAsset(int texture, const char* what)
{
    if (auto it = m_Textures.find(texture); it != m_Textures.end())
        return it->second;
    if (texture < 0 || static_cast<size_t>(texture) >= m_Model.textures.size())
        Fail("{} names texture {}, past the {} textures there are", what, texture, m_Model.textures.size());
    const int source = m_Model.textures[static_cast<size_t>(texture)].source;
    if (source < 0 || static_cast<size_t>(source) >= m_Model.images.size())
        Fail("texture {} names image {}, which is not there", texture, source);
    const tinygltf::Image& image = m_Model.images[static_cast<size_t>(source)];
    if (image.image.empty())
        Fail("image {} (\"{}\") has no picture", source, image.uri.empty() ? image.name : image.uri);
    // The extension comes from the bytes and not from the URI, so a JPEG called "skin.png" is
    // stored as ".jpg". KeepEncodedImage let in PNG and JPEG alone, so what is not PNG is JPEG.
    const bool png = IsPng(image.image.data(), static_cast<int>(image.image.size()));
    const std::string name =
        UniqueAsset(m_Stem + "@" + (image.name.empty() ? "image" + std::to_string(source) : image.name));
    m_Result.assets[name + (png ? ".png" : ".jpg")] = image.image;
    m_Textures[texture] = name;
    return name;
}

// Writes a material file on first use and returns its name. A negative index is a primitive
// without a material; all of those in one model share a single default material.
std::string Import::MaterialAsset(int index)
{
    if (auto it = m_Materials.find(index); it != m_Materials.end())
        return it->second;
    json props = json::object();
    json mat = {{"shader", "Standard"}, {"renderQueue", 2000}};
    std::string name;
    if (index < 0)
    {
        if (!m_DefaultMaterial.empty())
            return m_DefaultMaterial;
        name = UniqueAsset(m_Stem + "@default");
        props["_Cull"] = {{"int", 2}};
        m_DefaultMaterial = name;
    }
    else
    {
        if (static_cast<size_t>(index) >= m_Model.materials.size())
            Fail("a primitive names material {}, past the {} materials there are", index,
                 m_Model.materials.size());
        const tinygltf::Material& m = m_Model.materials[static_cast<size_t>(index)];
        name = UniqueAsset(m_Stem + "@" + (m.name.empty() ? "material" + std::to_string(index) : m.name));
        const auto& pbr = m.pbrMetallicRoughness;
        json color = json::array();
        for (size_t i = 0; i < 4; ++i)
        {
            // Missing colour components count as 1, so an absent factor means opaque white. The
            // check comes before the value goes into the JSON, which has no way to write an
            // infinity or NaN.
            const double v = i < pbr.baseColorFactor.size() ? pbr.baseColorFactor[i] : 1.0;
            if (!std::isfinite(v))
                Fail("material {} (\"{}\"): the base colour has a value that is not a finite number", index,
                     m.name);
            color.push_back(v);
        }
        props["_Color"] = {{"color", color}};
        if (pbr.baseColorTexture.index >= 0)
        {
            if (pbr.baseColorTexture.texCoord != 0)
                Fail("material {} (\"{}\"): the base colour texture reads uv set {}; the shaders read set 0",
                     index, m.name, pbr.baseColorTexture.texCoord);
            props["_MainTex"] = {{"texture", TextureAsset(pbr.baseColorTexture.index, "a material")}};
        }
        if (m.emissiveFactor.size() == 3 &&
            (m.emissiveFactor[0] != 0.0 || m.emissiveFactor[1] != 0.0 || m.emissiveFactor[2] != 0.0))
            props["_EmissionColor"] = {
                {"color", {m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2], 1.0}}};
        // An alpha mode other than these two keeps the queue of 2000 set at the top. Only MASK has
        // a cutoff to pass on.
        if (m.alphaMode == "BLEND")
            mat["renderQueue"] = 3000;
        else if (m.alphaMode == "MASK")
        {
            mat["renderQueue"] = 2450;
            props["_Cutoff"] = m.alphaCutoff;
        }
        props["_Cull"] = {{"int", m.doubleSided ? 0 : 2}};
    }
    mat["name"] = name;
    mat["properties"] = std::move(props);
    const std::string text = mat.dump(2) + "\n";
    // The file name carries ".mat.json", but the name that is cached and returned does not,
    // because references are made with the bare asset name.
    m_Result.assets[name + ".mat.json"] = std::vector<uint8_t>(text.begin(), text.end());
    m_Materials[index] = name;
    return name;
}

// Merges the primitives of a mesh into one vertex list with a sub-mesh for each, in file order.
// NodeJson lists the materials in that same order, so sub-mesh i is drawn with material i.
// CheckNodes has already checked the upper bounds of both indices.
std::string Import::MeshAsset(int meshIndex, int skinIndex)
{
    if (auto it = m_Meshes.find({meshIndex, skinIndex}); it != m_Meshes.end())
        return it->second;
    const tinygltf::Mesh& src = m_Model.meshes[static_cast<size_t>(meshIndex)];
    engine::Mesh mesh;
    size_t jointCount = 0;
    if (skinIndex >= 0)
    {
        const tinygltf::Skin& skin = m_Model.skins[static_cast<size_t>(skinIndex)];
        jointCount = skin.joints.size();
        // Bind pose j belongs to joint j of the skin. Having more matrices than joints is allowed
        // and the rest are ignored; fewer is an error. A skin without any gets identity matrices.
        if (skin.inverseBindMatrices >= 0)
        {
            const std::vector<float> ibm = Floats(skin.inverseBindMatrices, 16, "inverse bind matrices");
            if (ibm.size() / 16 < jointCount)
                Fail("skin {} has {} joints but {} inverse bind matrices", skinIndex, jointCount,
                     ibm.size() / 16);
            for (size_t j = 0; j < jointCount; ++j)
            {
                Matrix4x4 m;
                // Copied as a block, since the 16 floats have glm's column order already.
                std::memcpy(&m[0][0], ibm.data() + j * 16, 16 * sizeof(float));
                mesh.bindposes.push_back(MirrorMatrix(m));
            }
        }
        else
            mesh.bindposes.assign(jointCount, Matrix4x4(1.0f));
    }
    std::string what;
    for (size_t p = 0; p < src.primitives.size(); ++p)
    {
        const tinygltf::Primitive& prim = src.primitives[p];
        what = fmt::format("mesh {} primitive {}", meshIndex, p);
        const char* label = what.c_str();
        // An unset mode of -1 is accepted and ends up in the plain triangle list branch further
        // down.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
            prim.mode != TINYGLTF_MODE_TRIANGLE_FAN && prim.mode != -1)
            Fail("{} draws points or lines (mode {}); only triangles are imported", what, prim.mode);
        auto attr = [&](const char* key) -> int
        {
            auto it = prim.attributes.find(key);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        if (attr("POSITION") < 0)
            Fail("{} has no POSITION", what);
        const std::vector<float> pos = Floats(attr("POSITION"), 3, label);
        const size_t count = pos.size() / 3;
        // The number of vertices that earlier primitives have added. The file counts indices from
        // 0 in each primitive, so base is added when they go into the shared list.
        const size_t base = mesh.vertices.size();
        // The mesh stores its indices as int, so a vertex number must not exceed the largest
        // 32-bit signed value.
        if (base + count > 0x7FFFFFFF)
            Fail("{}: too many vertices", what);
        for (size_t v = 0; v < count; ++v)
            mesh.vertices.push_back(MirrorPoint({pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]}));
        auto sameCount = [&](const std::vector<float>& data, int comps, const char* name)
        {
            if (data.size() != count * size_t(comps))
                Fail("{}: {} has {} elements, POSITION {}", what, name, data.size() / size_t(comps), count);
        };
        // Optional arrays: a primitive that lacks one another primitive has gets neutral values,
        // so the sub-meshes share one vertex layout.
        auto fill = [&](auto& list, size_t size, auto neutral)
        {
            // Raises a list to the vertices that came before this primitive, so the values
            // appended next land on their own vertices. If primitive 0 has 100 vertices without
            // normals and primitive 1 has 50 with them, the list gets 100 neutral normals and then
            // the 50 real ones.
            if (list.size() < size)
                list.resize(size, neutral);
        };
        if (int a = attr("NORMAL"); a >= 0)
        {
            const std::vector<float> n = Floats(a, 3, label);
            sameCount(n, 3, "NORMAL");
            fill(mesh.normals, base, Vector3(0, 1, 0));
            for (size_t v = 0; v < count; ++v)
                mesh.normals.push_back(MirrorPoint({n[v * 3], n[v * 3 + 1], n[v * 3 + 2]}));
        }
        if (int a = attr("TANGENT"); a >= 0)
        {
            const std::vector<float> t = Floats(a, 4, label);
            sameCount(t, 4, "TANGENT");
            fill(mesh.tangents, base, Vector4(1, 0, 0, 1));
            for (size_t v = 0; v < count; ++v)
                mesh.tangents.push_back({-t[v * 4], t[v * 4 + 1], t[v * 4 + 2], -t[v * 4 + 3]});
        }
        for (int set = 0; set < 2; ++set)
            if (int a = attr(set == 0 ? "TEXCOORD_0" : "TEXCOORD_1"); a >= 0)
            {
                const std::vector<float> uv = Floats(a, 2, label);
                sameCount(uv, 2, set == 0 ? "TEXCOORD_0" : "TEXCOORD_1");
                auto& list = set == 0 ? mesh.uv : mesh.uv2;
                fill(list, base, Vector2(0.0f));
                // The format's v runs down the picture, the engine's up.
                for (size_t v = 0; v < count; ++v)
                    list.push_back({uv[v * 2], 1.0f - uv[v * 2 + 1]});
            }
        if (int a = attr("COLOR_0"); a >= 0)
        {
            // Floats demands an exact component count and colours may have 3 or 4, so the count is
            // looked up first. With 3 the alpha becomes 1.
            const int comps =
                tinygltf::GetNumComponentsInType(static_cast<uint32_t>(AccessorAt(a, label).type));
            if (comps != 3 && comps != 4)
                Fail("{}: COLOR_0 has {} components, expected 3 or 4", what, comps);
            const std::vector<float> c = Floats(a, comps, label);
            sameCount(c, comps, "COLOR_0");
            fill(mesh.colors, base, engine::Color::White());
            for (size_t v = 0; v < count; ++v)
                mesh.colors.push_back({c[v * size_t(comps)], c[v * size_t(comps) + 1],
                                       c[v * size_t(comps) + 2], comps == 4 ? c[v * 4 + 3] : 1.0f});
        }
        // Joints and weights are read only when the node draws the mesh with a skin; without one
        // they are left out even if the file has them.
        if (skinIndex >= 0)
        {
            if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0)
                Fail("{} is drawn with skin {} but has no JOINTS_0 and WEIGHTS_0", what, skinIndex);
            const std::vector<uint32_t> joints = Integers(attr("JOINTS_0"), 4, label);
            const std::vector<float> weights = Floats(attr("WEIGHTS_0"), 4, label);
            if (joints.size() != count * 4 || weights.size() != count * 4)
                Fail("{}: JOINTS_0 or WEIGHTS_0 do not have one element per vertex", what);
            fill(mesh.boneWeights, base, engine::BoneWeight{});
            for (size_t v = 0; v < count; ++v)
            {
                engine::BoneWeight w;
                float total = 0.0f;
                for (size_t k = 0; k < 4; ++k)
                {
                    const float weight = weights[v * 4 + k];
                    if (weight < 0.0f)
                        Fail("{}: vertex {} has a negative weight", what, v);
                    // A joint number is checked only where it has a weight. In an unused slot it
                    // is replaced by 0, so no stored bone index can point past the skin's joints.
                    if (weight > 0.0f && joints[v * 4 + k] >= jointCount)
                        Fail("{}: vertex {} names joint {} of skin {}, which has {}", what, v,
                             joints[v * 4 + k], skinIndex, jointCount);
                    w.boneIndex[k] = weight > 0.0f ? static_cast<int>(joints[v * 4 + k]) : 0;
                    w.weight[k] = weight;
                    total += weight;
                }
                // Scales the weights to a sum of 1: 0.5 and 0.25 become about 0.667 and 0.333. A
                // vertex whose weights are all 0 is left as it is, which avoids dividing by 0.
                if (total > 0.0f)
                    for (float& x : w.weight)
                        x /= total;
                mesh.boneWeights.push_back(w);
            }
        }
        // Indices, as triangles.
        std::vector<uint32_t> idx;
        // Without an index list the vertices are used in order, as if the indices were 0, 1, 2 and
        // so on.
        if (prim.indices >= 0)
        {
            const std::vector<uint32_t> raw = Integers(prim.indices, 1, label);
            idx = raw;
        }
        else
            for (size_t v = 0; v < count; ++v)
                idx.push_back(static_cast<uint32_t>(v));
        // Must happen before base is added: afterwards an index that is too large could fall on a
        // vertex of another primitive and go unnoticed.
        for (size_t i = 0; i < idx.size(); ++i)
            if (idx[i] >= count)
                Fail("{}: index {} is {}, past the {} vertices", what, i, idx[i], count);
        std::vector<uint32_t> tris;
        if (prim.mode == TINYGLTF_MODE_TRIANGLE_STRIP)
        {
            // Each index after the second adds a triangle, and every other one swaps its first two
            // corners so that all face the same way: 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3).
            // Fewer than 3 indices give no triangle.
            for (size_t i = 2; i < idx.size(); ++i)
                if (i % 2 == 0)
                    tris.insert(tris.end(), {idx[i - 2], idx[i - 1], idx[i]});
                else
                    tris.insert(tris.end(), {idx[i - 1], idx[i - 2], idx[i]});
        }
        else if (prim.mode == TINYGLTF_MODE_TRIANGLE_FAN)
        {
            // All triangles share the first vertex: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
            for (size_t i = 2; i < idx.size(); ++i)
                tris.insert(tris.end(), {idx[0], idx[i - 1], idx[i]});
        }
        else
        {
            if (idx.size() % 3 != 0)
                Fail("{}: {} indices do not make whole triangles", what, idx.size());
            tris = std::move(idx);
        }
        // Made before the indices are appended, because the current size is where this primitive
        // starts. Both numbers count indices, not triangles: after a first primitive with 300
        // indices, one with 60 gets the range {300, 60}.
        engine::SubMesh sub{static_cast<int>(mesh.triangles.size()), static_cast<int>(tris.size())};
        for (uint32_t i : tris)
            mesh.triangles.push_back(static_cast<int>(base + i));
        mesh.subMeshes.push_back(sub);
    }
    const size_t n = mesh.vertices.size();
    auto pad = [&](auto& list, auto neutral)
    {
        // Does at the end what fill does in front: when the last primitives lack an attribute, its
        // list is extended to all n vertices. A list that no primitive filled stays empty, so the
        // mesh does not gain an attribute the model never had.
        if (!list.empty() && list.size() < n)
            list.resize(n, neutral);
    };
    pad(mesh.normals, Vector3(0, 1, 0));
    pad(mesh.tangents, Vector4(1, 0, 0, 1));
    pad(mesh.uv, Vector2(0.0f));
    pad(mesh.uv2, Vector2(0.0f));
    pad(mesh.colors, engine::Color::White());
    pad(mesh.boneWeights, engine::BoneWeight{});
    // A single sub-mesh would cover the whole index list and say nothing more than the list
    // itself.
    if (mesh.subMeshes.size() == 1)
        mesh.subMeshes.clear();
    const std::string name =
        UniqueAsset(m_Stem + "@" + (src.name.empty() ? "mesh" + std::to_string(meshIndex) : src.name));
    m_Result.assets[name + ".mesh"] = engine::MeshFile::Write(mesh);
    m_Meshes[{meshIndex, skinIndex}] = name;
    return name;
}

// The form in which the written JSON names an asset: the bundle, and the asset's name without its
// extension.
json AssetRef(const std::string& bundle, const std::string& asset)
{
    return {{"bundle", bundle}, {"asset", asset}};
}

// Describes one node and, by recursion, everything below it. rootName is the prefab's root, which
// the bone references start from. The recursion ends because CheckNodes has ruled out cycles.
json Import::NodeJson(int index, const std::string& rootName)
{
    const tinygltf::Node& node = m_Model.nodes[static_cast<size_t>(index)];
    json o = {{"name", m_NodeName[static_cast<size_t>(index)]}};
    const Matrix4x4 local = MirrorMatrix(LocalMatrix(index));
    if (!Finite(local))
        Fail("node {} (\"{}\"): its matrix has a value that is not a finite number", index, node.name);
    Vector3 scale, translation, skew;
    Vector4 perspective;
    Quaternion rotation;
    // The prefab stores position, rotation and scale separately, so the matrix is split up again.
    // The finiteness tests catch a split that claims success but gives no usable numbers.
    if (!glm::decompose(local, scale, rotation, translation, skew, perspective) || !std::isfinite(scale.x) ||
        !std::isfinite(rotation.w))
        Fail("node {} (\"{}\"): its matrix is not a translation, rotation and scale", index, node.name);
    rotation = glm::normalize(rotation);
    o["transform"] = {
        {"position", {translation.x, translation.y, translation.z}},
        {"rotation", {{"x", rotation.x}, {"y", rotation.y}, {"z", rotation.z}, {"w", rotation.w}}},
        {"scale", {scale.x, scale.y, scale.z}}};
    json components = json::array();
    if (node.mesh >= 0)
    {
        // One entry for each primitive, repeats included, so the list lines up with the sub-meshes
        // that MeshAsset builds from the same primitives.
        json materials = json::array();
        for (const tinygltf::Primitive& p : m_Model.meshes[static_cast<size_t>(node.mesh)].primitives)
            materials.push_back(AssetRef(m_Bundle, MaterialAsset(p.material)));
        const std::string mesh = MeshAsset(node.mesh, node.skin);
        if (node.skin >= 0)
        {
            json bones = json::array();
            // Bones keep the order of the skin's joints, which the bind poses and the vertices'
            // bone indices count in; another order would bind vertices to the wrong bones. A
            // reference is a path from the prefab's root, such as "hero/Hips/Spine".
            for (int j : m_Model.skins[static_cast<size_t>(node.skin)].joints)
                bones.push_back({{"ref", rootName + "/" + m_NodePath[static_cast<size_t>(j)]}});
            components.push_back({{"type", "SkinnedMeshRenderer"},
                                  {"fields",
                                   {{"sharedMesh", AssetRef(m_Bundle, mesh)},
                                    {"bones", std::move(bones)},
                                    {"sharedMaterials", std::move(materials)}}}});
        }
        else
        {
            components.push_back(
                {{"type", "MeshFilter"}, {"fields", {{"sharedMesh", AssetRef(m_Bundle, mesh)}}}});
            components.push_back(
                {{"type", "MeshRenderer"}, {"fields", {{"sharedMaterials", std::move(materials)}}}});
        }
    }
    // Never true when the template root plays the clips, since m_AnimatorNode is then -1; Run adds
    // the component to the root in that case.
    if (index == m_AnimatorNode && !m_ClipAssets.empty())
        components.push_back(
            {{"type", "AnimationStateMachine"}, {"fields", {{"controller", AssetRef(m_Bundle, m_Stem)}}}});
    // The side file's components follow the generated ones. contains() is asked first because
    // operator[] on a json object that is not const would insert a missing key.
    if (m_Side.contains("nodes") && m_Side["nodes"].contains(m_NodePath[static_cast<size_t>(index)]))
        for (const json& c : m_Side["nodes"][m_NodePath[static_cast<size_t>(index)]])
            components.push_back(c);
    if (!components.empty())
        o["components"] = std::move(components);
    json children = json::array();
    for (int c : node.children)
        children.push_back(NodeJson(c, rootName));
    if (!children.empty())
        o["children"] = std::move(children);
    return o;
}

// Converts each animation into a clip asset, applies the side file's settings to it, and then
// writes the controller that refers to the clips. It needs m_NodeName, m_Parent and m_AnimatorNode
// to be final.
void Import::Clips()
{
    const json sideClips = m_Side.value("clips", json::object());
    std::set<std::string> names;
    for (size_t a = 0; a < m_Model.animations.size(); ++a)
    {
        const tinygltf::Animation& anim = m_Model.animations[a];
        std::string clipName = anim.name.empty() ? "clip" + std::to_string(a) : anim.name;
        // Clip names must be unique because the side file and the controller address clips by
        // them: two animations called "walk" become "walk" and "walk_1".
        for (int i = 1; names.count(clipName); ++i)
            clipName = (anim.name.empty() ? "clip" + std::to_string(a) : anim.name) + "_" + std::to_string(i);
        names.insert(clipName);
        engine::AnimationClip clip;
        clip.SetName(clipName);
        for (size_t c = 0; c < anim.channels.size(); ++c)
        {
            const tinygltf::AnimationChannel& ch = anim.channels[c];
            const std::string what = fmt::format("animation {} (\"{}\") channel {}", a, anim.name, c);
            if (ch.target_path == "weights")
                continue; // morph targets are not imported
            engine::TransformTrack track;
            if (ch.target_path == "translation")
                track.property = engine::TransformTrack::Property::Translation;
            else if (ch.target_path == "rotation")
                track.property = engine::TransformTrack::Property::Rotation;
            else if (ch.target_path == "scale")
                track.property = engine::TransformTrack::Property::Scale;
            else
                Fail("{} animates \"{}\"", what, ch.target_path);
            if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= m_Model.nodes.size())
                Fail("{} targets node {}, which is not there", what, ch.target_node);
            if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= anim.samplers.size())
                Fail("{} names sampler {}, which is not there", what, ch.sampler);
            // The clip's paths run from the node that plays it.
            std::vector<std::string> parts;
            // Collects names from the target upwards and joins them in reverse. For "Hips" below
            // "Armature" the path is "Armature/Hips" when the root plays the clips and "Hips" when
            // "Armature" does. If the target is the animator node itself, the path is empty.
            int at = ch.target_node;
            while (at >= 0 && at != m_AnimatorNode)
            {
                parts.push_back(m_NodeName[static_cast<size_t>(at)]);
                at = m_Parent[static_cast<size_t>(at)];
            }
            // The climb ended at -1 without meeting the animator node, so no path from that node
            // could reach the target. With the root as animator, -1 is the goal and this does not
            // happen.
            if (at != m_AnimatorNode)
                Fail("{} moves node {} (\"{}\"), which is not below the animator node \"{}\"", what,
                     ch.target_node, m_Model.nodes[static_cast<size_t>(ch.target_node)].name, m_AnimatorPath);
            for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                track.path += (track.path.empty() ? "" : "/") + *it;
            const tinygltf::AnimationSampler& s = anim.samplers[static_cast<size_t>(ch.sampler)];
            if (s.interpolation == "STEP")
                track.interpolation = engine::TransformTrack::Interpolation::Step;
            else if (s.interpolation == "CUBICSPLINE")
                track.interpolation = engine::TransformTrack::Interpolation::CubicSpline;
            else if (s.interpolation == "LINEAR" || s.interpolation.empty())
                track.interpolation = engine::TransformTrack::Interpolation::Linear;
            else
                Fail("{}: unknown interpolation \"{}\"", what, s.interpolation);
            track.times = Floats(s.input, 1, "animation input");
            const int comps = track.Components();
            track.values = Floats(s.output, comps, "animation output");
            // A cubic key holds an in-tangent, a value and an out-tangent. Ten translation keys
            // therefore need 10 * 3 = 30 floats when linear and 10 * 3 * 3 = 90 when cubic.
            const size_t per =
                track.interpolation == engine::TransformTrack::Interpolation::CubicSpline ? 3 : 1;
            if (track.values.size() != track.times.size() * size_t(comps) * per)
                Fail("{}: {} key times but {} values", what, track.times.size(),
                     track.values.size() / size_t(comps));
            // Steps through single values and not through keys, so the tangents of cubic tracks
            // are mirrored along with the values. Scale needs no change, as mirroring an axis
            // leaves its scale alone.
            for (size_t i = 0; i < track.values.size(); i += size_t(comps))
            {
                float* v = track.values.data() + i;
                if (track.property == engine::TransformTrack::Property::Translation)
                    v[0] = -v[0];
                else if (track.property == engine::TransformTrack::Property::Rotation)
                    v[1] = -v[1], v[2] = -v[2]; // a mirrored rotation turns the other way about y and z
            }
            if (std::string problem = track.Check(); !problem.empty())
                Fail("{}: {}", what, problem);
            clip.tracks.push_back(std::move(track));
        }
        if (sideClips.contains(clipName))
        {
            const json& extra = sideClips[clipName];
            if (!extra.is_object())
                Fail("the side file's clip \"{}\" is not an object", clipName);
            // Builds a small clip description from the three settings the side file may give and
            // has the engine's own clip reader parse it, so they follow the same rules as in a
            // clip file.
            json probe = {{"name", clipName}};
            for (const char* key : {"loop", "events", "length"})
                if (extra.contains(key))
                    probe[key] = extra[key];
            try
            {
                auto parsed = engine::AnimationClip::FromJson(probe);
                clip.loop = parsed->loop;
                clip.events = parsed->events;
                if (extra.contains("length"))
                    clip.SetLength(parsed->length());
            }
            catch (const Error& e)
            {
                Fail("side file: {}", e.what());
            }
        }
        const std::string asset = UniqueAsset(m_Stem + "@" + clipName);
        const std::string text = clip.ToJson().dump() + "\n";
        m_Result.assets[asset + ".anim.json"] = std::vector<uint8_t>(text.begin(), text.end());
        m_ClipAssets.push_back(asset);
        m_ClipNames.push_back(clipName);
    }
    // Checked against the names after they were made unique, so "walk_1" is valid for a second
    // "walk". An entry that matches no clip is an error and not ignored.
    for (auto& [name, v] : sideClips.items())
        if (!names.count(name))
            Fail("the side file names the clip \"{}\", which the model does not have", name);
    // A model without clips gets no controller file, even if the side file describes one. Run and
    // NodeJson test the same list before they refer to the controller.
    if (m_ClipAssets.empty())
        return;
    // The controller: one state per clip unless the side file lists them; clips by the model's names.
    json controller = m_Side.value("controller", json::object());
    // Replaces any name the side file gave, because the prefab refers to the controller by the
    // model's stem.
    controller["name"] = m_Stem;
    json clipList = json::array();
    if (!controller.contains("states"))
    {
        json states = json::array();
        for (size_t i = 0; i < m_ClipNames.size(); ++i)
            states.push_back({{"name", m_ClipNames[i]}, {"clip", m_ClipNames[i]}});
        controller["states"] = std::move(states);
    }
    // Authors write the model's clip names, while the controller needs asset names, so each state
    // is rewritten in place: for "hero.glb", "walk" becomes "hero@walk".
    for (json& s : controller["states"])
    {
        if (!s.is_object() || !s.contains("clip") || !s["clip"].is_string())
            Fail("side file: each controller state names a \"clip\" of the model");
        const std::string wanted = s["clip"].get<std::string>();
        auto it = std::find(m_ClipNames.begin(), m_ClipNames.end(), wanted);
        if (it == m_ClipNames.end())
            Fail("side file: the controller state {} plays the clip \"{}\", which the model does not have",
                 s.value("name", std::string()), wanted);
        s["clip"] = m_ClipAssets[size_t(it - m_ClipNames.begin())];
    }
    // Without a clip named exactly "idle" the key is left out of the controller.
    if (!controller.contains("defaultState"))
    {
        auto idle = std::find(m_ClipNames.begin(), m_ClipNames.end(), "idle");
        if (idle != m_ClipNames.end())
            controller["defaultState"] = "idle";
    }
    const std::string text = controller.dump(2) + "\n";
    m_Result.assets[m_Stem + ".controller.json"] = std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the whole import in its required order. It can be called once per object, since it moves
// the result out at the end.
ModelImporter::Result Import::Run()
{
    Load();
    ReadSideFile();
    CheckNodes();
    // Each node's name, unique among its siblings so template paths find it.
    const size_t n = m_Model.nodes.size();
    m_NodeName.assign(n, "");
    m_NodePath.assign(n, "");
    std::vector<int> roots;
    // A model that names no default scene uses its first one. If it has no scenes at all, every
    // node without a parent becomes a root.
    int sceneIndex = m_Model.defaultScene >= 0 ? m_Model.defaultScene : 0;
    if (!m_Model.scenes.empty())
    {
        if (static_cast<size_t>(sceneIndex) >= m_Model.scenes.size())
            Fail("the default scene {} is not there", sceneIndex);
        for (int r : m_Model.scenes[static_cast<size_t>(sceneIndex)].nodes)
        {
            if (r < 0 || static_cast<size_t>(r) >= n)
                Fail("scene {} names node {}, past the {} nodes there are", sceneIndex, r, n);
            // A root that is also a child would be written twice, once at the top and once below
            // its parent.
            if (m_Parent[static_cast<size_t>(r)] >= 0)
                Fail("scene {} names node {} as a root, but it is a child of node {}", sceneIndex, r,
                     m_Parent[static_cast<size_t>(r)]);
            roots.push_back(r);
        }
    }
    else
        for (size_t i = 0; i < n; ++i)
            if (m_Parent[i] < 0)
                roots.push_back(static_cast<int>(i));
    // Held in a std::function so that the lambda can call itself for the children. Each call has
    // its own set of taken names, so nodes under different parents may share a name.
    std::function<void(const std::vector<int>&, const std::string&)> name =
        [&](const std::vector<int>& list, const std::string& prefix)
    {
        std::set<std::string> taken;
        for (int i : list)
        {
            std::string base = m_Model.nodes[static_cast<size_t>(i)].name;
            // A slash inside a name would read as a path separator and make the node's path
            // ambiguous.
            for (char& c : base)
                if (c == '/')
                    c = '_';
            if (base.empty())
                base = "node" + std::to_string(i);
            std::string unique = base;
            // The first sibling keeps the plain name: three nodes called "Arm" become "Arm", "Arm
            // (1)" and "Arm (2)".
            for (int k = 1; taken.count(unique); ++k)
                unique = base + " (" + std::to_string(k) + ")";
            taken.insert(unique);
            m_NodeName[static_cast<size_t>(i)] = unique;
            m_NodePath[static_cast<size_t>(i)] = prefix + unique;
            name(m_Model.nodes[static_cast<size_t>(i)].children, prefix + unique + "/");
        }
    };
    name(roots, "");
    for (const tinygltf::Skin& skin : m_Model.skins)
    {
        const size_t s = size_t(&skin - m_Model.skins.data());
        if (skin.joints.size() > size_t(ModelImporter::MAX_JOINTS))
            Fail("skin {} (\"{}\") has {} joints, over the skinning shader's limit of {}", s, skin.name,
                 skin.joints.size(), ModelImporter::MAX_JOINTS);
        // The naming pass gives a path to every node it reaches, so an empty path means the joint
        // is not in the prefab and a bone could not refer to it.
        for (int j : skin.joints)
            if (j < 0 || static_cast<size_t>(j) >= n || m_NodePath[static_cast<size_t>(j)].empty())
                Fail("skin {} (\"{}\") names joint node {}, which is not in the scene", s, skin.name, j);
    }
    // The node that plays the clips.
    m_AnimatorPath = m_Side.value("animator", std::string());
    if (!m_AnimatorPath.empty())
    {
        // The side file has to give the full path with the names made unique above, for example
        // "Armature/Arm (1)". If nothing matches, the index stays -1 and the next test reports it.
        for (size_t i = 0; i < n; ++i)
            if (m_NodePath[i] == m_AnimatorPath)
                m_AnimatorNode = static_cast<int>(i);
        if (m_AnimatorNode < 0)
            Fail("the side file's animator \"{}\" is not a node of the model", m_AnimatorPath);
    }
    if (m_Side.contains("nodes"))
        for (auto& [path, list] : m_Side["nodes"].items())
        {
            // The empty path stands for the template root, which is not a node of the model, so it
            // counts as found without a search.
            bool found = path.empty();
            for (size_t i = 0; i < n && !found; ++i)
                found = m_NodePath[i] == path;
            if (!found)
                Fail("the side file adds components to \"{}\", which is not a node of the model", path);
            if (!list.is_array())
                Fail("the side file's components for \"{}\" are not an array", path);
            for (const json& c : list)
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                    Fail("the side file's components for \"{}\" each need a \"type\"", path);
        }
    Clips();
    json root = {{"name", m_Stem}};
    json components = json::array();
    // The root carries the state machine when the side file names no animator; otherwise NodeJson
    // puts it on the chosen node.
    if (m_AnimatorNode < 0 && !m_ClipAssets.empty())
        components.push_back(
            {{"type", "AnimationStateMachine"}, {"fields", {{"controller", AssetRef(m_Bundle, m_Stem)}}}});
    if (m_Side.contains("nodes") && m_Side["nodes"].contains(""))
        for (const json& c : m_Side["nodes"][""])
            components.push_back(c);
    if (!components.empty())
        root["components"] = std::move(components);
    json children = json::array();
    for (int r : roots)
        children.push_back(NodeJson(r, m_Stem));
    if (!children.empty())
        root["children"] = std::move(children);
    const std::string text = json{{"name", m_Stem}, {"objects", json::array({root})}}.dump(2) + "\n";
    m_Result.assets[m_Stem + ".prefab.json"] = std::vector<uint8_t>(text.begin(), text.end());
    // The model was read straight from the map and not through the callbacks, so it has to be
    // added to the consumed files here.
    m_Result.consumed.insert(m_Path);
    // m_Result is a member, so a plain return would copy every asset's bytes; moving hands them
    // over and leaves this object empty.
    return std::move(m_Result);
}

} // namespace

// Compares in lower case, so "Hero.GLTF" is accepted as well.
bool ModelImporter::IsModel(const std::string& path)
{
    const std::string lower = engine::StringUtil::ToLower(path);
    return engine::StringUtil::EndsWith(lower, ".gltf") || engine::StringUtil::EndsWith(lower, ".glb");
}

ModelImporter::Result ModelImporter::Import(const std::string& modelPath, const Files& folder,
                                            const std::string& bundleName)
{
    // Checked up front because Load reads the file with at(), which would otherwise throw
    // std::out_of_range instead of an error that names the model.
    if (!folder.count(modelPath))
        throw Error("model {}: not in the bundle folder", modelPath);
    // The class has to be qualified: inside this function the plain name Import means the member
    // function itself.
    Tessary::Import import(modelPath, folder, bundleName);
    return import.Run();
}

} // namespace Tessary
