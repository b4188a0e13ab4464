/*
 * Tests the bridge between the engine and a Java VM. Text conversion is checked on its own first,
 * without a VM. One long test then starts the VM, provokes Java errors and reads them from the
 * world's log, and sends texts through Java to a reflected component, which are read back after a
 * step. The death test starts the bridge against broken VM libraries in child processes, so those
 * failures leave this process alone.
 */
#include "engine/platform/JavaInterface.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneMessage.h"
#include "support/JavaSanitizerOptions.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine::testing
{

namespace
{

class JavaTestReceiver : public Component
{
public:
    // Static, so the test can read it without holding the component. Nothing clears it, so its
    // contents last for the whole process.
    static inline std::vector<std::string> received;
    void OnResult(const std::string& text) { received.push_back(text); }
};

std::string Big()
{
    std::string s;
    for (int i = 0; s.size() < (1u << 20); ++i)
        s += "\xE4\xBD\xA0\xE5\xA5\xBD " + std::to_string(i) + "\n"; // "你好 N"
    return s;
}

} // namespace

TESSARY_REFLECT(JavaTestReceiver)
{
    using namespace engine::reflect;
    // The strings are what messages are addressed by: the "OnResult" sent through Java below has
    // to match the name given here.
    Register<JavaTestReceiver>("JavaTestReceiver")
        .Base<Component>()
        .Method("OnResult", &JavaTestReceiver::OnResult);
}

TEST(JavaInterface, UTF8AndUTF16ConvertBothWaysAndRefuseBrokenBytes)
{
    // The explicit length 3 keeps the zero byte; built from the bare literal, the string would end
    // after "a". The last entry has characters of two, three and four bytes, the four-byte one
    // needing a surrogate pair in UTF-16.
    for (std::string good : {std::string(), std::string("plain"), std::string("a\0b", 3),
                             std::string("\xC3\xA9\xE4\xBD\xA0\xF0\x9F\x98\x80")})
    {
        std::u16string wide;
        ASSERT_TRUE(JavaInterface::Utf8ToUtf16(good, wide)) << good;
        EXPECT_EQ(JavaInterface::Utf16ToUtf8(wide), good);
    }
    // In order: a byte UTF-8 never uses, two overlong forms, an encoded surrogate (U+D800), a
    // value past U+10FFFF, a cut-off sequence and a stray continuation byte.
    for (std::string bad :
         {"\xFF", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "a\x80"})
    {
        std::u16string wide;
        EXPECT_FALSE(JavaInterface::Utf8ToUtf16(bad, wide)) << ::testing::PrintToString(bad);
    }
    // A lone high surrogate has no UTF-8 form, so it becomes U+FFFD (EF BF BD) and the "x" after
    // it survives.
    EXPECT_EQ(JavaInterface::Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

// One test starts the VM: a process has one, for its whole life.
TEST(JavaInterface, ClassesStaticCallsExceptionsAndMessagesToTheScene)
{
    TestWorld w;
    ASSERT_TRUE(JavaInterface::Start()) << "a JDK is needed (openjdk-17-jdk-headless)";
    EXPECT_EQ(JavaInterface::FindClass("no.such.Klass"), nullptr);
    EXPECT_TRUE(
        w.log().Contains(LogLevel::Error, "class no.such.Klass not found: java.lang.NoClassDefFoundError"));

    // A Java exception is logged with its class and message, and the VM stays usable.
    auto system = JavaInterface::FindClass("java.lang.System");
    ASSERT_NE(system, nullptr);
    const std::string missing[] = {"no-such-library-here"};
    EXPECT_FALSE(JavaInterface::CallStatic(*system, "loadLibrary", missing));
    EXPECT_TRUE(w.log().Contains(LogLevel::Error,
                                 "java.lang.System.loadLibrary failed: java.lang.UnsatisfiedLinkError"));
    EXPECT_FALSE(JavaInterface::CallStatic(*system, "noSuchMethod", missing));
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "java.lang.NoSuchMethodError"));
    const std::string broken[] = {"\xFF\xFE"};
    EXPECT_FALSE(JavaInterface::CallStatic(*system, "loadLibrary", broken));
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "not valid UTF-8"));

    // The engine's native method: a text for a method of a named object, delivered in the next frame
    // and byte for byte.
    w.Create("Receiver")->AddComponent<JavaTestReceiver>();
    auto player = JavaInterface::FindClass(JavaInterface::PLAYER_CLASS);
    ASSERT_NE(player, nullptr);
    // Length 11 counts the zero byte: 4 + 1 + 6. JNI's modified UTF-8 writes that byte as C0 80,
    // so this text shows whether the bytes really arrive unchanged.
    const std::vector<std::string> texts = {"", std::string("zero\0inside", 11), "\xE4\xBD\xA0\xE5\xA5\xBD",
                                            Big()};
    for (const std::string& text : texts)
    {
        const std::string args[] = {"Receiver", "OnResult", text};
        ASSERT_TRUE(JavaInterface::CallStatic(*player, "sendMessage", args));
    }
    EXPECT_TRUE(JavaTestReceiver::received.empty()) << "delivered only on the main thread's next frame";
    w.Step();
    // Compares the whole vector, so order counts as well as content.
    EXPECT_EQ(JavaTestReceiver::received, texts);

    const std::string nobody[] = {"Nobody", "OnResult", "x"};
    const std::string nomethod[] = {"Receiver", "NoSuchMethod", "x"};
    JavaInterface::CallStatic(*player, "sendMessage", nobody);
    JavaInterface::CallStatic(*player, "sendMessage", nomethod);
    // The warnings are looked for only after this step, since messages are delivered in a frame
    // and not during the call.
    w.Step();
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "no scene object named Nobody"));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "Receiver has no method NoSuchMethod"));
    EXPECT_EQ(JavaTestReceiver::received.size(), texts.size());
}

// A JDK whose library is damaged, or is some other library: one error, no crash. The VM is one per
// process, so each case starts in a process of its own.
TEST(JavaInterfaceDeathTest, AnUnloadableLibjvmIsOneError)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string other;
    {
        std::ifstream in("/lib/x86_64-linux-gnu/libz.so.1", std::ios::binary);
        // If the library can't be opened, the string stays empty and the loop below skips that
        // case.
        other.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The literal is split because "E" is a hex digit and would be read as part of the \x7f
    // escape. Length 20 is 1 + 18 characters plus the terminating zero.
    for (const Case& c : {Case{"damaged", std::string("\x7f"
                                                      "ELF but not really",
                                                      20)},
                          Case{"not a JVM", other}})
    {
        if (c.bytes.empty())
            continue;
        TempFolder jdk;
        std::filesystem::create_directories(jdk / "lib/server");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the child loads the file.
        std::ofstream(jdk / "lib/server/libjvm.so", std::ios::binary) << c.bytes;
        // The variable is set in the child only. Start is tried twice to show that a repeated
        // failure adds no second error. Console logging is off, so the logged message is printed
        // to stderr by hand, where EXPECT_EXIT looks for "cannot load".
        EXPECT_EXIT(
            {
                ::setenv("TESSARY_JAVA_HOME", jdk.path().c_str(), 1);
                ScopedLogCapture log;
                Log::SetConsoleEnabled(false);
                const bool started = JavaInterface::Start() || JavaInterface::Start();
                const bool oneError = log->Count(LogLevel::Error) == 1 &&
                                      log->Contains(LogLevel::Error, "JavaInterface: cannot load");
                std::fprintf(stderr, "%s\n", log->Entries().empty() ? "" : log->Entries()[0].message.c_str());
                std::_Exit(!started && oneError ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "cannot load")
            << c.what;
    }
}

} // namespace engine::testing
