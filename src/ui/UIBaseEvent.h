// What a script callback of the UI receives as its event: a view of the event system's event that
// lives only for the call. Afterwards the script's reference answers as a destroyed object, so an
// event kept past its callback can never read freed memory.
#pragma once

#include "engine/scene/Object.h"

namespace engine
{
class BaseEvent;
class SceneObject;
} // namespace engine

namespace game
{

class UIBaseEvent : public engine::Object
{
public:
    explicit UIBaseEvent(engine::BaseEvent& event);

    bool used() const;
    void Use();
    engine::SceneObject* selectedObject() const;

protected:
    engine::BaseEvent& m_Event;
};

} // namespace game
