// A small animated companion that flies after a role: it chases a point above the role's root 5,
// turning toward it, and once caught up settles a little to one side of it as the battle camera
// sees it.
#pragma once

#include "scene/GAnimBehaviour.h"

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace game
{

class GRole;

class GWingman : public GAnimBehaviour
{
public:
    enum UPDATE_MODE : int32_t
    {
        NONE = 0,
        FOLLOW = 1,
    };

    // The role followed.
    engine::Handle<GRole> m_Role;
    // Squared 3D distance to the follow point at or beyond which the wingman chases.
    float sqrDistance = 0.8f;
    // Height of the follow point above the role's root 5.
    float height = 0.5f;
    // Fraction of the remaining way covered per frame.
    float t = 0.05f;
    // Turning speed while chasing, radians per second.
    float rotSpeed = 15.0f;

    void Follow(GRole* role);
    void GetHeroPos(engine::Vector3& pos) const;
    void PlayMaterialTween(bool forwar);
    void Dispose() override;

    UPDATE_MODE CurrentUpdateMode() const { return m_CurUpdateMode; }
    const engine::Vector3& Destination() const { return m_DestPos; }

    // Creation step: the roots, then Init ("View" and "View/Render").
    void Awake() override;
    // Per-frame step: the animated object's, then the follow step while following.
    void Update() override;

private:
    void FollowStep();

    bool m_ChangeRot = true;
    engine::Vector3 m_DestPos{0.0f};
    UPDATE_MODE m_CurUpdateMode = NONE;
};

} // namespace game
