/*
 * Copies a template or a live scene object into a world and returns the top object of the copy. A
 * template is handed to the scene loader. A live object is copied in two passes: the first makes
 * the objects and components and records each original with its copy, the second copies field
 * values and uses that record to redirect references inside the tree. The top copy stays inactive
 * until both passes are done.
 */
#include "engine/serial/Instantiate.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/SceneFields.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/Template.h"

#include <unordered_map>

namespace engine
{

namespace
{

using Remap = std::unordered_map<const Object*, Object*>;

// Points references into the original tree at the copy; references elsewhere stay.
void RemapValue(const reflect::TypeDesc& type, void* value, const Remap& remap)
{
    switch (type.kind)
    {
    case reflect::TypeKind::Object:
    {
        Object* o = type.objectGet(value);
        if (!o)
            return;
        auto it = remap.find(o);
        if (it != remap.end())
            type.objectSet(value, it->second);
        return;
    }
    case reflect::TypeKind::List:
        // Asking about the element type once spares a walk over lists, such as numbers, that
        // cannot hold references.
        if (serial::MayHoldObjects(*type.element))
            for (size_t i = 0, n = type.listSize(value); i < n; ++i)
                RemapValue(*type.element, type.listAt(value, i), remap);
        return;
    case reflect::TypeKind::Record:
        for (const reflect::FieldInfo* f : serial::CopyableFieldsOf(type.cls))
        {
            if (!serial::MayHoldObjects(*f->type))
                continue;
            void* self = type.cls->Adjust(value, f->owner);
            // The field is read into a temporary, so the redirected references reach the record
            // only through the Set below.
            reflect::Value inner(f->type);
            f->Get(self, inner.Ptr());
            RemapValue(*f->type, inner.Ptr(), remap);
            f->Set(self, inner.Ptr());
        }
        return;
    default:
        return;
    }
}

// A component whose field values are still to be copied, queued while the tree is being built. The
// pointers own nothing.
struct CopyJob
{
    const Component* original;
    Component* copy;
    const reflect::ClassInfo* cls;
};

// Copies one object without its children. Field values are left to `jobs`, as they may refer to
// objects not made yet.
SceneObject* CopyOne(World& world, const SceneObject& original, Transform* parent, bool isRoot, Remap& remap,
                     std::vector<CopyJob>& jobs)
{
    SceneObject* copy = world.CreateObject(original.GetName(), parent);
    // An inactive root keeps the whole copy inactive while it is filled. Descendants take their
    // own flag now, so a child that was off stays off when the root is switched on at the end.
    if (isRoot || !original.activeSelf())
        copy->SetActive(false);
    copy->SetTag(original.GetTag());
    copy->SetLayer(original.GetLayer());
    remap[&original] = copy;
    Transform* from = original.GetTransform();
    Transform* to = copy->GetTransform();
    remap[from] = to;
    to->SetLocalPosition(from->GetLocalPosition());
    to->SetLocalRotation(from->GetLocalRotation());
    to->SetLocalScale(from->GetLocalScale());
    for (const auto& c : original.Components())
    {
        // The copy already has its transform. A component being destroyed gets no remap entry, so
        // references to it keep pointing at the original.
        if (c.get() == from || c->IsDestroying())
            continue;
        const reflect::ClassInfo* cls = ClassOfObject(c.get());
        if (!cls || !cls->create)
        {
            Log::Warning("Instantiate: component not copied (its class is not registered): {} on {}",
                         ClassNameForLog(c.get()), original.GetName());
            continue;
        }
        Component* made = copy->AddComponent(cls);
        if (!made)
            throw Error("Instantiate: could not create a {} on {}", cls->name, original.GetName());
        if (!c->IsEnabled())
            made->SetEnabled(false);
        remap[c.get()] = made;
        jobs.push_back({c.get(), made, cls});
    }
    return copy;
}

// Depth first, parents before children and children in order, without recursion. `root` is set as
// soon as the top copy exists, so a failure further down can still remove the part made.
void CopyTree(World& world, const SceneObject& original, Transform* parent, Remap& remap,
              std::vector<CopyJob>& jobs, SceneObject*& root)
{
    // `parent` is the copy's transform to attach to, not the original's.
    struct Pending
    {
        const SceneObject* original;
        Transform* parent;
    };
    std::vector<Pending> pending{{&original, parent}};
    while (!pending.empty())
    {
        // Taken by value, since pop_back ends the element's life and the pushes below may
        // reallocate the vector.
        const Pending next = pending.back();
        pending.pop_back();
        SceneObject* copy = CopyOne(world, *next.original, next.parent, !root, remap, jobs);
        if (!root)
            root = copy;
        // Pushed in reverse because the stack pops the last entry first: for children A, B it
        // pushes B then A, so A and its descendants are copied before B. A child being destroyed
        // is skipped with everything below it.
        const std::vector<Transform*>& children = next.original->GetTransform()->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (!(*it)->GetSceneObject()->IsDestroying())
                pending.push_back({(*it)->GetSceneObject(), copy->GetTransform()});
    }
}

} // namespace

SceneObject* Instantiate(const Template& original, Transform* parent)
{
    if (original.IsEmpty())
        throw Error("Instantiate: template \"{}\" holds nothing", original.GetName());
    World* world = parent ? parent->GetSceneObject()->GetWorld() : World::Current();
    if (!world)
        throw Error("Instantiate: no world to make \"{}\" in", original.GetName());
    // The function returns a single object, so a plan with several roots has no one answer.
    if (original.Plan()->roots.size() != 1)
        throw Error("Instantiate: template \"{}\" has {} roots, not one", original.GetName(),
                    original.Plan()->roots.size());
    return SceneLoader::Build(*original.Plan(), *world, parent).front();
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent)
{
    // Without a parent the copy goes to the original's own world, which need not be the current
    // one.
    World* world = parent ? parent->GetSceneObject()->GetWorld() : original.GetWorld();
    if (original.IsDestroying())
        throw Error("Instantiate: \"{}\" is being destroyed", original.GetName());
    // The copy would join the tree being copied and be copied again, without end.
    if (parent && parent->IsChildOf(original.GetTransform()))
        throw Error("Instantiate: \"{}\" cannot be copied into itself or one of its descendants",
                    original.GetName());
    Remap remap;
    std::vector<CopyJob> jobs;
    SceneObject* copy = nullptr;
    try
    {
        // The copy starts under its parent (inactive), so fields placing it relative to the parent
        // (a rectangle's anchored position) are read against the real one.
        CopyTree(*world, original, parent, remap, jobs, copy);
        // Runs only once the whole tree exists: a field on the root may refer to a component on a
        // grandchild, whose remap entry is made late in CopyTree.
        for (const CopyJob& job : jobs)
            for (const reflect::FieldInfo* f : serial::SceneFieldsOf(job.cls))
            {
                reflect::Value v(f->type);
                f->Get(f->owner->Self(const_cast<Component*>(job.original)), v.Ptr());
                if (serial::MayHoldObjects(*f->type))
                    RemapValue(*f->type, v.Ptr(), remap);
                f->Set(f->owner->Self(job.copy), v.Ptr());
            }
    }
    catch (const std::exception& e)
    {
        // Removed at once, not at the end of the frame, so the half-filled copy does not linger.
        if (copy)
            world->DestroyNow(copy);
        throw Error("Instantiate: copying \"{}\" failed: {}", original.GetName(), e.what());
    }
    Transform* t = copy->GetTransform();
    // CopyOne copied local values, which only hold relative to a parent. An original at local x 1
    // under an unrotated, unscaled parent at x 10 stands at 11, so a copy without a parent is
    // placed at 11, not 1. With a parent given, the local values stay as they are.
    if (!parent)
    {
        const Transform* from = original.GetTransform();
        t->SetPosition(from->GetPosition());
        t->SetRotation(from->GetRotation());
        t->SetLocalScale(from->GetLossyScale());
    }
    // Comes last, so the copy becomes active with its fields and placement already set.
    if (original.activeSelf())
        copy->SetActive(true);
    return copy;
}

SceneObject* InstantiateAny(const Object* original, Transform* parent)
{
    if (!original)
        throw Error("Instantiate: nothing to copy");
    if (auto* t = dynamic_cast<const Template*>(original))
        return Instantiate(*t, parent);
    if (auto* o = dynamic_cast<const SceneObject*>(original))
        return Instantiate(*o, parent);
    // A component stands for its whole scene object: that object and its descendants are copied,
    // and the result is the new scene object, not the matching component.
    if (auto* c = dynamic_cast<const Component*>(original))
        return Instantiate(*c->GetSceneObject(), parent);
    throw Error("Instantiate: a {} cannot be instantiated", ClassNameForLog(original));
}

} // namespace engine
