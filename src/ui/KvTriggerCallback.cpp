/*
 * Forwards the start and end of a trigger contact to two optional script functions, passing the
 * other collider as a plain engine object.
 */
#include "ui/KvTriggerCallback.h"

#include "engine/physics/Collider.h"
#include "engine/reflect/Registry.h"

namespace game
{

KvTriggerCallback::KvTriggerCallback()
{
    SetName("KvTriggerCallback");
}

void KvTriggerCallback::OnTriggerBegin(engine::Collider* other)
{
    // An unset callback is skipped, so a script may assign just one of the two.
    if (onEnter)
        onEnter.Call(static_cast<engine::Object*>(other));
}

void KvTriggerCallback::OnTriggerEnd(engine::Collider* other)
{
    if (onExit)
        onExit.Call(static_cast<engine::Object*>(other));
}

} // namespace game

TESSARY_REFLECT(KvTriggerCallback)
{
    using namespace engine::reflect;
    using game::KvTriggerCallback;
    // Both callbacks are bound with script access, and their declared type names the argument as a
    // Collider.
    Register<KvTriggerCallback>("KvTriggerCallback")
        .Base<engine::Component>()
        .Field("onEnter", &KvTriggerCallback::onEnter, Access::Script)
        .Field("onExit", &KvTriggerCallback::onExit, Access::Script)
        .FieldType("onEnter", "fun(other: Collider)")
        .FieldType("onExit", "fun(other: Collider)");
}
