#include "engine/scene/RuntimeAssets.h"

#include "engine/core/Error.h"
#include "engine/scene/World.h"

namespace engine
{

RuntimeAssets::~RuntimeAssets()
{
    // One at a time, out of the map first: an asset's destructor may look its neighbours up.
    while (!m_Assets.empty())
    {
        auto node = m_Assets.extract(m_Assets.begin());
        node.mapped().reset();
    }
}

size_t RuntimeAssets::Count() const
{
    return m_Assets.size();
}

bool RuntimeAssets::Free(const Object* asset)
{
    auto node = m_Assets.extract(asset);
    if (node.empty())
        return false;
    node.mapped().reset();
    return true;
}

void RuntimeAssets::KeepObject(std::unique_ptr<Object> asset)
{
    World* world = World::Current();
    if (!world)
        throw Error("no world to keep the {} \"{}\" in", ClassNameForLog(asset.get()), asset->GetName());
    const Object* key = asset.get();
    world->GetSystem<RuntimeAssets>().m_Assets.emplace(key, std::move(asset));
}

} // namespace engine
