// Turns its object's local rotation from the Euler angles `from` to `to` (degrees, interpolated
// as plain numbers, so a turn from 350 to 10 runs back through 180) as the tween factor runs.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace engine
{

class RotationTween : public Tween
{
public:
    Vector3 from{0.0f};
    Vector3 to{0.0f};

    Quaternion value() const;
    void SetValue(const Quaternion& q);

    // Attaches or reuses the tween on `object` (null: nothing, answers null): from the current local rotation
    // to `rotation`.
    static RotationTween* Begin(SceneObject* object, float duration, const Quaternion& rotation);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
