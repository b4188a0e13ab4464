#include "lua/State.h"

#include "lua/CallDepth.h"

#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "lua/ScriptErrors.h"
#include "lua/ScriptProfiler.h"

#include <atomic>
#include <cstring>
#include <lua.hpp>

namespace lua
{

void InstallCore(lua_State* L, StateCore* core);

static const char* const STATE_KEY = "tessary.state";

// What a crash report reads the running script from (lua/CrashTrace.cpp).
extern std::atomic<lua_State*> g_NewestInterpreter;

// The traceback as a script author reads it: without the binding's generated chunks, without the
// C functions above the innermost script frame (the binding's own calls, error, assert), and
// without the host's anonymous entry points ("[C]: at 0x..."), none of which the author wrote.
std::string TrimTraceback(std::string_view traceback)
{
    std::string out;
    bool seenScript = false;
    size_t start = 0;
    while (start < traceback.size())
    {
        size_t end = traceback.find('\n', start);
        if (end == std::string_view::npos)
            end = traceback.size();
        const std::string_view line = traceback.substr(start, end - start);
        start = end + 1;
        if (line.starts_with("\t"))
        {
            const std::string_view frame = line.substr(1);
            if (frame.starts_with(GENERATED_CHUNK_PREFIX) || frame.starts_with("[C]: at 0x") ||
                (!seenScript && frame.starts_with("[C]:")))
                continue;
            seenScript = seenScript || !frame.starts_with("[C]:");
        }
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

// The message handler of every protected call: the message with a traceback of where it came from.
static int Traceback(lua_State* L)
{
    const char* msg = lua_tostring(L, 1);
    if (!msg)
    {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            msg = lua_tostring(L, -1);
        else
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    size_t length = 0;
    const char* full = lua_tolstring(L, -1, &length);
    try
    {
        const std::string trimmed = TrimTraceback(std::string_view(full, length));
        lua_pushlstring(L, trimmed.data(), trimmed.size());
    }
    catch (const std::exception&)
    {
        // Out of memory: the whole traceback is better than none (it is still on the stack).
    }
    return 1;
}

namespace
{

// coroutine.resume counting its nesting: a resume runs the coroutine on the caller's C stack, so
// coroutines that resume coroutines without end would crash the interpreter itself. Upvalue 1 is
// the interpreter's own resume.
int GuardedResume(lua_State* L)
{
    if (!CallDepth::TryEnter())
        return luaL_error(L, "stack overflow: coroutines and host calls nested more than %d deep",
                          CallDepth::MAX);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    // Only a bad argument raises here (an error inside the coroutine is a result): leave the level
    // before passing it on.
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    CallDepth::Leave();
    if (status != 0)
        return lua_error(L);
    return lua_gettop(L);
}

// coroutine.wrap on the guarded resume, raising the coroutine's error as the interpreter's does.
constexpr const char* GUARDED_WRAP = R"(
local create, resume, error = coroutine.create, coroutine.resume, error
local function pass(ok, ...)
    if not ok then error((...), 0) end
    return ...
end
coroutine.wrap = function(f)
    local co = create(f)
    return function(...) return pass(resume(co, ...)) end
end
)";

void GuardCoroutines(lua_State* L)
{
    lua_getglobal(L, "coroutine");
    lua_getfield(L, -1, "resume");
    lua_pushcclosure(L, GuardedResume, 1);
    lua_setfield(L, -2, "resume");
    lua_pop(L, 1);
    if (luaL_loadbuffer(L, GUARDED_WRAP, std::strlen(GUARDED_WRAP), "=[coroutine.wrap]") != 0 ||
        lua_pcall(L, 0, 0, 0) != 0)
        lua_pop(L, 1);
}

} // namespace

State::State(const BindOptions& options) : m_Core(std::make_shared<StateCore>())
{
    lua_State* L = luaL_newstate();
    if (!L)
        throw std::bad_alloc();
    m_Core->L = L;
    luaL_openlibs(L);
    GuardCoroutines(L);
    InstallCore(L, m_Core.get());
    lua_pushlightuserdata(L, this);
    lua_setfield(L, LUA_REGISTRYINDEX, STATE_KEY);
    lua_pushcfunction(L, Traceback);
    m_Core->tracebackRef = luaL_ref(L, LUA_REGISTRYINDEX);
    m_Core->traceback = Traceback;
    ClassBinder::BindAll(L, options);
    lua_settop(L, 0);
    lua_pushcfunction(L, Traceback);
    g_NewestInterpreter.store(L, std::memory_order_relaxed);
}

State::~State()
{
    lua_State* L = m_Core->L;
    // References kept past this point see no interpreter and do nothing.
    ScriptProfiler::OnClose(*this);
    m_Core->L = nullptr;
    lua_State* newest = L;
    g_NewestInterpreter.compare_exchange_strong(newest, nullptr, std::memory_order_relaxed);
    lua_close(L);
    ScriptErrors::Forget(m_Core.get());
}

State* State::From(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, STATE_KEY);
    auto* s = static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return s;
}

void State::PushTraceback() const
{
    lua_rawgeti(L(), LUA_REGISTRYINDEX, m_Core->tracebackRef);
}

bool State::Load(std::string_view code, const std::string& chunkName)
{
    const int status = luaL_loadbuffer(L(), code.data(), code.size(), chunkName.c_str());
    if (status != 0)
    {
        ReportError(L(), status);
        return false;
    }
    return true;
}

bool State::PCall(int nargs, int nresults)
{
    const CallDepth depth;
    const engine::ProfileScope profile(engine::ProfilePart::Scripts);
    lua_State* L = this->L();
    const int fn = lua_gettop(L) - nargs;
    PushTraceback();
    lua_insert(L, fn);
    const int status = lua_pcall(L, nargs, nresults, fn);
    if (status != 0)
        ReportError(L, status);
    lua_remove(L, fn);
    return status == 0;
}

bool State::DoString(std::string_view code, const std::string& chunkName)
{
    const int top = lua_gettop(L());
    const bool ok = Load(code, chunkName) && PCall(0, 0);
    lua_settop(L(), top);
    return ok;
}

bool State::DoFile(const std::string& path)
{
    const int top = lua_gettop(L());
    const int status = luaL_loadfile(L(), path.c_str());
    if (status != 0)
    {
        ReportError(L(), status);
        return false;
    }
    const bool ok = PCall(0, 0);
    lua_settop(L(), top);
    return ok;
}

namespace
{
// Walks a dotted name from the globals; runs protected, as a strict-globals metatable may raise.
struct PathLookup
{
    std::string_view name;
    int ref = LUA_NOREF;
};

void WalkPath(lua_State* L, void* data)
{
    auto& p = *static_cast<PathLookup*>(data);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    while (true)
    {
        const size_t dot = p.name.find('.', start);
        const std::string_view part =
            p.name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!lua_istable(L, -1) && !lua_isuserdata(L, -1))
        {
            lua_settop(L, 0);
            return;
        }
        lua_pushlstring(L, part.data(), part.size());
        lua_gettable(L, -2);
        lua_remove(L, -2);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    p.ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
}
} // namespace

void State::PushPath(std::string_view dottedName) const
{
    PathLookup lookup{dottedName};
    Protected(L(), &WalkPath, &lookup);
    if (lookup.ref == LUA_NOREF || lookup.ref == LUA_REFNIL)
    {
        lua_pushnil(L());
        return;
    }
    lua_rawgeti(L(), LUA_REGISTRYINDEX, lookup.ref);
    luaL_unref(L(), LUA_REGISTRYINDEX, lookup.ref);
}

Function State::GetFunction(std::string_view dottedName) const
{
    PushPath(dottedName);
    Function f = Function::FromStack(L(), -1);
    lua_pop(L(), 1);
    return f;
}

Table State::GetTable(std::string_view dottedName) const
{
    PushPath(dottedName);
    Table t = Table::FromStack(L(), -1);
    lua_pop(L(), 1);
    return t;
}

Table State::NewTable() const
{
    lua_newtable(L());
    Table t = Table::FromStack(L(), -1);
    lua_pop(L(), 1);
    return t;
}

void State::SetGlobalFromTop(const char* name)
{
    lua_setglobal(L(), name);
}

} // namespace lua
