#include "lua/Evaluate.h"

#include "lua/CallDepth.h"
#include "lua/State.h"

#include <lua.hpp>

namespace lua
{
namespace
{

// The answer of the line running now; null between lines.
std::string* g_Capture = nullptr;

// `print` while a console line runs: its text goes to the answer, as the line's reader may be a
// socket rather than this process's output. A line may keep this function (`p = print`); called
// later it is the interpreter's own print again (upvalue 1).
int CapturePrint(lua_State* L)
{
    std::string* out = g_Capture;
    if (!out)
    {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 0);
        return 0;
    }
    const int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; ++i)
    {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        if (!text)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1)
            *out += '\t';
        out->append(text, length);
        lua_pop(L, 1);
    }
    *out += '\n';
    return 0;
}

bool EndsIncomplete(std::string_view message)
{
    return message.ends_with("'<eof>'") || message.ends_with("<eof>");
}

} // namespace

Evaluation Evaluate(State& state, std::string_view code, const std::string& chunkName)
{
    Evaluation result;
    lua_State* L = state.L();
    const int top = lua_gettop(L);
    // An expression first, so `Time.frame` answers its value; else the line as a statement.
    const std::string asExpression = "return " + std::string(code);
    if (luaL_loadbuffer(L, asExpression.data(), asExpression.size(), chunkName.c_str()) != 0)
    {
        lua_pop(L, 1);
        if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0)
        {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            const std::string message = text ? std::string(text, length) : "syntax error";
            result.status =
                EndsIncomplete(message) ? Evaluation::Status::Incomplete : Evaluation::Status::Failed;
            result.output = message + "\n";
            lua_settop(L, top);
            return result;
        }
    }
    const int chunk = lua_gettop(L);

    lua_getglobal(L, "print");
    const int savedPrint = lua_gettop(L);
    lua_pushvalue(L, savedPrint);
    lua_pushcclosure(L, CapturePrint, 1);
    lua_setglobal(L, "print");

    state.PushTraceback();
    const int handler = lua_gettop(L);
    lua_pushvalue(L, chunk);
    int status = 0;
    std::string* outer = g_Capture;
    g_Capture = &result.output;
    {
        const CallDepth depth;
        status = lua_pcall(L, 0, LUA_MULTRET, handler);
    }
    g_Capture = outer;
    if (status != 0)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.status = Evaluation::Status::Failed;
        result.output += (text ? std::string(text, length) : std::string("error")) + "\n";
    }
    else
    {
        const int results = lua_gettop(L) - handler;
        std::string line;
        lua_getglobal(L, "tostring");
        for (int i = 1; i <= results; ++i)
        {
            lua_pushvalue(L, -1);
            lua_pushvalue(L, handler + i);
            if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isstring(L, -1))
            {
                lua_pop(L, 1);
                lua_pushstring(L, "(a value tostring cannot show)");
            }
            if (i > 1)
                line += '\t';
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            line.append(text, length);
            lua_pop(L, 1);
        }
        if (results > 0)
            result.output += line + "\n";
    }
    // A line that set its own print keeps it.
    lua_getglobal(L, "print");
    if (lua_tocfunction(L, -1) == CapturePrint)
    {
        lua_pushvalue(L, savedPrint);
        lua_setglobal(L, "print");
    }
    lua_settop(L, top);
    return result;
}

} // namespace lua
