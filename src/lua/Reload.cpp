/*
 * Swaps a module's new code into a running interpreter while its tables keep their state.
 * ReloadModule compiles the new text and hands it to a Lua script, which runs it with its global
 * writes held aside, merges those and its result into the live tables, and notes which old
 * function each new one replaces. That script then walks from the globals, the registry and the
 * loaded modules and puts in the new function where it finds an old one. The walk uses a work list
 * and a set of visited items, so cycles end and deep nesting costs no call stack.
 */
#include "lua/Reload.h"

#include "lua/CallDepth.h"
#include "lua/State.h"

#include <cstring>
#include <lua.hpp>

namespace lua
{
namespace
{

// The carrying-over is plain Lua: it walks what the game reaches and swaps values, which the debug
// library does as well from Lua as from C. It is loaded once per interpreter, into the registry.
constexpr const char* RELOADER = R"LUA(
local chunk, name, source = ...
local getinfo, getupvalue, setupvalue, upvaluejoin = debug.getinfo, debug.getupvalue, debug.setupvalue, debug.upvaluejoin
local getmetatable, setmetatable, rawget, rawset, pairs, next, type = debug.getmetatable, setmetatable, rawget, rawset, pairs, next, type
local G = _G

local function ours(f)
    if type(f) ~= "function" then return false end
    local info = getinfo(f, "S")
    return info ~= nil and info.source == source
end

-- The chunk runs with globals it writes kept apart, so they can be merged into the running ones;
-- afterwards its functions see the real globals through the same table.
local written = {}
local proxy = {}
local env = setmetatable({}, { __index = function(_, k) local v = rawget(proxy, k); if v ~= nil or written[k] then return v end; return G[k] end,
                    __newindex = function(_, k, v) written[k] = true; rawset(proxy, k, v) end })
setfenv(chunk, env)
local result = chunk(name)

local map = {}      -- old function -> new function
local merged = {}   -- old table -> true, once merged
local merge
local function mapfunctions(old, new)
    if map[old] or old == new then return end
    map[old] = new
    -- Upvalues the two share by name: the module's functions are the new ones, tables keep the
    -- running state, scalars take the new value.
    local olds = {}
    local i = 1
    while true do
        local n, v = getupvalue(old, i)
        if n == nil then break end
        olds[n] = { i, v }
        i = i + 1
    end
    i = 1
    while true do
        local n, v = getupvalue(new, i)
        if n == nil then break end
        local o = olds[n]
        if o ~= nil then
            local ov = o[2]
            if ours(ov) and ours(v) then
                mapfunctions(ov, v)
            elseif type(ov) == "table" and type(v) == "table" then
                upvaluejoin(new, i, old, o[1])
                merge(ov, v)
            end
        end
        i = i + 1
    end
end

merge = function(old, new)
    if merged[old] or old == new then return end
    merged[old] = true
    for k, v in next, new do
        local ov = rawget(old, k)
        if type(v) == "function" then
            if ours(ov) then mapfunctions(ov, v) end
            rawset(old, k, v)
        elseif type(v) == "table" and type(ov) == "table" then
            merge(ov, v)
        elseif ov == nil then
            rawset(old, k, v)
        end
    end
end

for k in pairs(written) do
    local v, ov = rawget(proxy, k), rawget(G, k)
    if type(v) == "table" and type(ov) == "table" then
        merge(ov, v)
    else
        if ours(ov) and ours(v) then mapfunctions(ov, v) end
        rawset(G, k, v)
    end
end
-- From now on the chunk's functions read and write the real globals.
for k in pairs(written) do rawset(proxy, k, nil) end
setmetatable(env, { __index = G, __newindex = G })

local loaded = package.loaded
local current = rawget(loaded, name)
if result ~= nil then
    if type(current) == "table" and type(result) == "table" then
        merge(current, result)
    else
        if ours(current) and ours(result) then mapfunctions(current, result) end
        loaded[name] = result
    end
end

-- Every place the game can hold a function: tables (values, keys left alone), metatables,
-- function upvalues and environments, coroutines' globals. The host's references are in the registry.
local replaced = 0
if next(map) ~= nil then
    local seen = {}
    local todo = { G, debug.getregistry(), loaded }
    local count = #todo
    local function visit(v)
        local t = type(v)
        if (t == "table" or t == "function" or t == "userdata" or t == "thread") and not seen[v] then
            seen[v] = true
            count = count + 1
            todo[count] = v
        end
    end
    while count > 0 do
        local item = todo[count]
        todo[count] = nil
        count = count - 1
        local t = type(item)
        if t == "table" then
            if item ~= map and item ~= seen and item ~= todo then
                for k, v in next, item do
                    local n = map[v]
                    if n ~= nil then
                        rawset(item, k, n)
                        replaced = replaced + 1
                    else
                        visit(v)
                    end
                    visit(k)
                end
            end
            visit(getmetatable(item))
        elseif t == "function" then
            if not map[item] then
                local i = 1
                while true do
                    local n, v = getupvalue(item, i)
                    if n == nil then break end
                    local nv = map[v]
                    if nv ~= nil then
                        setupvalue(item, i, nv)
                        replaced = replaced + 1
                    else
                        visit(v)
                    end
                    i = i + 1
                end
                visit(getfenv(item))
            end
        elseif t == "userdata" then
            visit(getmetatable(item))
            visit(debug.getfenv(item))
        end
    end
end
local functions = 0
for _ in next, map do functions = functions + 1 end
return functions, replaced
)LUA";

// Registry slot of the compiled script. Only its code is kept between runs: the maps of old
// functions and merged tables are locals, made anew on each call.
constexpr const char* RELOADER_KEY = "tessary.reloader";

} // namespace

// A module counts as loaded when `package.loaded` holds anything but nil under its name, so a
// stored `false` also answers true.
bool IsModuleLoaded(State& state, const std::string& moduleName)
{
    lua_State* L = state.L();
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, "loaded");
    bool loaded = false;
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, moduleName.c_str());
        loaded = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return loaded;
}

// `chunkName` must be the name the running functions were compiled under: the script takes an old
// function for the module's own only when its source equals this name, and otherwise copies held
// elsewhere keep the old code. Inside merged tables functions are replaced, missing keys are added
// and other present values stay: a running {hp = 7} merged with {hp = 10, max = 20} becomes {hp =
// 7, max = 20}. A global that is not a table on both sides takes the new value.
ReloadResult ReloadModule(State& state, const std::string& moduleName, std::string_view text,
                          const std::string& chunkName)
{
    ReloadResult result;
    lua_State* L = state.L();
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, RELOADER_KEY);
    // Compiled on first use in this interpreter; a failed compile stores nothing, so the next
    // reload tries again.
    if (!lua_isfunction(L, -1))
    {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, RELOADER, std::strlen(RELOADER), "=[reload]") != 0)
        {
            result.error = lua_tostring(L, -1);
            lua_settop(L, top);
            return result;
        }
        // lua_setfield pops its value, so a second copy keeps the function on the stack for this
        // call.
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, RELOADER_KEY);
    }
    const int reloader = lua_gettop(L);
    // Compiling comes before any of the new code runs, so a syntax error leaves the running module
    // as it was.
    if (luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) != 0)
    {
        result.error = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    const int chunk = lua_gettop(L);
    // The handler sits below the function and its arguments because lua_pcall removes those, and
    // its index must stay valid for the whole call.
    state.PushTraceback();
    const int handler = lua_gettop(L);
    lua_pushvalue(L, reloader);
    lua_pushvalue(L, chunk);
    lua_pushlstring(L, moduleName.data(), moduleName.size());
    lua_pushstring(L, chunkName.c_str());
    int status = 0;
    {
        const CallDepth depth;
        status = lua_pcall(L, 3, 2, handler);
    }
    // The script merges the chunk's global assignments only once the chunk has finished, so an
    // error raised by the chunk itself leaves them out of the running globals. lua_tostring gives
    // null for an error value that is neither string nor number, which a std::string cannot be
    // assigned from, hence the fallback word.
    if (status != 0)
    {
        const char* message = lua_tostring(L, -1);
        result.error = message ? message : "error";
    }
    else
    {
        result.ok = true;
        // Old functions matched with a new one, then places the walk rewrote. A function of the
        // module's table that two callback tables also hold gives 1 and 2, as the merge has
        // already updated the module's table.
        result.functions = int(lua_tointeger(L, -2));
        result.replaced = int(lua_tointeger(L, -1));
    }
    lua_settop(L, top);
    return result;
}

} // namespace lua
