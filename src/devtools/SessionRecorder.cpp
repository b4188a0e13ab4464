/*
 * Turns the input events of each frame into text lines and appends them to a file. Open starts the
 * file with comment lines, Frame writes a "frame N" line followed by one FeedLine per event, and
 * Close adds an end note and reports whether the writing worked. A failed write is only remembered
 * while frames pass; the caller hears of it from Close.
 */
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
    // A "#" also forces quotes, since it starts a comment line in the file. An axis "Mouse X" at
    // 0.5 thus becomes: axis "Mouse X" 0.5.
    return name.find_first_of(" \t#") == std::string::npos ? name : "\"" + name + "\"";
}

} // namespace

SessionRecorder::~SessionRecorder()
{
    // Reached with an open file only when Close was not called; the file then has no end note, and
    // write errors go unreported.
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
    // Puts the header on disk at once, before the first frame with events.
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
        // A feed word cannot hold a double quote or a line break; such text is left out.
        if (e.name.empty() || e.name.find_first_of("\"\n\r") != std::string::npos)
            return {};
        return "text \"" + e.name + "\"";
    case engine::InputEventType::Composition:
        // Unlike typed text, an empty composition is still written, as compose "" and its number.
        if (e.name.find_first_of("\"\n\r") != std::string::npos)
            return {};
        return fmt::format("compose \"{}\" {}", e.name, static_cast<int>(e.value));
    case engine::InputEventType::PadConnected:
        // Only the unwritable name is dropped. The connect line itself stays, so later lines with
        // this pad's code still follow a connect.
        if (e.name.find_first_of("\"\n\r") != std::string::npos)
            return fmt::format("pad connect {}", e.code);
        return fmt::format("pad connect {} \"{}\"", e.code, e.name);
    case engine::InputEventType::PadDisconnected:
        return fmt::format("pad disconnect {}", e.code);
    case engine::InputEventType::PadButtonDown:
        return fmt::format("pad button {} {} down", e.code, e.name);
    case engine::InputEventType::PadButtonUp:
        return fmt::format("pad button {} {} up", e.code, e.name);
    case engine::InputEventType::PadAxis:
        return fmt::format("pad axis {} {} {}", e.code, e.name, e.value);
    }
    return {};
}

void SessionRecorder::Frame(int64_t frame, const std::vector<engine::InputEvent>& events)
{
    // Frames without events leave no line, so frame numbers in the file may jump.
    if (!m_File || events.empty())
        return;
    std::string lines = fmt::format("frame {}\n", frame);
    for (const engine::InputEvent& e : events)
    {
        const std::string line = FeedLine(e);
        if (line.empty())
        {
            // One warning per recorder; later events that cannot be written are skipped silently.
            if (!m_WarnedText)
                engine::Log::Warning(
                    "record: typed text with a double quote or a line break cannot be written to an input "
                    "feed; the replay goes without it");
            m_WarnedText = true;
            continue;
        }
        lines += line + "\n";
    }
    // The frame goes out in one piece and is flushed, so a session that ends abruptly keeps its
    // earlier frames. The flag is never cleared, so one bad frame makes Close fail.
    if (std::fputs(lines.c_str(), m_File) < 0 || std::fflush(m_File) != 0)
        m_Failed = true;
}

bool SessionRecorder::Close(int64_t frames, std::string& error)
{
    // Nothing open counts as success, which also makes a second Close harmless.
    if (!m_File)
        return true;
    std::fprintf(m_File, "# end of the session after frame %lld\n", static_cast<long long>(frames));
    // fclose can still fail on buffered data, so its result counts too. The pointer is cleared
    // either way, because the stream is gone even after a failure and the destructor must not
    // close it again.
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
