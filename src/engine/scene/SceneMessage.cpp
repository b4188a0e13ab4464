/*
 * Carries a text from a sender on any thread to a method looked up by name through reflection.
 * Post queues a call to Deliver on the main thread dispatcher; Deliver finds the object, walks its
 * components in order and stops after the first method that fits.
 */
#include "engine/scene/SceneMessage.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace engine
{

void SceneMessage::Post(std::string objectName, std::string method, std::string text)
{
    // The strings move into the closure, so they outlive the sender's call.
    MainThreadDispatcher::Instance().Post([objectName = std::move(objectName), method = std::move(method),
                                           text = std::move(text)] { Deliver(objectName, method, text); });
}

bool SceneMessage::Deliver(std::string_view objectName, std::string_view method, const std::string& text)
{
    SceneObject* object = SceneObject::Find(objectName);
    if (!object)
    {
        Log::Warning("SceneMessage: no scene object named {}; the text for {} is dropped", objectName,
                     method);
        return false;
    }
    for (const auto& component : object->Components())
    {
        const reflect::ClassInfo* cls = reflect::DynamicClassOf<Object>(component.get());
        if (!cls)
            continue;
        for (const reflect::MethodInfo* m : cls->FindOverloads(method))
        {
            if (m->isStatic || !m->invoke || m->params.size() != 1 ||
                m->params[0].type != reflect::TypeOf<std::string>())
                continue;
            // The method may belong to a base class, so the pointer is adjusted to that owner.
            void* self = cls->Adjust(cls->Self(component.get()), m->owner);
            if (!self)
                continue;
            // A copy, because the arguments go in as non-const pointers while text is const.
            std::string argument = text;
            void* args[] = {&argument};
            m->invoke(*m, self, args, nullptr);
            return true;
        }
    }
    Log::Warning("SceneMessage: {} has no method {} taking a text; the text is dropped", objectName, method);
    return false;
}

} // namespace engine
