// Reload on save: runs a changed module's new text in the running interpreter and carries the game
// over to it without a restart. Functions that came from the module are replaced where the game
// holds them (module and global tables, tables reachable from them, the host's references, upvalues
// of other functions). Tables keep their identity and their fields' values (the game's state) and
// get the new functions and the fields that are new. A local that a new function shares by name
// with the old one is the old one's table, the new function when both are functions of the module,
// and otherwise (a number, string or boolean) its new value; so are the globals the module sets.
// A syntax or run-time error leaves the old version running.
#pragma once

#include <string>
#include <string_view>

namespace lua
{

class State;

struct ReloadResult
{
    bool ok = false;
    std::string error; // the message, when not ok
    int functions = 0; // old functions that have a new one
    int replaced = 0;  // places outside the module's tables that held an old function
};

// `moduleName` is the require name ("game.Spinner"), `chunkName` how its code reads in messages
// ("@lua/game/Spinner.lua"); functions whose source is `chunkName` are the module's.
// True when `require(moduleName)` has run (its package.loaded entry is set).
bool IsModuleLoaded(State& state, const std::string& moduleName);

ReloadResult ReloadModule(State& state, const std::string& moduleName, std::string_view text,
                          const std::string& chunkName);

} // namespace lua
