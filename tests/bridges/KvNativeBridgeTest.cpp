#include "bridges/KvNativeBridge.h"
#include "engine/platform/JavaInterface.h"
#include "engine/platform/Platform.h"
#include "support/JavaSanitizerOptions.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace game::testing
{

namespace
{

// The scripts' side: a bridge object, a callback collecting the answers in order.
constexpr const char* SCRIPT = R"(
    answers = {}
    local go = SceneObject.New("bridge")
    go:AddComponent(KvNativeBridge)
    objectName = go.name
    KvNativeBridge.Init(function(text) answers[#answers + 1] = text end)
)";

struct Bridge
{
    engine::testing::TestWorld w;
    tessary::test::LuaFixture lua;

    explicit Bridge(const char* platform)
    {
        std::string error;
        engine::Platform::Configure({"/nonexistent-app", "/nonexistent-data", platform}, error);
        engine::JavaInterface::AddClassPath(TESSARY_SDK_STANDIN_JAR);
        KvNativeBridge::Reset();
    }
    std::string Log() const
    {
        std::string text;
        for (const auto& e : const_cast<Bridge*>(this)->lua.Log().Entries())
            text += e.message + "\n";
        return text;
    }
    ~Bridge()
    {
        KvNativeBridge::Reset();
        engine::Platform::Reset();
    }
    // Frames until `count` answers have arrived or two seconds have passed (the stand-in answers
    // some requests from its own threads).
    int WaitFor(int count)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        int got = 0;
        while ((got = int(lua.Number("#answers"))) < count && std::chrono::steady_clock::now() < until)
        {
            w.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return got;
    }
};

} // namespace

// One test starts the VM: a process has one, for its whole life.
TEST(KvNativeBridge, TextsGoToTheNativeSideAndItsAnswersReachTheScriptInOrder)
{
    Bridge b("android");
    ASSERT_TRUE(b.lua.Run(SCRIPT)) << b.Log();
    EXPECT_EQ(b.lua.String("objectName"), "NativeBridge");
    ASSERT_TRUE(KvNativeBridge::IsInitialised()) << "a JDK is needed (openjdk-17-jdk-headless)";
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Info, "KvNativeBridge inited."));

    // Answers at once, from Java threads later, a Java exception in between: the next call works.
    ASSERT_TRUE(b.lua.Run(R"(
        KvNativeBridge.SendToSdk("echo:first")
        KvNativeBridge.SendToSdk("count:3")
        KvNativeBridge.SendToSdk("fail:refused by the stand-in")
        KvNativeBridge.SendToSdk("echo:")
        KvNativeBridge.SendToSdk("echo:zero\0inside \228\189\160")
    )"));
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Error,
                                   "java.lang.IllegalStateException: refused by the stand-in"));
    EXPECT_EQ(b.lua.Number("#answers"), 0) << "answers arrive on the main thread in a later frame";
    ASSERT_EQ(b.WaitFor(6), 6);
    // Answers from the caller's thread keep the order of the requests, and so do the count's from
    // its Java thread; the two may interleave.
    ASSERT_TRUE(b.lua.Run(R"(
        echoes, counts = {}, {}
        for _, a in ipairs(answers) do
            if a:match("^%d$") then counts[#counts + 1] = a else echoes[#echoes + 1] = a end
        end
    )"));
    EXPECT_EQ(b.lua.String("table.concat(counts, ',')"), "1,2,3");
    EXPECT_EQ(b.lua.Number("#echoes"), 3);
    EXPECT_EQ(b.lua.String("echoes[1]"), "first");
    EXPECT_EQ(b.lua.String("echoes[2]"), "");
    EXPECT_EQ(b.lua.String("echoes[3]"), std::string("zero\0inside \xE4\xBD\xA0", 15));

    // A text that is not UTF-8 cannot become a Java string: refused with a message, nothing sent.
    ASSERT_TRUE(b.lua.Run(R"(KvNativeBridge.SendToSdk("echo:\255"))"));
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Error, "not valid UTF-8"));

    // A login answered 50 ms later from the stand-in's own thread. On the deterministic clock the
    // next frame waits for that thread, so the answer comes in the frame after the request however
    // fast frames run: a headless run that signs in plays the same every time.
    ASSERT_TRUE(b.lua.Run(R"(KvNativeBridge.SendToSdk("login:ann"))"));
    b.w.Step();
    ASSERT_EQ(b.lua.Number("#answers"), 7);
    EXPECT_EQ(b.lua.String("answers[7]").rfind("login-ok:ann:", 0), 0u);

    // A second Init: one error, one live handle, the new callback in force.
    ASSERT_TRUE(b.lua.Run(R"(
        second = {}
        KvNativeBridge.Init(function(text) second[#second + 1] = text end)
        KvNativeBridge.SendToSdk("echo:again")
    )"));
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Error, "duplicate create kvQuentaBridge."));
    b.w.Step(2);
    EXPECT_EQ(b.lua.String("second[1]"), "again");
    EXPECT_EQ(b.lua.Number("#answers"), 7);
}

TEST(KvNativeBridge, BeforeInitAndWithoutANativeLayerNothingIsSentOrCalled)
{
    Bridge b("desktop");
    ASSERT_TRUE(b.lua.Run(R"(
        KvNativeBridge.SendToSdk("echo:early")
        local go = SceneObject.New("bridge")
        bridge = go:AddComponent(KvNativeBridge)
        bridge:OnResult("before init")
    )"));
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Warning, "not initialised"));
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Warning, "KvNativeBridge: onResult is null"));
    // On desktop there is no native path: Init says so once and the bridge stays unconnected.
    ASSERT_TRUE(b.lua.Run(SCRIPT));
    EXPECT_FALSE(KvNativeBridge::IsInitialised());
    EXPECT_TRUE(b.w.log().Contains(engine::LogLevel::Error, "no native SDK layer on desktop"));
    ASSERT_TRUE(b.lua.Run(R"(bridge:OnResult("direct"))"));
    EXPECT_EQ(b.lua.String("answers[1]"), "direct");
}

} // namespace game::testing
