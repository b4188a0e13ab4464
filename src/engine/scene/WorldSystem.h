// A subsystem driven by the frame loop (physics, animation, rendering, UI, path finding). The world
// owns one of each kind, made on first use, and calls their phases in a fixed order.
#pragma once

namespace engine
{

class World;

class WorldSystem
{
public:
    virtual ~WorldSystem() = default;
    // Lower runs first within a phase.
    virtual int Order() const { return 0; }
    // At the very start of the frame, before the first Start (input for the frame).
    virtual void BeginFrame() {}
    // After the components' FixedUpdate, once per fixed step (physics, contacts).
    virtual void FixedStep() {}
    // After Update and the tasks, before the components' Animate (animation, particles, tweens).
    virtual void Animate() {}
    // After LateUpdate (cameras, visibility, screen passes, UI rebuild).
    virtual void Render() {}
    // At the very end of the frame, after the end-of-frame tasks and before destruction.
    virtual void EndOfFrame() {}
    // A scene change is about to destroy every object that does not survive it.
    virtual void SceneUnloading() {}
};

} // namespace engine
