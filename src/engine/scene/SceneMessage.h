// Texts sent to a method of a scene object named by the sender, for senders outside the scene (the
// native SDK layer answering through the Java interface). The sender may be on any thread; the text
// is delivered on the main thread in the next frame, at most MAX_PER_FRAME texts a frame; at most
// MAX_QUEUED texts (and MAX_QUEUED_BYTES) wait, the oldest dropped past that with one counted
// warning.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine
{

class SceneMessage
{
public:
    static constexpr size_t MAX_QUEUED = 10000;
    static constexpr size_t MAX_QUEUED_BYTES = size_t(256) << 20;
    static constexpr size_t MAX_PER_FRAME = 1000;

    // Any thread: queued for the main thread's next frame. Never throws (a text it cannot keep is
    // dropped and counted).
    static void Post(std::string objectName, std::string method, std::string text);
    // Main thread, once a frame: delivers the oldest queued texts, at most MAX_PER_FRAME; answers
    // how many.
    static size_t DeliverQueued();
    static size_t QueuedCount();
    // Drops what waits (shutdown, tests).
    static void ClearQueue();
    // Main thread: calls `method(text)` on the first component of the scene object named
    // `objectName` whose class (or a base) registers a method of that name taking one text and
    // returning nothing. With no such object or method the text is dropped with a warning (the same
    // warning folded for a few seconds when it repeats); false then.
    static bool Deliver(std::string_view objectName, std::string_view method, const std::string& text);
};

} // namespace engine
