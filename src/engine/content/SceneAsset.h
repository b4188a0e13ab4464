// A scene file read from a bundle and checked: loading it replaces the active scene without reading
// JSON again.
#pragma once

#include "engine/scene/Object.h"
#include "engine/serial/ScenePlan.h"

#include <memory>
#include <vector>

namespace engine
{

class SceneObject;
class World;

class SceneAsset : public Object
{
public:
    SceneAsset() = default;
    SceneAsset(std::string name, std::shared_ptr<const serial::ScenePlan> plan)
        : Object(std::move(name)), m_Plan(std::move(plan))
    {
    }

    const serial::ScenePlan* Plan() const { return m_Plan.get(); }
    // Unloads the current scene (objects that survive scene changes stay) and builds this one.
    std::vector<SceneObject*> LoadInto(World& world) const;

private:
    std::shared_ptr<const serial::ScenePlan> m_Plan;
};

} // namespace engine
