// Receives the events placed in animation clips (they call OnFrameEvent by name with a number) and
// hands them to a script function.
#pragma once

#include "engine/scene/Component.h"
#include "lua/Function.h"

namespace game
{

class GFrameEvent : public engine::Component
{
public:
    lua::Function onFrameEvent;
    void OnFrameEvent(int i);
};

} // namespace game
