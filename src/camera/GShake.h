// A decaying up-and-down jolt of the rendering camera: the local height flips side and shrinks by
// `friction` every `frequency` frames until it is smaller than `minForce`, then the camera returns
// to rest and the component switches itself off.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class GShake : public engine::Component
{
public:
    float friction = -0.9f;
    int frequency = 3;
    float minForce = 1.0f;
    float curForce = 0.0f;

    // Starts (or re-aims) a shake with offset `f`; a running frame counter is kept.
    void SetForce(float f);

    int CurFrequency() const { return m_CurFrequency; }

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Update() override;

private:
    int m_CurFrequency = 0;
};

} // namespace game
