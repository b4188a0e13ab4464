// Registers the scene basics for scene files and scripts: Object, Component, SceneObject and
// Transform, and the static class Scene (Instantiate, Destroy).
#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/Instantiate.h"

namespace engine
{

namespace
{

// The script face of the world's object services; only static members.
struct SceneApi
{
    static SceneObject* Instantiate(Object* original) { return InstantiateAny(original, nullptr); }
    static SceneObject* InstantiateUnder(Object* original, Transform* parent)
    {
        return InstantiateAny(original, parent);
    }
    static void Destroy(Object* object)
    {
        World* world = World::Current();
        if (!world)
            throw Error("Scene.Destroy: no world");
        world->Destroy(object);
    }
};

SceneObject* NewSceneObject(std::string name)
{
    World* world = World::Current();
    if (!world)
        throw Error("SceneObject.New: no world");
    return world->CreateObject(std::move(name));
}

} // namespace

TESSARY_REFLECT(Object)
{
    using namespace engine::reflect;
    Register<Object>("Object")
        .Doc("Base of every engine object.")
        .Property("name", &Object::GetName, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID, Call::Leaf);
}

TESSARY_REFLECT(Component)
{
    using namespace engine::reflect;
    Register<Component>("Component")
        .Base<Object>()
        .Doc("Base of everything attached to a scene object.")
        .Property("name", &Component::GetObjectName, &Component::SetObjectName)
        .Property("enabled", &Component::IsEnabled, &Component::SetEnabled)
        .Property("isActiveAndEnabled", &Component::IsActiveAndEnabled)
        .Property("sceneObject", &Component::GetSceneObject)
        .Property("transform", &Component::GetTransform);
}

TESSARY_REFLECT(SceneObject)
{
    using namespace engine::reflect;
    using AddByClass = Component* (SceneObject::*)(const ClassInfo*);
    using GetByClass = Component* (SceneObject::*)(const ClassInfo*) const;
    using InChildren = Component* (SceneObject::*)(const ClassInfo*) const;
    using InChildrenInactive = Component* (SceneObject::*)(const ClassInfo*, bool) const;
    Register<SceneObject>("SceneObject")
        .Base<Object>()
        .Doc("A node of the scene: name, tag, layer, active flag, a transform and components.")
        .StaticMethod("New", &NewSceneObject)
        .StaticMethod("Find", &SceneObject::Find)
        .StaticMethod("FindWithTag", &SceneObject::FindWithTag)
        .Property("tag", &SceneObject::GetTag, &SceneObject::SetTag)
        .Property("layer", &SceneObject::GetLayer, &SceneObject::SetLayer)
        .Property("transform", &SceneObject::GetTransform)
        .Property("activeSelf", &SceneObject::activeSelf)
        .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .Method("SetActive", &SceneObject::SetActive)
        .Method("CompareTag", &SceneObject::CompareTag, Call::Leaf)
        .Method("AddComponent", static_cast<AddByClass>(&SceneObject::AddComponent))
        .Method("GetComponent", static_cast<GetByClass>(&SceneObject::GetComponent))
        .Method("GetComponentInChildren", static_cast<InChildren>(&SceneObject::GetComponentInChildren))
        .Method("GetComponentInChildren",
                static_cast<InChildrenInactive>(&SceneObject::GetComponentInChildren));
}

TESSARY_REFLECT(Transform)
{
    using namespace engine::reflect;
    using SetParentKeepWorld = void (Transform::*)(Transform*);
    using SetParentChoose = void (Transform::*)(Transform*, bool);
    Register<Transform>("Transform")
        .Base<Component>()
        .Doc("Position, rotation and scale of a scene object relative to its parent.")
        .Property("parent", &Transform::parent)
        .Property("childCount", &Transform::childCount)
        .Property("sceneObject", &Transform::GetSceneObject)
        .Method("SetParent", static_cast<SetParentKeepWorld>(&Transform::SetParent))
        .Method("SetParent", static_cast<SetParentChoose>(&Transform::SetParent))
        .Method("Find", &Transform::Find)
        .Method("GetChild", &Transform::GetChild)
        .Method("GetPosition", &Transform::GetPosition, Call::Leaf)
        .Method("SetPosition", &Transform::SetPosition, Call::Leaf)
        .Method("GetLocalPosition", &Transform::GetLocalPosition, Call::Leaf)
        .Method("SetLocalPosition", &Transform::SetLocalPosition, Call::Leaf)
        .Method("GetEulerAngles", &Transform::GetEulerAngles, Call::Leaf)
        .Method("SetEulerAngles", &Transform::SetEulerAngles, Call::Leaf)
        .Method("GetLocalEulerAngles", &Transform::GetLocalEulerAngles, Call::Leaf)
        .Method("SetLocalEulerAngles", &Transform::SetLocalEulerAngles, Call::Leaf)
        .Method("GetLocalScale", &Transform::GetLocalScale, Call::Leaf)
        .Method("SetLocalScale", &Transform::SetLocalScale, Call::Leaf)
        .Method("GetForward", &Transform::Forward, Call::Leaf)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex, Call::Leaf)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex, Call::Leaf);
}

TESSARY_REFLECT(Scene)
{
    using namespace engine::reflect;
    Register<SceneApi>("Scene")
        .Doc("Copies and destruction of scene objects.")
        .StaticMethod("Instantiate", &SceneApi::Instantiate)
        .StaticMethod("Instantiate", &SceneApi::InstantiateUnder)
        .StaticMethod("Destroy", &SceneApi::Destroy);
}

} // namespace engine
