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
};

} // namespace engine
