// The engine's Java interface, through which the game reaches the device's native SDK layer on
// android: one Java VM per process, started from the JDK's libjvm (opened with dlopen when first
// needed, never linked), classes found by name, static methods called with text arguments, and a
// native method the Java side calls to send a text to a method of a named scene object, delivered
// on the main thread in the next frame. On the other platforms the interface is absent.
//
// On the deterministic clock (a headless run) a frame first lets the Java side's own threads
// finish, so an answer the SDK sends from a worker thread reaches the game in the frame after the
// request, however fast the machine runs frames.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class JavaInterface;

// A class of the VM, kept alive while the handle lives (a global reference released with it).
class JavaClass
{
public:
    ~JavaClass();
    JavaClass(const JavaClass&) = delete;
    JavaClass& operator=(const JavaClass&) = delete;
    const std::string& Name() const { return m_Name; }

private:
    friend class JavaInterface;
    JavaClass(std::string name, void* ref) : m_Name(std::move(name)), m_Ref(ref) {}
    std::string m_Name;
    void* m_Ref; // jclass, a global reference
};

class JavaInterface
{
public:
    // The engine's own Java class, whose native method "sendMessage(object, method, text)" the engine
    // registers when it starts the VM.
    static constexpr const char* PLAYER_CLASS = "com.korvane.quenta.QuentaPlayer";

    // The interface exists on android (the player stands for the device with the machine's JDK).
    static bool Available();
    // Jars for the class path of the VM; those added after it started are refused with an error.
    static void AddClassPath(const std::string& jar);
    // Asked for more jars when the VM starts (the player hands over the package's jars then, so a
    // run that never reaches the native side never unpacks them).
    static void SetClassPathProvider(std::function<std::vector<std::string>()> provider);
    // Starts the VM if it is not running; false, with one error logged the first time, when the JDK
    // cannot be found or the VM cannot start. The JDK is found through TESSARY_JAVA_HOME,
    // JAVA_HOME, the javac or java on PATH, or /usr/lib/jvm/default-java.
    static bool Start();
    static bool IsRunning();

    // A class by its dotted name; null (with an error logged, naming the exception) when the VM
    // cannot start or the class cannot be found.
    static std::unique_ptr<JavaClass> FindClass(std::string_view dottedName);
    // A static void method taking one text per argument. False when the method does not exist, a
    // text is not valid UTF-8, or the method threw: the error log names the class, the method and
    // the exception's class and message, and the VM stays usable. Texts cross as they are,
    // embedded zeros included.
    static bool CallStatic(const JavaClass& cls, std::string_view method, std::span<const std::string> args);

    // How many threads the Java side runs besides the calling one (an SDK's workers that have not
    // finished); 0 without a VM.
    static int BusyThreads();
    // Waits until BusyThreads() is 0 or `timeoutSeconds` have passed; true when none runs.
    static bool WaitForThreads(double timeoutSeconds);

    // UTF-8 from and to the UTF-16 of Java strings; false for bytes that are not UTF-8.
    static bool Utf8ToUtf16(std::string_view text, std::u16string& out);
    static std::string Utf16ToUtf8(std::u16string_view text);

    // The calling thread's JNIEnv* (attached when needed), null without a VM: for measuring the
    // interface against bare JNI calls, not for game code.
    static void* CurrentEnv();

    // The engine's jar (its own Java class), written once to a folder of the machine's temporary
    // space so the VM can read it.
    static std::string EngineJar();
};

} // namespace engine
