/*
 * Looks up a colour light map by bounds-checked index in the shared static list, and resets list
 * and mode together.
 */
#include "engine/render/SceneLightmaps.h"

#include "engine/render/Texture.h"

namespace engine
{

Texture* SceneLightmaps::ColorAt(int index)
{
    if (index < 0 || index >= static_cast<int>(lightmaps.size()))
        return nullptr;
    return lightmaps[static_cast<size_t>(index)].lightmapColor.Get();
}

void SceneLightmaps::Reset()
{
    lightmaps.clear();
    lightmapsMode = LightmapsMode::NonDirectional;
}

} // namespace engine
