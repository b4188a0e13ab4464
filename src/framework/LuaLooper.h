// Calls the scripts' global per-frame functions for the started script manager: FixedUpdate(fixedDelta)
// once per fixed step, Update(delta, unscaledDelta) after the components' updates and tasks, and
// LateUpdate() after the components' LateUpdate. Missing functions are skipped. For the length of
// each frame it keeps the traceback handler open in a frame batch, which these calls and every
// LuaBehaviour frame callback use instead of finding the handler once per call.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"
#include "lua/CallBatch.h"

#include <memory>
#include <vector>

namespace engine
{
class World;
}

namespace Tessary
{

class LuaManager;

class LuaLooper : public engine::WorldSystem
{
public:
    explicit LuaLooper(engine::World&) {}

    void Attach(LuaManager* manager);
    void Detach(LuaManager* manager);
    LuaManager* Attached() const { return m_Manager.Get(); }

    void BeginFrame() override;
    void FixedStep() override;
    void Animate() override;
    void Render() override;
    void EndOfFrame() override;

private:
    void CallGlobal(const char* name, int nargs, const double* args) const;

    engine::Handle<LuaManager> m_Manager;
    // One batch per frame in progress (a frame stepped from inside another has its own); null for a
    // frame that began with no started interpreter.
    std::vector<std::unique_ptr<lua::CallBatch>> m_Frames;
};

} // namespace Tessary
