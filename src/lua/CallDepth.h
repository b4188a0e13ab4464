// How deep calls from the host into scripts nest on this thread. Each level (a script calling the
// host, which calls a script again, as Util.CallMethod does) holds frames of the host and of the
// interpreter on the C stack; a script recursing through the host would run that stack into its
// guard page. Past MAX levels the call is refused with a script error instead.
#pragma once

#include "engine/core/Error.h"

namespace lua
{

class CallDepth
{
public:
    static constexpr int MAX = 200;

    // Enters one level; engine::Error ("stack overflow ...") past MAX, which the binding turns into
    // a Lua error in the calling script.
    CallDepth()
    {
        if (++t_Depth > MAX)
        {
            --t_Depth;
            throw engine::Error("stack overflow: script and host calls nested more than {} deep", MAX);
        }
    }
    ~CallDepth() { --t_Depth; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

    static int Current() { return t_Depth; }
    // The same without an exception, for code running under the interpreter: false (and no level
    // entered) past MAX.
    static bool TryEnter() { return ++t_Depth <= MAX || (--t_Depth, false); }
    static void Leave() { --t_Depth; }

private:
    static inline thread_local int t_Depth = 0;
};

} // namespace lua
