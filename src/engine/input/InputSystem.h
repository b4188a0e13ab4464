// Drives Input once per frame, first thing in the frame: starts the frame's state, then plays the
// scripted feed's events for that frame and any events queued from code.
#pragma once

#include "engine/input/InputFeed.h"
#include "engine/scene/WorldSystem.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class World;

class InputSystem : public WorldSystem
{
public:
    explicit InputSystem(World& world);
    ~InputSystem() override;

    int Order() const override { return -1000; }
    void BeginFrame() override;

    // `tessary run --input FILE`: plays the file from the next frame on. False with a reason on a
    // bad file (nothing is played then).
    bool LoadFeed(const std::string& path, std::string& error);
    bool LoadFeedText(std::string_view text, std::string& error);
    InputFeed& Feed() { return m_Feed; }

    // A device's event (the window's mouse, keys, wheel, text): applied, in the order pushed, at
    // the start of the next frame, after the feed's events for that frame. Input::FrameEvents()
    // then lists everything the frame was given.
    void Push(InputEvent event);
    // Runs `change` at the start of the next frame, after the pushed events (what is not input,
    // such as a new screen size, but must land between frames).
    void Queue(std::function<void()> change);

private:
    World& m_World;
    InputFeed m_Feed;
    std::vector<InputEvent> m_Pushed;
    std::vector<std::function<void()>> m_Queued;
};

} // namespace engine
