// Marks an object (and the colliders below it) as moving: only pairs with a body produce contacts.
// There are no dynamics; the body moves with its transform. A non-kinematic body collides with
// everything solid; a kinematic one reports trigger contacts only.
#pragma once

#include "engine/scene/Component.h"

namespace engine
{

class PhysicsBody : public Component
{
public:
    bool isKinematic = false;

    bool IsKinematic() const { return isKinematic; }
    void SetKinematic(bool kinematic) { isKinematic = kinematic; }

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
