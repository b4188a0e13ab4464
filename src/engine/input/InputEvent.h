// One thing the player did, as a device or a scripted feed reports it: the unit of the input
// queue. The window pushes these into the input system, which applies them in order at the start
// of the next frame; the frame's applied events stay readable until the frame after, so the UI
// sees a press and a release that fell into one frame as two events, and a recorder sees exactly
// what the game was given.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>

namespace engine
{

enum class TouchPhase : int
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4
};

enum class InputEventType : uint8_t
{
    PointerMove, // position
    ButtonDown,  // code: button 0..2, position: the pointer's
    ButtonUp,
    Wheel,   // position: the wheel's motion (y > 0: away from the user)
    KeyDown, // name: the key, lower case
    KeyUp,
    Axis,            // name, value
    ClearAxis,       // name
    Touch,           // code: finger id, phase, position
    Text,            // name: UTF-8 text typed (after the input method has composed it)
    Composition,     // name: the input method's text still being composed, value: the caret in it
    PadConnected,    // code: the pad's id, name: what the pad calls itself
    PadDisconnected, // code
    PadButtonDown,   // code, name: the button ("a", "b", "x", "y", "start", "dpup", ...)
    PadButtonUp,
    PadAxis, // code, name: the axis ("leftx", "lefty", "rightx", "righty", "lefttrigger", ...), value
};

struct InputEvent
{
    InputEventType type = InputEventType::PointerMove;
    int code = 0;
    Vector2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;
    float value = 0.0f;
    // A touch a desktop window makes from its primary button; the button's own events carry the
    // press, so the UI passes these over.
    bool fromPointer = false;
    std::string name;
};

} // namespace engine
