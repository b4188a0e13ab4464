// The engine log: three levels, fixed texts followed by a name or number, and pluggable sinks
// (console, file, and a capture that tests read back).
#pragma once

#include <fmt/format.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

enum class LogLevel
{
    Info = 0,
    Warning = 1,
    Error = 2,
    Off = 3,
};

const char* LogLevelName(LogLevel level);
// "info", "warning", "error", "off"; returns false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);

class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Writes "[info] text" lines to standard error (warnings and errors) or standard output.
class ConsoleLogSink : public LogSink
{
public:
    void Write(LogLevel level, std::string_view message) override;
};

// Appends lines to a file; the file is opened once and flushed after each line.
class FileLogSink : public LogSink
{
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    void Write(LogLevel level, std::string_view message) override;
    bool IsOpen() const { return m_File != nullptr; }

private:
    std::FILE* m_File = nullptr;
};

struct LogEntry
{
    LogLevel level;
    std::string message;
};

// Keeps every message for tests. Attach with Log::AddSink and read Entries().
class CaptureLogSink : public LogSink
{
public:
    void Write(LogLevel level, std::string_view message) override;
    std::vector<LogEntry> Entries() const;
    // True when some message at `level` contains `text`.
    bool Contains(LogLevel level, std::string_view text) const;
    bool ContainsText(std::string_view text) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex m_Mutex;
    std::vector<LogEntry> m_Entries;
};

class Log
{
public:
    static void Write(LogLevel level, std::string_view message);

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    template <typename... Args> static void Info(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Warning(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args> static void Error(fmt::format_string<Args...> format, Args&&... args)
    {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }

    // Messages below this level are dropped before they reach any sink.
    static void SetLevel(LogLevel level);
    static LogLevel Level();

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    // The console sink is attached at start; a test or a quiet run may remove it.
    static void SetConsoleEnabled(bool enabled);
};

// Attaches a capture sink for the life of the object (tests).
class ScopedLogCapture
{
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    CaptureLogSink& operator*() { return *m_Sink; }
    CaptureLogSink* operator->() { return m_Sink.get(); }

private:
    std::shared_ptr<CaptureLogSink> m_Sink;
};

} // namespace engine
