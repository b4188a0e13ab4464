// The rim-light flash of a character: switches "_RimColor" and "_RimWidth" of its own material to
// the flash values and back, two switches `delta` seconds apart per flash. Unlike GColorFlash it
// stays switched on and waits for the next flash.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace game
{

class KvColorFlash : public engine::Component
{
public:
    float delta = 0.06f;
    int maxCycle = 1;
    float destWidth = 0.7f;
    engine::Color destColor = engine::Color::White();

    void setFlashColor(const engine::Color& col) { m_destCol = col; }
    // Queues one flash unless `maxCycle` flashes are queued; does not switch the component on.
    void addFlash();

    float CurCycle() const { return m_curCycle; }

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Material> m_materail;
    engine::Color m_srcCol = engine::Color::White();
    engine::Color m_destCol = engine::Color::White();
    float m_srcWidth = 0.0f;
    float m_destWidth = 0.7f;
    int m_oneCycle = 2;
    float m_curTime = 0.0f;
    float m_curCycle = 0.0f;
    bool m_src = false;
    int m_RimColorID = 0;
    int m_RimWidthID = 0;
};

} // namespace game
