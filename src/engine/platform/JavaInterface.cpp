/*
 * Runs one Java VM inside the process and carries texts both ways between the engine and Java
 * static methods. FindClass starts the VM on demand through StartLocked, which loads libjvm,
 * builds the class path and registers the native method; CallStatic then turns UTF-8 arguments
 * into Java strings and a Java exception into a logged false. Texts from Java arrive in
 * SendMessageNative, which posts them to SceneMessage. The process-wide state lives behind
 * TheVm(), and jars and the provider must be in place before the VM starts. After a successful
 * start a world system holds deterministic frames until the Java threads are idle.
 */
#include "engine/platform/JavaInterface.h"

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneMessage.h"
#include "engine/scene/World.h"
#include "engine/scene/WorldSystem.h"

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <jni.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace engine
{

extern const unsigned char ENGINE_JAR[];
extern const size_t ENGINE_JAR_SIZE;

namespace
{

namespace fs = std::filesystem;

struct Vm
{
    std::mutex mutex;
    std::vector<std::string> classPath;
    // Asked in StartLocked only after libjvm has loaded, so a machine without a usable JDK never
    // calls it.
    std::function<std::vector<std::string>()> provider;
    JavaVM* vm = nullptr;
    // Set at the first start attempt and never cleared: a failed start is final for the process
    // and logs its error once.
    bool tried = false;
    std::string failure;
    // Set only when busyThreads was found too, so a non-null player means that both can be used.
    jclass player = nullptr; // a global reference
    jmethodID busyThreads = nullptr;
};

// Longest a deterministic frame waits for the Java side's threads. An SDK thread that runs for good
// (a poller) would hold every frame, so after one such wait the frames stop waiting, with a warning.
constexpr double GATE_TIMEOUT_SECONDS = 2.0;

class JavaThreadGate : public WorldSystem
{
public:
    explicit JavaThreadGate(World& world) : m_World(world) {}
    void BeginFrame() override
    {
        // On other clocks a frame never waits for Java. Giving up is kept per gate, so another
        // world's gate waits anew.
        if (m_GaveUp || m_World.GetClock().Mode() != ClockMode::Deterministic)
            return;
        if (!JavaInterface::WaitForThreads(GATE_TIMEOUT_SECONDS))
        {
            m_GaveUp = true;
            Log::Warning("JavaInterface: Java threads still running after {} s; frames no longer wait for "
                         "them, so their answers may come at other frames from run to run",
                         GATE_TIMEOUT_SECONDS);
        }
    }

private:
    World& m_World;
    bool m_GaveUp = false;
};

void GateCurrentWorld()
{
    // The returned system is not used; the call is there so that the current world has a gate.
    if (World* world = World::Current())
        world->GetSystem<JavaThreadGate>();
}

Vm& TheVm()
{
    // Never destroyed: a VM cannot be started again in the same process, and Java threads may call
    // the native method until the process ends.
    static Vm* vm = new Vm();
    return *vm;
}

// The env of the calling thread, attaching it to the VM when it is not yet.
JNIEnv* Env()
{
    JavaVM* vm = TheVm().vm;
    if (!vm)
        return nullptr;
    void* env = nullptr;
    // Succeeds for a thread the VM already knows, so the attach below runs only for a thread that
    // is new to it.
    if (vm->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK)
        return static_cast<JNIEnv*>(env);
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK)
        return nullptr;
    return static_cast<JNIEnv*>(env);
}

std::string ToUtf8(JNIEnv* env, jstring s)
{
    if (!s)
        return {};
    const jsize length = env->GetStringLength(s);
    // The UTF-16 units are read and converted here because JNI's own UTF form is a modified one,
    // which writes zeros and characters above U+FFFF differently from standard UTF-8.
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars)
        return {};
    std::string text = JavaInterface::Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(chars), size_t(length)));
    env->ReleaseStringChars(s, chars);
    return text;
}

// A call on an object that returns a string, such as Class.getName; empty on any trouble.
std::string CallStringMethod(JNIEnv* env, jobject object, const char* name)
{
    jclass cls = env->GetObjectClass(object);
    jmethodID id = cls ? env->GetMethodID(cls, name, "()Ljava/lang/String;") : nullptr;
    jstring s = id ? static_cast<jstring>(env->CallObjectMethod(object, id)) : nullptr;
    // A failed GetMethodID leaves an exception pending just as a throwing method does; both end
    // here, so TakeException can use this function without calling itself again.
    if (env->ExceptionCheck())
    {
        env->ExceptionClear();
        return {};
    }
    std::string text = ToUtf8(env, s);
    if (s)
        env->DeleteLocalRef(s);
    if (cls)
        env->DeleteLocalRef(cls);
    return text;
}

// Clears a pending exception; its class and message, or empty when none was pending.
std::string TakeException(JNIEnv* env)
{
    if (!env->ExceptionCheck())
        return {};
    jthrowable thrown = env->ExceptionOccurred();
    // Clearing comes before the lookups below, because JNI permits hardly any calls while an
    // exception is pending.
    env->ExceptionClear();
    if (!thrown)
        return "an exception";
    jclass cls = env->GetObjectClass(thrown);
    std::string className = cls ? CallStringMethod(env, cls, "getName") : std::string();
    std::string message = CallStringMethod(env, thrown, "getMessage");
    if (cls)
        env->DeleteLocalRef(cls);
    env->DeleteLocalRef(thrown);
    // Gives for example "java.lang.IllegalStateException: not ready", or the class name alone
    // without a message. The text is never empty once an exception was pending, which CallStatic
    // relies on.
    return (className.empty() ? std::string("an exception") : className) +
           (message.empty() ? std::string() : ": " + message);
}

// Runs on whichever Java thread calls sendMessage, so it only converts the texts and posts them. A
// null string arrives as an empty text.
void JNICALL SendMessageNative(JNIEnv* env, jclass, jstring object, jstring method, jstring text)
{
    SceneMessage::Post(ToUtf8(env, object), ToUtf8(env, method), ToUtf8(env, text));
}

// JAVA_HOME-like folders that may hold a JDK, in the order they are tried.
std::vector<fs::path> JavaHomes()
{
    std::vector<fs::path> homes;
    for (const char* var : {"TESSARY_JAVA_HOME", "JAVA_HOME"})
        if (const char* v = std::getenv(var); v && *v)
            homes.emplace_back(v);
    if (const char* path = std::getenv("PATH"))
    {
        std::string_view rest(path);
        while (!rest.empty())
        {
            // For "/opt/jdk/bin:/usr/bin" the first round takes "/opt/jdk/bin" and leaves
            // "/usr/bin"; the last entry has no colon, so substr takes all of it and rest becomes
            // empty.
            size_t colon = rest.find(':');
            fs::path folder(std::string(rest.substr(0, colon)));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            for (const char* tool : {"javac", "java"})
            {
                std::error_code ec;
                // Links are resolved first, since /usr/bin/java is often a link: if it leads to
                // /usr/lib/jvm/x/bin/java, two parents up give the home /usr/lib/jvm/x. A tool
                // that is not there sets ec and adds nothing.
                fs::path real = fs::canonical(folder / tool, ec);
                if (!ec)
                    homes.push_back(real.parent_path().parent_path());
            }
        }
    }
    homes.emplace_back("/usr/lib/jvm/default-java");
    return homes;
}

std::string FindLibJvm()
{
    for (const fs::path& home : JavaHomes())
    {
        std::error_code ec;
        fs::path lib = home / "lib/server/libjvm.so";
        // A home without the library is passed over, so a wrong JAVA_HOME does not end the search.
        if (fs::is_regular_file(lib, ec))
            return lib.string();
    }
    return {};
}

// The caller holds v.mutex. Returns true at once for a running VM and false at once after an
// earlier failure; only the first call does the work.
bool StartLocked(Vm& v)
{
    if (v.vm)
        return true;
    if (v.tried)
        return false;
    v.tried = true;
    const std::string lib = FindLibJvm();
    if (lib.empty())
    {
        v.failure = "no Java runtime found (install a JDK, or set TESSARY_JAVA_HOME)";
        Log::Error("JavaInterface: {}", v.failure);
        return false;
    }
    // dlerror answers once and then null: read it once, where it failed.
    std::string why;
    void* handle = ::dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        if (const char* e = ::dlerror())
            why = e;
    auto create =
        handle
            ? reinterpret_cast<jint(JNICALL*)(JavaVM**, void**, void*)>(::dlsym(handle, "JNI_CreateJavaVM"))
            : nullptr;
    if (handle && !create)
    {
        if (const char* e = ::dlerror())
            why = e;
        ::dlclose(handle);
    }
    if (!create)
    {
        v.failure = "cannot load " + lib + ": " + (why.empty() ? std::string("no JNI_CreateJavaVM") : why);
        Log::Error("JavaInterface: {}", v.failure);
        return false;
    }
    // These jars follow the ones from AddClassPath, which therefore win when both hold the same
    // class. The provider runs with v.mutex held, so it must not call AddClassPath,
    // SetClassPathProvider, Start or FindClass: the mutex is not recursive.
    if (v.provider)
        for (std::string& jar : v.provider())
            v.classPath.push_back(std::move(jar));
    // The engine's jar stands first, so no other jar can replace its class.
    std::string classPath = "-Djava.class.path=" + JavaInterface::EngineJar();
    for (const std::string& jar : v.classPath)
        classPath += ":" + jar;
    // -Xrs keeps the VM's hands off the process's signals; no performance files in /tmp; a small heap
    // and one collector thread are plenty for an SDK layer's texts.
    std::string options[] = {classPath, "-Xrs", "-XX:-UsePerfData", "-XX:+UseSerialGC", "-Xmx256m"};
    // These entries only point into the strings of options, which must stay alive and unchanged
    // until the VM has been created.
    JavaVMOption vmOptions[std::size(options)];
    for (size_t i = 0; i < std::size(options); ++i)
        vmOptions[i] = JavaVMOption{options[i].data(), nullptr};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = jint(std::size(options));
    args.options = vmOptions;
    // An option the VM does not know makes the start fail instead of being skipped.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    void* env = nullptr;
    // On success the calling thread is already attached and env belongs to it.
    if (create(&vm, &env, &args) != JNI_OK || !vm)
    {
        v.failure = "the Java VM did not start from " + lib;
        Log::Error("JavaInterface: {}", v.failure);
        return false;
    }
    v.vm = vm;
    JNIEnv* e = static_cast<JNIEnv*>(env);
    std::string playerClass = JavaInterface::PLAYER_CLASS;
    // JNI wants slashes in class names: "com.korvane.quenta.QuentaPlayer" becomes
    // "com/korvane/quenta/QuentaPlayer".
    for (char& c : playerClass)
        c = c == '.' ? '/' : c;
    jclass player = e->FindClass(playerClass.c_str());
    // The signature, three strings and no result, must match the parameters of SendMessageNative
    // after the env and the class.
    static const JNINativeMethod natives[] = {
        {const_cast<char*>("sendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessageNative)},
    };
    // Logged but not fatal: the VM runs and other classes can still be called. TakeException also
    // clears the exception, so the JNI calls that follow are allowed.
    if (!player || e->RegisterNatives(player, natives, 1) != JNI_OK)
        Log::Error("JavaInterface: the engine's class {} is not usable: {}", JavaInterface::PLAYER_CLASS,
                   TakeException(e));
    if (player)
    {
        // Without this method the player reference stays null, BusyThreads answers 0 and frames do
        // not wait. The global reference is needed because a local one is bound to this thread.
        v.busyThreads = e->GetStaticMethodID(player, "busyThreads", "()I");
        if (!v.busyThreads)
            TakeException(e);
        else
            v.player = static_cast<jclass>(e->NewGlobalRef(player));
        e->DeleteLocalRef(player);
    }
    Log::Info("JavaInterface: Java VM started from {}", lib);
    return true;
}

} // namespace

JavaClass::~JavaClass()
{
    // Env attaches the calling thread when needed, so the handle may be released on another thread
    // than the one that found the class.
    if (JNIEnv* env = Env(); env && m_Ref)
        env->DeleteGlobalRef(static_cast<jobject>(m_Ref));
}

bool JavaInterface::Available()
{
    // Tells only the platform; whether a JDK can be found shows when Start runs.
    return Platform::platform() == PlatformKind::Android;
}

void JavaInterface::AddClassPath(const std::string& jar)
{
    Vm& v = TheVm();
    std::lock_guard lock(v.mutex);
    // The VM takes its class path from the start options, so a later jar would have no effect.
    if (v.vm)
    {
        Log::Error("JavaInterface: the VM is running; {} cannot join its class path", jar);
        return;
    }
    v.classPath.push_back(jar);
}

void JavaInterface::SetClassPathProvider(std::function<std::vector<std::string>()> provider)
{
    Vm& v = TheVm();
    std::lock_guard lock(v.mutex);
    v.provider = std::move(provider);
}

bool JavaInterface::Start()
{
    Vm& v = TheVm();
    bool running = false;
    {
        // The lock covers only the start and is released before the world is touched.
        std::lock_guard lock(v.mutex);
        running = StartLocked(v);
    }
    // Done on each successful call, also when the VM was already running, so a world that became
    // current later gets its gate at the next FindClass.
    if (running)
        GateCurrentWorld();
    return running;
}

int JavaInterface::BusyThreads()
{
    Vm& v = TheVm();
    JNIEnv* env = v.player ? Env() : nullptr;
    if (!env)
        return 0;
    const jint busy = env->CallStaticIntMethod(v.player, v.busyThreads);
    // A count that throws is taken as 0, so a broken counter cannot hold up frames.
    if (env->ExceptionCheck())
    {
        Log::Warning("JavaInterface: counting the Java threads failed: {}", TakeException(env));
        return 0;
    }
    return int(busy);
}

bool JavaInterface::WaitForThreads(double timeoutSeconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // The count is read before the deadline is checked, so a timeout of 0 still returns true when
    // nothing runs.
    while (BusyThreads() > 0)
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void* JavaInterface::CurrentEnv()
{
    return Env();
}

bool JavaInterface::IsRunning()
{
    return TheVm().vm != nullptr;
}

std::unique_ptr<JavaClass> JavaInterface::FindClass(std::string_view dottedName)
{
    if (!Start())
        return nullptr;
    JNIEnv* env = Env();
    if (!env)
        return nullptr;
    std::string name(dottedName);
    for (char& c : name)
        c = c == '.' ? '/' : c;
    jclass local = env->FindClass(name.c_str());
    if (!local)
    {
        Log::Error("JavaInterface: class {} not found: {}", dottedName, TakeException(env));
        return nullptr;
    }
    // The local reference is valid only on this thread; the global one works on every thread and
    // is owned by the returned JavaClass.
    jobject global = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return std::unique_ptr<JavaClass>(new JavaClass(std::string(dottedName), global));
}

bool JavaInterface::CallStatic(const JavaClass& cls, std::string_view method,
                               std::span<const std::string> args)
{
    JNIEnv* env = Env();
    if (!env)
        return false;
    // All texts are converted before anything is made in the VM, so one bad argument means that
    // the method is not called at all.
    std::vector<std::u16string> texts(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        if (!Utf8ToUtf16(args[i], texts[i]))
        {
            Log::Error("JavaInterface: {}.{}: argument {} is not valid UTF-8; nothing is sent", cls.Name(),
                       method, i + 1);
            return false;
        }
    // Two arguments give "(Ljava/lang/String;Ljava/lang/String;)V"; the number of arguments thus
    // picks among Java overloads.
    std::string signature = "(";
    for (size_t i = 0; i < args.size(); ++i)
        signature += "Ljava/lang/String;";
    signature += ")V";
    // Room for one string per argument plus 8 spare references. Popping the frame drops them
    // together, so repeated calls from a native thread do not pile up references.
    if (env->PushLocalFrame(jint(args.size() + 8)) != 0)
    {
        Log::Error("JavaInterface: {}.{}: {}", cls.Name(), method, TakeException(env));
        return false;
    }
    const std::string methodName(method);
    jclass clazz = static_cast<jclass>(cls.m_Ref);
    jmethodID id = env->GetStaticMethodID(clazz, methodName.c_str(), signature.c_str());
    bool ok = id != nullptr;
    std::string error;
    if (!ok)
        error = TakeException(env);
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; ok && i < texts.size(); ++i)
    {
        // The length is passed in UTF-16 units, which is how embedded zeros survive.
        values[i].l = env->NewString(reinterpret_cast<const jchar*>(texts[i].data()), jsize(texts[i].size()));
        if (!values[i].l)
        {
            ok = false;
            error = TakeException(env);
        }
    }
    if (ok)
    {
        env->CallStaticVoidMethodA(clazz, id, values.data());
        // A void call shows failure only through a pending exception, so an empty text here means
        // success.
        error = TakeException(env);
        ok = error.empty();
    }
    env->PopLocalFrame(nullptr);
    if (!ok)
        Log::Error("JavaInterface: {}.{} failed: {}", cls.Name(), method, error);
    return ok;
}

// A strict decoder: it stops at the first malformed sequence, and out then holds what was decoded
// before it.
bool JavaInterface::Utf8ToUtf16(std::string_view text, std::u16string& out)
{
    out.clear();
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        uint32_t c = *p++;
        int extra = 0;
        // The smallest code point that needs this many bytes. The bytes C0 80 decode to 0, below
        // 0x80, and are refused as an overlong form.
        uint32_t min = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
            extra = 1, c &= 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, c &= 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, c &= 0x07, min = 0x10000;
        else
            return false;
        if (end - p < extra)
            return false;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
            // 0x20AC.
            c = c << 6 | (*p & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        if (c >= 0x10000)
        {
            // For U+1F600 the rest is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        }
        else
            out.push_back(char16_t(c));
    }
    return true;
}

std::string JavaInterface::Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t c = text[i];
        // Joins a high and a low surrogate and steps over the second unit: D83D DE00 gives 0x10000
        // + 0xF400 + 0x200 = 0x1F600. The length test keeps a high surrogate at the end from
        // reading past the text.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
        {
            // U+00E9 becomes C3 A9: the upper bits give 3, the lower six give 0x29.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string JavaInterface::EngineJar()
{
    // Initialised once, on the first call, so every later call returns the same path, also the
    // empty one after a failure.
    static const std::string path = []
    {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "tessary-java-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern names the new folder afterwards.
        if (!::mkdtemp(pattern.data()))
            return std::string();
        const std::string jar = pattern + "/quenta-engine.jar";
        // The stream is a temporary, closed at the end of this statement, so the file is written
        // out before its path is returned.
        std::ofstream(jar, std::ios::binary)
            .write(reinterpret_cast<const char*>(ENGINE_JAR), std::streamsize(ENGINE_JAR_SIZE));
        // The VM reads the jar while it runs; the folder goes when the process ends.
        static const std::string folder = pattern;
        // The handler must be a lambda without captures, hence the static folder. Being built
        // before the handler is registered, it is destroyed only after the handler has run.
        std::atexit([] { std::filesystem::remove_all(folder); });
        return jar;
    }();
    return path;
}

} // namespace engine
