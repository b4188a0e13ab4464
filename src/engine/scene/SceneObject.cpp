/*
 * Builds scene objects with their components and carries active state down the hierarchy. Each
 * object gets its transform in the constructor, and other components join through Attach, which
 * records the owner and step mask before the world hears of them. SetActive stores the object's
 * own switch and then recomputes the state of its subtree. The static finders pass through to the
 * current world and answer null or an empty list when there is none.
 */
#include "engine/scene/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <deque>

namespace engine
{

const reflect::ClassInfo* ClassOfObject(const Object* object)
{
    // typeid on the dereferenced pointer gives the object's real class, not the static type
    // Object.
    return object ? reflect::FindClassByType(typeid(*object)) : nullptr;
}

SceneObject::SceneObject(World* world, std::string name) : Object(std::move(name)), m_World(world)
{
    auto transform = std::make_unique<Transform>();
    // Kept before the move, and set by the time Attach tells the world.
    m_Transform = transform.get();
    Attach(std::move(transform), StepMaskOf<Transform>);
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string name)
{
    World* world = World::Current();
    return world ? world->CreateObject(std::move(name)) : nullptr;
}

SceneObject* SceneObject::Find(std::string_view name)
{
    World* world = World::Current();
    return world ? world->Find(name) : nullptr;
}

SceneObject* SceneObject::FindWithTag(std::string_view tag)
{
    World* world = World::Current();
    return world ? world->FindWithTag(tag) : nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllWithTag(std::string_view tag)
{
    World* world = World::Current();
    return world ? world->FindAllWithTag(tag) : std::vector<SceneObject*>{};
}

SceneObject* SceneObject::Parent() const
{
    Transform* p = m_Transform ? m_Transform->GetParent() : nullptr;
    return p ? p->GetSceneObject() : nullptr;
}

void SceneObject::SetLayer(int layer)
{
    if (layer < 0 || layer > 31)
    {
        Log::Warning("SetLayer: layer out of range 0..31: {}", layer);
        return;
    }
    m_Layer = layer;
}

void SceneObject::SetActive(bool active)
{
    if (m_ActiveSelf == active)
        return;
    m_ActiveSelf = active;
    SceneObject* parent = Parent();
    // A root counts as having an active parent. Under an inactive parent only m_ActiveSelf changes
    // here: the combined state stays false, so no component is called until the parent is switched
    // on.
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy() : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive)
{
    // The whole subtree takes its new state first, then its components hear of it top-down
    // (components before children). So a component woken by the change already sees the objects
    // below it as active, e.g. an effect collecting the particle systems of its children.
    // The list is scratch kept per nesting level (a component woken here may switch other objects
    // on or off), so showing and hiding pooled objects every frame allocates nothing.
    thread_local std::deque<std::vector<Handle<SceneObject>>> scratch;
    thread_local size_t depth = 0;
    if (scratch.size() <= depth)
        scratch.emplace_back();
    // A deque, since adding a deeper level at its end leaves this reference valid; a vector could
    // move its elements.
    std::vector<Handle<SceneObject>>& changed = scratch[depth];
    changed.clear();
    struct Level
    {
        // Restores the depth on leaving the scope, even by an exception, so the next change reuses
        // the same list.
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(depth);
    MarkActiveInHierarchy(parentActive, changed);
    for (const Handle<SceneObject>& h : changed)
    {
        // A component called earlier in the loop may have destroyed this object, hence the handle.
        SceneObject* o = h.Get();
        if (!o)
            continue;
        // By index with the size read each time, because an Awake may add components and make the
        // vector reallocate.
        for (size_t i = 0; i < o->m_Components.size(); ++i)
            o->m_Components[i]->UpdateActiveAndEnabled();
    }
}

void SceneObject::MarkActiveInHierarchy(bool parentActive, std::vector<Handle<SceneObject>>& changed)
{
    const bool now = parentActive && m_ActiveSelf;
    // An unchanged object ends the descent: showing a parent whose child has m_ActiveSelf false
    // leaves that child at false, and everything below it stays false too.
    if (now == m_ActiveInHierarchy)
        return;
    m_ActiveInHierarchy = now;
    changed.emplace_back(this);
    for (Transform* child : m_Transform->Children())
        child->GetSceneObject()->MarkActiveInHierarchy(now, changed);
}

void SceneObject::SetSurvivesSceneChange(bool survives)
{
    // Only a root can survive on its own; a child survives with its root.
    SceneObject* root = m_Transform->GetRoot()->GetSceneObject();
    root->m_Survives = survives;
}

bool SceneObject::SurvivesSceneChange() const
{
    return m_Transform->GetRoot()->GetSceneObject()->m_Survives;
}

void SceneObject::Attach(std::unique_ptr<Component> component, uint32_t stepMask)
{
    Component* c = component.get();
    c->m_SceneObject = this;
    c->m_StepMask = stepMask;
    m_Components.push_back(std::move(component));
    m_World->OnComponentAttached(*c);
}

Component* SceneObject::AddComponent(const reflect::ClassInfo* cls)
{
    if (!cls || !cls->create)
        return nullptr;
    Object* made = cls->create();
    auto* component = dynamic_cast<Component*>(made);
    if (!component)
    {
        // Nothing owns the new object until Attach, so it is deleted here.
        delete made;
        return nullptr;
    }
    if (dynamic_cast<Transform*>(component))
    {
        // An object has exactly one transform.
        delete made;
        return m_Transform;
    }
    Attach(std::unique_ptr<Component>(component), cls->stepMask);
    return component;
}

Component* SceneObject::GetComponent(const reflect::ClassInfo* cls) const
{
    if (!cls)
        return nullptr;
    for (const auto& c : m_Components)
    {
        if (c->IsDestroying())
            continue;
        const reflect::ClassInfo* own = ClassOfObject(c.get());
        if (own && own->IsA(cls))
            return c.get();
    }
    return nullptr;
}

Component* SceneObject::GetComponentInChildren(const reflect::ClassInfo* cls, bool includeInactive) const
{
    Component* found = nullptr;
    VisitHierarchy(includeInactive,
                   [&](const SceneObject& o)
                   {
                       // False ends the visit at the first match, which a later object's null
                       // would otherwise overwrite.
                       found = o.GetComponent(cls);
                       return found == nullptr;
                   });
    return found;
}

} // namespace engine
