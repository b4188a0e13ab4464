#include "engine/scene/World.h"

#include <new>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/core/Profiler.h"
#include "engine/scene/RuntimeAssets.h"
#include "engine/scene/SceneMessage.h"
#include "engine/scene/ScriptComponent.h"
#include "engine/scene/Transform.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace engine
{
namespace
{
// FrameStep::Count yields 0, a mask that matches no component, so WantsStep is false for it.
uint32_t StepBitOf(FrameStep step)
{
    switch (step)
    {
    case FrameStep::FixedUpdate:
        return StepBit::FixedUpdate;
    case FrameStep::Update:
        return StepBit::Update;
    case FrameStep::Animate:
        return StepBit::Animate;
    case FrameStep::LateUpdate:
        return StepBit::LateUpdate;
    case FrameStep::Count:
        break;
    }
    return 0;
}

// SyncSteps goes through this array, so a step left out of it would never get a component into its
// list.
constexpr FrameStep ALL_STEPS[] = {FrameStep::FixedUpdate, FrameStep::Update, FrameStep::Animate,
                                   FrameStep::LateUpdate};

// The two masks number their bits differently: StepMask uses the StepBit constants, while
// UnsubscribedSteps uses the enum value as bit position. A step whose enum value is 2 is tested
// against 1 << 2 = 4 in the second mask.
bool WantsStep(const Component& c, FrameStep step)
{
    uint32_t subscriptionBit = 1u << static_cast<uint32_t>(step);
    return (c.StepMask() & StepBitOf(step)) && !(c.UnsubscribedSteps() & subscriptionBit);
}
} // namespace

namespace
{
// 16 << 20 is 16,777,216 bytes, or 16 MiB. The block is held for the whole life of the world and
// given back first in the destructor, so that what teardown still allocates, such as the subtree
// list in DestroyHierarchyNow, has memory to come from.
constexpr size_t TEARDOWN_RESERVE_BYTES = size_t(16) << 20;
}

World::World(const WorldSettings& settings) : m_Settings(settings)
{
    // A new world starts its clock at zero.
    Time::Reset();
    // Zero and negative settings both mean the default rate.
    Time::targetFrameRate =
        settings.targetFrameRate > 0 ? settings.targetFrameRate : Time::DEFAULT_TARGET_FRAME_RATE;
    m_Clock.SetMode(settings.realTime ? ClockMode::RealTime : ClockMode::Deterministic);
    // With nothrow a failed reservation leaves a null pointer, and the world is still built, only
    // without its reserve.
    m_TeardownReserve.reset(new (std::nothrow) char[TEARDOWN_RESERVE_BYTES]);
    s_Current = this;
}

World::~World()
{
    m_TeardownReserve.reset();
    // Everything goes, survivors included; callbacks still run exactly once. The roots are swapped
    // out, not copied: a teardown must not allocate (it may come after memory ran out), and a root
    // then leaves an empty list instead of the front of a long one. Roots made by callbacks meanwhile
    // go in the next round.
    while (!m_Roots.empty())
    {
        std::vector<SceneObject*> roots;
        roots.swap(m_Roots);
        m_TeardownRound = &roots;
        for (m_TeardownAt = 0; m_TeardownAt < roots.size(); ++m_TeardownAt)
            if (SceneObject* root = roots[m_TeardownAt])
                DestroyHierarchyNow(root);
        m_TeardownRound = nullptr;
    }
    m_Systems.clear();
    m_SystemOrder.clear();
    if (s_Current == this)
        s_Current = nullptr;
}

// Prefers the reflected class name and falls back to the demangled C++ one, which turns
// "N6engine9TransformE" into "engine::Transform". The object must not be null, because typeid
// reads its dynamic type.
std::string ClassNameForLog(const Object* object)
{
    if (const reflect::ClassInfo* cls = ClassOfObject(object))
        return cls->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(*object).name();
    // __cxa_demangle returns malloc memory that the caller frees. The text has been copied into
    // name by now, and freeing the null of a failed call does nothing.
    std::free(demangled);
    return name;
}

// Accepts a null component, or one without a scene object, and then logs the message without
// names.
void World::ReportException(Component* component, const char* what)
{
    if (component && component->GetSceneObject())
        Log::Error("Exception in a callback of {} on {}: {}", ClassNameForLog(component),
                   component->GetSceneObject()->GetName(), what);
    else
        Log::Error("Exception in a callback: {}", what);
}

// ---------------------------------------------------------------- objects

namespace
{
// Room for one more element, growing geometrically; afterwards a push_back cannot throw.
template <typename T> void ReserveOneMore(std::vector<T>& list)
{
    // Capacity goes 0, 16, 32, 64 and so on. Reserving exactly one more each time could
    // reallocate, and move the whole list, on every call.
    if (list.size() == list.capacity())
        list.reserve(std::max<size_t>(16, 2 * list.capacity()));
}
} // namespace

SceneObject* World::CreateObject(std::string name, Transform* parent)
{
    auto object = std::unique_ptr<SceneObject>(new SceneObject(this, std::move(name)));
    // Nothing joins a subtree being destroyed (its objects are already collected for freeing).
    const bool underParent =
        parent && parent->GetSceneObject()->GetWorld() == this && !parent->GetSceneObject()->IsDestroying();
    if (parent && parent->GetSceneObject()->IsDestroying())
        Log::Warning("a new object under {}, which is being destroyed, is made a root: {}",
                     parent->GetSceneObject()->GetName(), object->GetName());
    if (underParent && parent->m_Depth >= static_cast<uint32_t>(Transform::MAX_DEPTH))
        throw Error("a new object under {} would sit past the limit of {} levels: {}",
                    parent->GetSceneObject()->GetName(), Transform::MAX_DEPTH, object->GetName());
    // Every list the object joins has room before it joins any: a failed allocation (memory ran
    // out) then leaves the world as it was and the object is freed, never half registered.
    ReserveOneMore(m_Objects);
    if (underParent)
        ReserveOneMore(parent->m_Children);
    else
        ReserveOneMore(m_Roots);
    SceneObject* raw = object.get();
    raw->m_WorldIndex = m_Objects.size();
    m_Objects.push_back(std::move(object));
    if (underParent)
    {
        // Straight under the parent: a new object has no world pose to keep and is no root yet.
        Transform* t = raw->GetTransform();
        t->m_Parent = parent;
        t->m_Depth = parent->m_Depth + 1;
        parent->m_Children.push_back(t);
        t->Changed();
        raw->UpdateActiveInHierarchy(parent->GetSceneObject()->activeInHierarchy());
    }
    else
    {
        AddRoot(raw);
    }
    return raw;
}

void World::AddRoot(SceneObject* object)
{
    m_Roots.push_back(object);
}

void World::RemoveRoot(SceneObject* object)
{
    auto it = std::find(m_Roots.begin(), m_Roots.end(), object);
    if (it != m_Roots.end())
        m_Roots.erase(it);
    // A teardown's callback destroying a root still waiting in the round (an effect clearing its
    // snapshots, say): the round must not reach it again. The root in hand needs no search.
    if (std::vector<SceneObject*>* round = m_TeardownRound;
        round && !(m_TeardownAt < round->size() && (*round)[m_TeardownAt] == object))
        for (size_t i = m_TeardownAt + 1; i < round->size(); ++i)
            if ((*round)[i] == object)
                (*round)[i] = nullptr;
}

SceneObject* World::Find(std::string_view name) const
{
    // "A/B" names a root A and its descendant B.
    size_t slash = name.find('/');
    // Only the first slash splits: "A/B/C" looks for "B/C" below a root "A". Roots sharing the
    // name are tried in turn until one has an active match. A name that starts with a slash has no
    // root part and is compared whole, further down.
    if (slash != std::string_view::npos && slash > 0)
    {
        std::string_view rootName = name.substr(0, slash);
        for (SceneObject* root : m_Roots)
        {
            if (root->GetName() != rootName || !root->activeInHierarchy())
                continue;
            if (Transform* t = root->GetTransform()->Find(name.substr(slash + 1)))
                if (t->GetSceneObject()->activeInHierarchy())
                    return t->GetSceneObject();
        }
        return nullptr;
    }
    return FindFirstActive([name](const SceneObject& o) { return o.GetName() == name; });
}

SceneObject* World::FindWithTag(std::string_view tag) const
{
    return FindFirstActive([tag](const SceneObject& o) { return o.GetTag() == tag; });
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const
{
    std::vector<SceneObject*> result;
    VisitActive(
        [&](SceneObject& o)
        {
            if (o.GetTag() == tag)
                result.push_back(&o);
            // Returning true keeps the visit going, since all matches are wanted and not just the
            // first.
            return true;
        });
    return result;
}

std::string World::RefusalToDestroy(const Object* object) const
{
    if (!object)
        return {};
    if (const auto* so = dynamic_cast<const SceneObject*>(object))
        return so->GetWorld() == this
                   ? std::string()
                   : fmt::format("the scene object \"{}\" is not in this scene", so->GetName());
    if (const auto* c = dynamic_cast<const Component*>(object))
    {
        const SceneObject* owner = c->GetSceneObject();
        if (!owner || owner->GetWorld() != this)
            return fmt::format("the {} is not on a scene object of this scene", ClassNameForLog(c));
        if (!c->CanBeDisabled())
            return fmt::format("a transform cannot be destroyed on its own; destroy its scene object: {}",
                               owner->GetName());
        return {};
    }
    if (const RuntimeAssets* kept = FindSystem<RuntimeAssets>(); kept && kept->Keeps(object))
        return {};
    return fmt::format("the {} \"{}\" is not the scene's to destroy (its bundle, cache or maker owns it)",
                       ClassNameForLog(object), object->GetName());
}

void World::Destroy(Object* object)
{
    if (!object)
        return;
    if (std::string refusal = RefusalToDestroy(object); !refusal.empty())
    {
        Log::Error("Destroy: {}", refusal);
        return;
    }
    if (auto* so = dynamic_cast<SceneObject*>(object))
        m_DestroyObjects.emplace_back(so);
    else if (auto* c = dynamic_cast<Component*>(object))
        m_DestroyComponents.emplace_back(c);
    else
        GetSystem<RuntimeAssets>().Free(object); // nothing draws from an asset between frames
}

void World::DestroyNow(Object* object)
{
    if (!object)
        return;
    if (std::string refusal = RefusalToDestroy(object); !refusal.empty())
    {
        Log::Error("DestroyNow: {}", refusal);
        return;
    }
    if (auto* so = dynamic_cast<SceneObject*>(object))
    {
        if (!so->m_Destroying)
            DestroyHierarchyNow(so);
    }
    else if (auto* c = dynamic_cast<Component*>(object))
    {
        if (!c->m_Destroying)
            DestroyComponentNow(c);
    }
    else
    {
        GetSystem<RuntimeAssets>().Free(object);
    }
}

// Works in passes over the whole subtree: mark, disable, OnDestroy, leave the step lists, detach,
// free. No memory is freed until all callbacks have run, so a callback can still read the other
// objects of the subtree.
void World::DestroyHierarchyNow(SceneObject* root)
{
    // Collect the subtree parent first, so callbacks run top-down.
    std::vector<SceneObject*> subtree;
    root->VisitHierarchy(true,
                         [&](const SceneObject& o)
                         {
                             // An object already marked belongs to an outer call that is still
                             // running and will free it; collecting it again would free it twice.
                             if (!o.m_Destroying)
                                 subtree.push_back(const_cast<SceneObject*>(&o));
                             return true;
                         });
    if (subtree.empty())
        return;
    // All marks are set before the first callback, so a nested destroy request for any part of
    // this subtree finds nothing to do.
    for (SceneObject* o : subtree)
        o->m_Destroying = true;

    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->m_Components.size(); ++i)
        {
            // Components are reached by index, with the size read again each round, because a
            // callback may add one and make the vector reallocate.
            Component* c = o->m_Components[i].get();
            if (c->m_ActiveAndEnabled)
            {
                // The flags drop before OnDisable, so the callback sees the component as inactive
                // and its step entries are already gone.
                c->m_ActiveAndEnabled = false;
                c->m_Runnable = false;
                SyncSteps(*c);
                Guard(c, [c] { c->OnDisable(); });
            }
            if (auto* sc = dynamic_cast<ScriptComponent*>(c))
                sc->StopAllTasks();
        }
    for (SceneObject* o : subtree)
        for (size_t i = 0; i < o->m_Components.size(); ++i)
        {
            Component* c = o->m_Components[i].get();
            // This second pass starts only after the entire subtree has been disabled, so no
            // OnDestroy runs ahead of another component's OnDisable.
            c->m_Destroying = true;
            if (!c->m_DestroyedCalled)
            {
                c->m_DestroyedCalled = true;
                // OnDestroy runs only for components that woke up, as their counterpart.
                if (c->m_Awoken)
                    Guard(c, [c] { c->OnDestroy(); });
            }
        }

    // The step lists hold plain pointers. This last sweep also catches components that the
    // callbacks added or enabled, before their memory goes.
    RemoveFromSteps(subtree);

    // Detach the subtree root, then free the objects children first.
    Transform* rt = root->GetTransform();
    if (rt->m_Parent)
    {
        rt->RemoveFromParentList();
        rt->m_Parent = nullptr;
    }
    else
    {
        RemoveRoot(root);
    }
    // The list is parent first, so walking it backwards reaches children before their parents.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
    {
        SceneObject* o = *it;
        size_t index = o->m_WorldIndex;
        std::unique_ptr<SceneObject> owned = std::move(m_Objects[index]);
        // The last object fills the gap, which avoids shifting the rest: with five objects and
        // index 1 leaving, slot 4 moves to slot 1 and its m_WorldIndex becomes 1. If the leaving
        // object is itself last, its slot is already empty and must not be dereferenced.
        if (index != m_Objects.size() - 1)
        {
            m_Objects[index] = std::move(m_Objects.back());
            m_Objects[index]->m_WorldIndex = index;
        }
        m_Objects.pop_back();
        // Components go before the object; the transform last, since others may read it.
        for (size_t i = o->m_Components.size(); i-- > 1;)
            o->m_Components[i].reset();
        o->m_Components.clear();
        owned.reset();
    }
}

// Goes through the same stages as DestroyHierarchyNow for a single component. The pointer is dead
// once this returns.
void World::DestroyComponentNow(Component* c)
{
    SceneObject* owner = c->GetSceneObject();
    if (c->m_ActiveAndEnabled)
    {
        c->m_ActiveAndEnabled = false;
        c->m_Runnable = false;
        SyncSteps(*c);
        Guard(c, [c] { c->OnDisable(); });
    }
    if (auto* sc = dynamic_cast<ScriptComponent*>(c))
        sc->StopAllTasks();
    c->m_Destroying = true;
    if (!c->m_DestroyedCalled)
    {
        c->m_DestroyedCalled = true;
        if (c->m_Awoken)
            Guard(c, [c] { c->OnDestroy(); });
    }
    RemoveFromSteps(*c);
    auto& list = owner->m_Components;
    // Looked up only now, because the callbacks may have added or removed components and shifted
    // its place.
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end())
        list.erase(it);
}

// Clearing m_Runnable makes every step unwanted, so SyncSteps takes the component out of all
// lists, pending ones included.
void World::RemoveFromSteps(Component& c)
{
    c.m_Runnable = false;
    SyncSteps(c);
}

void World::RemoveFromSteps(const std::vector<SceneObject*>& subtree)
{
    for (SceneObject* o : subtree)
        for (auto& c : o->m_Components)
            RemoveFromSteps(*c);
}

// Brings list membership in line with the component's flags; calling it again without a change
// does nothing. For each step m_StepIndex is the position in the list, -1 when not listed, or -2
// while waiting in m_PendingSteps.
void World::SyncSteps(Component& c)
{
    for (FrameStep step : ALL_STEPS)
    {
        const int s = static_cast<int>(step);
        const bool wanted = c.m_Runnable && !c.m_Destroying && WantsStep(c, step);
        int32_t& index = c.m_StepIndex[s];
        if (wanted && index == -1)
        {
            // The list first, the index after: if memory runs out, the component is simply not
            // listed, rather than holding the index of another one's place.
            if (m_Visiting == s)
            {
                // Visit holds raw pointers into this list's arrays, and a push could reallocate
                // them. Lists of the other steps can grow at once.
                m_PendingSteps.emplace_back(&c, step);
                index = -2;
            }
            else
            {
                m_StepLists[s].Push(&c, c.FlatStep(step));
                index = static_cast<int32_t>(m_StepLists[s].Size() - 1);
            }
        }
        else if (!wanted && index != -1)
        {
            if (index >= 0)
            {
                m_StepLists[s].Remove(static_cast<size_t>(index));
                // The other components keep their positions for now; CompactStepLists closes the
                // gap and renumbers them.
                m_NeedsCompaction = true;
            }
            else
            {
                std::erase_if(m_PendingSteps,
                              [&](const auto& p) { return p.first == &c && p.second == step; });
            }
            index = -1;
        }
    }
}

void World::FlushDestroyed()
{
    const ProfileScope profile(ProfilePart::SceneSteps);
    // Destruction may ask for more destruction; keep going until nothing is left.
    while (!m_DestroyObjects.empty() || !m_DestroyComponents.empty())
    {
        // The queue is moved out first, so that requests made by callbacks land in a fresh one and
        // are handled in the next round instead of growing the list being walked.
        auto components = std::move(m_DestroyComponents);
        m_DestroyComponents.clear();
        for (auto& h : components)
            if (Component* c = h.Get(); c && !c->m_Destroying)
                DestroyComponentNow(c);
        auto objects = std::move(m_DestroyObjects);
        m_DestroyObjects.clear();
        for (auto& h : objects)
            if (SceneObject* o = h.Get(); o && !o->m_Destroying)
                DestroyHierarchyNow(o);
    }
}

double World::TimeSinceSceneLoad() const
{
    return Time::time - m_SceneStartTime;
}

void World::UnloadScene()
{
    // The next scene's clock starts here: a scene is built right after the old one goes.
    m_SceneStartTime = Time::time;
    // Systems are told while the scene's objects still exist.
    for (auto& [type, system] : m_Systems)
        system->SceneUnloading();
    // Walks a copy, because DestroyHierarchyNow erases each root from m_Roots. Roots marked as
    // survivors stay for the next scene.
    for (SceneObject* root : std::vector<SceneObject*>(m_Roots))
        if (!root->m_Survives && !root->m_Destroying)
            DestroyHierarchyNow(root);
}

// ---------------------------------------------------------------- components

void World::OnComponentAttached(Component& c)
{
    // The component joins the step lists once it is runnable (OnComponentActiveChanged, RunStarts).
    c.UpdateActiveAndEnabled();
}

void World::OnComponentSubscriptionChanged(Component& c)
{
    SyncSteps(c);
}

// The call is replaced without moving the entry, so this works even while the list is being
// visited.
void World::OnComponentFlatStepChanged(Component& c, FrameStep step)
{
    // Waiting entries (index -2) take the call when they join the list.
    const int32_t index = c.m_StepIndex[static_cast<int>(step)];
    if (index >= 0)
        m_StepLists[static_cast<int>(step)].SetCall(static_cast<size_t>(index), c.FlatStep(step));
}

// Packs the kind of call into the low bits of the component's address, so that Visit can choose
// from one word. Idle is skipped, any other function is called directly, and no function means the
// virtual hook.
uintptr_t World::StepList::Entry(Component* c, const StepCall& call)
{
    static_assert(alignof(Component) > TAGS, "the tags live in the low bits of a component's address");
    const uintptr_t tag = call.run == &StepCall::Idle ? IDLE : call.run ? FLAT : 0;
    return reinterpret_cast<uintptr_t>(c) | tag;
}

// Entries and calls run in parallel: position i in both belongs to the same component.
void World::StepList::Push(Component* c, const StepCall& call)
{
    // Room in both first, so that running out of memory leaves the two the same length.
    if (entries.size() == entries.capacity())
        entries.reserve(std::max<size_t>(16, entries.size() * 2));
    if (calls.size() == calls.capacity())
        calls.reserve(std::max<size_t>(16, calls.size() * 2));
    entries.push_back(Entry(c, call));
    calls.push_back(call);
}

void World::StepList::SetCall(size_t i, const StepCall& call)
{
    calls[i] = call;
    // A cleared entry stays cleared; otherwise a component that has left would be called again.
    if (entries[i])
        entries[i] = Entry(ComponentOf(entries[i]), call);
}

void World::OnComponentActiveChanged(Component& c)
{
    bool hasStart = (c.StepMask() & StepBit::Start) != 0;
    if (c.m_ActiveAndEnabled)
    {
        Guard(&c, [&c] { c.OnEnable(); });
        // OnEnable may have disabled or destroyed its own component, which then must not be queued
        // or listed.
        if (c.m_Destroying || !c.m_ActiveAndEnabled)
            return;
        // A component with a pending Start is not made runnable yet, so none of its step hooks run
        // before RunStarts has called Start.
        if (hasStart && !c.m_Started)
        {
            // Being disabled and enabled again before RunStarts must not queue it twice.
            if (!c.m_InStartQueue)
            {
                m_StartQueue.emplace_back(&c);
                c.m_InStartQueue = true;
            }
        }
        else
        {
            c.m_Started = true;
            c.m_Runnable = true;
            SyncSteps(c);
        }
    }
    else
    {
        c.m_Runnable = false;
        // Leaves the step lists before OnDisable runs.
        SyncSteps(c);
        Guard(&c, [&c] { c.OnDisable(); });
        // Tasks stop when the whole object is inactive; disabling just the component lets them
        // carry on.
        if (!c.GetSceneObject()->activeInHierarchy())
            if (auto* sc = dynamic_cast<ScriptComponent*>(&c))
                sc->StopAllTasks();
    }
}

void World::RunStarts()
{
    const ProfileScope profile(ProfilePart::SceneSteps);
    // Components added by a Start get theirs in the same pass.
    for (size_t i = 0; i < m_StartQueue.size(); ++i)
    {
        Component* c = m_StartQueue[i].Get();
        if (!c)
            continue;
        // Cleared even when the component is skipped below, so that one disabled before its turn
        // can queue again when it is enabled later.
        c->m_InStartQueue = false;
        if (c->m_Started || c->m_Destroying || !c->m_ActiveAndEnabled)
            continue;
        // Set before the call, so that being disabled and enabled inside Start does not queue a
        // second one.
        c->m_Started = true;
        Guard(c, [c] { c->Start(); });
        if (c->m_ActiveAndEnabled && !c->m_Destroying)
        {
            c->m_Runnable = true;
            SyncSteps(*c);
        }
    }
    m_StartQueue.clear();
}

void World::VisitStep(FrameStep step)
{
    const ProfileScope profile(ProfilePart::SceneSteps);
    // Profiled, a step's runs of script calls are timed as a whole (see Visit); the plain loop
    // stays as it is when nothing measures.
    const bool profiled = Profiler::Enabled();
    switch (step)
    {
    case FrameStep::FixedUpdate:
        return profiled ? Visit<&Component::FixedUpdate, true>(step)
                        : Visit<&Component::FixedUpdate, false>(step);
    case FrameStep::Update:
        return profiled ? Visit<&Component::Update, true>(step) : Visit<&Component::Update, false>(step);
    case FrameStep::Animate:
        return profiled ? Visit<&Component::Animate, true>(step) : Visit<&Component::Animate, false>(step);
    case FrameStep::LateUpdate:
        return profiled ? Visit<&Component::LateUpdate, true>(step)
                        : Visit<&Component::LateUpdate, false>(step);
    case FrameStep::Count:
        break;
    }
}

template <void (Component::*Hook)(), bool Profiled> void World::Visit(FrameStep step)
{
    auto& list = m_StepLists[static_cast<int>(step)];
    m_Visiting = static_cast<int>(step);
    // Additions during the visit wait in m_PendingSteps, so the list neither grows nor moves here.
    // Entries may change in place (a component leaving, a flat call replaced), so each is read when
    // its turn comes.
    const uintptr_t* entries = list.entries.data();
    const StepCall* calls = list.calls.data();
    const size_t count = list.Size();
    size_t i = 0;
    // Flat calls are the scripts' callbacks. Profiled, a run of them is charged to the scripts in
    // one go, so the calls' own scopes find the part already current and read no clock: timing
    // each of 100,000 callbacks had cost several times the frame it measured.
    ProfilePart outside = ProfilePart::Count;
    bool inScripts = false;
    while (i < count)
    {
        try
        {
            // The whole run goes inside one try: entering it costs nothing until something throws.
            for (; i < count; ++i)
            {
                const uintptr_t e = entries[i];
                if (e & StepList::TAGS)
                {
                    if (e & StepList::FLAT)
                    {
                        if constexpr (Profiled)
                            if (!inScripts)
                            {
                                outside = Profiler::Switch(ProfilePart::Scripts);
                                inScripts = true;
                            }
                        calls[i].run(calls[i].context, calls[i].a, calls[i].b);
                    }
                }
                else if (e)
                {
                    if constexpr (Profiled)
                        if (inScripts)
                        {
                            Profiler::Switch(outside);
                            inScripts = false;
                        }
                    (reinterpret_cast<Component*>(e)->*Hook)();
                }
            }
        }
        catch (const std::exception& e)
        {
            ReportException(StepList::ComponentOf(entries[i]), e.what());
            ++i;
        }
        catch (...)
        {
            ReportException(StepList::ComponentOf(entries[i]), "unknown exception");
            ++i;
        }
    }
    if constexpr (Profiled)
        if (inScripts)
            Profiler::Switch(outside);
    m_Visiting = -1;
    CompactStepLists();
}

// Must not run during a visit, since it moves entries and may reallocate. Order is kept: entries
// A, empty, B, C become A, B, C, with B now at index 1 and C at 2. Writing in place works because
// kept never passes i.
void World::CompactStepLists()
{
    if (m_NeedsCompaction)
    {
        for (int s = 0; s < static_cast<int>(FrameStep::Count); ++s)
        {
            StepList& list = m_StepLists[s];
            size_t kept = 0;
            for (size_t i = 0; i < list.Size(); ++i)
                if (const uintptr_t e = list.entries[i])
                {
                    StepList::ComponentOf(e)->m_StepIndex[s] = static_cast<int32_t>(kept);
                    list.entries[kept] = e;
                    list.calls[kept++] = list.calls[i];
                }
            list.entries.resize(kept);
            list.calls.resize(kept);
        }
        m_NeedsCompaction = false;
    }
    if (!m_PendingSteps.empty())
    {
        auto pending = std::move(m_PendingSteps);
        m_PendingSteps.clear();
        for (auto& [c, step] : pending)
        {
            StepList& list = m_StepLists[static_cast<int>(step)];
            // Replaces the -2 of a waiting entry with the position that the push below is about to
            // fill.
            c->m_StepIndex[static_cast<int>(step)] = static_cast<int32_t>(list.Size());
            list.Push(c, c->FlatStep(step));
        }
    }
}

void World::SetApplicationFocus(bool focused)
{
    // Collect first: a listener may create or destroy objects.
    std::vector<Handle<SceneObject>> objects;
    VisitActive(
        [&](SceneObject& o)
        {
            objects.emplace_back(&o);
            return true;
        });
    // Each handle is resolved just before use, as an earlier listener may have destroyed that
    // object.
    for (auto& h : objects)
        if (SceneObject* o = h.Get())
            ForEachListener(*o, StepBit::Focus, [focused](Component& c) { c.OnApplicationFocus(focused); });
}

// ---------------------------------------------------------------- tasks

void World::ScheduleTask(detail::TaskRecord& record)
{
    record.scheduledFrame = m_FrameCount;
    // The waiting list shares ownership, so the record lives on until its turn even if its other
    // holders let go.
    auto shared = record.shared_from_this();
    if (record.wait == detail::WaitKind::EndOfFrame)
        m_EndOfFrameWaiting.push_back(std::move(shared));
    else
        m_Waiting.push_back(std::move(shared));
}

void World::ResumeTask(detail::TaskRecord& record)
{
    if (record.cancelled || record.done || !record.current)
        return;
    // Keep the record alive while it runs: its owner may stop it from inside.
    auto keep = record.shared_from_this();
    // The wait is cleared before resuming, because the coroutine sets up its next wait while it
    // runs; clearing afterwards would wipe that out.
    record.wait = detail::WaitKind::None;
    record.operation.reset();
    record.predicateObject = nullptr;
    record.predicateCall = nullptr;
    record.running = true;
    record.current.resume();
    record.running = false;
    if (record.done)
    {
        // Rebuilds a typed handle from the same address, since the stored exception is reached
        // through the promise.
        auto root = std::coroutine_handle<Task::promise_type>::from_address(record.root.address());
        if (root.promise().exception)
        {
            try
            {
                std::rethrow_exception(root.promise().exception);
            }
            catch (const std::exception& e)
            {
                ReportException(record.owner, e.what());
            }
            catch (...)
            {
                ReportException(record.owner, "unknown exception");
            }
        }
    }
    // A task cancelled from inside its own run cannot have its frame destroyed while executing.
    // That happens here, after control has come back, and the handle is emptied so it is not
    // destroyed twice.
    if (record.cancelled && record.root)
    {
        record.root.destroy();
        record.root = {};
    }
}

void World::RunTasks()
{
    const ProfileScope profile(ProfilePart::SceneSteps);
    // Resumed tasks schedule themselves into the now empty m_Waiting, so a task is resumed at most
    // once per pass, even if its next wait is already over.
    auto waiting = std::move(m_Waiting);
    m_Waiting.clear();
    for (auto& record : waiting)
    {
        if (record->cancelled || record->done)
            continue;
        bool ready = false;
        switch (record->wait)
        {
        case detail::WaitKind::NextFrame:
            // A task scheduled in frame 7 is not ready in that frame (7 < 7 is false) and resumes
            // in frame 8.
            ready = record->scheduledFrame < m_FrameCount;
            break;
        case detail::WaitKind::Time:
            ready = Time::time >= record->wakeTime;
            break;
        case detail::WaitKind::RealTime:
            ready = Time::unscaledTime >= record->wakeTime;
            break;
        case detail::WaitKind::Operation:
            // Polled just before the check, so an operation that completes now resumes its task in
            // this same frame. A missing operation counts as finished.
            if (record->operation)
                record->operation->Poll();
            ready = !record->operation || record->operation->IsDone();
            break;
        case detail::WaitKind::Predicate:
            try
            {
                ready = !record->predicateCall || record->predicateCall(record->predicateObject);
            }
            catch (const std::exception& e)
            {
                ReportException(record->owner, e.what());
                // A predicate that throws ends the wait; otherwise it would be evaluated and
                // reported again each frame.
                ready = true;
            }
            break;
        case detail::WaitKind::EndOfFrame:
        case detail::WaitKind::None:
            ready = true;
            break;
        }
        if (ready)
            ResumeTask(*record);
        else
            m_Waiting.push_back(record);
    }
}

void World::RunEndOfFrameTasks()
{
    const ProfileScope profile(ProfilePart::SceneSteps);
    // A task that waits for the end of the frame again goes into the new list and runs next frame,
    // not in this loop.
    auto waiting = std::move(m_EndOfFrameWaiting);
    m_EndOfFrameWaiting.clear();
    for (auto& record : waiting)
        if (!record->cancelled && !record->done)
            ResumeTask(*record);
}

// ---------------------------------------------------------------- the frame

void World::AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system)
{
    WorldSystem* raw = system.get();
    m_Systems.emplace(type, std::move(system));
    m_SystemOrder.push_back(raw);
    // Stable, so systems with equal Order run in the sequence they were added: adding a second
    // system of order 0 to 0, 10 puts it between them.
    std::stable_sort(m_SystemOrder.begin(), m_SystemOrder.end(),
                     [](WorldSystem* a, WorldSystem* b) { return a->Order() < b->Order(); });
}

void World::RunSystems(void (WorldSystem::*step)())
{
    for (size_t s = 0; s < m_SystemOrder.size(); ++s)
    {
        WorldSystem* system = m_SystemOrder[s];
        // One system's failure (memory ran out while drawing, say) costs that system's work of this
        // frame, and the frame goes on.
        try
        {
            (system->*step)();
        }
        catch (const std::exception& e)
        {
            int status = 0;
            char* demangled = abi::__cxa_demangle(typeid(*system).name(), nullptr, nullptr, &status);
            Log::Error("Frame {}: {} failed and its work of the frame is skipped: {}", m_FrameCount,
                       status == 0 && demangled ? demangled : typeid(*system).name(), e.what());
            std::free(demangled);
        }
    }
}

void World::Step()
{
    s_Current = this;
    // A real-time clock waits for the frame's moment first: the wait is no part of the frame.
    const int fixedSteps = m_Clock.BeginFrame();
    if (Profiler::Enabled()) [[unlikely]]
        Profiler::BeginFrame();
    ++m_FrameCount;
    RunSystems(&WorldSystem::BeginFrame);

    // 1. first frame of new components
    RunStarts();

    // 2. fixed steps
    for (int i = 0; i < fixedSteps; ++i)
    {
        m_Clock.BeginFixedStep();
        VisitStep(FrameStep::FixedUpdate);
        RunSystems(&WorldSystem::FixedStep);
        m_Clock.EndFixedStep();
    }

    // 3. per frame, then what other threads handed over, then tasks and finished operations
    VisitStep(FrameStep::Update);
    MainThreadDispatcher::Instance().Drain();
    SceneMessage::DeliverQueued();
    RunTasks();

    // 4. animation, particles, tweens
    VisitStep(FrameStep::Animate);
    RunSystems(&WorldSystem::Animate);

    // 5. after all updates
    VisitStep(FrameStep::LateUpdate);

    // 6. rendering
    RunSystems(&WorldSystem::Render);

    // 7. end of frame
    RunEndOfFrameTasks();
    RunSystems(&WorldSystem::EndOfFrame);
    FlushDestroyed();
    CompactStepLists();
    if (Profiler::Enabled()) [[unlikely]]
        Profiler::EndFrame(m_FrameCount);
}

// The quit flag is looked at between frames, so the frame in which it was requested runs to its
// end.
void World::Run(int frames)
{
    for (int i = 0; i < frames && !m_QuitRequested; ++i)
        Step();
}

void World::RequestQuit(int exitCode)
{
    m_QuitRequested = true;
    m_ExitCode = exitCode;
}

namespace Scene
{
SceneObject* Create(std::string name)
{
    return SceneObject::Create(std::move(name));
}

// Without a current world the request is dropped.
void Destroy(Object* object)
{
    if (World* world = World::Current())
        world->Destroy(object);
}

void DestroyNow(Object* object)
{
    if (World* world = World::Current())
        world->DestroyNow(object);
}
} // namespace Scene

} // namespace engine
