/*
 * Collects the frame's GUI labels by emptying the list, resetting the tint and walking the active
 * objects from the roots down, parents before children, while their components append labels; list
 * and tint are static, so worlds share them and the latest pass replaces the earlier one's labels.
 */
#include "engine/ui/ImmediateGui.h"
#include "engine/core/Profiler.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace engine
{

namespace
{
void Visit(World& world, SceneObject& o)
{
    // An inactive object ends the walk here, so its whole subtree stays silent.
    if (!o.activeInHierarchy() || o.IsDestroying())
        return;
    world.ForEachListener(o, StepBit::ImmediateGui, [](Component& c) { c.OnImmediateGui(); });
    // Children may be added or removed by a label's owner; walk a copy.
    for (Transform* child : std::vector<Transform*>(o.GetTransform()->Children()))
        Visit(world, *child->GetSceneObject());
}
} // namespace

ImmediateGui::ImmediateGui(World& world) : m_World(world) {}

void ImmediateGui::Use(World& world)
{
    world.GetSystem<ImmediateGui>();
}

void ImmediateGui::Label(const Rect& position, std::string_view text)
{
    Label(position, text, GuiStyle{});
}

void ImmediateGui::Label(const Rect& position, std::string_view text, const GuiStyle& style)
{
    s_Labels.push_back(GuiLabel{position, std::string(text), style.fontSize, color * style.textColor});
}

void ImmediateGui::Render()
{
    const ProfileScope profile(ProfilePart::Ui);
    s_Labels.clear();
    color = Color::White();
    // The copy keeps this loop valid when a handler adds or removes roots.
    for (SceneObject* root : std::vector<SceneObject*>(m_World.Roots()))
        Visit(m_World, *root);
}

} // namespace engine
