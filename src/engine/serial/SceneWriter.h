// Writes live objects as a scene file (the format SceneLoader reads), so that tools and tests can
// save what they built and read it back unchanged.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Object;
class SceneObject;

class SceneWriter
{
public:
    // Names an asset for a reference: its bundle and asset name, or false when it is not an asset.
    using AssetNamer = std::function<bool(const Object* asset, std::string& bundle, std::string& name)>;

    // The roots and everything below them, every scene-data field of every registered component.
    // A reference to an object inside the written trees becomes a path, one to an asset its bundle
    // and name; any other reference throws engine::Error (a file could not say where it points).
    static std::string Write(const std::vector<SceneObject*>& roots, const AssetNamer& namer = {},
                             const std::string& sceneName = {});
};

} // namespace engine
