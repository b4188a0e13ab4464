// One bundle the resource manager has loaded, with the count of what holds it.
#pragma once

#include "engine/content/AssetBundle.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace Tessary
{

struct AssetBundleInfo
{
    engine::Handle<engine::AssetBundle> m_AssetBundle;
    int32_t m_ReferencedCount = 0;
};

} // namespace Tessary
