// Plays a queued script of moves and turns on one actor: position steps and rotation steps run side
// by side, each starting when the previous one of its kind has finished, each with an optional
// Lua function called at its end. It drives a position tween and a rotation tween on the actor.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "lua/Function.h"

#include <functional>
#include <vector>

namespace engine
{
class PositionTween;
class RotationTween;
} // namespace engine

namespace game
{

class KvTweenDirector : public engine::Component
{
public:
    static constexpr int TYPE_POSITION = 0;
    static constexpr int TYPE_ROTATION = 1;

    struct Command
    {
        engine::Vector3 value{0.0f}; // local position, or local rotation as Euler angles (degrees)
        float delay = 0.0f;
        float duration = 0.0f;
        std::function<void()> callback;
        int type = TYPE_POSITION;
        engine::Tween::Method method = engine::Tween::Method::Linear;
    };

    KvTweenDirector();

    // What moves; the director's own object when unset at Init.
    engine::Handle<engine::SceneObject> m_actor;

    void Init();
    void Init(const engine::Vector3& pos, const engine::Vector3& rot);
    void AddNextPosition(const engine::Vector3& pos, float delay, float duration,
                         const lua::Function& callback);
    void AddNextPosition(const engine::Vector3& pos, float delay, float duration,
                         const lua::Function& callback, engine::Tween::Method method);
    void AddNextRotation(const engine::Vector3& rot, float delay, float duration,
                         const lua::Function& callback);
    void AddNextRotation(const engine::Vector3& rot, float delay, float duration,
                         const lua::Function& callback, engine::Tween::Method method);
    void Play();
    // Empties the queue; running steps go on to their end.
    void Clear() { m_commands.clear(); }

    size_t QueuedCount() const { return m_commands.size(); }
    bool IsMoving() const { return m_bMoving; }
    bool IsRotating() const { return m_bRotating; }

private:
    void Add(int type, const engine::Vector3& value, float delay, float duration,
             const lua::Function& callback, engine::Tween::Method method);
    void StartNext(int type);
    void OnMoveFinished();
    void OnRotateFinished();

    engine::Handle<engine::PositionTween> m_tPosition;
    engine::Handle<engine::RotationTween> m_tRotation;
    std::vector<Command> m_commands;
    std::function<void()> m_onMoveCallback;
    std::function<void()> m_onRotateCallback;
    bool m_bInit = false;
    bool m_bMoving = false;
    bool m_bRotating = false;
};

} // namespace game
