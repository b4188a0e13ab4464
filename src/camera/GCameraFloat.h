// A slow, endless bob of the rendering camera along its local vertical axis: constant acceleration
// that turns round whenever the speed reaches `maxSpeed`, with a slightly different acceleration
// drawn for every cycle. `Stop` recentres it and holds it still for a while.
#pragma once

#include "engine/scene/Component.h"

namespace game
{

class GCameraFloat : public engine::Component
{
public:
    float min = -0.15f;
    float max = 0.15f;
    float acc = 0.1f;
    float maxSpeed = 0.1f;
    // Spread of the per-cycle change of the acceleration, in 1/1500 units.
    int accFloat = 100;

    // Centres the camera at once and pauses the bob for `time` seconds of scaled time; it then
    // starts again from the middle.
    void Stop(float time);
    // Starts the motion afresh from the current height.
    void ResetSpeed();
    // Kinematics helper: s = a t^2 / 2 + v0 t, then v0 = a t + v0.
    static void GetSV(float& v0, float a, float t, float& s);

    float CurAcc() const { return m_CurAcc; }
    float CurSpeed() const { return m_CurSpeed; }
    bool Up() const { return m_Up; }
    float StopTime() const { return m_StopTime; }

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Move(float dt);

    float m_CurAcc = 0.1f;
    float m_CurSpeed = 0.0f;
    bool m_Up = true;
    float m_StopTime = 0.0f;
};

} // namespace game
