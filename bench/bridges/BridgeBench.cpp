// A round trip of 10,000 texts from Lua through the native SDK stand-in on the Java VM and back to
// the Lua callback (the answers arrive through the engine's native method and are delivered in the
// next frame), against the floor: a bare JNI loop of 10,000 static calls with a fresh string each.
// Both sides are timed the same way, in alternating pairs; the median of the pairs is printed.
#include "bridges/KvNativeBridge.h"
#include "engine/core/Log.h"
#include "engine/platform/JavaInterface.h"
#include "engine/platform/Platform.h"
#include "engine/scene/World.h"
#include "lua/State.h"
#include "support/JavaSanitizerOptions.h"
#include "support/PairedRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <jni.h>
#include <lua.hpp>
#include <vector>

namespace
{

constexpr int TEXTS = 10000;
constexpr int PAIRS = 11;

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

using tessary::bench::Median;

} // namespace

int main()
{
    engine::Log::SetConsoleEnabled(false);
    std::string error;
    engine::Platform::Configure({"/nonexistent-app", "/nonexistent-data", "android"}, error);
    engine::JavaInterface::AddClassPath(TESSARY_SDK_STANDIN_JAR);
    engine::World world;
    lua::State lua;
    lua.DoString(R"(
        answered = 0
        local go = SceneObject.New("bridge")
        go:AddComponent(KvNativeBridge)
        KvNativeBridge.Init(function(text) answered = answered + 1 end)
        function send(n)
            answered = 0
            for i = 1, n do KvNativeBridge.SendToSdk("echo:message") end
        end
    )",
                 "=bench");
    if (!game::KvNativeBridge::IsInitialised())
    {
        std::fprintf(stderr, "the bridge did not start (is a JDK installed?)\n");
        return 1;
    }
    auto* env = static_cast<JNIEnv*>(engine::JavaInterface::CurrentEnv());
    jclass cls = env->FindClass("com/korvane/common/KvQuentaBridge");
    jmethodID setReceiver =
        env->GetStaticMethodID(cls, "setReceiver", "(Ljava/lang/String;Ljava/lang/String;)V");
    lua_State* L = lua.L();

    auto roundTrip = [&]
    {
        auto start = std::chrono::steady_clock::now();
        lua_getglobal(L, "send");
        lua_pushinteger(L, TEXTS);
        lua_pcall(L, 1, 0, 0);
        for (;;)
        {
            world.Step();
            lua_getglobal(L, "answered");
            const int answered = int(lua_tointeger(L, -1));
            lua_pop(L, 1);
            if (answered >= TEXTS)
                break;
        }
        return Seconds(std::chrono::steady_clock::now() - start);
    };
    auto floor = [&]
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < TEXTS; ++i)
        {
            jstring a = env->NewStringUTF("NativeBridge");
            jstring b = env->NewStringUTF("OnResult");
            env->CallStaticVoidMethod(cls, setReceiver, a, b);
            env->DeleteLocalRef(a);
            env->DeleteLocalRef(b);
        }
        return Seconds(std::chrono::steady_clock::now() - start);
    };

    roundTrip();
    floor(); // warm the JIT on both sides
    std::vector<double> ours, bare, ratios;
    for (int pair = 0; pair < PAIRS; ++pair)
    {
        double a = 0, b = 0;
        if (pair % 2 == 0)
            a = roundTrip(), b = floor();
        else
            b = floor(), a = roundTrip();
        ours.push_back(a);
        bare.push_back(b);
        ratios.push_back(a / b);
    }
    const double perMessage = Median(ours) / TEXTS;
    std::printf("bridge round trip: %.0f messages/s, %.2f us a message (Lua -> Java -> next frame -> Lua)\n",
                1.0 / perMessage, perMessage * 1e6);
    std::printf("bare JNI static call: %.2f us a call\n", Median(bare) / TEXTS * 1e6);
    std::printf("ratio bridge round trip / bare JNI static call, median of %d pairs %8.2fx  (reported)\n",
                PAIRS, Median(ratios));
    game::KvNativeBridge::Reset();
    return 0;
}
