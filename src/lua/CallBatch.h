// Many protected calls into one interpreter against one traceback handler: the handler is found (or
// pushed) once when the batch opens and removed when it closes, instead of once per call.
#pragma once

#include "engine/core/Profiler.h"
#include "lua/Args.h"
#include "lua/Function.h"
#include "lua/StateCore.h"

#include <lua.hpp>

#include <cassert>
#include <cstdint>
#include <memory>

namespace lua
{

class State;

class CallBatch
{
public:
    // What else may use the batch's handler while it is open.
    enum class Scope
    {
        // Only the calls made through this object.
        Local,
        // Also the frame callbacks the world visits while the batch is open (FrameHandler). The
        // looper opens one for each frame, at the level the frame runs at.
        Frame,
    };

    // Opens the batch at the caller's current level of the interpreter (the host's top level, or
    // inside a C function Lua called). Every call must come from that same level: the batch serves
    // the code that opened it, never code running inside one of its calls. On a core whose
    // interpreter is gone the batch is closed from the start and its calls do nothing.
    explicit CallBatch(std::shared_ptr<StateCore> core, Scope scope = Scope::Local);
    explicit CallBatch(const State& state, Scope scope = Scope::Local);
    ~CallBatch() { Close(); }
    CallBatch(const CallBatch&) = delete;
    CallBatch& operator=(const CallBatch&) = delete;

    // Removes the handler when the batch pushed it; later calls do nothing. Twice is harmless.
    void Close();
    bool IsOpen() const { return m_Handler != 0 && m_Core->L; }
    // Stack index of the handler, 0 once closed.
    int Handler() const { return m_Handler; }
    const std::shared_ptr<StateCore>& Core() const { return m_Core; }

    // f(), as Function::Call() does it. False when f is empty or released, belongs to another
    // interpreter, the interpreter is gone or the batch closed, or f raised an error (logged with
    // its traceback; the next call of the batch goes on). Inline: the per-frame path.
    bool Call(const Function& f) const
    {
        const RefData* data = f.m_Data.get();
        if (!data)
            return false;
        const StateCore* core = m_Core.get();
        if (data->core.get() != core || data->ref < 0 || m_Handler == 0 || !core->L)
            return false;
        const engine::ProfileScope profile(engine::ProfilePart::Scripts);
        lua_rawgeti(core->L, LUA_REGISTRYINDEX, data->ref);
        return Finish(core->L, lua_pcall(core->L, 0, 0, m_Handler));
    }
    // f(args...), with its results when `results` is given.
    bool Call(const Function& f, const Args& args, Args* results = nullptr) const;
    // f(self) for a function and a value kept by registry references (nil for a negative `selfRef`).
    bool CallWithSelf(int functionRef, int selfRef) const
    {
        lua_State* L = m_Core->L;
        if (functionRef < 0 || m_Handler == 0 || !L)
            return false;
        return CallWithSelfAt(L, m_Handler, functionRef, selfRef);
    }

    // f() for a callback the world visits in a frame step: against the frame batch's handler when
    // one is open on f's interpreter, else as Function::Call(). Inline: an empty f (the default of
    // per-frame callbacks) costs one test.
    static bool CallInFrame(const Function& f)
    {
        const RefData* data = f.m_Data.get();
        if (!data || data->ref < 0) [[likely]]
            return false;
        const StateCore& core = *data->core;
        lua_State* L = core.L;
        if (!L)
            return false;
        if (const int handler = core.frameHandler) [[likely]]
        {
            const engine::ProfileScope profile(engine::ProfilePart::Scripts);
            lua_rawgeti(L, LUA_REGISTRYINDEX, data->ref);
            return Finish(L, lua_pcall(L, 0, 0, handler));
        }
        return f.Call();
    }

    // The same against a handler already on the stack at `handler` (the frame's, see FrameHandler).
    static bool CallWithSelfAt(lua_State* L, int handler, int functionRef, int selfRef)
    {
        const engine::ProfileScope profile(engine::ProfilePart::Scripts);
        lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
        if (selfRef >= 0)
            lua_rawgeti(L, LUA_REGISTRYINDEX, selfRef);
        else
            lua_pushnil(L);
        return Finish(L, lua_pcall(L, 1, 0, handler));
    }

    // The run of a flat frame call (engine::StepCall) into Lua: `context` is the interpreter's
    // StateCore, `functionRef` the function's registry reference and `argumentRef` its one
    // argument's (a negative reference passes nil; NO_ARGUMENT passes nothing). The references
    // must be owned by whoever hands out the call, for as long as the call stands. Against the
    // frame batch's handler when one is open; on its own otherwise. Inline: the per-frame path.
    static constexpr int32_t NO_ARGUMENT = INT32_MIN;
    static void RunStepCall(void* context, int32_t functionRef, int32_t argumentRef)
    {
        const StateCore& core = *static_cast<const StateCore*>(context);
        lua_State* L = core.L;
        if (!L || functionRef < 0)
            return;
        const int handler = core.frameHandler;
        if (handler == 0) [[unlikely]]
            return RunStepCallAlone(core, functionRef, argumentRef);
        const engine::ProfileScope profile(engine::ProfilePart::Scripts);
        lua_rawgeti(L, LUA_REGISTRYINDEX, functionRef);
        if (argumentRef == NO_ARGUMENT)
        {
            Finish(L, lua_pcall(L, 0, 0, handler));
            return;
        }
        if (argumentRef >= 0)
            lua_rawgeti(L, LUA_REGISTRYINDEX, argumentRef);
        else
            lua_pushnil(L);
        Finish(L, lua_pcall(L, 1, 0, handler));
    }

private:
    [[gnu::noinline]] static void RunStepCallAlone(const StateCore& core, int32_t functionRef,
                                                   int32_t argumentRef);

    // With no results a call leaves the stack as it found it, or the error, which ReportError pops.
    static bool Finish(lua_State* L, int status)
    {
        if (status == 0) [[likely]]
            return true;
        ReportError(L, status);
        return false;
    }

    std::shared_ptr<StateCore> m_Core;
    int m_Handler = 0;
    bool m_Pushed = false;
    Scope m_Scope;
    int m_OuterFrameHandler = 0;
};

// The handler of the frame's batch on this interpreter, or 0 when none is open. Only the callbacks
// the world visits during the frame use it: it is valid at the level the frame runs at, and there only.
inline int FrameHandler(const StateCore& core)
{
    assert(core.frameHandler == 0 || IsHandlerAt(core, core.frameHandler));
    return core.frameHandler;
}

} // namespace lua
