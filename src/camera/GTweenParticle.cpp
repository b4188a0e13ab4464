/*
 * Scales the particle limits of a set of systems collected once in Awake; OnUpdate blends the
 * share and SetPercent applies it, which scripts can also call directly.
 */
#include "camera/GTweenParticle.h"

#include "engine/scene/SceneObject.h"

#include <cmath>

namespace game
{

void GTweenParticle::Awake()
{
    // Both lists are filled together and share one index, so they must be cleared together too.
    m_Ps.clear();
    m_Counts.clear();
    for (engine::ParticleSystem* ps : engine::ParticleSystem::InSubtree(*GetSceneObject(), false))
    {
        m_Ps.emplace_back(ps);
        m_Counts.push_back(ps->GetMaxParticles());
    }
}

void GTweenParticle::SetPercent(float p)
{
    // Scaling the recorded count keeps repeated calls from compounding: 50 at p = 0.33 gives 16
    // each time. Systems that are gone are skipped.
    for (size_t i = 0; i < m_Ps.size(); ++i)
        if (engine::ParticleSystem* ps = m_Ps[i].Get())
            ps->SetMaxParticles(static_cast<int>(std::trunc(static_cast<float>(m_Counts[i]) * p)));
}

void GTweenParticle::OnUpdate(float f, bool /*isFinished*/)
{
    valueNumber = fromNumber + (toNumber - fromNumber) * f;
    SetPercent(valueNumber);
}

TESSARY_REFLECT(GTweenParticle)
{
    using namespace engine::reflect;
    Register<GTweenParticle>("GTweenParticle")
        .Base<engine::Tween>()
        .Field("fromNumber", &GTweenParticle::fromNumber)
        .Field("toNumber", &GTweenParticle::toNumber)
        .Field("valueNumber", &GTweenParticle::valueNumber)
        .Method("SetPercent", &GTweenParticle::SetPercent, {"p"});
}

} // namespace game
