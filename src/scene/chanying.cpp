/*
 * Leaves a trail of frozen, fading copies behind a skinned character. Calling jihuo starts one
 * spawning task per mesh; each task bakes a snapshot every jiange seconds, records it in m_Cache
 * and starts a separate fade task that darkens the copy and destroys it. The cache is shared by
 * all these tasks and indexed by step, so each fade checks that a slot is still its own before
 * clearing it. Awake must run first, since it sizes the cache and sets the number of steps.
 */
#include "scene/chanying.h"

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <cmath>

namespace game
{

using engine::Handle;

void chanying::Awake()
{
    // A shichang of 1 with a jiange of 0.3 gives 3 steps, the fraction being dropped. The test
    // avoids dividing by zero, and a count of zero or less makes jihuo produce no snapshots. Later
    // changes to shichang do not alter the count.
    count = jiange > 0.0f ? static_cast<int>(std::trunc(shichang / jiange)) : 0;
    m_Cache.assign(static_cast<size_t>(std::max(0, count)), Handle<engine::SceneObject>());
}

void chanying::jihuo()
{
    for (const Handle<engine::SkinnedMeshRenderer>& mesh : meshs)
        StartTask(shengcheng(mesh));
}

engine::SceneObject* chanying::chuxian(engine::SkinnedMeshRenderer* zhujian)
{
    engine::World* world = GetWorld();
    // Checked before anything is allocated, so a vanished mesh or world leaves no half-built
    // snapshot behind.
    if (!zhujian || !world)
        return nullptr;
    auto* baked = new engine::Mesh();
    engine::SceneObject* snapshot = world->CreateObject("yingzi");
    auto* filter = snapshot->AddComponent<engine::MeshFilter>();
    // Baking copies the current pose into a plain mesh, so the snapshot keeps that pose while the
    // character moves on.
    zhujian->BakeMesh(*baked);
    filter->SetOwnedMesh(baked);
    snapshot->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material.Get());

    const engine::Transform* own = GetTransform();
    // The placement comes from the parent when there is one, otherwise from this object itself.
    const engine::Transform* from = own->GetParent() ? own->GetParent() : own;
    engine::Transform* t = snapshot->GetTransform();
    t->SetPosition(from->GetPosition());
    t->SetLocalEulerAngles(from->GetLocalEulerAngles() + eulerAngle);
    t->SetLocalScale(size);
    return snapshot;
}

// The handle is taken by value: the task outlives the call that starts it, so a reference to the
// caller's list element could dangle after a wait.
engine::Task chanying::shengcheng(Handle<engine::SkinnedMeshRenderer> zujian)
{
    for (int i = 0; i < count; ++i)
    {
        engine::SceneObject* s = chuxian(zujian.Get());
        // The character's mesh went away: the trail ends.
        if (!s)
            co_return;
        const size_t slot = static_cast<size_t>(i);
        // A snapshot from another mesh's task or an earlier jihuo may still occupy this step's
        // slot; it is destroyed before being replaced, so the cache holds at most count of them.
        if (engine::SceneObject* old = m_Cache[slot].Get())
            GetWorld()->Destroy(old);
        m_Cache[slot] = s;
        StartTask(xiaosan(Handle<engine::MeshFilter>(s->GetComponent<engine::MeshFilter>()), i));
        // A negative result means there is no such layer, and the snapshot then keeps the one it
        // was created with.
        if (const int layer = engine::Layers::NameToLayer("Player"); layer >= 0)
            s->SetLayer(layer);
        co_await engine::Seconds{jiange};
    }
}

engine::Task chanying::xiaosan(Handle<engine::MeshFilter> shuru, int idx)
{
    engine::MeshFilter* filter = shuru.Get();
    engine::Mesh* mesh = filter ? filter->mesh() : nullptr;
    if (!mesh)
        co_return;
    // One colour per vertex is set up here, so the loop can rewrite them in place without
    // resizing.
    mesh->colors.assign(mesh->vertices.size(), engine::Color(1, 1, 1, 1));
    float tl = xiaosanshij;
    while (tl > 0.0f)
    {
        tl -= engine::Time::delta;
        // With a fade time of 0.5 s and frames of 0.1 s, u runs 0.8, 0.6, 0.4 and so on. It scales
        // red, green and blue while alpha stays 1, so the vertex colours go to black rather than
        // transparent.
        const float u = xiaosanshij > 0.0f ? tl / xiaosanshij : 0.0f;
        std::fill(mesh->colors.begin(), mesh->colors.end(), engine::Color(u, u, u, 1.0f));
        co_await engine::EndOfFrame{};
        // Replaced in its slot, or removed with the component: the fade ends without touching it.
        filter = shuru.Get();
        if (!filter || filter->GetSceneObject()->IsDestroying())
            co_return;
        mesh = filter->mesh();
        if (!mesh)
            co_return;
    }
    engine::SceneObject* snapshot = filter->GetSceneObject();
    const size_t slot = static_cast<size_t>(idx);
    // Only its own slot: a newer snapshot may already sit there.
    if (slot < m_Cache.size() && m_Cache[slot].Get() == snapshot)
        m_Cache[slot] = nullptr;
    GetWorld()->Destroy(snapshot);
}

void chanying::OnDestroy()
{
    engine::World* world = GetWorld();
    for (Handle<engine::SceneObject>& slot : m_Cache)
    {
        // Snapshots are created as objects of their own and are not parented to this one here, so
        // the cache is what lets them be removed with it.
        if (engine::SceneObject* s = slot.Get(); s && world)
            world->DestroyNow(s);
        slot = nullptr;
    }
}

int chanying::LiveSnapshots() const
{
    int n = 0;
    // Destroy may leave an object reachable for a while, so those already on their way out are not
    // counted.
    for (const auto& slot : m_Cache)
        n += slot.Get() && !slot->IsDestroying() ? 1 : 0;
    return n;
}

TESSARY_REFLECT(chanying)
{
    using namespace engine::reflect;
    using C = chanying;
    // Scene data only, and the start operation for scene data to bind.
    Register<C>("chanying")
        .Base<engine::Component>()
        .Field("meshs", &C::meshs, Access::Scene)
        .Field("material", &C::material, Access::Scene)
        .Field("eulerAngle", &C::eulerAngle, Access::Scene)
        .Field("size", &C::size, Access::Scene)
        .Field("xiaosanshij", &C::xiaosanshij, Access::Scene)
        .Field("shichang", &C::shichang, Access::Scene)
        .Field("jiange", &C::jiange, Access::Scene)
        .Method("jihuo", &C::jihuo);
}

} // namespace game
