// The battle camera the scripts steer. Scripts say what to look at, from how far and how high, and
// how fast to follow; the camera keeps a hidden destination pose and moves its rig a fixed fraction
// of the way there every frame. It also plays fly-over clips (following paused), starts the radial
// blur, wave and vortex at a world point, shakes and floats the view, renders one layer on request,
// and holds still while its collider touches scenery.
#pragma once

#include "scene/GBehaviour.h"

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "lua/Function.h"

#include <string>

namespace engine
{
class Camera;
class ClipAnimation;
class Transform;
} // namespace engine

namespace game
{

class GCameraFloat;
class GShake;
class GTweenBlur;
class GTweenVortex;
class GTweenWave;

class GCamera : public GBehaviour
{
public:
    GCamera();
    ~GCamera() override;

    // While true the per-frame step does nothing (no following, no onUpdate); fly-overs set it.
    bool pause = false;
    bool lockTouch = false;
    // Kept for scripts; the camera itself does not read them.
    float minVertical = -85.0f;
    float maxVertical = 85.0f;
    // Fraction of the remaining way covered per frame; 1 or more jumps to the destination.
    float t = 3.3f;
    float height = 0.0f;
    float distance = 3.2f;
    // y raises the point aimed at; z turns the destination's heading by that many degrees.
    engine::Vector3 offset{0.0f};
    int angleFar = 20;
    bool debugMode = false;
    // Called with no arguments after all per-frame steps, paused frames included.
    lua::Function onLateUpdate;
    // True while the rig's collider touches scenery.
    bool lockPos = false;

    void SetFocus(float x, float y, float z);
    void SetNear(float x, float y, float z);
    void SetFar(float x, float y, float z);
    void GotoDestination();
    void Step();
    void SetT(float value) { t = value; }
    void Reset(float height, float dis, float t, float offsetX, float offsetY, float offsetZ);
    void ResetFar(int angle) { angleFar = angle; }

    void StartAnimation(const std::string& name, engine::Component* target);
    void StopAnimation();
    void StopAnimationAndAlign();

    void StartBlur(float wx, float wy, float wz);
    void StartWave(float wx, float wy, float wz);
    void StartVortext(float wx, float wy, float wz);
    void StartBlurByCenter(float cx, float cy, float duration);
    void StartWaveByCenter(float cx, float cy);
    void StartVortexByCenter(float cx, float cy);
    void StopCameraEffect();

    void Shake(float force, float friction);
    void Float();
    void SetCullingMask(int layers);
    void RevertCullingMask();

    void Dispose() override;

    // The destination position for a viewing direction; its y is `height` alone.
    engine::Vector3 CalcPos(const engine::Vector3& dir) const;
    // Turns the destination about the focus while the secondary pointer button is held; nothing
    // in the game calls it, it is kept for looking around while tuning a level.
    bool UpdateTouch();

    // For tests and tools.
    engine::Transform* Destination() const;
    const engine::Vector3& Focus() const { return m_Focus; }
    const engine::Vector3& Dir() const { return m_Dir; }
    const std::string& CurrentAnimation() const { return m_CurAnimName; }
    GCameraFloat* FloatComponent() const;

    // Frame hooks, public so the frame loop can see which steps the class takes. The creation
    // step replaces the base's (no onAwake for the camera).
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCollisionBegin(const engine::Collision& collision) override;
    void OnCollisionEnd(const engine::Collision& collision) override;

private:
    void Aim(const engine::Vector3& position);
    // Pixel position of a world point on the battle camera, as screen fractions.
    bool ScreenFraction(float wx, float wy, float wz, float& cx, float& cy) const;

    engine::Vector3 m_Focus{0.0f};
    engine::Vector3 m_Dir{0.0f};
    engine::Handle<engine::Transform> m_HelpTransform;
    int m_CullingMask = -1;
    engine::Handle<engine::ClipAnimation> m_Animation;
    engine::Handle<GTweenBlur> m_TweenBlur;
    engine::Handle<GTweenWave> m_TweenWave;
    engine::Handle<GTweenVortex> m_TweenVortex;
    engine::Handle<GShake> m_Shake;
    engine::Handle<GCameraFloat> m_Float;
    engine::Vector3 m_lastPos{0.0f};
    std::string m_CurAnimName;
};

} // namespace game
