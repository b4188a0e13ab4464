// What scripts know of the running application: its platform and a way to end it.
#pragma once

#include <string>

namespace engine
{

class App
{
public:
    // Ends the run at the end of this frame with the exit status `exitCode`.
    static void Quit(int exitCode);
    static void Quit() { Quit(0); }
    // "android", "ios", "desktop" or "editor".
    static std::string platform();
    // Whether someone watches the run (a window): a start that fails then stays up showing why,
    // where a headless run ends with a failure status.
    static bool IsInteractive() { return s_Interactive; }
    static void SetInteractive(bool interactive) { s_Interactive = interactive; }

private:
    static inline bool s_Interactive = false;
};

} // namespace engine
