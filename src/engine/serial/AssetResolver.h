// Finds the assets a scene or template file names by bundle and asset name. The content layer
// implements it for its bundles; the loader asks it once per reference while it reads a file.
#pragma once

#include <string>
#include <string_view>

namespace engine
{
class Object;
namespace reflect
{
struct ClassInfo;
}

class AssetResolver
{
public:
    virtual ~AssetResolver() = default;
    // The asset, or null with `error` saying why. `expected` is the class the field holds.
    virtual engine::Object* ResolveAsset(std::string_view bundle, std::string_view name,
                                         const reflect::ClassInfo* expected, std::string& error) = 0;
};

} // namespace engine
