/*
 * Keeps one shared set of input state, changed through setters and read through queries that game
 * code and scripts call. Each frame starts with BeginFrame, which drops what lasts a single frame;
 * the setters, called directly or through Apply, then update the state and append an event to the
 * frame's list. What is held persists across frames, while presses, releases, scroll and typed
 * text last until the next BeginFrame. Apply maps an event back to the setter that records it, so
 * a copied event list can be played again. No lock guards the state, so calls must not overlap
 * across threads.
 */
#include "engine/input/Input.h"

#include "engine/reflect/Registry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace engine
{

namespace
{
// A connected pad. Pads stay in order of connection, which matters because PadAxis reads the first
// one alone.
struct Pad
{
    // Chosen by the caller and unique in the list, since ConnectPad ignores an id that is already
    // there.
    int id = 0;
    std::string name;
    // Lower-case names, as SetPadButton stores them; queries must lower their argument to match.
    std::unordered_set<std::string> held;
    // Last clamped value by lower-case axis name; an axis without an entry reads as 0.
    std::unordered_map<std::string, float> axes;
};

// Serves IsPadButton alone. SetPadButton does not check against it, so a button with another name
// can still be held and queried.
constexpr const char* PAD_BUTTONS[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "leftstick",
                                       "rightstick",
                                       "leftshoulder",
                                       "rightshoulder",
                                       "dpup",
                                       "dpdown",
                                       "dpleft",
                                       "dpright"};
// Pairs the name a pad's axis is stored under with the name GetAxis answers to.
struct PadAxisName
{
    const char* event;
    const char* axis;
};
constexpr PadAxisName PAD_AXES[] = {{"leftx", "Pad Left X"},
                                    {"lefty", "Pad Left Y"},
                                    {"rightx", "Pad Right X"},
                                    {"righty", "Pad Right Y"},
                                    {"lefttrigger", "Pad Left Trigger"},
                                    {"righttrigger", "Pad Right Trigger"}};

// Everything mutable sits in this one struct, so that Reset can restore it all with a single
// assignment; a new field needs a default value here and, if it lasts one frame, a line in
// BeginFrame.
struct State
{
    // Held lasts until release, down and up until the next BeginFrame. A press and release within
    // one frame leave down and up both true and held false.
    bool held[Input::BUTTON_COUNT] = {};
    bool down[Input::BUTTON_COUNT] = {};
    bool up[Input::BUTTON_COUNT] = {};
    Vector2 pointer{0.0f};
    Vector2 pointerAtFrameStart{0.0f};
    Vector2 scroll{0.0f};
    std::unordered_set<std::string> keysHeld, keysDown, keysUp;
    // Values set by name through SetAxis; they override the built-in axes until cleared.
    std::unordered_map<std::string, float> axes;
    std::vector<Touch> touches;
    std::vector<InputEvent> events;
    std::vector<Pad> pads;
    std::unordered_set<std::string> padDown, padUp;
    bool padsChanged = false;
    // BeginFrame empties typed but leaves composition, which lasts until it is replaced, text is
    // typed or Reset runs.
    std::string typed, composition;
    int compositionCaret = 0;
};

// A function-local static is built on first use, so a call during another file's static
// initialization still finds it ready.
State& S()
{
    static State state;
    return state;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view text)
{
    std::string s(text);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Leaves value, phase and fromPointer at their defaults; setters whose event carries one of these
// build the event themselves.
void Record(InputEventType type, int code = 0, Vector2 position = Vector2(0.0f), std::string name = {})
{
    InputEvent e;
    e.type = type;
    e.code = code;
    e.position = position;
    e.name = std::move(name);
    S().events.push_back(std::move(e));
}

// Two names for one direction. The result is a bool, so holding both "d" and "right" counts as 1,
// not 2.
bool Held(const char* a, const char* b)
{
    return S().keysHeld.count(a) || S().keysHeld.count(b);
}

// The first pad's axis, with the dead zone on the sticks.
float PadAxis(const char* axis)
{
    const State& s = S();
    if (s.pads.empty())
        return 0.0f;
    auto it = s.pads.front().axes.find(axis);
    if (it == s.pads.front().axes.end())
        return 0.0f;
    const float v = it->second;
    // Triggers skip the dead zone, so a light pull still registers.
    const bool trigger = std::string_view(axis).ends_with("trigger");
    // Values outside the zone are not rescaled: output steps from 0 straight to the zone's edge
    // instead of growing from 0.
    return !trigger && std::fabs(v) < Input::PAD_DEAD_ZONE ? 0.0f : v;
}

// Looks at all pads, unlike PadAxis, and gives 1 or 0 so that GetAxis can add it to the sticks.
float PadButtonHeld(const char* button)
{
    for (const Pad& p : S().pads)
        if (p.held.count(button))
            return 1.0f;
    return 0.0f;
}
} // namespace

float Input::GetAxis(std::string_view name)
{
    const State& s = S();
    // A value set by name wins over keys, pads and pointer, even for the built-in names. The match
    // is case-sensitive, and the empty test avoids building a string when no override exists.
    if (!s.axes.empty())
        if (auto it = s.axes.find(std::string(name)); it != s.axes.end())
            return it->second;
    // Sources add up before the clamp: "d" held with the stick at 0.5 makes 1.5, which becomes 1,
    // while "d" and "a" together cancel to 0.
    if (name == "Horizontal")
        return std::clamp(float(Held("d", "right")) - float(Held("a", "left")) + PadAxis("leftx") +
                              PadButtonHeld("dpright") - PadButtonHeld("dpleft"),
                          -1.0f, 1.0f);
    if (name == "Vertical")
        return std::clamp(float(Held("w", "up")) - float(Held("s", "down")) + PadAxis("lefty") +
                              PadButtonHeld("dpup") - PadButtonHeld("dpdown"),
                          -1.0f, 1.0f);
    for (const PadAxisName& a : PAD_AXES)
        if (name == a.axis)
            return PadAxis(a.event);
    // Movement since BeginFrame took its snapshot, so the value grows as further moves arrive
    // within the frame.
    if (name == "Mouse X")
        return (s.pointer.x - s.pointerAtFrameStart.x) * POINTER_AXIS_SCALE;
    if (name == "Mouse Y")
        return (s.pointer.y - s.pointerAtFrameStart.y) * POINTER_AXIS_SCALE;
    if (name == "Mouse ScrollWheel")
        return s.scroll.y * POINTER_AXIS_SCALE;
    return 0.0f;
}

bool Input::GetKey(std::string_view key)
{
    return S().keysHeld.count(Lower(key)) != 0;
}
bool Input::GetKeyDown(std::string_view key)
{
    return S().keysDown.count(Lower(key)) != 0;
}
bool Input::GetKeyUp(std::string_view key)
{
    return S().keysUp.count(Lower(key)) != 0;
}
// Counts keys and mouse buttons, not pads or touches. A key pressed and released within the same
// frame no longer counts.
bool Input::AnyKey()
{
    const State& s = S();
    return !s.keysHeld.empty() || std::any_of(std::begin(s.held), std::end(s.held), [](bool b) { return b; });
}

// Guards the fixed-size button arrays, since scripts can pass an arbitrary number as the button.
static bool ValidButton(int b)
{
    return b >= 0 && b < Input::BUTTON_COUNT;
}

bool Input::GetMouseButton(int button)
{
    return ValidButton(button) && S().held[button];
}
bool Input::GetMouseButtonDown(int button)
{
    return ValidButton(button) && S().down[button];
}
bool Input::GetMouseButtonUp(int button)
{
    return ValidButton(button) && S().up[button];
}
Vector2 Input::MousePosition()
{
    return S().pointer;
}
void Input::GetMousePosition(float& x, float& y)
{
    x = S().pointer.x;
    y = S().pointer.y;
}
Vector2 Input::ScrollDelta()
{
    return S().scroll;
}
void Input::GetScrollDelta(float& x, float& y)
{
    x = S().scroll.x;
    y = S().scroll.y;
}

int Input::TouchCount()
{
    return static_cast<int>(S().touches.size());
}

// The index is a place in the list, not a finger id, and it can shift when BeginFrame removes
// ended touches. Out of range gives a default Touch.
Touch Input::GetTouch(int index)
{
    const auto& t = S().touches;
    return index >= 0 && index < int(t.size()) ? t[index] : Touch{};
}

// On false the output arguments are left untouched, so callers must test the result before reading
// them.
bool Input::GetTouch(int index, int& fingerId, float& x, float& y, int& phase)
{
    const auto& t = S().touches;
    if (index < 0 || index >= int(t.size()))
        return false;
    fingerId = t[index].fingerId;
    x = t[index].position.x;
    y = t[index].position.y;
    phase = static_cast<int>(t[index].phase);
    return true;
}

bool Input::IsPadButton(std::string_view name)
{
    const std::string n = Lower(name);
    return std::any_of(std::begin(PAD_BUTTONS), std::end(PAD_BUTTONS), [&](const char* b) { return n == b; });
}
bool Input::IsPadAxis(std::string_view name)
{
    const std::string n = Lower(name);
    return std::any_of(std::begin(PAD_AXES), std::end(PAD_AXES),
                       [&](const PadAxisName& a) { return n == a.event; });
}
bool Input::GetButton(std::string_view name)
{
    const std::string n = Lower(name);
    for (const Pad& p : S().pads)
        if (p.held.count(n))
            return true;
    return false;
}
bool Input::GetButtonDown(std::string_view name)
{
    return S().padDown.count(Lower(name)) != 0;
}
// Also true for buttons that were held when their pad was disconnected.
bool Input::GetButtonUp(std::string_view name)
{
    return S().padUp.count(Lower(name)) != 0;
}
int Input::PadCount()
{
    return static_cast<int>(S().pads.size());
}
std::string Input::GetPadName(int index)
{
    const auto& pads = S().pads;
    return index >= 0 && index < int(pads.size()) ? pads[index].name : std::string();
}
bool Input::PadsChanged()
{
    return S().padsChanged;
}

void Input::ConnectPad(int id, std::string_view name)
{
    State& s = S();
    if (std::any_of(s.pads.begin(), s.pads.end(), [&](const Pad& p) { return p.id == id; }))
        return;
    s.pads.push_back({id, std::string(name), {}, {}});
    s.padsChanged = true;
    Record(InputEventType::PadConnected, id, Vector2(0.0f), std::string(name));
}

void Input::DisconnectPad(int id)
{
    State& s = S();
    auto it = std::find_if(s.pads.begin(), s.pads.end(), [&](const Pad& p) { return p.id == id; });
    if (it == s.pads.end())
        return;
    // Buttons still held count as released, so code waiting for GetButtonUp is not left hanging.
    // This must come before the erase, which destroys the held set. No separate button events are
    // recorded, because replaying the disconnect does the same.
    for (const std::string& b : it->held)
        s.padUp.insert(b);
    s.pads.erase(it);
    s.padsChanged = true;
    Record(InputEventType::PadDisconnected, id);
}

void Input::SetPadButton(int id, std::string_view button, bool down)
{
    State& s = S();
    auto it = std::find_if(s.pads.begin(), s.pads.end(), [&](const Pad& p) { return p.id == id; });
    if (it == s.pads.end())
        return;
    std::string b = Lower(button);
    // insert and erase tell whether anything changed. A second "a" down in a row inserts nothing
    // and returns here, so repeats produce neither an edge nor an event.
    if (down ? !it->held.insert(b).second : !it->held.erase(b))
        return;
    (down ? s.padDown : s.padUp).insert(b);
    Record(down ? InputEventType::PadButtonDown : InputEventType::PadButtonUp, id, Vector2(0.0f),
           std::move(b));
}

void Input::SetPadAxis(int id, std::string_view axis, float value)
{
    State& s = S();
    auto it = std::find_if(s.pads.begin(), s.pads.end(), [&](const Pad& p) { return p.id == id; });
    // NaN would pass through the clamp and, never equal to the stored value, would record an event
    // on every report.
    if (it == s.pads.end() || !std::isfinite(value))
        return;
    std::string a = Lower(axis);
    // Triggers run from 0 to 1 and sticks from -1 to 1, so -0.3 becomes 0 on a trigger but stays
    // on a stick.
    const float v = std::clamp(value, a.ends_with("trigger") ? 0.0f : -1.0f, 1.0f);
    // A new entry starts at 0, so a first report of 0 changes nothing and records no event.
    float& held = it->axes[a];
    if (held == v)
        return;
    held = v;
    InputEvent e;
    e.type = InputEventType::PadAxis;
    e.code = id;
    e.name = std::move(a);
    e.value = v;
    s.events.push_back(std::move(e));
}

const std::string& Input::TypedText()
{
    return S().typed;
}
const std::string& Input::CompositionText()
{
    return S().composition;
}
int Input::CompositionCaret()
{
    return S().compositionCaret;
}
// A reference to the live list: setters append to it and BeginFrame empties it, so copy it to keep
// a frame's events.
const std::vector<InputEvent>& Input::FrameEvents()
{
    return S().events;
}

// Must not be given an element of FrameEvents() itself: the setters append to that list, which can
// reallocate it and leave the reference dangling.
void Input::Apply(const InputEvent& e)
{
    switch (e.type)
    {
    case InputEventType::PointerMove:
        MovePointer(e.position);
        break;
    case InputEventType::ButtonDown:
        // The pointer moves first because PressButton records its event at the current pointer
        // position.
        MovePointer(e.position);
        PressButton(e.code);
        break;
    case InputEventType::ButtonUp:
        MovePointer(e.position);
        ReleaseButton(e.code);
        break;
    case InputEventType::Wheel:
        Scroll(e.position);
        break;
    case InputEventType::KeyDown:
        PressKey(e.name);
        break;
    case InputEventType::KeyUp:
        ReleaseKey(e.name);
        break;
    case InputEventType::Axis:
        SetAxis(e.name, e.value);
        break;
    case InputEventType::ClearAxis:
        ClearAxis(e.name);
        break;
    case InputEventType::Touch:
        SetTouch(e.code, e.phase, e.position, e.fromPointer);
        break;
    case InputEventType::Text:
        TypeText(e.name);
        break;
    case InputEventType::Composition:
        // The caret travels in the event's float value, where SetComposition put it.
        SetComposition(e.name, static_cast<int>(e.value));
        break;
    case InputEventType::PadConnected:
        ConnectPad(e.code, e.name);
        break;
    case InputEventType::PadDisconnected:
        DisconnectPad(e.code);
        break;
    case InputEventType::PadButtonDown:
    case InputEventType::PadButtonUp:
        SetPadButton(e.code, e.name, e.type == InputEventType::PadButtonDown);
        break;
    case InputEventType::PadAxis:
        SetPadAxis(e.code, e.name, e.value);
        break;
    }
}

// Call once per frame, before that frame's changes are applied; called after them, it would wipe
// their presses, scroll and text before they could be read.
void Input::BeginFrame()
{
    State& s = S();
    s.events.clear();
    s.typed.clear();
    s.padDown.clear();
    s.padUp.clear();
    s.padsChanged = false;
    std::fill(std::begin(s.down), std::end(s.down), false);
    std::fill(std::begin(s.up), std::end(s.up), false);
    s.keysDown.clear();
    s.keysUp.clear();
    s.scroll = Vector2(0.0f);
    s.pointerAtFrameStart = s.pointer;
    // Ended touches lived for one frame; the others stand still until told otherwise.
    std::erase_if(s.touches, [](const Touch& t)
                  { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    // Deltas return to zero because SetTouch adds to them during the frame.
    for (Touch& t : s.touches)
    {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
}

void Input::MovePointer(const Vector2& position)
{
    State& s = S();
    if (position == s.pointer)
        return;
    s.pointer = position;
    Record(InputEventType::PointerMove, 0, position);
}

void Input::PressButton(int button)
{
    if (!ValidButton(button))
        return;
    State& s = S();
    // A repeated press while held is ignored, so down marks only the change from released to held.
    if (s.held[button])
        return;
    s.down[button] = true;
    s.held[button] = true;
    Record(InputEventType::ButtonDown, button, s.pointer);
}

void Input::ReleaseButton(int button)
{
    if (!ValidButton(button))
        return;
    State& s = S();
    if (!s.held[button])
        return;
    s.up[button] = true;
    s.held[button] = false;
    Record(InputEventType::ButtonUp, button, s.pointer);
}

void Input::PressKey(std::string_view key)
{
    State& s = S();
    std::string k = Lower(key);
    // Repeats of a held key stop here and do not make GetKeyDown true again.
    if (!s.keysHeld.insert(k).second)
        return;
    s.keysDown.insert(k);
    Record(InputEventType::KeyDown, 0, Vector2(0.0f), std::move(k));
}

void Input::ReleaseKey(std::string_view key)
{
    State& s = S();
    std::string k = Lower(key);
    if (!s.keysHeld.erase(k))
        return;
    s.keysUp.insert(k);
    Record(InputEventType::KeyUp, 0, Vector2(0.0f), std::move(k));
}

void Input::Scroll(const Vector2& delta)
{
    // Several wheel steps in a frame add up, 1 and 2 giving 3, while each event keeps its own step
    // so that a replay reaches the same sum.
    S().scroll += delta;
    Record(InputEventType::Wheel, 0, delta);
}
// The name keeps its case and the value is not clamped. An event is recorded even when the value
// is unchanged.
void Input::SetAxis(std::string_view name, float value)
{
    S().axes[std::string(name)] = value;
    InputEvent e;
    e.type = InputEventType::Axis;
    e.name = std::string(name);
    e.value = value;
    S().events.push_back(std::move(e));
}
void Input::ClearAxis(std::string_view name)
{
    S().axes.erase(std::string(name));
    Record(InputEventType::ClearAxis, 0, Vector2(0.0f), std::string(name));
}
void Input::TypeText(std::string_view text)
{
    if (text.empty())
        return;
    State& s = S();
    s.typed += text;
    // Typed text ends what the input method was composing.
    s.composition.clear();
    s.compositionCaret = 0;
    Record(InputEventType::Text, 0, Vector2(0.0f), std::string(text));
}
// Replaces the previous composition instead of adding to it. A negative caret becomes 0, but
// nothing bounds it by the text's length.
void Input::SetComposition(std::string_view text, int caret)
{
    State& s = S();
    s.composition = std::string(text);
    s.compositionCaret = std::max(caret, 0);
    InputEvent e;
    e.type = InputEventType::Composition;
    e.name = s.composition;
    e.value = static_cast<float>(s.compositionCaret);
    s.events.push_back(std::move(e));
}

void Input::SetTouch(int fingerId, TouchPhase phase, const Vector2& position, bool fromPointer)
{
    State& s = S();
    // The event keeps the phase as passed in, not the one stored below, so a replay goes through
    // the same rules.
    InputEvent e;
    e.type = InputEventType::Touch;
    e.code = fingerId;
    e.phase = phase;
    e.position = position;
    e.fromPointer = fromPointer;
    s.events.push_back(std::move(e));
    auto it = std::find_if(s.touches.begin(), s.touches.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (it == s.touches.end())
    {
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        {
            // A touch that ends without having begun still shows for its one frame.
            s.touches.push_back({fingerId, position, Vector2(0.0f), phase, fromPointer});
            return;
        }
        // The first report of a finger starts its touch as Began, even if the caller says Moved.
        s.touches.push_back({fingerId, position, Vector2(0.0f), TouchPhase::Began, fromPointer});
        return;
    }
    // Adds up the moves of one frame and needs the old position, so it precedes the assignment:
    // from x 10 to 13 and then 15 the delta is 5.
    it->deltaPosition += position - it->position;
    it->position = position;
    // A touch that began this frame stays "began" even if it also moved.
    if (it->phase != TouchPhase::Began || phase == TouchPhase::Ended || phase == TouchPhase::Canceled)
        it->phase = phase;
}

// Held keys and buttons vanish without release events, and pads are forgotten until ConnectPad is
// called again.
void Input::Reset()
{
    S() = State{};
}

// Registers queries only, none of the setters. GetTouch is overloaded, so the cast picks the form
// with output arguments.
TESSARY_REFLECT(Input)
{
    using namespace engine::reflect;
    Register<Input>("Input")
        .StaticMethod("GetAxis", &Input::GetAxis)
        .StaticMethod("GetAxisRaw", &Input::GetAxisRaw)
        .StaticMethod("GetKey", &Input::GetKey)
        .StaticMethod("GetKeyDown", &Input::GetKeyDown)
        .StaticMethod("GetKeyUp", &Input::GetKeyUp)
        .StaticProperty("anyKey", &Input::AnyKey)
        .StaticMethod("GetMouseButton", &Input::GetMouseButton, Call::Leaf)
        .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown, Call::Leaf)
        .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp, Call::Leaf)
        .StaticMethod("GetMousePosition", &Input::GetMousePosition, Call::Leaf)
        .StaticMethod("GetScrollDelta", &Input::GetScrollDelta, Call::Leaf)
        .StaticProperty("touchCount", &Input::TouchCount)
        .StaticMethod("GetButton", &Input::GetButton)
        .StaticMethod("GetButtonDown", &Input::GetButtonDown)
        .StaticMethod("GetButtonUp", &Input::GetButtonUp)
        .StaticProperty("padCount", &Input::PadCount)
        .StaticMethod("GetPadName", &Input::GetPadName)
        .StaticProperty("padsChanged", &Input::PadsChanged)
        .StaticProperty("typedText", &Input::TypedText)
        .StaticProperty("compositionText", &Input::CompositionText)
        .StaticMethod("GetTouch", static_cast<bool (*)(int, int&, float&, float&, int&)>(&Input::GetTouch))
        .Enum<TouchPhase>("TouchPhase", {{"Began", TouchPhase::Began},
                                         {"Moved", TouchPhase::Moved},
                                         {"Stationary", TouchPhase::Stationary},
                                         {"Ended", TouchPhase::Ended},
                                         {"Canceled", TouchPhase::Canceled}});
}

} // namespace engine
