// `tessary run --window --record FILE`: what the game was given each frame (Input::FrameEvents,
// so the window's queue as the game applied it), written as an input feed on the engine's frame
// clock, so that a headless `--input FILE` run with the same seed replays the same game. Lines go to
// the file as the frames pass, so a session cut short keeps what came before.
#pragma once

#include "engine/input/InputEvent.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Tessary
{

class SessionRecorder
{
public:
    SessionRecorder() = default;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;
    ~SessionRecorder();

    // Starts the file with `header` as comment lines. False with the reason.
    bool Open(const std::string& path, const std::vector<std::string>& header, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    // The events frame `frame` was given.
    void Frame(int64_t frame, const std::vector<engine::InputEvent>& events);
    // Ends the file after `frames` frames. False when it could not be written whole.
    bool Close(int64_t frames, std::string& error);

    // The feed line of one event; empty for what a feed cannot say.
    static std::string FeedLine(const engine::InputEvent& event);

private:
    std::FILE* m_File = nullptr;
    std::string m_Path;
    bool m_Failed = false;
    bool m_WarnedText = false;
};

} // namespace Tessary
