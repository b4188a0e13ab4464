// What the player does this frame: named axes, keys, pointer buttons with down/held/up, the
// pointer position in pixels (origin bottom-left), the wheel and touches. Everyone reads it; the
// input system writes it at the start of each frame (from a device or a scripted feed).
#pragma once

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine
{

struct Touch
{
    int fingerId = 0;
    Vector2 position{0.0f};
    // Motion since the last frame, in pixels.
    Vector2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
    // Made by a desktop window from its primary button.
    bool fromPointer = false;
};

class Input
{
public:
    static constexpr int BUTTON_COUNT = 3; // 0 primary, 1 secondary, 2 middle
    // Pointer motion axes ("Mouse X", "Mouse Y") per pixel moved in the frame.
    static constexpr float POINTER_AXIS_SCALE = 0.1f;

    // "Horizontal" and "Vertical" from the arrow and WASD keys (-1, 0 or 1), "Mouse X" and "Mouse Y"
    // from the pointer's motion in this frame; a value set for the axis (a scripted feed) wins.
    // Unknown names read 0.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name) { return GetAxis(name); }

    // Keys by name ("space", "a", "left", "escape", ...), case-insensitive.
    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    static bool AnyKey();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 MousePosition();
    static void GetMousePosition(float& x, float& y);
    // Wheel motion in this frame (y: away from the user is positive).
    static Vector2 ScrollDelta();
    static void GetScrollDelta(float& x, float& y);

    static int TouchCount();
    // The i-th touch of this frame; a default touch when out of range.
    static Touch GetTouch(int index);
    // For scripts: false when out of range; phase as the TouchPhase number.
    static bool GetTouch(int index, int& fingerId, float& x, float& y, int& phase);

    // ---- game pads: the window's game controllers, or a scripted feed's ----
    // Sticks read 0 within this much of their centre.
    static constexpr float PAD_DEAD_ZONE = 0.15f;
    // Buttons by name, on any connected pad: "a", "b", "x", "y", "back", "guide", "start",
    // "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft",
    // "dpright" (any case). Axes are read with GetAxis: "Pad Left X", "Pad Left Y" (up positive),
    // "Pad Right X", "Pad Right Y", "Pad Left Trigger", "Pad Right Trigger" (0..1), from the first
    // pad connected; "Horizontal" and "Vertical" take the left stick and the pad's arrows too.
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static int PadCount();
    // The name of the i-th connected pad (in the order they came); empty when out of range.
    static std::string GetPadName(int index);
    // Whether a pad was connected or disconnected in this frame (FrameEvents says which).
    static bool PadsChanged();
    static bool IsPadButton(std::string_view name);
    // The axis names of the pad events ("leftx", "lefty", "rightx", "righty", "lefttrigger",
    // "righttrigger").
    static bool IsPadAxis(std::string_view name);

    // Text typed in this frame (UTF-8, as the input method composed it), and the text the input
    // method is composing now with the caret's place in it (in characters).
    static const std::string& TypedText();
    static const std::string& CompositionText();
    static int CompositionCaret();

    // Everything applied since this frame began, in the order it happened: several presses and
    // releases within one frame are all here, where the polled state shows only where they ended.
    static const std::vector<InputEvent>& FrameEvents();

    // ---- state changes; the input system applies them at the start of a frame ----
    // Applies one event: the state changes below, and the event joins FrameEvents().
    static void Apply(const InputEvent& event);
    // Starts a new frame: clears what happened in the last one (down/up, wheel, ended touches).
    static void BeginFrame();
    static void MovePointer(const Vector2& position);
    static void PressButton(int button);
    static void ReleaseButton(int button);
    static void PressKey(std::string_view key);
    static void ReleaseKey(std::string_view key);
    static void Scroll(const Vector2& delta);
    // Sets an axis to a value until it is set again or cleared.
    static void SetAxis(std::string_view name, float value);
    static void ClearAxis(std::string_view name);
    static void SetTouch(int fingerId, TouchPhase phase, const Vector2& position, bool fromPointer = false);
    static void TypeText(std::string_view text);
    static void ConnectPad(int id, std::string_view name);
    // Its held buttons read up in this frame.
    static void DisconnectPad(int id);
    static void SetPadButton(int id, std::string_view button, bool down);
    // Sticks -1..1 (y up positive), triggers 0..1.
    static void SetPadAxis(int id, std::string_view axis, float value);
    static void SetComposition(std::string_view text, int caret);
    // Back to no input at all (tests, restarts).
    static void Reset();
};

} // namespace engine
