/*
 * Serves one shared light-map list: an index outside it, negatives included, gives null, and Reset
 * empties it and restores the non-directional mode.
 */
#include "engine/render/LightmapSettings.h"

#include "engine/render/Texture.h"

namespace engine
{

Texture* LightmapSettings::ColorAt(int index)
{
    if (index < 0 || index >= static_cast<int>(lightmaps.size()))
        return nullptr;
    return lightmaps[static_cast<size_t>(index)].lightmapColor.Get();
}

void LightmapSettings::Reset()
{
    lightmaps.clear();
    lightmapsMode = LightmapsMode::NonDirectional;
}

} // namespace engine
