// Base of the controls the player presses and navigates: interactable or not, shown in a normal,
// highlighted, pressed or disabled state (a tint of its target graphic), selectable through the
// event system, with a minimal navigation to the nearest selectable in a direction.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/ui/EventReceivers.h"
#include "engine/ui/UiComponent.h"

#include <vector>

namespace engine
{

class Graphic;

class Selectable : public UiComponent,
                   public PointerDownReceiver,
                   public PointerUpReceiver,
                   public PointerEnterReceiver,
                   public PointerExitReceiver,
                   public SelectReceiver,
                   public DeselectReceiver,
                   public MoveReceiver
{
public:
    enum class SelectionState
    {
        Normal = 0,
        Highlighted = 1,
        Pressed = 2,
        Disabled = 3
    };
    enum class Transition
    {
        None = 0,
        ColorTint = 1
    };
    enum class NavigationMode
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3
    };
    struct ColorBlock
    {
        Color normalColor = Color::White();
        Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
        float colorMultiplier = 1.0f;
    };

    Selectable();
    ~Selectable() override;

    bool IsInteractable() const;
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool interactable);

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    NavigationMode navigation = NavigationMode::Automatic;
    Graphic* GetTargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    SelectionState currentSelectionState() const;
    bool IsHighlighted() const { return m_PointerInside; }
    bool IsPressed() const { return m_PointerDown && m_PointerInside; }
    bool IsSelected() const { return m_HasSelection; }

    // Makes this the event system's selected object.
    void Select();
    // The nearest active, interactable selectable whose position lies in the direction (world
    // space), or nullptr.
    Selectable* FindSelectable(const Vector3& direction) const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    static const std::vector<Selectable*>& allSelectables() { return s_All; }

    void OnPointerDown(PointerEvent& event) override;
    void OnPointerUp(PointerEvent& event) override;
    void OnPointerEnter(PointerEvent& event) override;
    void OnPointerExit(PointerEvent& event) override;
    void OnSelect(BaseEvent& event) override;
    void OnDeselect(BaseEvent& event) override;
    void OnMove(MoveEvent& event) override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Shows the state on the target graphic.
    virtual void DoStateTransition(SelectionState state);
    void UpdateState() { DoStateTransition(currentSelectionState()); }

private:
    Handle<Graphic> m_TargetGraphic;
    bool m_Interactable = true;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
    bool m_Listed = false;
    static inline std::vector<Selectable*> s_All;
};

} // namespace engine
