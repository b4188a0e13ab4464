#include "framework/LuaLooper.h"

#include "engine/core/Time.h"
#include "framework/LuaManager.h"

#include <lua.hpp>

#include <optional>

namespace Tessary
{

namespace
{
// Looks the global up and calls it, both inside the caller's protected call: a globals table whose
// metatable raises is a script error like any other, logged with its traceback, never an
// unprotected error at the host's top level. Stack: name (light userdata), then the arguments.
int CallNamedGlobal(lua_State* L)
{
    lua_getglobal(L, static_cast<const char*>(lua_touserdata(L, 1)));
    if (!lua_isfunction(L, -1))
        return 0;
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}
} // namespace

void LuaLooper::Attach(LuaManager* manager)
{
    m_Manager = manager;
}

void LuaLooper::Detach(LuaManager* manager)
{
    if (m_Manager.Get() == manager)
        m_Manager.Reset();
}

void LuaLooper::BeginFrame()
{
    LuaManager* manager = m_Manager.Get();
    lua::State* state = manager && manager->IsStarted() ? manager->GetState() : nullptr;
    m_Frames.push_back(state ? std::make_unique<lua::CallBatch>(*state, lua::CallBatch::Scope::Frame)
                             : nullptr);
}

void LuaLooper::EndOfFrame()
{
    // A looper made during a frame sees that frame end without having seen it begin.
    if (!m_Frames.empty())
        m_Frames.pop_back();
}

// One global call with number arguments, against the frame's handler when the frame began on this
// interpreter (a restart in the middle of the frame makes a new one, which gets its own).
void LuaLooper::CallGlobal(const char* name, int nargs, const double* args) const
{
    LuaManager* manager = m_Manager.Get();
    lua::State* state = manager && manager->IsStarted() ? manager->GetState() : nullptr;
    if (!state)
        return;
    const lua::CallBatch* frame = m_Frames.empty() ? nullptr : m_Frames.back().get();
    std::optional<lua::CallBatch> own;
    if (!frame || frame->Core() != state->Core() || !frame->IsOpen())
        frame = &own.emplace(*state);
    lua_State* L = state->L();
    lua_pushcfunction(L, CallNamedGlobal);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    for (int i = 0; i < nargs; ++i)
        lua_pushnumber(L, args[i]);
    const int status = lua_pcall(L, nargs + 1, 0, frame->Handler());
    if (status != 0)
        lua::ReportError(L, status);
}

void LuaLooper::FixedStep()
{
    const double args[] = {engine::Time::fixedDelta};
    CallGlobal("FixedUpdate", 1, args);
}

void LuaLooper::Animate()
{
    const double args[] = {engine::Time::delta, engine::Time::unscaledDelta};
    CallGlobal("Update", 2, args);
}

void LuaLooper::Render()
{
    CallGlobal("LateUpdate", 0, nullptr);
}

} // namespace Tessary
