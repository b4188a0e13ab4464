// A scripted input feed for headless runs: per frame, pointer moves, presses and releases at pixel
// positions, wheel deltas, keys, axis values and touches, read from a text file (docs/input-feed.md).
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class InputFeed
{
public:
    // Files larger than this are refused; a feed is a hand-written or recorded script.
    static constexpr size_t MAX_FILE_BYTES = 16u << 20;

    // Replaces the feed with the file's. On failure `error` says which line and why, and the
    // feed is left as it was.
    bool LoadFile(const std::string& path, std::string& error);
    bool LoadText(std::string_view text, std::string& error);

    // Applies the events given for `frame` (frames count from 1), in file order.
    void ApplyFrame(int64_t frame);
    bool Empty() const { return m_Events.empty(); }
    // The last frame that has events.
    int64_t LastFrame() const { return m_Events.empty() ? 0 : m_Events.back().frame; }

private:
    enum class Kind : uint8_t
    {
        Move,
        Press,
        Release,
        Wheel,
        KeyDown,
        KeyUp,
        Axis,
        ClearAxis,
        Touch,
        Text,
        Compose,
        PadConnect,
        PadDisconnect,
        PadButtonDown,
        PadButtonUp,
        PadAxis
    };
    struct Event
    {
        int64_t frame = 0;
        Kind kind = Kind::Move;
        int button = 0; // button, or finger id
        bool hasPosition = false;
        Vector2 position{0.0f};
        float value = 0.0f;
        TouchPhase phase = TouchPhase::Began;
        bool fromPointer = false; // a touch made from the primary button
        std::string name;         // key or axis
    };

    std::vector<Event> m_Events; // by frame, then file order
    size_t m_Next = 0;
};

} // namespace engine
