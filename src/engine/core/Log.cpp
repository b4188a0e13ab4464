/*
 * Filters messages by a global level and passes the rest to the console sink and then to the added
 * sinks in the order they were attached. The level is an atomic tested before the lock, so dropped
 * messages take no mutex. One mutex guards the sink list and is held while sinks write, so a
 * sink's Write must not log an enabled message or attach and detach sinks itself. Capture sinks
 * have a mutex of their own, which lets a test read them while other threads log.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace engine
{
namespace
{

struct LogState
{
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    std::shared_ptr<LogSink> console = std::make_shared<ConsoleLogSink>();
    bool consoleEnabled = true;
};

LogState& State()
{
    // Built on first use, so logging from another file's static initialiser finds a complete
    // state.
    static LogState state;
    return state;
}

std::atomic<int> g_Level{static_cast<int>(LogLevel::Info)};

} // namespace

const char* LogLevelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Off:
        return "off";
    }
    return "?";
}

bool ParseLogLevel(std::string_view text, LogLevel& out)
{
    // Comparing against LogLevelName keeps the accepted texts and the printed ones the same. The
    // match is case-sensitive, and `out` is left untouched on failure.
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off})
    {
        if (text == LogLevelName(level))
        {
            out = level;
            return true;
        }
    }
    return false;
}

void ConsoleLogSink::Write(LogLevel level, std::string_view message)
{
    std::FILE* stream = level == LogLevel::Info ? stdout : stderr;
    // The precision carries the length because a string_view need not end in a null character.
    std::fprintf(stream, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
    std::fflush(stream);
}

// Append mode keeps earlier content. If the open fails, m_File stays null and Write drops its
// messages.
FileLogSink::FileLogSink(const std::string& path) : m_File(std::fopen(path.c_str(), "a")) {}

FileLogSink::~FileLogSink()
{
    if (m_File)
        std::fclose(m_File);
}

void FileLogSink::Write(LogLevel level, std::string_view message)
{
    if (!m_File)
        return;
    std::fprintf(m_File, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(message.size()),
                 message.data());
    std::fflush(m_File);
}

void CaptureLogSink::Write(LogLevel level, std::string_view message)
{
    std::lock_guard lock(m_Mutex);
    m_Entries.push_back({level, std::string(message)});
}

std::vector<LogEntry> CaptureLogSink::Entries() const
{
    std::lock_guard lock(m_Mutex);
    // The copy is made before the lock is released, so the caller gets a stable list.
    return m_Entries;
}

bool CaptureLogSink::Contains(LogLevel level, std::string_view text) const
{
    std::lock_guard lock(m_Mutex);
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const LogEntry& e)
                       { return e.level == level && e.message.find(text) != std::string::npos; });
}

bool CaptureLogSink::ContainsText(std::string_view text) const
{
    std::lock_guard lock(m_Mutex);
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

size_t CaptureLogSink::Count(LogLevel level) const
{
    std::lock_guard lock(m_Mutex);
    return static_cast<size_t>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                             [&](const LogEntry& e) { return e.level == level; }));
}

void CaptureLogSink::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_Entries.clear();
}

void Log::Write(LogLevel level, std::string_view message)
{
    // With the level at Warning (1), Info (0) is dropped and Error (2) passes. Relaxed order is
    // enough because no other data is published through the level.
    if (static_cast<int>(level) < g_Level.load(std::memory_order_relaxed))
        return;
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.consoleEnabled)
        state.console->Write(level, message);
    for (auto& sink : state.sinks)
        sink->Write(level, message);
}

void Log::SetLevel(LogLevel level)
{
    g_Level.store(static_cast<int>(level));
}

LogLevel Log::Level()
{
    return static_cast<LogLevel>(g_Level.load());
}

void Log::AddSink(std::shared_ptr<LogSink> sink)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Removes each occurrence, so a sink added twice goes completely. Taking the lock means no
    // Log::Write is still using the sink once this returns.
    state.sinks.erase(std::remove(state.sinks.begin(), state.sinks.end(), sink), state.sinks.end());
}

void Log::SetConsoleEnabled(bool enabled)
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.consoleEnabled = enabled;
}

ScopedLogCapture::ScopedLogCapture() : m_Sink(std::make_shared<CaptureLogSink>())
{
    Log::AddSink(m_Sink);
}

ScopedLogCapture::~ScopedLogCapture()
{
    Log::RemoveSink(m_Sink);
}

} // namespace engine
