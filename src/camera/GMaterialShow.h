// A fixed screen pass: while enabled, the camera image goes through `_Material`.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace game
{

class GMaterialShow : public engine::Component
{
public:
    engine::Handle<engine::Material> _Material;

    void OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

} // namespace game
