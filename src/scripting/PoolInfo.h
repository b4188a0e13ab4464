// Settings of one object pool, set in scene data.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

#include <cstdint>
#include <string>

namespace Tessary
{

struct PoolInfo
{
    std::string poolName;
    engine::Handle<engine::SceneObject> prefab;
    int32_t poolSize = 0;
    bool fixedSize = false;
};

} // namespace Tessary
