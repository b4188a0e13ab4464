/*
 * Pushed events and queued changes wait in two lists until BeginFrame, which starts the frame's
 * input state, plays the feed, applies the events and then runs the changes.
 */
#include "engine/input/InputSystem.h"

#include "engine/scene/World.h"

namespace engine
{

InputSystem::InputSystem(World& world) : m_World(world) {}

// The state is process-wide; a world that goes leaves no held buttons behind for the next one.
InputSystem::~InputSystem()
{
    Input::Reset();
}

void InputSystem::BeginFrame()
{
    Input::BeginFrame();
    m_Feed.ApplyFrame(static_cast<int64_t>(m_World.FrameCount()));
    auto pushed = std::move(m_Pushed);
    m_Pushed.clear();
    for (const InputEvent& e : pushed)
        Input::Apply(e);
    if (m_Pushed.capacity() < pushed.capacity())
    {
        pushed.clear();
        m_Pushed = std::move(pushed);
    }
    // Taken into a local list first, so a change that queues another doesn't disturb this loop,
    // and the new one waits for the next frame.
    auto queued = std::move(m_Queued);
    m_Queued.clear();
    for (auto& change : queued)
        change();
}

bool InputSystem::LoadFeed(const std::string& path, std::string& error)
{
    return m_Feed.LoadFile(path, error);
}

bool InputSystem::LoadFeedText(std::string_view text, std::string& error)
{
    return m_Feed.LoadText(text, error);
}

void InputSystem::Push(InputEvent event)
{
    m_Pushed.push_back(std::move(event));
}

void InputSystem::Queue(std::function<void()> change)
{
    // An empty function is dropped here, as calling it in BeginFrame would throw
    // std::bad_function_call.
    if (change)
        m_Queued.push_back(std::move(change));
}

} // namespace engine
