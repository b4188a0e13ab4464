// Base of everything attached to a scene object. The frame loop visits a component in a step only
// when its class overrides that step (see ComponentTraits), so an empty hook costs nothing per frame.
#pragma once

#include "engine/reflect/Registry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>
#include <type_traits>

namespace engine
{

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
class RenderTexture;

// Bits of the steps and notices a component class overrides.
namespace StepBit
{
enum : uint32_t
{
    FixedUpdate = 1u << 0,
    Update = 1u << 1,
    Animate = 1u << 2,
    LateUpdate = 1u << 3,
    TriggerBegin = 1u << 4,
    TriggerEnd = 1u << 5,
    CollisionBegin = 1u << 6,
    CollisionEnd = 1u << 7,
    Focus = 1u << 8,
    Visibility = 1u << 9,
    ImagePass = 1u << 10,
    ImmediateGui = 1u << 11,
    Start = 1u << 12,
};
}

// The per-frame steps that have visit lists in the world, in frame order.
enum class FrameStep : uint8_t
{
    FixedUpdate,
    Update,
    Animate,
    LateUpdate,
    Count
};

// A frame step handed to the world as plain data: the world calls run(context, a, b) straight from
// its step list instead of the component's hook, so a frame of many script callbacks walks one flat
// array rather than visiting each component. `run` reports its own failures; should it throw, the
// world reports the exception as it does a hook's.
struct StepCall
{
    void (*run)(void* context, int32_t a, int32_t b) = nullptr;
    void* context = nullptr;
    int32_t a = 0;
    int32_t b = 0;

    // The run of a step that has nothing to do for now: the world passes over it without a call,
    // and the component keeps its place in the list (and so its turn in the frame).
    static void Idle(void* context, int32_t a, int32_t b);
};

class Component : public Object
{
public:
    Component() = default;
    ~Component() override;

    SceneObject* GetSceneObject() const { return m_SceneObject; }
    Transform* GetTransform() const;
    World* GetWorld() const;
    // A component goes by its scene object's name (empty when detached).
    const std::string& GetObjectName() const;
    void SetObjectName(std::string name);

    // The component's own switch. Components that cannot be switched off (a transform) ignore it.
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its scene object active in the hierarchy; steps and notices reach only these.
    bool IsActiveAndEnabled() const { return m_ActiveAndEnabled; }
    bool IsDestroying() const { return m_Destroying; }

    uint32_t StepMask() const { return m_StepMask; }
    uint32_t UnsubscribedSteps() const { return m_Unsubscribed; }
    // Stops (or resumes) visits in a frame step that the class overrides, e.g. a script component
    // whose bound table has no per-frame function.
    void SetStepSubscribed(FrameStep step, bool subscribed);

    // ---- lifecycle and steps; override what the component needs ----
    // Runs once when the component first becomes part of an active hierarchy.
    virtual void Awake() {}
    virtual void OnEnable() {}
    // Runs once, before the first Update, in the first frame the component is active and enabled.
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    // Animation, particles and tweens advance here, between Update and LateUpdate.
    virtual void Animate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    // Runs exactly once, when the component (or its object) is destroyed.
    virtual void OnDestroy() {}

    // ---- notices from the subsystems; reach only active and enabled components ----
    virtual void OnTriggerBegin(Collider* /*other*/) {}
    virtual void OnTriggerEnd(Collider* /*other*/) {}
    virtual void OnCollisionBegin(const Collision& /*collision*/) {}
    virtual void OnCollisionEnd(const Collision& /*collision*/) {}
    // The application gained (true) or lost (false) focus.
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // A renderer on this object became visible to some camera, or invisible to all.
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    // Post-processing of a camera's image on this object: read `source`, write `destination`.
    virtual void OnScreenPass(RenderTexture* /*source*/, RenderTexture* /*destination*/) {}
    // Immediate-mode GUI pass, once per rendered frame.
    virtual void OnImmediateGui() {}

    // A transform cannot be switched off or removed on its own.
    virtual bool CanBeDisabled() const { return true; }

protected:
    // The flat form of a step the class overrides (see StepCall); an empty call, the default, has
    // the world visit the hook. The world asks when the component joins the step's list.
    virtual StepCall FlatStep(FrameStep /*step*/) const { return {}; }
    // FlatStep(step) answers differently now: the world takes the new call into its list.
    void FlatStepChanged(FrameStep step);

private:
    friend class SceneObject;
    friend class World;
    void UpdateActiveAndEnabled();

    SceneObject* m_SceneObject = nullptr;
    uint32_t m_StepMask = 0;
    uint32_t m_Unsubscribed = 0;
    bool m_Enabled = true;
    bool m_ActiveAndEnabled = false;
    bool m_Awoken = false;
    bool m_Started = false;
    bool m_Destroying = false;
    bool m_DestroyedCalled = false;
    bool m_InStartQueue = false;
    // Active and enabled, and started when the class has a Start. Exactly the runnable components
    // sit in the world's step lists (those whose steps they override and are subscribed to), so
    // a visit tests nothing but the entry itself.
    bool m_Runnable = false;
    // Where the component sits in each step list (-1: not there; -2: waiting to be added after the
    // visit under way).
    int32_t m_StepIndex[static_cast<int>(FrameStep::Count)] = {-1, -1, -1, -1};
};

// Compile-time facts about a component class: which steps and notices it overrides. A hook counts
// as overridden when the class (or a base between it and Component) declares it.
template <typename T> constexpr uint32_t ComputeStepMask()
{
#define TESSARY_OVERRIDES(Hook) (!std::is_same_v<decltype(&T::Hook), decltype(&Component::Hook)>)
    uint32_t mask = 0;
    mask |= TESSARY_OVERRIDES(FixedUpdate) ? StepBit::FixedUpdate : 0u;
    mask |= TESSARY_OVERRIDES(Update) ? StepBit::Update : 0u;
    mask |= TESSARY_OVERRIDES(Animate) ? StepBit::Animate : 0u;
    mask |= TESSARY_OVERRIDES(LateUpdate) ? StepBit::LateUpdate : 0u;
    mask |= TESSARY_OVERRIDES(Start) ? StepBit::Start : 0u;
    mask |= TESSARY_OVERRIDES(OnTriggerBegin) ? StepBit::TriggerBegin : 0u;
    mask |= TESSARY_OVERRIDES(OnTriggerEnd) ? StepBit::TriggerEnd : 0u;
    mask |= TESSARY_OVERRIDES(OnCollisionBegin) ? StepBit::CollisionBegin : 0u;
    mask |= TESSARY_OVERRIDES(OnCollisionEnd) ? StepBit::CollisionEnd : 0u;
    mask |= TESSARY_OVERRIDES(OnApplicationFocus) ? StepBit::Focus : 0u;
    mask |= (TESSARY_OVERRIDES(OnBecameVisible) || TESSARY_OVERRIDES(OnBecameInvisible)) ? StepBit::Visibility
                                                                                         : 0u;
    mask |= TESSARY_OVERRIDES(OnScreenPass) ? StepBit::ImagePass : 0u;
    mask |= TESSARY_OVERRIDES(OnImmediateGui) ? StepBit::ImmediateGui : 0u;
#undef TESSARY_OVERRIDES
    return mask;
}

template <typename T> inline constexpr uint32_t StepMaskOf = ComputeStepMask<T>();

} // namespace engine

// Registering a component class records its step mask, so components made from scene data are
// visited exactly like those added in code.
namespace engine::reflect
{
template <typename T> struct ClassExtra<T, std::enable_if_t<std::is_base_of_v<engine::Component, T>>>
{
    static void Apply(ClassInfo& info) { info.stepMask = engine::StepMaskOf<T>; }
};
} // namespace engine::reflect
