// A ground shadow under a view that can leave the ground: it stays on the ground below the view
// and shrinks as the view rises, gone at MAX_Y.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine
{
class SceneObject;
class Transform;
} // namespace engine

namespace game
{

class KvShadow : public engine::Component
{
public:
    static constexpr float MAX_Y = 3.0f;

    KvShadow();

    // Hangs `go` under the child "View" as the shadow, scaled (scl, 1, scl) on the ground.
    void SetShadow(engine::SceneObject* go, float scl);

    void Update() override;

private:
    engine::Handle<engine::Transform> m_Shadow;
    engine::Vector3 m_Scl{1.0f};
    engine::Handle<engine::Transform> parent;
};

} // namespace game
