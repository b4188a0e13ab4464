/*
 * Edits one line of UTF-8 text from the frame's input events and pushes the result to a text
 * component. The caret is a byte offset that must stay on a character boundary, while the public
 * position and limit count code points, so the helpers at the top convert between the two. While
 * focused, Update passes each event to Apply in order, then Refresh builds the displayed string
 * from text, composition and caret. The composition is held apart from the text until a text event
 * arrives.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/reflect/Registry.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
bool Continuation(char c)
{
    // UTF-8 bytes after the first of a character have the top bits 10, so counting the other bytes
    // counts code points.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t Characters(const std::string& s)
{
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); }));
}

// The byte offset of the `n`-th character (the end when there are fewer).
size_t OffsetOf(const std::string& s, size_t n)
{
    // In "aéb" (4 bytes) n = 2 gives 3: one step over "a", then two bytes for "é".
    size_t i = 0;
    for (; i < s.size() && n > 0; --n)
        do
            ++i;
        while (i < s.size() && Continuation(s[i]));
    return i;
}

// Typed text that a single line can hold: control characters (a pasted line break, a tab) go.
std::string OneLine(const std::string& typed)
{
    std::string out;
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    return out;
}
} // namespace

InputField::InputField()
{
    SetName("InputField");
}

void InputField::SetText(std::string text)
{
    m_Text = OneLine(text);
    // The offset is at most the current size, so the resize can only cut, and it cuts between
    // characters.
    if (m_CharacterLimit > 0)
        m_Text.resize(OffsetOf(m_Text, static_cast<size_t>(m_CharacterLimit)));
    m_Caret = m_Text.size();
    Refresh();
}

int InputField::GetCaretPosition() const
{
    return static_cast<int>(Characters(m_Text.substr(0, m_Caret)));
}

void InputField::SetCaretPosition(int characters)
{
    m_Caret = OffsetOf(m_Text, static_cast<size_t>(std::max(characters, 0)));
    Refresh();
}

void InputField::SetCharacterLimit(int limit)
{
    // A negative limit becomes 0, meaning none. Going through SetText cuts the present text to the
    // new limit and also moves the caret to the end.
    m_CharacterLimit = std::max(limit, 0);
    SetText(m_Text);
}

Text* InputField::GetTextComponent() const
{
    return m_TextComponent.Get();
}

void InputField::SetTextComponent(Text* text)
{
    m_TextComponent = Handle<Text>(text);
    Refresh();
}

void InputField::Insert(const std::string& typed)
{
    std::string add = OneLine(typed);
    if (m_CharacterLimit > 0)
    {
        // The min keeps the unsigned subtraction from wrapping. With a limit of 5 and 3 characters
        // present, room is 2 and the rest of the typed text is dropped.
        const size_t room =
            static_cast<size_t>(m_CharacterLimit) - std::min(Characters(m_Text), size_t(m_CharacterLimit));
        add.resize(OffsetOf(add, room));
    }
    m_Text.insert(m_Caret, add);
    m_Caret += add.size();
}

void InputField::Apply(const InputEvent& e)
{
    switch (e.type)
    {
    case InputEventType::Text:
        m_Composition.clear();
        Insert(e.name);
        break;
    case InputEventType::Composition:
        m_Composition = OneLine(e.name);
        break;
    case InputEventType::KeyDown:
        if (e.name == "backspace" && m_Caret > 0)
        {
            // Steps back to the first byte of the character: with the caret at 3 in "aé", from
            // goes 2, then 1, and two bytes are erased.
            size_t from = m_Caret - 1;
            while (from > 0 && Continuation(m_Text[from]))
                --from;
            m_Text.erase(from, m_Caret - from);
            m_Caret = from;
        }
        else if (e.name == "delete" && m_Caret < m_Text.size())
        {
            size_t to = m_Caret + 1;
            while (to < m_Text.size() && Continuation(m_Text[to]))
                ++to;
            m_Text.erase(m_Caret, to - m_Caret);
        }
        else if (e.name == "left" && m_Caret > 0)
            do
                --m_Caret;
            while (m_Caret > 0 && Continuation(m_Text[m_Caret]));
        else if (e.name == "right" && m_Caret < m_Text.size())
            do
                ++m_Caret;
            while (m_Caret < m_Text.size() && Continuation(m_Text[m_Caret]));
        else if (e.name == "home")
            m_Caret = 0;
        else if (e.name == "end")
            m_Caret = m_Text.size();
        break;
    default:
        break;
    }
}

void InputField::Update()
{
    if (IsFocused())
        for (const InputEvent& e : Input::FrameEvents())
            Apply(e);
    // Runs without focus too, so the caret blinks and disappears when focus is lost.
    Refresh();
}

std::string InputField::Shown() const
{
    // The composition goes before the drawn caret though m_Caret stays in front of it: "abcd" with
    // the caret at 2 and "x" composing shows "abx|cd".
    std::string shown = m_Text.substr(0, m_Caret) + m_Composition;
    // On for the first half of each second of unscaled time: 2.3 s shows the caret, 2.7 s does
    // not.
    const bool caretOn =
        IsFocused() && std::fmod(Time::unscaledTime, 2.0 * CARET_BLINK_SECONDS) < CARET_BLINK_SECONDS;
    if (caretOn)
        shown += '|';
    return shown + m_Text.substr(m_Caret);
}

void InputField::Refresh()
{
    Text* text = m_TextComponent.Get();
    if (!text)
        return;
    std::string shown = Shown();
    // Update comes here every frame, so the component is touched only when the string differs from
    // the last one pushed.
    if (shown != m_Shown)
    {
        m_Shown = shown;
        text->SetText(std::move(shown));
    }
}

void InputField::OnSubmit(BaseEvent&)
{
    if (!IsActive() || !IsInteractable())
        return;
    // Unfinished composition is not part of the submitted text.
    m_Composition.clear();
    onSubmit.Invoke(m_Text);
}

void InputField::OnMove(MoveEvent& event)
{
    if (event.moveDir == MoveDirection::Left || event.moveDir == MoveDirection::Right)
        return;
    Selectable::OnMove(event);
}

void InputField::OnDeselect(BaseEvent& event)
{
    // A composition not typed when the field loses the keyboard is dropped, as the method drops it.
    m_Composition.clear();
    Selectable::OnDeselect(event);
    Refresh();
}

} // namespace engine

TESSARY_REFLECT(InputField)
{
    using namespace engine::reflect;
    using engine::InputField;
    Register<InputField>("InputField")
        .Base<engine::Selectable>()
        .Property("text", &InputField::GetText, &InputField::SetText, Access::All)
        .Property("caretPosition", &InputField::GetCaretPosition, &InputField::SetCaretPosition)
        .Property("characterLimit", &InputField::GetCharacterLimit, &InputField::SetCharacterLimit,
                  Access::All)
        .Property("textComponent", &InputField::GetTextComponent, &InputField::SetTextComponent, Access::All)
        .Property("compositionText", &InputField::GetComposition)
        .Property("isFocused", &InputField::IsFocused);
}
