/*
 * Publishes the manager names as reflected constants. A constant's key is not always the stem of
 * its value: Timer yields "TimeManager", so lookups must use the value and not a name built from
 * the key.
 */
#include "framework/ManagerName.h"

#include "engine/reflect/Registry.h"

TESSARY_REFLECT(ManagerName)
{
    using namespace engine::reflect;
    using Tessary::ManagerName;
    Register<ManagerName>("ManagerName")
        .Constant("Lua", ManagerName::Lua)
        .Constant("Game", ManagerName::Game)
        .Constant("Timer", ManagerName::Timer)
        .Constant("Sound", ManagerName::Sound)
        .Constant("Panel", ManagerName::Panel)
        .Constant("Network", ManagerName::Network)
        .Constant("Resource", ManagerName::Resource)
        .Constant("Thread", ManagerName::Thread)
        .Constant("AssetBundle", ManagerName::AssetBundle);
}
