// Hands its object's trigger contacts to scripts: onEnter(collider) when a contact begins,
// onExit(collider) when it ends.
#pragma once

#include "engine/scene/Component.h"
#include "lua/Function.h"

namespace game
{

class KvTriggerCallback : public engine::Component
{
public:
    KvTriggerCallback();

    lua::Function onEnter;
    lua::Function onExit;

    void OnTriggerBegin(engine::Collider* other) override;
    void OnTriggerEnd(engine::Collider* other) override;
};

} // namespace game
