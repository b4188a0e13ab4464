#include "lua/ScriptErrors.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <map>
#include <utility>

namespace lua
{

namespace
{
struct Seen
{
    double lastWritten = 0;
    uint64_t folded = 0; // reports since the last one written
};

struct State
{
    uint64_t count = 0;
    std::map<std::pair<const void*, std::string>, Seen> places;
};

State& Errors()
{
    static State state;
    return state;
}

} // namespace

std::string ScriptErrors::Place(std::string_view text)
{
    // The message's first line holds where it was raised and what was said; the traceback below
    // may differ between two callers of the same broken function, which is still one fault.
    return std::string(text.substr(0, text.find('\n')));
}

void ScriptErrors::Report(const void* interpreter, std::string_view kind, std::string_view text)
{
    State& errors = Errors();
    ++errors.count;
    const double now = engine::Time::realtimeSinceStartup;
    auto [it, first] = errors.places.try_emplace({interpreter, Place(text)});
    Seen& seen = it->second;
    // A clock that went back belongs to a new run of the frame loop: start over.
    if (!first && now >= seen.lastWritten && now - seen.lastWritten < repeatInterval)
    {
        ++seen.folded;
        return;
    }
    if (seen.folded == 0)
        engine::Log::Error("lua {}: {}", kind, text);
    else
        engine::Log::Error("lua {} ({} times in the last {:.0f} s): {}", kind, seen.folded + 1,
                           now - seen.lastWritten, text);
    seen.lastWritten = now;
    seen.folded = 0;
}

void ScriptErrors::Forget(const void* interpreter)
{
    std::erase_if(Errors().places,
                  [interpreter](const auto& entry) { return entry.first.first == interpreter; });
}

uint64_t ScriptErrors::Count()
{
    return Errors().count;
}

void ScriptErrors::Reset()
{
    Errors() = State{};
}

} // namespace lua
