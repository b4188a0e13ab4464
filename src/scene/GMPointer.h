// The off-screen pointer panel: collects the frame's requests for arrows (world positions of
// characters no camera sees) and, after all per-frame updates, places up to six arrows on the left
// and right screen edges pointing the way each character lies from the battle camera.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "scene/GBehaviour.h"

#include <vector>

namespace engine
{
class SceneObject;
class Transform;
} // namespace engine

namespace game
{

class GMPointer : public GBehaviour
{
public:
    static inline bool isEnabled = false;
    engine::Handle<engine::SceneObject> pointer;

    // Takes `pos` for this frame's arrows while a panel is enabled and fewer than six are held.
    static void PointTo(const engine::Vector3& pos);

    // The arrow's local position and its angle about the screen normal for a target at `yaw`
    // degrees (0 to below 360) from the camera's horizontal forward, on a W x H screen.
    static void ArrowFor(float yaw, float width, float height, engine::Vector3& position, float& angle);

    size_t ArrowCount() const { return m_PointerList.size(); }
    int LastCount() const { return m_LastCount; }
    engine::Transform* Arrow(size_t i) const;
    static size_t PendingRequests() { return m_PosList.size(); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    static constexpr int MAX_COUNT = 6;
    std::vector<engine::Handle<engine::Transform>> m_PointerList;
    int m_LastCount = 0;
    static inline std::vector<engine::Vector3> m_PosList;
    engine::Vector3 m_Pos{0.0f};
};

} // namespace game
