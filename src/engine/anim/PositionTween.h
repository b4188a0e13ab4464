// Moves its object's local (or world) position from `from` to `to` as the tween factor runs.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace engine
{

class PositionTween : public Tween
{
public:
    Vector3 from{0.0f};
    Vector3 to{0.0f};
    bool worldSpace = false;

    Vector3 value() const;
    void SetValue(const Vector3& v);

    // Attaches or reuses the tween on `object` (null: nothing, answers null): from the current position to
    // `position`.
    static PositionTween* Begin(SceneObject* object, float duration, const Vector3& position,
                                bool worldSpace = false);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
