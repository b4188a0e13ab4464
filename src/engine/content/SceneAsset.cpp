/*
 * Replaces a world's scene with the one held in a parsed plan and makes the class known to the
 * reflection registry.
 */
#include "engine/content/SceneAsset.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneLoader.h"

namespace engine
{

std::vector<SceneObject*> SceneAsset::LoadInto(World& world) const
{
    if (!m_Plan)
        throw Error("scene asset {} holds no scene", GetName());
    // The plan is checked first, so an asset without one throws before the world is touched.
    world.UnloadScene();
    world.SetActiveSceneName(GetName());
    return SceneLoader::Build(*m_Plan, world);
}

TESSARY_REFLECT(SceneAsset)
{
    using namespace engine::reflect;
    Register<SceneAsset>("SceneAsset").Base<Object>();
}

} // namespace engine
