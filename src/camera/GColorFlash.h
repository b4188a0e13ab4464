// Makes a character blink when hit: switches a colour parameter of its own material to the flash
// colour and back, two switches `delta` seconds apart per flash, with at most `maxCycle` flashes
// queued. Switches itself off when the queue is empty.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <string>

namespace game
{

class GColorFlash : public engine::Component
{
public:
    float delta = 0.06f;
    int maxCycle = 1;
    // Not read here; kept so that both flash components carry the same tuning.
    float destWidth = 0.7f;
    engine::Color destColor = engine::Color::White();
    std::string colorName = "_Color";

    // Queues one flash (two switches) unless `maxCycle` flashes are queued, and switches on.
    void AddFlash();

    float CurCycle() const { return m_CurCycle; }
    engine::Material* FlashMaterial() const { return m_Materail.Get(); }

public:
    // Frame hooks, public so the frame loop can see which steps the class takes.
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::Material> m_Materail;
    engine::Color m_SrcCol = engine::Color::White();
    int m_OneCycle = 2;
    float m_CurTime = 0.0f;
    float m_CurCycle = 0.0f;
    bool m_Src = false;
    int m_ColorID = 0;
};

} // namespace game
