// A timed radial blur on the rendering camera: while the tween runs, the camera image goes through
// `_Material` with "_Factor" tweened from `from` to `to` and the centre set by SetCenter.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/render/Material.h"

namespace game
{

class GTweenBlur : public engine::Tween
{
public:
    GTweenBlur();

    engine::Handle<engine::Material> _Material;
    // Kept for scene data; the centre comes from SetCenter.
    float startX = 0.5f;
    float startY = 0.5f;
    float from = 0.03f;
    float to = 0.03f;
    float value = 0.03f;

    // The blur's centre in screen fractions, 0..1 from the bottom left.
    void SetCenter(float centerX, float centerY);

    void OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination) override;

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    int m_FactorID = 0;
    int m_StartXID = 0;
    int m_StartYID = 0;
};

} // namespace game
