// The scene's baked light maps: the list renderers index with their light-map index, and its mode.
#pragma once

#include "engine/scene/Handle.h"

#include <vector>

namespace engine
{

class Texture;

enum class LightmapsMode
{
    NonDirectional = 0,
    CombinedDirectional = 1,
};

struct LightmapData
{
    Handle<Texture> lightmapColor;
    Handle<Texture> lightmapDir;
};

class SceneLightmaps
{
public:
    static inline std::vector<LightmapData> lightmaps;
    static inline LightmapsMode lightmapsMode = LightmapsMode::NonDirectional;

    // The light map of index `index`, or null when out of range or gone.
    static Texture* ColorAt(int index);
    static void Reset();
};

} // namespace engine
