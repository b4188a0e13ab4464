// A switchable zoom blur on a rendering camera. While `startBlur` is on and a shader is set, the
// camera image goes through a material made from `CurShader` with the intensity and centre below;
// otherwise the image passes through unchanged.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <memory>

namespace game
{

class MotionBlurEffects : public engine::Component
{
public:
    MotionBlurEffects();
    ~MotionBlurEffects() override;

    engine::Shader* CurShader = nullptr;
    float IterationNumber = 15.0f;
    float Intensity = 0.125f;
    float OffsetX = 0.5f;
    float OffsetY = 0.5f;
    bool startBlur = false;

    // Switches the blur on or off for a rig that drives it. A request made before the blur's first
    // frame outlives that frame's reset, which only drops a blur left on in scene data.
    void SetStartBlur(bool on)
    {
        startBlur = on;
        m_Driven = true;
    }

    // The blur material, made from CurShader on first use; null while there is no shader.
    engine::Material* material();
    engine::Shader* GetCurShader() const { return CurShader; }
    void SetCurShader(engine::Shader* shader) { CurShader = shader; }

    void OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination) override;

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Start() override;
    void OnDisable() override;

private:
    int m_IterationID, m_ValueID, m_Value2ID, m_Value3ID, m_ResolutionID;
    // Owned here and never saved: it is made again after the component was switched off.
    std::unique_ptr<engine::Material> m_CurMaterial;
    bool m_Driven = false;
};

} // namespace game
