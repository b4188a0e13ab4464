// A node of the scene: name, tag, layer, active flag, a transform and an ordered list of components.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine
{

namespace reflect
{
struct ClassInfo;
}

class Transform;
class World;

// The registered class of an object's dynamic type; nullptr when that type is not registered.
const reflect::ClassInfo* ClassOfObject(const Object* object);

class SceneObject : public Object
{
public:
    // Creates a root object in the current world's active scene.
    static SceneObject* Create(std::string name = "SceneObject");
    // First active object with this name, in hierarchy order. A path "A/B" looks up a root A and its
    // descendant B.
    static SceneObject* Find(std::string_view name);
    static SceneObject* FindWithTag(std::string_view tag);
    static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);

    ~SceneObject() override;

    Transform* GetTransform() const { return m_Transform; }
    World* GetWorld() const { return m_World; }

    const std::string& GetTag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int GetLayer() const { return m_Layer; }
    // Layers are 0..31; a culling mask tests bit (1 << layer).
    void SetLayer(int layer);

    bool activeSelf() const { return m_ActiveSelf; }
    bool activeInHierarchy() const { return m_ActiveInHierarchy; }
    // Deactivating disables the steps of everything below and stops their tasks.
    void SetActive(bool active);

    // Survives loading another scene (it and everything below it).
    void SetSurvivesSceneChange(bool survives);
    bool SurvivesSceneChange() const;

    bool IsDestroying() const { return m_Destroying; }

    // ---- components ----
    template <typename T, typename... Args> T* AddComponent(Args&&... args)
    {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component), StepMaskOf<T>);
        return raw;
    }
    // Adds a component of a registered class (scene data, scripts); nullptr when the class is not a
    // component class or cannot be created.
    Component* AddComponent(const reflect::ClassInfo* cls);

    template <typename T> T* GetComponent() const
    {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                return t;
        return nullptr;
    }
    Component* GetComponent(const reflect::ClassInfo* cls) const;
    template <typename T> std::vector<T*> GetComponents() const
    {
        std::vector<T*> result;
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying())
                result.push_back(t);
        return result;
    }
    // Searches this object, then its descendants depth first; inactive objects only when asked.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        T* found = nullptr;
        VisitHierarchy(includeInactive,
                       [&](const SceneObject& o)
                       {
                           found = o.GetComponent<T>();
                           return found == nullptr;
                       });
        return found;
    }
    // Two overloads rather than a default argument, so the one-argument form can be registered.
    Component* GetComponentInChildren(const reflect::ClassInfo* cls) const
    {
        return GetComponentInChildren(cls, false);
    }
    Component* GetComponentInChildren(const reflect::ClassInfo* cls, bool includeInactive) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> result;
        VisitHierarchy(includeInactive,
                       [&](const SceneObject& o)
                       {
                           for (T* t : o.GetComponents<T>())
                               result.push_back(t);
                           return true;
                       });
        return result;
    }
    template <typename T> T* GetComponentInParent() const
    {
        for (const SceneObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>())
                return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    SceneObject* Parent() const;

private:
    friend class World;
    friend class Transform;
    friend class Component;

    SceneObject(World* world, std::string name);
    void Attach(std::unique_ptr<Component> component, uint32_t stepMask);
    // Calls `visit` on this object and every descendant depth first until it returns false.
    template <typename F> bool VisitHierarchy(bool includeInactive, F&& visit) const;
    void UpdateActiveInHierarchy(bool parentActive);
    void MarkActiveInHierarchy(bool parentActive, std::vector<Handle<SceneObject>>& changed);

    World* m_World;
    Transform* m_Transform = nullptr;
    std::vector<std::unique_ptr<Component>> m_Components;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_Destroying = false;
    bool m_Survives = false;
    size_t m_WorldIndex = 0;
};

} // namespace engine

#include "engine/scene/Transform.h"

template <typename F> bool engine::SceneObject::VisitHierarchy(bool includeInactive, F&& visit) const
{
    if (!includeInactive && !m_ActiveInHierarchy)
        return true;
    if (!visit(*this))
        return false;
    for (Transform* child : m_Transform->Children())
        if (!child->GetSceneObject()->VisitHierarchy(includeInactive, visit))
            return false;
    return true;
}
