/*
 * Turns the call stack of the newest interpreter into text, one line per Lua frame, in a buffer
 * the caller owns. FormatScriptStack threads a write position through the append helpers, which
 * cut text short at the buffer's end instead of overrunning it, so the final position is the
 * text's length. InstallCrashTest registers a Lua function that faults on purpose, to exercise
 * that path.
 */
#include "lua/CrashTrace.h"

#include "lua/State.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

namespace lua
{

// Set by State: the interpreter made last and still alive.
std::atomic<lua_State*> g_NewestInterpreter{nullptr};

namespace
{

// Needs `at` below `size`; the last byte is kept for the terminator. With size 4 and "abcdef" at 0
// it writes "abc" and returns 3, and later appends add nothing.
size_t Append(char* out, size_t size, size_t at, const char* text)
{
    while (*text && at + 1 < size)
        out[at++] = *text++;
    out[at] = '\0';
    return at;
}

size_t AppendNumber(char* out, size_t size, size_t at, long value)
{
    char digits[24];
    int n = 0;
    // Negating as unsigned keeps the lowest long from overflowing. Digits come out last first: -42
    // is stored as 2, 4, - and copied backwards.
    unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do
    {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (value < 0)
        digits[n++] = '-';
    while (n > 0 && at + 1 < size)
        out[at++] = digits[--n];
    out[at] = '\0';
    return at;
}

// A write to an address nothing maps (not null, which the undefined-behaviour checks would catch
// before the fault).
int CrashNow(lua_State*)
{
    volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
    return 0;
}

} // namespace

size_t FormatScriptStack(char* out, size_t size)
{
    if (size == 0)
        return 0;
    out[0] = '\0';
    lua_State* L = g_NewestInterpreter.load(std::memory_order_relaxed);
    if (!L)
        return 0;
    size_t at = 0;
    lua_Debug ar;
    for (int level = 0; level < 40 && lua_getstack(L, level, &ar); ++level)
    {
        if (!lua_getinfo(L, "Sl", &ar))
            break;
        at = Append(out, size, at, "\t");
        at = Append(out, size, at, ar.short_src);
        // Host functions report -1 here, so they get no line number.
        if (ar.currentline > 0)
        {
            at = Append(out, size, at, ":");
            at = AppendNumber(out, size, at, ar.currentline);
        }
        if (ar.what && std::strcmp(ar.what, "main") == 0)
            at = Append(out, size, at, ": in main chunk");
        else if (ar.what && std::strcmp(ar.what, "C") == 0)
            at = Append(out, size, at, ": in a host function");
        else
        {
            at = Append(out, size, at, ": in function <");
            at = Append(out, size, at, ar.short_src);
            at = Append(out, size, at, ":");
            at = AppendNumber(out, size, at, ar.linedefined);
            at = Append(out, size, at, ">");
        }
        at = Append(out, size, at, "\n");
    }
    return at;
}

void InstallCrashTest(State& state)
{
    lua_pushcfunction(state.L(), CrashNow);
    lua_setglobal(state.L(), "TessaryCrashTest");
}

} // namespace lua
