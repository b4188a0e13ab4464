/*
 * Lays out one UI subtree in four walks: sizes are gathered from the leaves up and then applied
 * from the root down, first for the horizontal axis and then for the vertical.
 * MarkLayoutForRebuild climbs from a changed element to the root whose layout it affects and hands
 * that root to the registry; the queued object does its work when Rebuild is called for the Layout
 * stage. ForceRebuildLayoutImmediate runs the same walks at once, without the queue. The root is
 * held through a handle, and IsDestroyed reports when it is gone.
 */
#include "engine/ui/LayoutRootRebuild.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuildRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponent.h"

namespace engine
{

namespace
{
// Layout parts of an object that take part: active UI components, or any component that is not a
// UI component (their own switch is all they have).
template <typename I> void ForEachPart(RectTransform* rect, bool (*accept)(I*), void (*call)(I*))
{
    SceneObject* o = rect ? rect->GetSceneObject() : nullptr;
    if (!o || !o->activeInHierarchy())
        return;
    for (const auto& c : o->Components())
    {
        if (c->IsDestroying() || !c->IsActiveAndEnabled())
            continue;
        if (auto* ui = dynamic_cast<UiComponent*>(c.get()); ui && !ui->IsActive())
            continue;
        if (auto* part = dynamic_cast<I*>(c.get()); part && accept(part))
            World::Guard(c.get(), [&] { call(part); });
    }
}

// Applies the same tests as ForEachPart, so a disabled or inactive group counts as no group, both
// when sizes are gathered and when the root is searched for.
template <typename I> bool Has(RectTransform* rect)
{
    bool found = false;
    SceneObject* o = rect ? rect->GetSceneObject() : nullptr;
    if (!o || !o->activeInHierarchy())
        return false;
    for (const auto& c : o->Components())
        if (dynamic_cast<I*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroying())
        {
            auto* ui = dynamic_cast<UiComponent*>(c.get());
            if (!ui || ui->IsActive())
                found = true;
        }
    return found;
}

// Children before their parent: inputs are sizes that parents add up.
void Calculate(RectTransform* rect, bool horizontal)
{
    // RectTransform::Of gives nullptr for a plain transform, so the walk ends there and skips what
    // lies below it.
    if (!rect)
        return;
    // Without an active group nothing here adds up the children's sizes, so they are not gathered.
    // The loop runs over a copy of the child list, which stays valid if layout code changes the
    // list.
    if (Has<LayoutGroup>(rect))
        for (Transform* child : std::vector<Transform*>(rect->GetTransform()->Children()))
            Calculate(RectTransform::Of(child), horizontal);
    if (horizontal)
        ForEachPart<LayoutElement>(
            rect, +[](LayoutElement*) { return true; },
            +[](LayoutElement* e) { e->CalculateLayoutInputHorizontal(); });
    else
        ForEachPart<LayoutElement>(
            rect, +[](LayoutElement*) { return true; },
            +[](LayoutElement* e) { e->CalculateLayoutInputVertical(); });
}

// Parent before its children: a group places its children, then they place theirs.
void Control(RectTransform* rect, bool horizontal)
{
    if (!rect)
        return;
    // Controllers of their own size first, then groups.
    auto own = +[](LayoutController* c) { return dynamic_cast<LayoutGroup*>(c) == nullptr; };
    auto group = +[](LayoutController* c) { return dynamic_cast<LayoutGroup*>(c) != nullptr; };
    if (horizontal)
    {
        // Two walks over the same components, because their order on the object does not say which
        // is a group; a group must see the size its own object has just been given.
        ForEachPart<LayoutController>(
            rect, own, +[](LayoutController* c) { c->SetLayoutHorizontal(); });
        ForEachPart<LayoutController>(
            rect, group, +[](LayoutController* c) { c->SetLayoutHorizontal(); });
    }
    else
    {
        ForEachPart<LayoutController>(
            rect, own, +[](LayoutController* c) { c->SetLayoutVertical(); });
        ForEachPart<LayoutController>(
            rect, group, +[](LayoutController* c) { c->SetLayoutVertical(); });
    }
    for (Transform* child : std::vector<Transform*>(rect->GetTransform()->Children()))
        Control(RectTransform::Of(child), horizontal);
}
} // namespace

LayoutRootRebuild::LayoutRootRebuild(RectTransform* root) : m_Root(root) {}

Transform* LayoutRootRebuild::ElementTransform() const
{
    RectTransform* r = m_Root.Get();
    return r ? r->GetTransform() : nullptr;
}

bool LayoutRootRebuild::IsDestroyed() const
{
    RectTransform* r = m_Root.Get();
    return !r || r->IsDestroying();
}

void LayoutRootRebuild::Rebuild(CanvasUpdateStage stage)
{
    if (stage != CanvasUpdateStage::Layout)
        return;
    RectTransform* root = m_Root.Get();
    // The horizontal axis is finished, widths applied, before vertical inputs are gathered, so a
    // height may depend on the final width, as with wrapped text. A null root makes all four calls
    // return at once.
    Calculate(root, true);
    Control(root, true);
    Calculate(root, false);
    Control(root, false);
}

void LayoutRootRebuild::MarkLayoutForRebuild(RectTransform* rect)
{
    if (!rect || rect->IsDestroying() || !rect->GetSceneObject() ||
        !rect->GetSceneObject()->activeInHierarchy())
        return;
    RectTransform* root = rect;
    while (true)
    {
        // Climbs only while the direct parent has an active group. With groups A > B and an
        // element C in B, marking C yields A; a parent without a group between A and B would stop
        // the climb at B.
        Transform* parent = root->GetTransform()->GetParent();
        RectTransform* pr = RectTransform::Of(parent);
        if (!pr || !Has<LayoutGroup>(pr))
            break;
        root = pr;
    }
    // No group above and no controller on the element itself: nothing would place it, so nothing
    // is queued.
    if (root == rect && !Has<LayoutController>(root))
        return;
    auto* registry = LayoutRebuildRegistry::Instance();
    // Marks made while layouts are being rebuilt are dropped, so a rebuild cannot queue further
    // work through this path.
    if (!registry || LayoutRebuildRegistry::IsRebuildingLayout())
        return;
    LayoutRebuildRegistry::TryRegisterCanvasElementForLayoutRebuild(registry->RebuilderFor(root));
}

void LayoutRootRebuild::ForceRebuildLayoutImmediate(RectTransform* root)
{
    // Starts at the given element without climbing to a parent group.
    LayoutRootRebuild r(root);
    r.Rebuild(CanvasUpdateStage::Layout);
}

} // namespace engine
