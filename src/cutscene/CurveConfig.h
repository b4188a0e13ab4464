// The settings of one movement along a curve: the path, how elapsed time maps to a place on it,
// how long it takes and where the mover looks meanwhile.
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/scene/Handle.h"

namespace engine
{
class Transform;
}

namespace game
{

class Curve;

struct CurveConfig
{
    engine::Handle<Curve> curve;
    // Normalised elapsed time (0..1) to the place on the path (0..1).
    engine::KeyframeCurve animCurve = engine::KeyframeCurve::Identity();
    float time = 1.0f;
    // When set, the mover keeps facing this object.
    engine::Handle<engine::Transform> lookAtTarget;
    // Without a target: face along the path.
    bool lookAtDirection = false;
    // Turn towards the wanted direction gradually, by lookStrength per second.
    bool softLook = false;
    float lookStrength = 2.0f;
};

} // namespace game
