// A single-line text entry: selected by a press (or by navigation), it takes the text typed in
// the frame, in the order it was typed, at its caret; Backspace and Delete remove a character,
// Left, Right, Home and End move the caret, Return submits. What the input method is still
// composing shows at the caret until it is typed. Its text component shows the text, the
// composition and, while selected, a blinking caret.
#pragma once

#include "engine/core/Event.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"

#include <string>

namespace engine
{

class Text;
struct InputEvent;

class InputField : public Selectable, public SubmitReceiver
{
public:
    static constexpr float CARET_BLINK_SECONDS = 0.5f;

    InputField();

    // Raised with the text on Return.
    Event<const std::string&> onSubmit;

    const std::string& GetText() const { return m_Text; }
    // Cut to `characterLimit` characters; the caret goes to the end.
    void SetText(std::string text);
    // The caret, in characters (code points) from the start.
    int GetCaretPosition() const;
    void SetCaretPosition(int characters);
    // Most characters the text takes; 0: no limit.
    int GetCharacterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    Text* GetTextComponent() const;
    void SetTextComponent(Text* text);
    const std::string& GetComposition() const { return m_Composition; }
    bool IsFocused() const { return IsSelected() && IsInteractable(); }
    // What the text component shows now.
    std::string Shown() const;

    // Applies one event as if typed into the focused field (its Update does this for the frame's).
    void Apply(const InputEvent& event);

    void Update() override;
    void OnSubmit(BaseEvent& event) override;
    // Left and right move the caret, not the selection.
    void OnMove(MoveEvent& event) override;
    void OnDeselect(BaseEvent& event) override;

private:
    void Insert(const std::string& typed);
    void Refresh();

    std::string m_Text;
    size_t m_Caret = 0; // a byte offset on a character boundary
    std::string m_Composition;
    int m_CharacterLimit = 0;
    Handle<Text> m_TextComponent;
    std::string m_Shown;
};

} // namespace engine
