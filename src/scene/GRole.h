// A walking character: an animated object with a capsule controller and a path seeker. Scripts ask
// for a path to a point and then step along it once per frame with MovePath.
#pragma once

#include "scene/GAnimBehaviour.h"

#include "engine/core/Math.h"
#include "engine/nav/PathSeeker.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Handle.h"
#include "lua/Function.h"

#include <vector>

namespace engine
{
class PathResult;
class SceneObject;
} // namespace engine

namespace game
{

class GRole : public GAnimBehaviour
{
public:
    GRole();

    // Squared 3D distance to the last waypoint at or below which the role has arrived.
    float sqrDisPickNextWayPoint = 0.25f;
    // Called with no arguments each time a found path has been loaded.
    lua::Function onPathComplete;

    void InitRole(engine::SceneObject* viewObj, float sclae, bool bSeeker);
    void InitCharCtrl(float raduis, float height);
    void SearchPath(float x, float y, float z);
    void MovePath(float speed, float& x, float& y, float& z);
    bool IsCloseTo() const;
    void CharMove(float x, float y, float z);
    void CharSimpleMove(float x, float z);
    void SetCharCtrlEnabled(bool enable);
    void Dispose() override;

    // The loaded path, index 0 being where it started (for tools and tests).
    const std::vector<engine::Vector3>& PathPoints() const { return m_PathList; }
    int PathIndex() const { return m_PathIndex; }
    engine::CharacterController* Controller() const { return m_CharCtrl.Get(); }
    engine::PathSeeker* Seeker() const { return m_Seeker.Get(); }

    // Creation step: finds (or adds) the controller and the seeker, registers the path callback,
    // then fills the roots as every animated object does.
    void Awake() override;

private:
    // The seeker's completion callback: loads a found path, on the main thread.
    void OnPathFound(engine::PathResult& result);
    engine::Vector3 DirectionOfTravel();

    // An intermediate waypoint closer than this horizontally (squared) counts as passed.
    static constexpr float SQR_DIS_PICK_NEXT_WAYPOINT = 3.0f;

    engine::Handle<engine::CharacterController> m_CharCtrl;
    engine::Handle<engine::PathSeeker> m_Seeker;
    std::vector<engine::Vector3> m_PathList;
    int m_PathIndex = 0;
    engine::Vector3 m_MoveMotion{0.0f};
    engine::Vector3 m_SimpleMoveSpeed{0.0f};
};

} // namespace game
