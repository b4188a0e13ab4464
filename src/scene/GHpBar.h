// A health bar in the 3D scene: a quad whose material fills by "_FillAmount", placed at a world
// position and turned toward the battle camera, hidden at zero health.
#pragma once

#include "engine/scene/Handle.h"
#include "scene/GBehaviour.h"

namespace engine
{
class Material;
class MeshRenderer;
} // namespace engine

namespace game
{

class GHpBar : public GBehaviour
{
public:
    engine::Handle<engine::MeshRenderer> bar;

    // Fill := cur / max (cur below 0 counts as 0); shows the bar at non-zero health, hides it at zero.
    // Ignored when max is 0.
    void SetHp(float cur, float max);
    // World position := (x, y, z), then faces the battle camera.
    void SetWorldPos(float x, float y, float z);

    void Start() override;
    bool IsShownByHp() const { return m_Visible; }
    float Fill() const;

private:
    void TakeMaterial();

    engine::Handle<engine::Material> mat;
    bool m_Visible = false;
    int pId = 0;
    static inline engine::Vector3 m_HelpVec{0.0f};
};

} // namespace game
