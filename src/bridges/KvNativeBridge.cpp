/*
 * Carries texts both ways between Lua scripts and a Java class on the device. Init stores the Lua
 * function, finds the class and tells it where to answer; SendToSdk then calls that class, and
 * OnResult passes each answer on to the Lua function. Awake must have named the scene object for
 * the answers to find it.
 */
#include "bridges/KvNativeBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/JavaInterface.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game
{

void KvNativeBridge::Awake()
{
    // The native side addresses its answers to the object by this name.
    GetSceneObject()->SetName(NAME);
}

void KvNativeBridge::Init(lua::Function onResult)
{
    if (kvQuentaBridge)
    {
        engine::Log::Error("duplicate create kvQuentaBridge.");
        kvQuentaBridge.reset();
    }
    // Stored before the platform check, so OnResult can reach the scripts even where no Java class
    // is connected.
    luaCallback = std::move(onResult);
    if (!engine::JavaInterface::Available())
    {
        // Only android has a native SDK layer; elsewhere the bridge stays unconnected.
        engine::Log::Error("KvNativeBridge: no native SDK layer on {}", engine::Platform::PlatformName());
        return;
    }
    kvQuentaBridge = engine::JavaInterface::FindClass(NAME_QUENTA_BRIDGE_CLASS);
    if (!kvQuentaBridge)
        return; // the Java interface logged why
    // The object name and method name the native side will answer to; the first must match the
    // name set in Awake.
    const std::string receiver[] = {NAME, CALLBACK_NAME};
    engine::JavaInterface::CallStatic(*kvQuentaBridge, NAME_SETTER_NAME, receiver);
    engine::Log::Info("KvNativeBridge inited.");
}

void KvNativeBridge::SendToSdk(const std::string& param)
{
    // Also true after an Init that found no native layer or no class.
    if (!kvQuentaBridge)
    {
        engine::Log::Warning("KvNativeBridge: not initialised; the text for the native side is dropped");
        return;
    }
    const std::string args[] = {param};
    engine::JavaInterface::CallStatic(*kvQuentaBridge, NAME_NOTIFY_FUNC, args);
}

void KvNativeBridge::OnResult(const std::string& data)
{
    if (!luaCallback.IsValid())
    {
        engine::Log::Warning("KvNativeBridge: onResult is null");
        return;
    }
    luaCallback.Call(data);
}

void KvNativeBridge::Reset()
{
    // Until the next successful Init, SendToSdk drops its texts.
    kvQuentaBridge.reset();
    luaCallback.Release();
}

TESSARY_REFLECT(KvNativeBridge)
{
    using namespace engine::reflect;
    Register<KvNativeBridge>("KvNativeBridge")
        .Base<engine::Component>()
        .Constant("NAME", KvNativeBridge::NAME)
        .StaticMethod("Init", &KvNativeBridge::Init, {"onResult"})
        .StaticMethod("SendToSdk", &KvNativeBridge::SendToSdk, {"param"})
        .Method("OnResult", &KvNativeBridge::OnResult, {"data"})
        .ParamType("Init", "onResult", "fun(result: string)");
}

} // namespace game
