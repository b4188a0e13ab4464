#include "bridges/NativeAdvHelper.h"

#include "engine/content/ConfinedFolder.h"
#include "engine/core/Error.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Texture.h"
#include "files/MD5Encrypt.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace game
{

namespace
{

// One texture per address for the process's life: scripts keep what they were given, and a later
// call decodes the file again into the same texture instead of making another.
std::map<std::string, std::unique_ptr<engine::Texture>>& Textures()
{
    static auto* textures = new std::map<std::string, std::unique_ptr<engine::Texture>>();
    return *textures;
}

} // namespace

std::string NativeAdvHelper::ExtensionOf(const std::string& url)
{
    const size_t slash = url.find_last_of('/');
    const size_t dot = url.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == url.size())
        return {};
    return url.substr(dot);
}

std::string NativeAdvHelper::GetCacheFileName(const std::string& url)
{
    return engine::Platform::persistentDataPath() + "/" + CACHE_DIR + "/" + Tessary::MD5Encrypt::md5(url) +
           ExtensionOf(url);
}

engine::Texture* NativeAdvHelper::GetTextureFromLocal(const std::string& url)
{
    const std::string path = GetCacheFileName(url);
    struct stat st
    {
    };
    // A cache file is ours only as a plain file; a link or anything else planted there is ignored.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return nullptr;
    auto& slot = Textures()[url];
    if (!slot)
        slot = std::make_unique<engine::Texture>(64, 64, url);
    if (!slot->LoadImage(bytes))
        return nullptr;
    return slot.get();
}

void NativeAdvHelper::SaveTextureToLocal(const std::string& url, const engine::Texture* tex)
{
    if (!tex)
        throw engine::Error("NativeAdvHelper.SaveTextureToLocal: no texture for {}", url);
    const std::vector<uint8_t> png = tex->EncodeToPNG();
    // Below the persistent folder without following links, so a link planted as "AdvTemp" or as
    // a cache file cannot carry the picture elsewhere.
    const std::string name = std::filesystem::path(GetCacheFileName(url)).filename().string();
    engine::ConfinedFolder(engine::Platform::persistentDataPath())
        .WriteWhole(std::string(CACHE_DIR) + "/" + name, png.data(), png.size());
}

TESSARY_REFLECT(NativeAdvHelper)
{
    using namespace engine::reflect;
    Register<NativeAdvHelper>("NativeAdvHelper")
        .Constant("CACHE_DIR", NativeAdvHelper::CACHE_DIR)
        .StaticMethod("GetTextureFromLocal", &NativeAdvHelper::GetTextureFromLocal, {"url"})
        .StaticMethod("SaveTextureToLocal", &NativeAdvHelper::SaveTextureToLocal, {"url", "tex"});
}

} // namespace game
