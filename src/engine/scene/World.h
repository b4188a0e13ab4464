// The world: every scene object, the frame loop, the clock, deferred destruction and the
// subsystems. One world is current at a time; tests make their own.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Task.h"
#include "engine/scene/WorldSystem.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine
{

struct WorldSettings
{
    int targetFrameRate = 30;
    bool realTime = false;
    int screenWidth = 1280;
    int screenHeight = 720;
};

class World
{
public:
    explicit World(const WorldSettings& settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world scene objects are made in; nullptr when none exists.
    static World* Current() { return s_Current; }

    const WorldSettings& Settings() const { return m_Settings; }
    Clock& GetClock() { return m_Clock; }

    // ---- objects ----
    SceneObject* CreateObject(std::string name = "SceneObject", Transform* parent = nullptr);
    // Marks the object (or component) and everything below it; it goes away at the end of the frame.
    void Destroy(Object* object);
    // Destroys at once. Not for an object whose own callback is running; use Destroy there.
    void DestroyNow(Object* object);
    // Why this world may not destroy `object`: only its scene objects, their components and the
    // assets it keeps are its own (not a bundle's asset, a cache's texture, an event on a caller's
    // stack, a script's buffer). Empty when it may; both Destroy forms refuse the rest.
    std::string RefusalToDestroy(const Object* object) const;
    const std::vector<SceneObject*>& Roots() const { return m_Roots; }
    size_t ObjectCount() const { return m_Objects.size(); }

    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;

    // Destroys every root that does not survive scene changes (the caller then builds the new
    // scene). Runs the destruction callbacks now.
    void UnloadScene();
    const std::string& ActiveSceneName() const { return m_SceneName; }
    void SetActiveSceneName(std::string name) { m_SceneName = std::move(name); }
    // Scaled seconds since the current scene was loaded (since the world began before the first).
    double TimeSinceSceneLoad() const;

    // ---- the frame ----
    void Step();
    void Run(int frames);
    uint64_t FrameCount() const { return m_FrameCount; }
    void RequestQuit(int exitCode = 0);
    bool QuitRequested() const { return m_QuitRequested; }
    int ExitCode() const { return m_ExitCode; }
    // Sends the focus notice to every active component that listens for it.
    void SetApplicationFocus(bool focused);

    // ---- subsystems ----
    template <typename T> T& GetSystem()
    {
        auto it = m_Systems.find(std::type_index(typeid(T)));
        if (it != m_Systems.end())
            return static_cast<T&>(*it->second);
        auto system = std::make_unique<T>(*this);
        T& ref = *system;
        AddSystem(std::type_index(typeid(T)), std::move(system));
        return ref;
    }
    template <typename T> T* FindSystem() const
    {
        auto it = m_Systems.find(std::type_index(typeid(T)));
        return it == m_Systems.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // Calls `f` for every active and enabled component whose class overrides the notice `bit`.
    template <typename F> void ForEachListener(SceneObject& object, uint32_t bit, F&& f)
    {
        // By index: a listener may add components to the object while we walk its list.
        const auto& components = object.Components();
        for (size_t i = 0; i < components.size(); ++i)
        {
            Component* c = components[i].get();
            if ((c->StepMask() & bit) && c->IsActiveAndEnabled() && !c->IsDestroying())
                Guard(c, [&] { f(*c); });
        }
    }

    // Runs a callback of `component`, logging (and swallowing) any exception it throws.
    template <typename F> static void Guard(Component* component, F&& f)
    {
        try
        {
            f();
        }
        catch (const std::exception& e)
        {
            ReportException(component, e.what());
        }
        catch (...)
        {
            ReportException(component, "unknown exception");
        }
    }
    static void ReportException(Component* component, const char* what);

    // ---- internals used by SceneObject, Component and tasks ----
    void OnComponentAttached(Component& c);
    void OnComponentActiveChanged(Component& c);
    void OnComponentSubscriptionChanged(Component& c);
    void OnComponentFlatStepChanged(Component& c, FrameStep step);
    void ScheduleTask(detail::TaskRecord& record);
    void ResumeTask(detail::TaskRecord& record);

private:
    friend class SceneObject;
    friend class Transform;

    // Visits every active object that is not being destroyed, roots in order, each depth first,
    // until `visit` returns false.
    template <typename F> void VisitActive(F&& visit) const
    {
        for (SceneObject* root : m_Roots)
        {
            bool more =
                root->VisitHierarchy(false, [&](const SceneObject& o)
                                     { return o.IsDestroying() || visit(const_cast<SceneObject&>(o)); });
            if (!more)
                return;
        }
    }
    template <typename Match> SceneObject* FindFirstActive(Match&& match) const
    {
        SceneObject* found = nullptr;
        VisitActive(
            [&](SceneObject& o)
            {
                if (match(o))
                    found = &o;
                return found == nullptr;
            });
        return found;
    }

    void AddSystem(std::type_index type, std::unique_ptr<WorldSystem> system);
    void AddRoot(SceneObject* object);
    void RemoveRoot(SceneObject* object);
    void RunStarts();
    void VisitStep(FrameStep step);
    template <void (Component::*Hook)(), bool Profiled> void Visit(FrameStep step);
    void CompactStepLists();
    void RunTasks();
    void RunEndOfFrameTasks();
    void FlushDestroyed();
    void RunSystems(void (WorldSystem::*step)());
    void DestroyHierarchyNow(SceneObject* object);
    void DestroyComponentNow(Component* component);
    void RemoveFromSteps(Component& c);
    void RemoveFromSteps(const std::vector<SceneObject*>& subtree);
    // Puts the component into the step lists it belongs in now, and takes it out of the others.
    void SyncSteps(Component& c);

    static inline World* s_Current = nullptr;

    WorldSettings m_Settings;
    Clock m_Clock;
    std::string m_SceneName = "Scene";
    double m_SceneStartTime = 0.0;

    std::vector<std::unique_ptr<SceneObject>> m_Objects;
    std::vector<SceneObject*> m_Roots;
    // Address space held back for the teardown: destroying objects needs a little memory (lists
    // of a subtree, log lines), and a run may end because memory ran out.
    std::unique_ptr<char[]> m_TeardownReserve;
    // While the world is torn down: the round of roots being destroyed and the one in hand, so a
    // root that a callback destroys first is struck from the round rather than freed twice.
    std::vector<SceneObject*>* m_TeardownRound = nullptr;
    size_t m_TeardownAt = 0;

    // A step's visit list in insertion order: one word per entry, the component with two tags in
    // its low bits (a flat call, kept beside in `calls`; nothing to do for now), so a visit streams
    // what a plain loop over the components would, and reads a flat call only where there is one.
    // A removed component's entry is 0 until the list is compacted between visits.
    struct StepList
    {
        static constexpr uintptr_t FLAT = 1, IDLE = 2, TAGS = FLAT | IDLE;
        std::vector<uintptr_t> entries;
        std::vector<StepCall> calls;

        size_t Size() const { return entries.size(); }
        static Component* ComponentOf(uintptr_t entry) { return reinterpret_cast<Component*>(entry & ~TAGS); }
        static uintptr_t Entry(Component* c, const StepCall& call);
        // Appends; if memory runs out, the list is left as it was.
        void Push(Component* c, const StepCall& call);
        void Remove(size_t i) { entries[i] = 0; }
        void SetCall(size_t i, const StepCall& call);
    };
    // Additions during a visit wait in m_PendingSteps.
    StepList m_StepLists[static_cast<int>(FrameStep::Count)];
    std::vector<std::pair<Component*, FrameStep>> m_PendingSteps;
    int m_Visiting = -1;
    bool m_NeedsCompaction = false;

    std::vector<Handle<Component>> m_StartQueue;

    std::vector<std::shared_ptr<detail::TaskRecord>> m_Waiting;
    std::vector<std::shared_ptr<detail::TaskRecord>> m_EndOfFrameWaiting;

    std::vector<Handle<SceneObject>> m_DestroyObjects;
    std::vector<Handle<Component>> m_DestroyComponents;

    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> m_Systems;
    std::vector<WorldSystem*> m_SystemOrder;

    uint64_t m_FrameCount = 0;
    bool m_QuitRequested = false;
    int m_ExitCode = 0;
};

// The registered class name of an object, or its C++ type name.
std::string ClassNameForLog(const Object* object);

// The world's services that do not need a world reference from the caller.
namespace Scene
{
SceneObject* Create(std::string name);
void Destroy(Object* object);
void DestroyNow(Object* object);
} // namespace Scene

} // namespace engine
