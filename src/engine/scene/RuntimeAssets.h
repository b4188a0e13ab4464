// Assets made while the game runs (a mesh or a material a script builds) that no bundle owns. The
// world keeps them until they are destroyed (Scene.Destroy) or the world ends, so a script that
// drops its last reference neither frees something a renderer still draws nor leaks past the run.
#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/WorldSystem.h"

#include <memory>
#include <unordered_map>

namespace engine
{

class World;

class RuntimeAssets : public WorldSystem
{
public:
    explicit RuntimeAssets(World&) {}
    ~RuntimeAssets() override;

    // Hands `asset` to the current world and answers it; without a world the asset cannot be kept
    // and this throws engine::Error.
    template <typename T> static T* Keep(std::unique_ptr<T> asset)
    {
        T* raw = asset.get();
        KeepObject(std::unique_ptr<Object>(asset.release()));
        return raw;
    }
    // Assets kept and not destroyed yet.
    size_t Count() const;
    bool Keeps(const Object* asset) const { return m_Assets.contains(asset); }
    // Frees `asset` at once when this world keeps it; answers whether it did.
    bool Free(const Object* asset);

private:
    static void KeepObject(std::unique_ptr<Object> asset);

    // By address, so that Scene.Destroy can tell a kept asset from one a bundle, a cache or a
    // caller owns, and frees only the first.
    std::unordered_map<const Object*, std::unique_ptr<Object>> m_Assets;
};

} // namespace engine
