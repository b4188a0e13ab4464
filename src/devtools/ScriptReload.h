// Applies a script file an author saved to the running game: the module is re-run and carried
// over (lua/Reload.h), later `require`s and restarts read the new text, and the game's optional
// `Main.onReload(moduleName)` hears of it. An error leaves the old version running.
#pragma once

#include <string>

namespace Tessary
{

class ScriptReload
{
public:
    // `relative` is the file below the source tree ("lua/game/Spinner.lua"). True when the game now
    // runs the new text (or will, when it first requires the module).
    static bool Apply(const std::string& relative, const std::string& text);
    // The require name of a script file below the source tree ("game.Spinner"); empty when it is
    // not a script.
    static std::string ModuleName(const std::string& relative);
};

} // namespace Tessary
