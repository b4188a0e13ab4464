/*
 * Passes a quit request to the current world and registers it, with the platform name, for
 * reflection.
 */
#include "engine/platform/App.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/World.h"

namespace engine
{

void App::Quit(int exitCode)
{
    // With no current world the request is dropped, unlogged.
    if (World* world = World::Current())
    {
        Log::Info("App.Quit: {}", exitCode);
        world->RequestQuit(exitCode);
    }
}

std::string App::platform()
{
    return Platform::PlatformName();
}

TESSARY_REFLECT(App)
{
    using namespace engine::reflect;
    // Each cast picks one Quit overload; the one without arguments exits with 0.
    Register<App>("App")
        .Doc("The running application: its platform and a way to end it.")
        .StaticMethod("Quit", static_cast<void (*)()>(&App::Quit))
        .StaticMethod("Quit", static_cast<void (*)(int)>(&App::Quit), {"exitCode"})
        .StaticProperty("platform", &App::platform);
}

} // namespace engine
