// Restores the light maps baked for a template's renderers once the template is instantiated: the
// textures and, per renderer, its light-map index and scale/offset, as the level tools recorded them.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/SceneLightmaps.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"

#include <vector>

namespace game
{

class PrefabLightmapData : public engine::Component
{
public:
    struct RendererInfo
    {
        engine::Handle<engine::Renderer> renderer;
        int lightmapIndex = 0;
        engine::Vector4 lightmapOffsetScale{1, 1, 0, 0};
    };

    bool autoSet = false;

    void SetLightmapping();
    void ClearLightmapping();

    // First-frame step: installs the light maps when autoSet.
    void Start() override;
    // Destruction step: clears the scene's light maps when autoSet.
    void OnDestroy() override;

    // Scene data, reached by the scene files through the registry.
    std::vector<RendererInfo> m_RendererInfo;
    std::vector<engine::Handle<engine::Texture>> m_Lightmaps;

private:
    static void ApplyRendererInfo(const std::vector<RendererInfo>& infos, int offset);
    static inline const std::vector<engine::LightmapData> EmptyData{};
};

} // namespace game
