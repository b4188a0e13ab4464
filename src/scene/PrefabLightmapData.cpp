/*
 * Installs a set of baked light maps as the scene's list and points the recorded renderers at
 * their entries. With autoSet this follows the component's life, from Start to OnDestroy;
 * otherwise scripts call the two registered methods themselves. The list is shared by the whole
 * scene, so installing replaces what was there and clearing empties it.
 */
#include "scene/PrefabLightmapData.h"

namespace game
{

void PrefabLightmapData::Start()
{
    if (autoSet)
        SetLightmapping();
}

void PrefabLightmapData::OnDestroy()
{
    if (autoSet)
        ClearLightmapping();
}

void PrefabLightmapData::SetLightmapping()
{
    // With no renderers recorded, the scene's mode and list stay as they were.
    if (m_RendererInfo.empty())
        return;
    engine::SceneLightmaps::lightmapsMode = engine::LightmapsMode::NonDirectional;
    std::vector<engine::LightmapData> built;
    built.reserve(m_Lightmaps.size());
    for (const auto& texture : m_Lightmaps)
    {
        engine::LightmapData data;
        data.lightmapColor = texture;
        built.push_back(data);
    }
    // Offset 0 fits because the new list replaces the old one: a recorded index of 2 means the
    // third texture of m_Lightmaps.
    ApplyRendererInfo(m_RendererInfo, 0);
    engine::SceneLightmaps::lightmaps = std::move(built);
}

void PrefabLightmapData::ClearLightmapping()
{
    engine::SceneLightmaps::lightmaps = EmptyData;
}

void PrefabLightmapData::ApplyRendererInfo(const std::vector<RendererInfo>& infos, int offset)
{
    // A renderer that no longer exists is skipped and the others still get their values.
    for (const RendererInfo& info : infos)
        if (engine::Renderer* r = info.renderer.Get())
        {
            r->lightmapIndex = offset + info.lightmapIndex;
            r->lightmapScaleOffset = info.lightmapOffsetScale;
        }
}

TESSARY_REFLECT(RendererInfo)
{
    using namespace engine::reflect;
    using R = PrefabLightmapData::RendererInfo;
    Register<R>("RendererInfo")
        .Field("renderer", &R::renderer, Access::Scene)
        .Field("lightmapIndex", &R::lightmapIndex, Access::Scene)
        .Field("lightmapOffsetScale", &R::lightmapOffsetScale, Access::Scene);
}

TESSARY_REFLECT(PrefabLightmapData)
{
    using namespace engine::reflect;
    using P = PrefabLightmapData;
    Register<P>("PrefabLightmapData")
        .Base<engine::Component>()
        .Doc("Restores a template's baked light maps.")
        .Field("m_RendererInfo", &P::m_RendererInfo, Access::Scene)
        .Field("m_Lightmaps", &P::m_Lightmaps, Access::Scene)
        .Field("autoSet", &P::autoSet)
        .Method("SetLightmapping", &P::SetLightmapping)
        .Method("ClearLightmapping", &P::ClearLightmapping);
}

} // namespace game
