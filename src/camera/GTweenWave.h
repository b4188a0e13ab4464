// A timed wave ripple on the rendering camera: while the tween runs, the camera image goes through
// `_Material` with "_P1" = (centre x, centre y, width, strength) and "_Offset" tweened from
// `from` to `to`.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/render/Material.h"

namespace game
{

class GTweenWave : public engine::Tween
{
public:
    GTweenWave();

    engine::Handle<engine::Material> _Material;
    float amplitude = 0.03f;
    float waveWidth = 16.0f;
    float from = 0.0f;
    float to = 0.0f;
    float value = 0.0f;

    // The centre in screen fractions, 0..1 from the bottom left; also hands the material the width
    // and strength last given by SetWave.
    void SetCenter(float centerX, float centerY);
    // Width and strength; the material receives them with the next SetCenter.
    void SetWave(float w, float a);

    const engine::Vector4& P1() const { return m_P1; }

    void OnScreenPass(engine::RenderTexture* source, engine::RenderTexture* destination) override;

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    int m_P1ID = 0;
    int m_OffsetID = 0;
    engine::Vector4 m_P1{0.5f, 0.5f, 0.0f, 0.0f};
};

} // namespace game
