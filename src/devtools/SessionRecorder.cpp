#include "devtools/SessionRecorder.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>

namespace Tessary
{
namespace
{

const char* PhaseName(engine::TouchPhase phase)
{
    switch (phase)
    {
    case engine::TouchPhase::Began:
        return "began";
    case engine::TouchPhase::Moved:
        return "moved";
    case engine::TouchPhase::Stationary:
        return "stationary";
    case engine::TouchPhase::Ended:
        return "ended";
    case engine::TouchPhase::Canceled:
        return "canceled";
    }
    return "began";
}

// A key or axis name as one feed word: quoted when it holds a blank ("Mouse X").
std::string Word(const std::string& name)
{
    return name.find_first_of(" \t#") == std::string::npos ? name : "\"" + name + "\"";
}

} // namespace

SessionRecorder::~SessionRecorder()
{
    if (m_File)
        std::fclose(m_File);
}

bool SessionRecorder::Open(const std::string& path, const std::vector<std::string>& header,
                           std::string& error)
{
    m_Path = path;
    m_File = std::fopen(path.c_str(), "w");
    if (!m_File)
    {
        error = "--record: cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    for (const std::string& line : header)
        std::fprintf(m_File, "# %s\n", line.c_str());
    std::fflush(m_File);
    return true;
}

std::string SessionRecorder::FeedLine(const engine::InputEvent& e)
{
    // Shortest texts that read back as the same floats, so a replay moves to the very same pixel.
    switch (e.type)
    {
    case engine::InputEventType::PointerMove:
        return fmt::format("move {} {}", e.position.x, e.position.y);
    case engine::InputEventType::ButtonDown:
        return fmt::format("press {} {} {}", e.code, e.position.x, e.position.y);
    case engine::InputEventType::ButtonUp:
        return fmt::format("release {} {} {}", e.code, e.position.x, e.position.y);
    case engine::InputEventType::Wheel:
        return fmt::format("wheel {} {}", e.position.x, e.position.y);
    case engine::InputEventType::KeyDown:
        return "key " + Word(e.name) + " down";
    case engine::InputEventType::KeyUp:
        return "key " + Word(e.name) + " up";
    case engine::InputEventType::Axis:
        return fmt::format("axis {} {}", Word(e.name), e.value);
    case engine::InputEventType::ClearAxis:
        return "axis " + Word(e.name) + " off";
    case engine::InputEventType::Touch:
        return fmt::format("touch {} {} {} {}{}", e.code, PhaseName(e.phase), e.position.x, e.position.y,
                           e.fromPointer ? " pointer" : "");
    case engine::InputEventType::Text:
    case engine::InputEventType::Composition:
        return {};
    }
    return {};
}

void SessionRecorder::Frame(int64_t frame, const std::vector<engine::InputEvent>& events)
{
    if (!m_File || events.empty())
        return;
    std::string lines = fmt::format("frame {}\n", frame);
    for (const engine::InputEvent& e : events)
    {
        const std::string line = FeedLine(e);
        if (line.empty())
        {
            if (!m_WarnedText)
                engine::Log::Warning(
                    "record: typed text is not part of an input feed; the replay goes without it");
            m_WarnedText = true;
            continue;
        }
        lines += line + "\n";
    }
    if (std::fputs(lines.c_str(), m_File) < 0 || std::fflush(m_File) != 0)
        m_Failed = true;
}

bool SessionRecorder::Close(int64_t frames, std::string& error)
{
    if (!m_File)
        return true;
    std::fprintf(m_File, "# end of the session after frame %lld\n", static_cast<long long>(frames));
    const bool closed = std::fclose(m_File) == 0;
    m_File = nullptr;
    if (m_Failed || !closed)
    {
        error = "--record: " + m_Path + " could not be written whole";
        return false;
    }
    return true;
}

} // namespace Tessary
