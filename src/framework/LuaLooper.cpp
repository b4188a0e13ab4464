#include "framework/LuaLooper.h"

#include "engine/core/Time.h"
#include "framework/LuaManager.h"

#include <lua.hpp>

namespace Tessary
{

namespace
{
// One global call with number arguments; no allocation, the handler the State keeps.
void CallGlobal(LuaManager* manager, const char* name, int nargs, const double* args)
{
    lua::State* state = manager ? manager->GetState() : nullptr;
    if (!state || !manager->IsStarted())
        return;
    lua_State* L = state->L();
    const int top = lua_gettop(L);
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1))
    {
        lua_settop(L, top);
        return;
    }
    const int handler = lua::PrepareHandler(L, *state->Core());
    if (handler != 1)
        lua_insert(L, -2);
    for (int i = 0; i < nargs; ++i)
        lua_pushnumber(L, args[i]);
    const int status = lua_pcall(L, nargs, 0, handler);
    if (status != 0)
        lua::ReportError(L, status);
    lua_settop(L, top);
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

void LuaLooper::FixedStep()
{
    const double args[] = {engine::Time::fixedDelta};
    CallGlobal(m_Manager.Get(), "FixedUpdate", 1, args);
}

void LuaLooper::Animate()
{
    const double args[] = {engine::Time::delta, engine::Time::unscaledDelta};
    CallGlobal(m_Manager.Get(), "Update", 2, args);
}

void LuaLooper::Render()
{
    CallGlobal(m_Manager.Get(), "LateUpdate", 0, nullptr);
}

} // namespace Tessary
