/*
 * Decides which assets a file holds and how their bytes become engine objects. AssetsOfFile turns
 * a file name into type names and asset names; Find looks a type name up in one shared table,
 * whose entry carries the loader that builds the object from an AssetLoadContext. The loaders hand
 * ownership of the object to their caller and throw Error for input they reject. Those for
 * sprites, materials and controllers ask the context's bundle for further assets, so one load can
 * set off others.
 */
#include "engine/content/AssetTypes.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/BundleAssetResolver.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/core/StringUtil.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFile.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/Template.h"
#include "engine/text/Font.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace engine
{

namespace
{

// A view of the context's bytes, not a copy, so it must not outlive them.
std::string_view Text(const AssetLoadContext& c)
{
    return {reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size()};
}

std::unique_ptr<Object> LoadText(const AssetLoadContext& c)
{
    return std::make_unique<TextAsset>(c.name, c.bytes);
}

std::unique_ptr<Object> LoadTemplateAsset(const AssetLoadContext& c)
{
    BundleAssetResolver resolver(&c.bundle);
    return LoadTemplate(Text(c), c.name, &resolver);
}

std::unique_ptr<Object> LoadSceneAsset(const AssetLoadContext& c)
{
    BundleAssetResolver resolver(&c.bundle);
    return std::make_unique<SceneAsset>(c.name, SceneLoader::Read(Text(c), c.source, &resolver));
}

std::unique_ptr<Object> LoadTextureAsset(const AssetLoadContext& c)
{
    auto texture = std::make_unique<Texture>();
    if (!texture->LoadImage(c.bytes))
        throw Error("{}: not a PNG or JPEG picture", c.source);
    texture->SetName(c.name);
    return texture;
}

std::unique_ptr<Object> LoadSpriteAsset(const AssetLoadContext& c)
{
    // AssetsOfFile lists a picture as a Texture and a Sprite of the same name. Asking for the
    // Texture class here finds the first of the two, so the request does not come back to this
    // loader.
    auto* texture = dynamic_cast<Texture*>(c.bundle.LoadAsset(c.name, reflect::ClassOf<Texture>()));
    if (!texture)
        throw Error("{}: the sprite's picture cannot be read", c.source);
    // The sprite covers the whole picture: one of 64 by 32 pixels gives the rectangle 0, 0, 64,
    // 32.
    Rect whole{0, 0, float(texture->width()), float(texture->height())};
    return std::unique_ptr<Sprite>(Sprite::Create(texture, whole, {0.5f, 0.5f}, c.name));
}

std::unique_ptr<Object> LoadFontAsset(const AssetLoadContext& c)
{
    std::string error;
    auto font = Font::FromBytes(c.bytes, c.name, error);
    if (!font)
        throw Error("{}: {}", c.source, error);
    return font;
}

// Texts name content fonts by asset name; the lookup goes through the loaded bundles.
Font* FindFontAsset(std::string_view name)
{
    return dynamic_cast<Font*>(AssetBundle::FindLoadedAsset(name, reflect::ClassOf<Font>()));
}

std::unique_ptr<Object> LoadMaterialAsset(const AssetLoadContext& c)
{
    nlohmann::json json = nlohmann::json::parse(Text(c), nullptr, false);
    if (json.is_discarded())
        throw Error("{}: not JSON", c.source);
    auto material = Material::FromJson(
        json,
        [&](std::string_view name) -> Texture*
        {
            // The material's own bundle comes first, so a texture packed with it wins over one of
            // the same name in another loaded bundle. When neither has it, the callback answers
            // null.
            if (auto* t = dynamic_cast<Texture*>(c.bundle.LoadAsset(name, reflect::ClassOf<Texture>())))
                return t;
            return dynamic_cast<Texture*>(AssetBundle::FindLoadedAsset(name, reflect::ClassOf<Texture>()));
        });
    material->SetName(c.name);
    return material;
}

nlohmann::json ParseJson(const AssetLoadContext& c)
{
    nlohmann::json json = nlohmann::json::parse(Text(c), nullptr, false);
    if (json.is_discarded())
        throw Error("{}: not JSON", c.source);
    return json;
}

std::unique_ptr<Object> LoadClipAsset(const AssetLoadContext& c)
{
    nlohmann::json json = ParseJson(c);
    auto clip = AnimationClip::FromJson(json);
    // The asset name is only a fallback: when the JSON has a "name" key, the name is left as
    // FromJson made it.
    if (!json.is_object() || !json.contains("name"))
        clip->SetName(c.name);
    return clip;
}

std::unique_ptr<Object> LoadControllerAsset(const AssetLoadContext& c)
{
    nlohmann::json json = ParseJson(c);
    auto controller = AnimationController::FromJson(
        json,
        [&](std::string_view name) -> AnimationClip*
        {
            // Clips are looked up like a material's textures: own bundle first, then the loaded
            // ones, else null.
            if (auto* clip =
                    dynamic_cast<AnimationClip*>(c.bundle.LoadAsset(name, reflect::ClassOf<AnimationClip>())))
                return clip;
            return dynamic_cast<AnimationClip*>(
                AssetBundle::FindLoadedAsset(name, reflect::ClassOf<AnimationClip>()));
        });
    if (!json.is_object() || !json.contains("name"))
        controller->SetName(c.name);
    return controller;
}

// A mesh of one of the engine's shapes: {"shape": "quad" | "plane" | "box" | "sphere", "size": [...],
// "radius": r, "segments": n}, so templates can name the quads and boxes they draw.
std::unique_ptr<Object> LoadMeshAsset(const AssetLoadContext& c)
{
    nlohmann::json json = ParseJson(c);
    if (!json.is_object() || !json.contains("shape") || !json["shape"].is_string())
        throw Error("{}: a mesh file names its \"shape\" (quad, plane, box or sphere)", c.source);
    const std::string shape = json["shape"].get<std::string>();
    // Anything that is not a finite number, such as a string or null, counts as absent and gives
    // the fallback.
    auto number = [&](const nlohmann::json& v, float fallback)
    { return v.is_number() && std::isfinite(v.get<double>()) ? float(v.get<double>()) : fallback; };
    const nlohmann::json size = json.value("size", nlohmann::json::array());
    // Each missing axis is 1, so a box with "size": [2] measures 2 by 1 by 1. A "size" that is not
    // an array makes every axis 1.
    auto axis = [&](size_t i) { return size.is_array() && i < size.size() ? number(size[i], 1.0f) : 1.0f; };
    Mesh* mesh = nullptr;
    if (shape == "quad")
        mesh = Mesh::CreateQuad({axis(0), axis(1)});
    else if (shape == "plane")
        mesh = Mesh::CreatePlane({axis(0), axis(1)});
    else if (shape == "box")
        mesh = Mesh::CreateBox({axis(0), axis(1), axis(2)});
    else if (shape == "sphere")
    {
        // Clamping happens before the conversion to int, which keeps the conversion in range. A
        // value of 1000 gives 256, 2 gives 3, 7.9 gives 7, and a string gives 24.
        const int segments =
            int(std::clamp(number(json.value("segments", nlohmann::json(24)), 24.0f), 3.0f, 256.0f));
        mesh = Mesh::CreateSphere(number(json.value("radius", nlohmann::json(0.5)), 0.5f), segments);
    }
    else
        throw Error("{}: unknown mesh shape \"{}\" (quad, plane, box or sphere)", c.source, shape);
    // Takes ownership before the name is set, so the mesh is freed if SetName throws.
    std::unique_ptr<Object> owned(mesh);
    mesh->SetName(c.name);
    return owned;
}

// Packed geometry the model importer wrote (engine/render/MeshFile.h).
std::unique_ptr<Object> LoadMeshFileAsset(const AssetLoadContext& c)
{
    auto mesh = MeshFile::Read(c.bytes, c.source);
    mesh->SetName(c.name);
    return mesh;
}

// The asset name is not applied: the manifest keeps the fixed name its constructor gives it.
std::unique_ptr<Object> LoadManifestAsset(const AssetLoadContext& c)
{
    return AssetBundleManifest::FromJson(Text(c), c.source);
}

// The table is built on the first call, so Register and Find work however early they are used,
// even during static initialisation.
std::map<std::string, AssetTypes::Type, std::less<>>& Types()
{
    static std::map<std::string, AssetTypes::Type, std::less<>> types = []
    {
        std::map<std::string, AssetTypes::Type, std::less<>> t;
        auto add = [&](const char* name, const reflect::ClassInfo* cls, AssetTypes::Loader load) {
            t[name] = AssetTypes::Type{name, cls, std::move(load)};
        };
        add("TextAsset", reflect::ClassOf<TextAsset>(), LoadText);
        add("Template", reflect::ClassOf<Template>(), LoadTemplateAsset);
        add("Scene", reflect::ClassOf<SceneAsset>(), LoadSceneAsset);
        add("Texture", reflect::ClassOf<Texture>(), LoadTextureAsset);
        add("Sprite", reflect::ClassOf<Sprite>(), LoadSpriteAsset);
        add("Material", reflect::ClassOf<Material>(), LoadMaterialAsset);
        add("Mesh", reflect::ClassOf<Mesh>(), LoadMeshAsset);
        // Both mesh types produce the class Mesh; the type name alone decides whether the bytes
        // are read as a JSON shape or as packed geometry.
        add("MeshData", reflect::ClassOf<Mesh>(), LoadMeshFileAsset);
        add("AssetBundleManifest", reflect::ClassOf<AssetBundleManifest>(), LoadManifestAsset);
        add("AnimatorController", reflect::ClassOf<AnimationController>(), LoadControllerAsset);
        add("AnimationClip", reflect::ClassOf<AnimationClip>(), LoadClipAsset);
        add("Font", reflect::ClassOf<Font>(), LoadFontAsset);
        // Installed while the table is built, so fonts can be found by asset name once Register or
        // Find has been called.
        Font::SetNameResolver(FindFontAsset);
        return t;
    }();
    return types;
}

// Only the end of `text` is lowered, so `tail` must be given in lower case: "Logo.PNG" matches
// ".png", but nothing matches ".PNG".
bool EndsWith(std::string_view text, std::string_view tail)
{
    return text.size() >= tail.size() &&
           StringUtil::ToLower(std::string(text.substr(text.size() - tail.size()))) == tail;
}

} // namespace

// Registering a known name replaces its entry in place. Pointers from earlier Find calls stay
// valid, since std::map does not move its elements, but they then show the new loader.
void AssetTypes::Register(std::string typeName, const reflect::ClassInfo* cls, Loader loader)
{
    // The key is copied first because typeName is moved into the entry.
    std::string key = typeName;
    Types()[key] = Type{std::move(typeName), cls, std::move(loader)};
}

// The match is case-sensitive, and an unknown name gives null. "SoundClip", which AssetsOfFile can
// return, is not among the built-in types, so it is found only after a Register call.
const AssetTypes::Type* AssetTypes::Find(std::string_view typeName)
{
    auto& types = Types();
    auto it = types.find(typeName);
    return it == types.end() ? nullptr : &it->second;
}

std::vector<AssetTypes::FileAsset> AssetTypes::AssetsOfFile(std::string_view fileName)
{
    // Folders are dropped from the asset name, so "a/icon.png" and "b/icon.png" both hold assets
    // named "icon".
    size_t slash = fileName.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    static const std::pair<const char*, const char*> SUFFIXES[] = {
        {".scene.json", "Scene"},        {".prefab.json", "Template"},
        {".prefab", "Template"},         {".mat.json", "Material"},
        {".mesh.json", "Mesh"},          {".controller.json", "AnimatorController"},
        {".anim.json", "AnimationClip"}, {".manifest.json", "AssetBundleManifest"},
        {".mesh", "MeshData"},
    };
    // Compound endings must be tried before the last extension: "ui/Main.scene.json" is the Scene
    // "Main", but would otherwise become the TextAsset "Main.scene". The size test skips a file
    // named only ".mesh", which would leave an empty asset name.
    for (const auto& [suffix, type] : SUFFIXES)
        if (EndsWith(base, suffix) && base.size() > std::string_view(suffix).size())
            return {{type, std::string(base.substr(0, base.size() - std::string_view(suffix).size()))}};
    size_t dot = base.find_last_of('.');
    // Only the last extension goes, so "levels.v2.json" gives "levels.v2". A name whose only dot
    // comes first is kept whole.
    std::string stem(dot == std::string_view::npos || dot == 0 ? base : base.substr(0, dot));
    if (EndsWith(base, ".png") || EndsWith(base, ".jpg") || EndsWith(base, ".jpeg"))
        return {{"Texture", stem}, {"Sprite", stem}};
    if (EndsWith(base, ".ttf") || EndsWith(base, ".ttc") || EndsWith(base, ".otf"))
        return {{"Font", stem}};
    // Sounds are read by content, not by name: a mislabelled one is still decoded or refused whole.
    if (EndsWith(base, ".wav") || EndsWith(base, ".ogg") || EndsWith(base, ".flac") ||
        EndsWith(base, ".opus"))
        return {{"SoundClip", stem}};
    // No file is refused: an extension not handled above makes a TextAsset, whose loader passes
    // the bytes on unparsed.
    return {{"TextAsset", stem}};
}

} // namespace engine
