// Plays a close-up on a camera object: each frame puts the camera on the named close-up curve
// around focusTarget, until the curve's end has passed.
#pragma once

#include "cutscene/CloseupCurve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <functional>
#include <memory>
#include <string>

namespace engine
{
class Transform;
}

namespace game
{

class Closeup : public engine::Component
{
public:
    // Kept for authors; playback does not read it.
    engine::Handle<engine::Transform> focusObject;
    // The world point the close-up moves around.
    engine::Vector3 focusTarget{0.0f};
    std::string curveName;
    // Called when playback passes the curve's end.
    std::function<void()> onFinish;

    const std::shared_ptr<CloseupCurve>& Curve() const { return m_Curve; }

    void Awake() override;
    void Start() override;
    void Update() override;

    // Looks the curve for curveName up in the close-up table (loading the table on first use).
    void Refresh();
    // Takes `name` (looking it up when it changed), turns the close-up by `forwardOffset` degrees
    // (every player of the same curve turns with it) and plays it at `speed`. Nothing starts
    // without a curve, and an unknown name ends what was playing.
    void Begin(const std::string& name, float forwardOffset, float speed);
    void Begin();
    // Stops; the camera stays where it is.
    void End();
    void ResetToZero();
    void RefreshAndReset();
    // The camera at `pos` from the point, turned to `rot`.
    void Translate(const engine::Vector3& pos, const engine::Quaternion& rot);
    void UpdateTime(float time);

    bool IsPlaying() const { return m_Start; }

    // Warned, followed by the name, when Begin names a curve the table does not hold; a playback
    // under way ends.
    static constexpr const char* UNKNOWN_CURVE_MESSAGE = "Can't find closeup curve: ";

private:
    void PlayCurve(float forwardOffset, float speed);

    // Playback never loops, so there is no loop flag.
    std::shared_ptr<CloseupCurve> m_Curve;
    // The first-frame step forgets the name, so the next Begin with a name looks it up.
    bool m_NameCleared = false;
    float m_MaxTime = 0.0f;
    bool m_Start = false;
    float m_CurTime = 0.0f;
    float m_Speed = 1.0f;
};

} // namespace game
