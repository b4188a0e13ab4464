// Texts sent to a method of a scene object named by the sender, for senders outside the scene (the
// native SDK layer answering through the Java interface). The sender may be on any thread; the text
// is delivered on the main thread in the next frame.
#pragma once

#include <string>
#include <string_view>

namespace engine
{

class SceneMessage
{
public:
    // Any thread: queued for the main thread's next frame.
    static void Post(std::string objectName, std::string method, std::string text);
    // Main thread: calls `method(text)` on the first component of the scene object named
    // `objectName` whose class (or a base) registers a method of that name taking one text. With
    // no such object or method the text is dropped with a warning; false then.
    static bool Deliver(std::string_view objectName, std::string_view method, const std::string& text);
};

} // namespace engine
