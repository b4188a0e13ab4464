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
    // The one-argument form is its own function because a function pointer carries no default
    // arguments. Both forms are registered below under the script name Instantiate and end in
    // InstantiateAny.
    static SceneObject* Instantiate(Object* original) { return InstantiateAny(original, nullptr); }
    static SceneObject* InstantiateUnder(Object* original, Transform* parent)
    {
        return InstantiateAny(original, parent);
    }
    // The world is asked for a refusal first, and a non-empty answer is thrown with its text as
    // the message. World::Destroy is therefore reached only for an object the world has not
    // refused.
    static void Destroy(Object* object)
    {
        World* world = World::Current();
        if (!world)
            throw Error("Scene.Destroy: no world");
        // A script error, not a log line: the script holds something it must not free.
        if (std::string refusal = world->RefusalToDestroy(object); !refusal.empty())
            throw Error("{}", refusal);
        world->Destroy(object);
    }
};

// Backs the script call SceneObject.New. No parent is passed on, and a missing world is reported
// as an Error because there is nothing to create the object in.
SceneObject* NewSceneObject(std::string name)
{
    World* world = World::Current();
    if (!world)
        throw Error("SceneObject.New: no world");
    return world->CreateObject(std::move(name));
}

// A destroyed object reaches a parameter as none, so nil and gone answer alike.
bool IsDestroyed(Object* object)
{
    return object == nullptr;
}

} // namespace

// IsDestroyed is registered as a static method because its argument may be none, and an instance
// method would need a live object to be called on. GetInstanceID is bound without a setter, so
// scripts can read the ID but not change it.
TESSARY_REFLECT(Object)
{
    using namespace engine::reflect;
    Register<Object>("Object")
        .Doc("Base of every engine object.")
        .Property("name", &Object::GetName, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID, Call::Leaf)
        .StaticMethod("IsDestroyed", &IsDestroyed, {"object"});
}

// The name property is declared again here with Component's own accessor pair, GetObjectName and
// SetObjectName, in place of the pair Object registers. Of the other properties only enabled has a
// setter; the rest are read-only to scripts.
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

// The aliases spell out full member-function types so that each static_cast below picks one
// overload; the bare address of an overloaded method is ambiguous. GetByClass and InChildren are
// the same type, and only the method name in the cast tells the two uses apart.
TESSARY_REFLECT(SceneObject)
{
    using namespace engine::reflect;
    using AddByClass = Component* (SceneObject::*)(const ClassInfo*);
    using GetByClass = Component* (SceneObject::*)(const ClassInfo*) const;
    using InChildren = Component* (SceneObject::*)(const ClassInfo*) const;
    using InChildrenInactive = Component* (SceneObject::*)(const ClassInfo*, bool) const;
    // The properties activeSelf and activeInHierarchy have no setter, so a script changes the
    // active state through SetActive. GetComponentInChildren is registered twice under one name,
    // with one and two parameters, to offer both C++ overloads.
    Register<SceneObject>("SceneObject")
        .Base<Object>()
        .Doc("A node of the scene: name, tag, layer, active flag, a transform and components.")
        .StaticMethod("New", &NewSceneObject, {"name"})
        .StaticMethod("Find", &SceneObject::Find, {"name"})
        .StaticMethod("FindWithTag", &SceneObject::FindWithTag, {"tag"})
        .Property("tag", &SceneObject::GetTag, &SceneObject::SetTag)
        .Property("layer", &SceneObject::GetLayer, &SceneObject::SetLayer)
        .Property("transform", &SceneObject::GetTransform)
        .Property("activeSelf", &SceneObject::activeSelf)
        .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .Method("SetActive", &SceneObject::SetActive, {"active"})
        .Method("CompareTag", &SceneObject::CompareTag, {"tag"}, Call::Leaf)
        .Method("AddComponent", static_cast<AddByClass>(&SceneObject::AddComponent), {"type"})
        .Method("GetComponent", static_cast<GetByClass>(&SceneObject::GetComponent), {"type"})
        .Method("GetComponentInChildren", static_cast<InChildren>(&SceneObject::GetComponentInChildren),
                {"type"})
        .Method("GetComponentInChildren",
                static_cast<InChildrenInactive>(&SceneObject::GetComponentInChildren),
                {"type", "includeInactive"});
}

// As with SceneObject, the aliases choose between overloads, here the two forms of SetParent. They
// must keep matching the C++ signatures exactly, or the casts stop compiling.
TESSARY_REFLECT(Transform)
{
    using namespace engine::reflect;
    using SetParentKeepWorld = void (Transform::*)(Transform*);
    using SetParentChoose = void (Transform::*)(Transform*, bool);
    // The parent property is read-only, so reparenting goes through SetParent, whose second form
    // lets the script choose worldPositionStays. Rotation is bound only as Euler angles, in world
    // and local form; no quaternion accessor is registered here.
    Register<Transform>("Transform")
        .Base<Component>()
        .Doc("Position, rotation and scale of a scene object relative to its parent.")
        .Property("parent", &Transform::parent)
        .Property("childCount", &Transform::childCount)
        .Property("sceneObject", &Transform::GetSceneObject)
        .Method("SetParent", static_cast<SetParentKeepWorld>(&Transform::SetParent), {"parent"})
        .Method("SetParent", static_cast<SetParentChoose>(&Transform::SetParent),
                {"parent", "worldPositionStays"})
        .Method("Find", &Transform::Find, {"path"})
        .Method("GetChild", &Transform::GetChild, {"index"})
        .Method("GetPosition", &Transform::GetPosition, Call::Leaf)
        .Method("SetPosition", &Transform::SetPosition, {"position"}, Call::Leaf)
        .Method("GetLocalPosition", &Transform::GetLocalPosition, Call::Leaf)
        .Method("SetLocalPosition", &Transform::SetLocalPosition, {"position"}, Call::Leaf)
        .Method("GetEulerAngles", &Transform::GetEulerAngles, Call::Leaf)
        .Method("SetEulerAngles", &Transform::SetEulerAngles, {"degrees"}, Call::Leaf)
        .Method("GetLocalEulerAngles", &Transform::GetLocalEulerAngles, Call::Leaf)
        .Method("SetLocalEulerAngles", &Transform::SetLocalEulerAngles, {"degrees"}, Call::Leaf)
        .Method("GetLocalScale", &Transform::GetLocalScale, Call::Leaf)
        .Method("SetLocalScale", &Transform::SetLocalScale, {"scale"}, Call::Leaf)
        .Method("GetForward", &Transform::Forward, Call::Leaf)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex, Call::Leaf)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex, {"index"}, Call::Leaf);
}

// The C++ type SceneApi appears to scripts under the name Scene. It has no base and only static
// methods, so scripts use it as a set of functions. A new overload of Instantiate needs its own
// function and its own parameter list here.
TESSARY_REFLECT(Scene)
{
    using namespace engine::reflect;
    Register<SceneApi>("Scene")
        .Doc("Copies and destruction of scene objects.")
        .StaticMethod("Instantiate", &SceneApi::Instantiate, {"original"})
        .StaticMethod("Instantiate", &SceneApi::InstantiateUnder, {"original", "parent"})
        .StaticMethod("Destroy", &SceneApi::Destroy, {"object"});
}

} // namespace engine
