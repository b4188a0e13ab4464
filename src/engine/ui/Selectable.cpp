/*
 * Reduces a control's interaction flags to one state and shows it as a tint on a graphic. The
 * pointer and selection handlers set a flag and then call UpdateState, which derives the state
 * afresh, so no state is stored. Enabled controls share the static list s_All, which the
 * directional search scans. Selection itself belongs to the event system: a press, a move or
 * Select() asks it to change, and m_HasSelection follows through OnSelect and OnDeselect.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine
{

Selectable::Selectable()
{
    SetName("Selectable");
}

Selectable::~Selectable()
{
    // s_All holds raw pointers, so an entry left behind would dangle in a later FindSelectable.
    // After OnDisable this finds nothing and is harmless.
    s_All.erase(std::remove(s_All.begin(), s_All.end(), this), s_All.end());
}

bool Selectable::IsInteractable() const
{
    // A group switch above could join here; the own flag is all there is for now.
    return m_Interactable;
}

void Selectable::SetInteractable(bool interactable)
{
    if (m_Interactable == interactable)
        return;
    // Stored before the selection is dropped, so a state update running during that call already
    // yields Disabled.
    m_Interactable = interactable;
    if (!interactable)
    {
        // Forgets the press, but m_PointerInside stays: a control switched on again under the
        // pointer goes straight to Highlighted.
        m_PointerDown = false;
        if (EventSystem* es = EventSystem::Current(); es && es->currentSelected() == GetSceneObject())
            es->SetSelected(nullptr);
    }
    UpdateState();
}

Graphic* Selectable::GetTargetGraphic() const
{
    return m_TargetGraphic.Get();
}

void Selectable::SetTargetGraphic(Graphic* graphic)
{
    m_TargetGraphic = Handle<Graphic>(graphic);
    UpdateState();
}

// The order of the tests is the priority. A pressed control whose pointer slides off is no longer
// pressed, as IsPressed needs both flags, but stays Highlighted if it is selected.
Selectable::SelectionState Selectable::currentSelectionState() const
{
    if (!IsInteractable())
        return SelectionState::Disabled;
    if (IsPressed())
        return SelectionState::Pressed;
    if (m_PointerInside || m_HasSelection)
        return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state)
{
    // With Transition::None the graphic keeps the tint it had last. New values in `colors` show at
    // the next state update.
    if (transition != Transition::ColorTint)
        return;
    Graphic* g = m_TargetGraphic.Get();
    if (!g)
        return;
    Color c = colors.normalColor;
    switch (state)
    {
    case SelectionState::Normal:
        c = colors.normalColor;
        break;
    case SelectionState::Highlighted:
        c = colors.highlightedColor;
        break;
    case SelectionState::Pressed:
        c = colors.pressedColor;
        break;
    case SelectionState::Disabled:
        c = colors.disabledColor;
        break;
    }
    g->SetTint(c * colors.colorMultiplier);
}

void Selectable::Select()
{
    EventSystem* es = EventSystem::Current();
    // Does nothing while a selection change is under way, so a selection callback cannot start a
    // nested one through here.
    if (!es || es->alreadySelecting())
        return;
    es->SetSelected(GetSceneObject());
}

// Scores each candidate by its distance along the direction over its squared distance. Looking
// along +x, one at offset (50, 0) gets 50/2500 = 0.02 and one at (50, 50) gets 50/5000 = 0.01, so
// the first wins.
Selectable* Selectable::FindSelectable(const Vector3& direction) const
{
    Vector3 dir = Vec3::Normalize(direction);
    if (!GetTransform() || dir == Vector3(0.0f))
        return nullptr;
    Vector3 from = GetTransform()->GetPosition();
    Selectable* best = nullptr;
    float bestScore = 0.0f;
    for (Selectable* s : s_All)
    {
        // A candidate is refused only for NavigationMode::None; a Vertical one can still be
        // reached by a horizontal move.
        if (s == this || !s->IsActive() || !s->IsInteractable() || s->navigation == NavigationMode::None)
            continue;
        Vector3 to = s->GetTransform()->GetPosition() - from;
        float along = glm::dot(dir, to);
        // Drops what lies behind or exactly sideways, and also anything at the same position,
        // which keeps the divisor below from being zero.
        if (along <= 0.0f)
            continue;
        // Prefer what lies straight ahead and near: along / distance².
        float score = along / glm::dot(to, to);
        // Strictly greater, so on a tie the earlier entry in s_All stays.
        if (score > bestScore)
        {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// The element's rotation turns its local axis into a world direction, so a rotated panel navigates
// along its own sides. The other three differ only in axis and in the modes they accept.
Selectable* Selectable::FindSelectableOnLeft() const
{
    if (navigation != NavigationMode::Horizontal && navigation != NavigationMode::Automatic)
        return nullptr;
    return GetTransform() ? FindSelectable(GetTransform()->GetRotation() * Vector3(-1, 0, 0)) : nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const
{
    if (navigation != NavigationMode::Horizontal && navigation != NavigationMode::Automatic)
        return nullptr;
    return GetTransform() ? FindSelectable(GetTransform()->GetRotation() * Vector3(1, 0, 0)) : nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const
{
    if (navigation != NavigationMode::Vertical && navigation != NavigationMode::Automatic)
        return nullptr;
    return GetTransform() ? FindSelectable(GetTransform()->GetRotation() * Vector3(0, 1, 0)) : nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const
{
    if (navigation != NavigationMode::Vertical && navigation != NavigationMode::Automatic)
        return nullptr;
    return GetTransform() ? FindSelectable(GetTransform()->GetRotation() * Vector3(0, -1, 0)) : nullptr;
}

void Selectable::OnMove(MoveEvent& event)
{
    Selectable* next = nullptr;
    switch (event.moveDir)
    {
    case MoveDirection::Left:
        next = FindSelectableOnLeft();
        break;
    case MoveDirection::Right:
        next = FindSelectableOnRight();
        break;
    case MoveDirection::Up:
        next = FindSelectableOnUp();
        break;
    case MoveDirection::Down:
        next = FindSelectableOnDown();
        break;
    case MoveDirection::None:
        break;
    }
    // The event is used only when there is a target; otherwise it stays unused and the selection
    // does not move.
    if (next && event.eventSystem())
    {
        event.Use();
        event.eventSystem()->SetSelected(next->GetSceneObject(), &event);
    }
}

void Selectable::OnPointerDown(PointerEvent& event)
{
    if (event.button != InputButton::Left)
        return;
    if (IsInteractable() && navigation != NavigationMode::None && event.eventSystem())
        event.eventSystem()->SetSelected(GetSceneObject(), &event);
    // Recorded even when the control is not interactable or takes no selection; the Disabled test
    // comes first, so such a press does not show.
    m_PointerDown = true;
    UpdateState();
}

void Selectable::OnPointerUp(PointerEvent& event)
{
    if (event.button != InputButton::Left)
        return;
    m_PointerDown = false;
    UpdateState();
}

void Selectable::OnPointerEnter(PointerEvent&)
{
    m_PointerInside = true;
    UpdateState();
}

void Selectable::OnPointerExit(PointerEvent&)
{
    m_PointerInside = false;
    UpdateState();
}

void Selectable::OnSelect(BaseEvent&)
{
    m_HasSelection = true;
    UpdateState();
}

void Selectable::OnDeselect(BaseEvent&)
{
    m_HasSelection = false;
    UpdateState();
}

void Selectable::OnEnable()
{
    // m_Listed keeps a repeated enable from adding a second entry.
    if (!m_Listed)
    {
        s_All.push_back(this);
        m_Listed = true;
    }
    // Falls back to a graphic on the same object only when no live target is set, so an explicit
    // choice survives.
    if (!m_TargetGraphic.Get() && GetSceneObject())
        m_TargetGraphic = Handle<Graphic>(GetSceneObject()->GetComponent<Graphic>());
    UpdateState();
}

void Selectable::OnDisable()
{
    s_All.erase(std::remove(s_All.begin(), s_All.end(), this), s_All.end());
    m_Listed = false;
    // Cleared here so that a control enabled again does not come back pressed or highlighted from
    // before.
    m_PointerDown = false;
    m_PointerInside = false;
    if (m_HasSelection)
        if (EventSystem* es = EventSystem::Current(); es && es->currentSelected() == GetSceneObject())
            es->SetSelected(nullptr);
    m_HasSelection = false;
    // Runs last, so the tint reflects the cleared flags.
    UpdateState();
}

} // namespace engine

TESSARY_REFLECT(Selectable)
{
    using namespace engine::reflect;
    using engine::Selectable;
    Register<Selectable>("Selectable")
        .Base<engine::UiComponent>()
        .Property("interactable", &Selectable::GetInteractable, &Selectable::SetInteractable, Access::All)
        .Property("targetGraphic", &Selectable::GetTargetGraphic, &Selectable::SetTargetGraphic, Access::All)
        .Method("IsInteractable", &Selectable::IsInteractable)
        .Method("Select", &Selectable::Select);
}
