// Tweens the particle budget of the particle systems on its object and below: each system keeps
// the share `valueNumber` of the maximum count it had when this component was created.
#pragma once

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"

#include <vector>

namespace game
{

class GTweenParticle : public engine::Tween
{
public:
    float fromNumber = 0.0f;
    float toNumber = 0.0f;
    float valueNumber = 0.0f;

    // Every system's maximum count becomes its recorded count x p, truncated towards zero.
    void SetPercent(float p);

    size_t SystemCount() const { return m_Ps.size(); }

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    std::vector<engine::Handle<engine::ParticleSystem>> m_Ps;
    std::vector<int> m_Counts;
};

} // namespace game
