// The kinds of assets a bundle can hold: for each type name of a bundle's index, the class it makes
// and the loader that makes it from the packed bytes. Other modules may add or replace a loader.
#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AssetBundle;
namespace reflect
{
struct ClassInfo;
}

struct AssetLoadContext
{
    AssetBundle& bundle;
    const std::string& name;
    const std::vector<uint8_t>& bytes;
    // "bundle:entry", for messages.
    const std::string& source;
};

class AssetTypes
{
public:
    // Throws engine::Error (with the source in the text) when the bytes are malformed.
    using Loader = std::function<std::unique_ptr<Object>(const AssetLoadContext&)>;
    struct Type
    {
        std::string name;
        const reflect::ClassInfo* cls = nullptr;
        Loader load;
    };

    static void Register(std::string typeName, const reflect::ClassInfo* cls, Loader loader);
    static const Type* Find(std::string_view typeName);

    // The index entries the packer makes for a file: type names and the asset name each goes by.
    // A PNG is both a texture and a sprite of the whole picture; a sound (.wav, .ogg, .flac, .opus) is
    // a sound clip, loaded by the audio folder; unknown extensions are text assets.
    struct FileAsset
    {
        std::string type;
        std::string name;
    };
    static std::vector<FileAsset> AssetsOfFile(std::string_view fileName);
};

} // namespace engine
