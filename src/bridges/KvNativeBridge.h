// The text pipe between the scripts and the device's native SDK layer: scripts send texts to the
// native side's Java class, and its answers, sent to the scene object "NativeBridge" and its method
// "OnResult", reach the one Lua function the scripts registered. The bridge neither builds nor
// parses the texts. Its state is static, shared by every instance.
#pragma once

#include "engine/scene/Component.h"
#include "lua/Function.h"

#include <memory>
#include <string>

namespace engine
{
class JavaClass;
}

namespace game
{

class KvNativeBridge : public engine::Component
{
public:
    static constexpr const char* NAME = "NativeBridge";

    // Connects to the native side and registers the callback (a later Init replaces both).
    static void Init(lua::Function onResult);
    // Hands `param` to the native side as it is; dropped with a warning before Init.
    static void SendToSdk(const std::string& param);
    // The native side's answer, handed to the Lua callback as it is.
    void OnResult(const std::string& data);

    void Awake() override;

    // Drops the class handle and the callback (a new interpreter, tests).
    static void Reset();
    static bool IsInitialised() { return kvQuentaBridge != nullptr; }

private:
    static constexpr const char* CALLBACK_NAME = "OnResult";
    static constexpr const char* NAME_QUENTA_BRIDGE_CLASS = "com.korvane.common.KvQuentaBridge";
    static constexpr const char* NAME_SETTER_NAME = "setReceiver";
    static constexpr const char* NAME_NOTIFY_FUNC = "receiveFromQuenta";

    static inline std::unique_ptr<engine::JavaClass> kvQuentaBridge;
    static inline lua::Function luaCallback;
};

} // namespace game
