/*
 * Turns a fatal signal or a call of std::terminate into a text report on standard error and in a
 * file. Install has to run first: it makes the shared State, adds the log sink and registers
 * OnSignal and OnTerminate, which both lead to Report. Report collects the text in one fixed
 * buffer, through Put, PutNumber and pipes read straight into it, and writes it out at the end.
 * The signal path keeps its data in fixed buffers because the crash may have struck while the heap
 * or a lock was in use.
 */
#include "app/CrashReport.h"

#include "engine/core/Log.h"
#include "lua/CrashTrace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <typeinfo>
#include <ucontext.h>
#include <unistd.h>

#ifndef TESSARY_VERSION
// Has to be a string literal, because Report joins it to the neighbouring text at compile time.
#define TESSARY_VERSION "unknown"
#endif

namespace Tessary
{
namespace
{

constexpr size_t LOG_LINES = 50;
constexpr size_t LOG_LINE_BYTES = 400;
constexpr size_t REPORT_BYTES = 128 * 1024;
constexpr int MAX_FRAMES = 64;

// Everything the handler touches, made before any crash.
struct State
{
    char dataFolder[1024] = {};
    char feed[512] = {};
    uint32_t seed = 0;
    std::atomic<uint64_t> frame{0};
    // Where the program was loaded; subtracted from an address to get the one its line tables use.
    uintptr_t exeBase = 0;
    uintptr_t exeStart = 0, exeEnd = 0; // the program's loaded segments
    char logs[LOG_LINES][LOG_LINE_BYTES] = {};
    // Lines logged so far, not lines held; modulo LOG_LINES it gives the next slot.
    std::atomic<uint64_t> logCount{0};
    // Valid up to `length` and not ended by a NUL, so it is written out by size.
    char report[REPORT_BYTES] = {};
    size_t length = 0;
    char scripts[16 * 1024] = {};
    char exception[1024] = {};
    // Set by the first crash, so the report is made once.
    std::atomic<bool> reporting{false};
    uintptr_t faultPc = 0; // the instruction that faulted; 0 for an exception or abort
};
// Null until Install. The sink and the handlers use it unchecked, which holds because they are
// hooked up only after it is made, and it is not freed.
State* g_State = nullptr;
char g_AltStack[64 * 1024];

// The last lines of the log, kept in place.
class RingSink : public engine::LogSink
{
public:
    // Reuses the slots in turn, so the line with count 50 goes into slot 0 again. Newlines become
    // spaces to keep one entry on one line of the report.
    void Write(engine::LogLevel level, std::string_view message) override
    {
        const uint64_t n = g_State->logCount.load(std::memory_order_relaxed);
        char* line = g_State->logs[n % LOG_LINES];
        const char* name = engine::LogLevelName(level);
        size_t at = 0;
        line[at++] = '[';
        for (const char* c = name; *c && at < 20; ++c)
            line[at++] = *c;
        line[at++] = ']';
        line[at++] = ' ';
        for (char c : message)
        {
            // Keeps one byte for the NUL: `at` goes no further than 399.
            if (at + 1 >= LOG_LINE_BYTES)
                break;
            line[at++] = c == '\n' ? ' ' : c;
        }
        line[at] = '\0';
        // Raised only when the line is complete; the release pairs with the acquire in
        // PutLogLines.
        g_State->logCount.store(n + 1, std::memory_order_release);
    }
};

// Drops whatever no longer fits, so an overlong report is cut short instead of running past the
// buffer.
void Put(const char* text)
{
    State& s = *g_State;
    while (*text && s.length + 1 < REPORT_BYTES)
        s.report[s.length++] = *text++;
}

// Collects the digits lowest first and copies them back in reverse: 255 in base 16 gives f and f,
// hence 0xff. The do loop makes 0 print one digit. At most 23 digits, the 0x and the NUL fill the
// 26 bytes of `text` exactly.
void PutNumber(uint64_t value, int base = 10)
{
    char digits[24];
    int n = 0;
    do
    {
        const int d = int(value % uint64_t(base));
        digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
        value /= uint64_t(base);
    } while (value && n < 23);
    char text[26];
    int at = 0;
    if (base == 16)
    {
        text[at++] = '0';
        text[at++] = 'x';
    }
    while (n > 0)
        text[at++] = digits[--n];
    text[at] = '\0';
    Put(text);
}

const char* SignalName(int sig)
{
    switch (sig)
    {
    case SIGSEGV:
        return "SIGSEGV (a bad memory access)";
    case SIGBUS:
        return "SIGBUS (a bad memory access)";
    case SIGFPE:
        return "SIGFPE (an arithmetic fault)";
    case SIGABRT:
        return "SIGABRT (the program aborted)";
    case SIGILL:
        return "SIGILL (an illegal instruction)";
    default:
        return "a fatal signal";
    }
}

// Goes on after a short write and retries an interrupted one; any other failure ends it with the
// rest unwritten.
void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

// Runs `argv` with its output read into the report, for at most a few seconds.
void PutOutputOf(char* const argv[])
{
    int out[2];
    if (::pipe(out) != 0)
        return;
    const pid_t pid = ::fork();
    // The child's output goes into the pipe and its error messages to /dev/null. If the tool
    // cannot be started the child exits at once, so the report merely lacks that part.
    if (pid == 0)
    {
        ::dup2(out[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0)
            ::dup2(null, 2);
        ::close(out[0]);
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0)
    {
        ::close(out[0]);
        return;
    }
    State& s = *g_State;
    // Only polls that bring nothing are counted, 100 ms each, so the child gets about 5 seconds of
    // silence in total before it is killed.
    for (int waited = 0; waited < 50;)
    {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
        {
            ++waited;
            continue;
        }
        // Gives 0 when the child has finished, which works only because the parent closed its own
        // write end above. It gives 0 for a full report too, as the size asked for is then 0.
        const ssize_t n = ::read(out[0], s.report + s.length, REPORT_BYTES - 1 - s.length);
        if (n <= 0)
            break;
        s.length += size_t(n);
    }
    ::close(out[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Prints the stack twice: first by exported symbols, which needs no outside tool, then the
// program's own frames through addr2line. The first list is still there when addr2line is not
// installed.
void PutNativeStack()
{
    void* all[MAX_FRAMES];
    const int found = ::backtrace(all, MAX_FRAMES);
    // The handler's own frames and the signal's trampoline are not the program's story: start at
    // the instruction that faulted when it is on the stack.
    int first = 0;
    // With no faulting instruction recorded, as after an abort, `first` stays 0 and the handler's
    // own frames are printed as well.
    for (int i = 0; i < found; ++i)
        if (g_State->faultPc && reinterpret_cast<uintptr_t>(all[i]) == g_State->faultPc)
            first = i;
    void** frames = all + first;
    const int n = found - first;
    Put("native stack:\n");
    // Each frame as the C library names it (the library and the nearest exported symbol).
    int symbols[2];
    // All lines are written before the first is read, which relies on the output of at most
    // MAX_FRAMES frames fitting into the pipe's buffer. Closing the write end lets the read loop
    // finish.
    if (::pipe(symbols) == 0)
    {
        ::backtrace_symbols_fd(frames, n, symbols[1]);
        ::close(symbols[1]);
        State& s = *g_State;
        for (ssize_t r; (r = ::read(symbols[0], s.report + s.length, REPORT_BYTES - 1 - s.length)) > 0;)
            s.length += size_t(r);
        ::close(symbols[0]);
    }
    // The program's own frames with function names, files and lines from its line tables.
    static char offsets[MAX_FRAMES][24];
    // Holds the four fixed arguments, one per frame and the closing null: at most 69 of the 72
    // places.
    static char* argv[MAX_FRAMES + 8];
    static char tool[] = "addr2line";
    static char flags[] = "-fCip";
    static char dashE[] = "-e";
    int argc = 0;
    argv[argc++] = tool;
    argv[argc++] = flags;
    argv[argc++] = dashE;
    char exePath[64] = "/proc/";
    {
        // The child's /proc/self is itself: name the crashing process.
        size_t at = std::strlen(exePath);
        char digits[16];
        int d = 0;
        // Process 4071 is collected as 1, 7, 0, 4 and copied back in reverse, giving
        // /proc/4071/exe.
        for (pid_t pid = ::getpid(); pid > 0 && d < 15; pid /= 10)
            digits[d++] = char('0' + pid % 10);
        while (d > 0)
            exePath[at++] = digits[--d];
        std::memcpy(exePath + at, "/exe", 5);
    }
    argv[argc++] = exePath;
    int program = 0;
    for (int i = 0; i < n; ++i)
    {
        uintptr_t pc = reinterpret_cast<uintptr_t>(frames[i]);
        // Addresses inside shared libraries are not covered by the program's line tables.
        if (pc < g_State->exeStart || pc >= g_State->exeEnd)
            continue;
        // A return address points after the call: the line of the call is one byte before.
        const bool faulted = pc == g_State->faultPc || (i == 0 && !g_State->faultPc);
        // With the program loaded at 0x555555554000, a return address of 0x555555556234 becomes
        // 0x2234 and, one byte back, 0x2233. The faulting instruction itself is not moved, or it
        // could be given the line before it.
        const uintptr_t offset = pc - g_State->exeBase - (faulted ? 0 : 1);
        char* text = offsets[program++];
        int at = 0;
        text[at++] = '0';
        text[at++] = 'x';
        char digits[20];
        int d = 0;
        uintptr_t v = offset;
        do
        {
            const int x = int(v & 15);
            digits[d++] = char(x < 10 ? '0' + x : 'a' + x - 10);
            v >>= 4;
        } while (v && d < 19);
        while (d > 0)
            text[at++] = digits[--d];
        text[at] = '\0';
        argv[argc++] = text;
    }
    argv[argc] = nullptr;
    if (program > 0)
    {
        Put("the program's frames (addr2line):\n");
        PutOutputOf(argv);
    }
}

void PutLogLines()
{
    State& s = *g_State;
    const uint64_t count = s.logCount.load(std::memory_order_acquire);
    // With 120 lines logged this starts at 70, so slots 20 to 49 come first and then 0 to 19,
    // oldest to newest.
    const uint64_t first = count > LOG_LINES ? count - LOG_LINES : 0;
    Put("last log lines:\n");
    for (uint64_t i = first; i < count; ++i)
    {
        Put("  ");
        Put(s.logs[i % LOG_LINES]);
        Put("\n");
    }
}

// crash-YYYYMMDD-HHMMSS.txt (UTC) in the data folder; the date worked out by hand, as the C
// library's conversions may lock or allocate.
void WriteFile()
{
    State& s = *g_State;
    // Without a data folder the report goes to standard error only.
    if (!s.dataFolder[0])
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int64_t secs = now.tv_sec;
    int64_t days = secs / 86400;
    int64_t rest = secs % 86400;
    // Days since 1970 to a civil date.
    days += 719468;
    // Years run from 1 March here, so a leap day falls at the end; an era is 400 years or 146097
    // days. Day 0 of 1970 arrives as 719468: era 4, doe 135080, yoe 369, doy 306 and mp 10, which
    // gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char path[1200];
    size_t at = 0;
    auto add = [&](const char* t)
    {
        while (*t && at + 1 < sizeof path)
            path[at++] = *t++;
    };
    // Writes exactly `width` digits with leading zeros, so the file names sort by time. The width
    // must stay below 12, the size of the buffer.
    auto addNumber = [&](int64_t v, int width)
    {
        char d[12];
        for (int i = width - 1; i >= 0; --i)
        {
            d[i] = char('0' + v % 10);
            v /= 10;
        }
        d[width] = '\0';
        add(d);
    };
    add(s.dataFolder);
    add("/crash-");
    addNumber(year, 4);
    addNumber(month, 2);
    addNumber(day, 2);
    add("-");
    addNumber(rest / 3600, 2);
    addNumber(rest / 60 % 60, 2);
    addNumber(rest % 60, 2);
    add(".txt");
    path[at] = '\0';
    // Two crashes within one second share a name, and the later report replaces the earlier one.
    // O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    WriteAll(fd, s.report, s.length);
    ::close(fd);
    const char note[] = "tessary: the crash report is in ";
    WriteAll(2, note, sizeof note - 1);
    WriteAll(2, path, at);
    WriteAll(2, "\n", 1);
}

// Gathers the whole text before writing, so standard error and the file receive the same bytes.
// The address is printed for the two memory signals only; other callers may pass null.
void Report(const char* what, int sig, const void* address)
{
    State& s = *g_State;
    s.length = 0;
    Put("\ntessary crashed: ");
    Put(what);
    if (sig == SIGSEGV || sig == SIGBUS)
    {
        Put(" at address ");
        PutNumber(reinterpret_cast<uintptr_t>(address), 16);
    }
    Put("\nversion: tessary " TESSARY_VERSION "\nframe: ");
    PutNumber(s.frame.load(std::memory_order_relaxed));
    Put(", seed: ");
    PutNumber(s.seed);
    Put(", input feed: ");
    if (s.feed[0])
    {
        Put(s.feed);
        Put(" (its events up to that frame were played)");
    }
    else
        Put("none");
    Put("\n");
    if (s.exception[0])
    {
        Put("exception: ");
        Put(s.exception);
        Put("\n");
    }
    PutNativeStack();
    // The script's frames last: reading the interpreter is the part that could fault again.
    if (lua::FormatScriptStack(s.scripts, sizeof s.scripts) > 0)
    {
        Put("script traceback (a script was running):\n");
        Put(s.scripts);
    }
    else
        Put("script traceback: no script was running\n");
    PutLogLines();
    WriteAll(2, s.report, s.length);
    WriteFile();
}

void OnSignal(int sig, siginfo_t* info, void* context)
{
    // Only the first crash gets a report; a later entry goes straight on to the default action.
    // The signal stays blocked while its handler runs, so the raise at the end takes effect on
    // return.
    if (!g_State->reporting.exchange(true))
    {
#if defined(__x86_64__)
        // A positive si_code means the kernel raised the signal for an instruction, so RIP is the
        // place of the fault. For a signal sent by raise or abort it would only show the sending
        // code.
        if (context && info && info->si_code > 0)
            g_State->faultPc = uintptr_t(static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#else
        (void)context;
#endif
        const int saved = errno;
        Report(SignalName(sig), sig, info ? info->si_addr : nullptr);
        errno = saved;
    }
    // The default action, once this handler returns: the status is the signal's.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Runs as an ordinary function and not inside a signal handler, so it may use strings. Rethrowing
// the current exception is how its type and message are reached.
void OnTerminate()
{
    std::string text = "an uncaught exception";
    if (std::exception_ptr current = std::current_exception())
    {
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            text = std::string("uncaught ") + typeid(e).name() + ": " + e.what();
        }
        catch (...)
        {
            text = "an uncaught exception of an unknown type";
        }
    }
    // Stored before Report runs, because Report prints it.
    std::strncpy(g_State->exception, text.c_str(), sizeof g_State->exception - 1);
    if (!g_State->reporting.exchange(true))
        Report("an uncaught exception (std::terminate)", SIGABRT, nullptr);
    ::signal(SIGABRT, SIG_DFL);
    // With the default action restored, this ends the process by SIGABRT without passing through
    // OnSignal.
    std::abort();
}

// Records the load address and the span from the lowest to the highest loaded byte, the end being
// exclusive. Returning 1 stops the walk before any library is visited.
int FindProgram(dl_phdr_info* info, size_t, void*)
{
    // The first object is the program itself.
    g_State->exeBase = info->dlpi_addr;
    uintptr_t start = UINTPTR_MAX, end = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
        {
            const uintptr_t a = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
            start = std::min(start, a);
            end = std::max(end, uintptr_t(a + info->dlpi_phdr[i].p_memsz));
        }
    g_State->exeStart = start;
    g_State->exeEnd = end;
    return 1;
}

} // namespace

// A later call only replaces the folder, feed and seed; the hooks are set up once. The State has
// to exist first, since the sink and FindProgram write into it.
void CrashReport::Install(const std::string& dataFolder, uint32_t seed, const std::string& feed)
{
    if (!g_State)
    {
        g_State = new State();
        engine::Log::AddSink(std::make_shared<RingSink>());
        ::dl_iterate_phdr(FindProgram, nullptr);
        // The first backtrace loads the unwinder; later ones, in the handler, then load nothing.
        void* warm[2];
        ::backtrace(warm, 2);
        // A stack overflow leaves no room on the normal stack, so the handler gets one of its own.
        // It applies to the thread that calls Install.
        stack_t alt{};
        alt.ss_sp = g_AltStack;
        alt.ss_size = sizeof g_AltStack;
        ::sigaltstack(&alt, nullptr);
        struct sigaction action
        {
        };
        action.sa_sigaction = OnSignal;
        // SA_SIGINFO hands over the address and registers that OnSignal reads; SA_ONSTACK selects
        // the stack set above.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL})
            ::sigaction(sig, &action, nullptr);
        std::set_terminate(OnTerminate);
    }
    // At most 1023 bytes are copied into a zeroed buffer, so the last byte stays the NUL. strncpy
    // also clears the remainder, so a shorter second value leaves nothing of the first.
    std::strncpy(g_State->dataFolder, dataFolder.c_str(), sizeof g_State->dataFolder - 1);
    std::strncpy(g_State->feed, feed.c_str(), sizeof g_State->feed - 1);
    g_State->seed = seed;
}

// Does nothing before Install. Relaxed order is enough, as the number stands alone.
void CrashReport::SetFrame(uint64_t frame)
{
    if (g_State)
        g_State->frame.store(frame, std::memory_order_relaxed);
}

std::string CrashReport::TestKind()
{
    const char* kind = std::getenv("TESSARY_CRASH_TEST");
    return kind ? kind : "";
}

// The segv case should show up in the report as address 0x8, with the stack starting at the write.
// The raised SIGFPE has no faulting instruction recorded. A kind not named here returns without
// crashing.
void CrashReport::CrashForTest(const std::string& kind)
{
    // Faults the undefined-behaviour checks of the sanitizer build do not catch first: a write to
    // an address nothing maps, and the signal a division by zero would raise.
    if (kind == "segv")
    {
        volatile uintptr_t address = 8;
        *reinterpret_cast<volatile int*>(address) = 1;
    }
    else if (kind == "fpe")
        ::raise(SIGFPE);
    else if (kind == "abort")
        std::abort();
    else if (kind == "exception")
        throw std::runtime_error("the crash test's exception");
}

} // namespace Tessary
