#include "engine/scene/RuntimeAssets.h"

#include "engine/core/Error.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine
{

RuntimeAssets::~RuntimeAssets()
{
    for (const Handle<Object>& asset : m_Assets)
        delete asset.Get();
}

size_t RuntimeAssets::Count() const
{
    return size_t(
        std::count_if(m_Assets.begin(), m_Assets.end(), [](const Handle<Object>& a) { return a.Get(); }));
}

void RuntimeAssets::KeepObject(std::unique_ptr<Object> asset)
{
    World* world = World::Current();
    if (!world)
        throw Error("no world to keep the {} \"{}\" in", ClassNameForLog(asset.get()), asset->GetName());
    RuntimeAssets& kept = world->GetSystem<RuntimeAssets>();
    // Destroyed ones leave null handles behind; dropped whenever the list has doubled, so a game
    // making and destroying meshes all the time keeps a short list at a constant cost per asset.
    if (kept.m_Assets.size() >= kept.m_CompactAt)
    {
        std::erase_if(kept.m_Assets, [](const Handle<Object>& a) { return !a.Get(); });
        kept.m_CompactAt = std::max<size_t>(64, kept.m_Assets.size() * 2);
    }
    kept.m_Assets.emplace_back(asset.release());
}

} // namespace engine
