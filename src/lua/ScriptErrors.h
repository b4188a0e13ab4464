// Where every script error the binding catches ends up: written to the engine log and counted. An
// error that keeps coming from the same place with the same message (a broken Update, every frame)
// is written once, then once more every `repeatInterval` seconds with the number of times it came
// in between, so the log stays readable and the first report is never buried.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lua
{

class ScriptErrors
{
public:
    // Seconds of the frame clock between two reports of an error from the same place.
    static inline double repeatInterval = 5.0;

    // `kind` is "error", "syntax error" or "out of memory"; `text` the message and its traceback.
    // Places are told apart per interpreter (`interpreter` may be null).
    static void Report(const void* interpreter, std::string_view kind, std::string_view text);
    // The interpreter is gone: its places are forgotten.
    static void Forget(const void* interpreter);
    // Errors reported since the process started (or the last Reset), written or folded.
    static uint64_t Count();
    // Forgets the counts and the places seen (tests, a new run).
    static void Reset();
    // What tells two errors apart: the first line of the message ("lua/a.lua:4: attempt to ...").
    static std::string Place(std::string_view text);
};

} // namespace lua
