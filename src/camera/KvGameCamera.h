// The preset view camera: follows one target at the offset and angle of the chosen preset, glides
// to a new preset by a fixed fraction per frame (with motion blur on the way if the preset asks),
// and shakes its camera horizontally, vertically or both for a while.
#pragma once

#include "camera/CameraPosCfg.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine
{
class Camera;
class Transform;
} // namespace engine

namespace game
{

class MotionBlurEffects;

class KvGameCamera : public engine::Component
{
public:
    static constexpr int DIR_ALL = 0;
    static constexpr int DIR_HORIZON = 1;
    static constexpr int DIR_VERTICAL = 2;

    std::vector<CameraPosCfg> cameraConfigs;
    engine::Handle<engine::Transform> target;
    bool startFollow = true;
    // The preset to show; changing it switches presets in the next frame.
    int editIndex = 0;
    // Set to apply `editIndex` again once.
    bool refresh = false;

    // Glides to preset `idx`; an index outside the presets is ignored.
    void SetIndex(int idx);
    void SetOffset(const engine::Vector3& offset);
    void SetEuler(const engine::Vector3& euler);
    void SetT(float t) { m_t = t; }
    // Blur for `time` seconds, fading in from nothing towards `blurValue`.
    void SetBlur(float blurValue, float time);
    void SetShake(float time, float intensity) { SetShake(time, intensity, DIR_VERTICAL); }
    // `dir`: 0 both ways, 1 horizontal, 2 vertical.
    void SetShake(float time, float intensity, int dir);
    // Ends the glide at once; a running shake goes on.
    void Complete();

    bool Translating() const { return m_bTranslate; }
    bool Rotating() const { return m_bRotating; }
    int AppliedIndex() const { return _editIndex; }
    MotionBlurEffects* Blur() const { return m_motionBlur.Get(); }

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Start() override;
    void Update() override;

private:
    int _editIndex = 0;
    engine::Handle<MotionBlurEffects> m_motionBlur;
    engine::Handle<engine::Camera> m_camera;
    engine::Handle<engine::Transform> m_cameraObj;
    engine::Vector3 m_offset{0.0f};
    bool m_bTranslate = false;
    engine::Vector3 m_euler{0.0f};
    bool m_bRotating = false;
    float m_t = 0.3f;
    float m_curBlurTime = 0.0f;
    float m_intensity = 0.0f;
    int m_shakeDir = DIR_VERTICAL;
    float m_shakeTime = 0.0f;
    float m_shakeIntensity = 0.0f;
};

} // namespace game
