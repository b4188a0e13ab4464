// Scales its object's local scale from `from` to `to` as the tween factor runs.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"

namespace engine
{

class ScaleTween : public Tween
{
public:
    Vector3 from{1.0f};
    Vector3 to{1.0f};

    Vector3 value() const;
    void SetValue(const Vector3& v);

    // Attaches or reuses the tween on `object` (null: nothing, answers null): from the current local scale to
    // `scale`.
    static ScaleTween* Begin(SceneObject* object, float duration, const Vector3& scale);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

} // namespace engine
