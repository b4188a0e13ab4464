/*
 * Collects elements that need a layout or graphic rebuild and runs them in one update per frame,
 * started by Render or by a direct call to PerformUpdate. Static calls find the current world's
 * registry and queue the element, with a flag on the element itself to refuse duplicates. The
 * update refreshes root canvas sizes, sorts and runs the layout queue, discards the layout
 * rebuilders, then runs the graphic queue. Each queue is closed to additions while it runs. The
 * registry also keeps the world's canvases, sorted on request for drawing, and steps the running
 * alpha fades in Animate.
 */
#include "engine/ui/LayoutRebuildRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Profiler.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRootRebuild.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDrawer.h"

#include <algorithm>

namespace engine
{

namespace
{
// Depth in the hierarchy: 0 for a root or null, 2 for a grandchild of a root. It is the sort key
// for the layout queue.
int ParentCount(const Transform* t)
{
    int n = 0;
    for (const Transform* p = t ? t->GetParent() : nullptr; p; p = p->GetParent())
        ++n;
    return n;
}
} // namespace

LayoutRebuildRegistry::LayoutRebuildRegistry(World& world) : m_World(world)
{
    s_Live.push_back(this);
    // The canvases are drawn over every frame the cameras draw (snapshots included).
    world.GetSystem<RenderSystem>().AddOverlay([&world](ScreenDrawList& list)
                                               { UiDrawer::AddCanvases(world, list); });
}

LayoutRebuildRegistry::~LayoutRebuildRegistry()
{
    // Leaves the live list first, so the static calls that walk it no longer reach this registry
    // while it is torn down.
    s_Live.erase(std::remove(s_Live.begin(), s_Live.end(), this), s_Live.end());
    // The rebuilders must not call back into a half-destroyed registry.
    auto rebuilders = std::move(m_Rebuilders);
    m_RetiredRebuilders.clear();
    // Elements can outlive the registry. A flag left set would make a later AddLayout or
    // AddGraphic refuse them as already queued.
    for (CanvasElement* e : m_LayoutQueue)
        if (e)
            e->m_InLayoutQueue = false;
    for (CanvasElement* e : m_GraphicQueue)
        if (e)
            e->m_InGraphicQueue = false;
    m_LayoutQueue.clear();
    m_GraphicQueue.clear();
}

LayoutRebuildRegistry* LayoutRebuildRegistry::Instance()
{
    World* w = World::Current();
    return w ? &w->GetSystem<LayoutRebuildRegistry>() : nullptr;
}

void LayoutRebuildRegistry::ForgetEverywhere(CanvasElement* element)
{
    for (LayoutRebuildRegistry* r : s_Live)
        r->Remove(element);
}

bool LayoutRebuildRegistry::AddLayout(CanvasElement* element)
{
    // Refused while the layout pass runs: the queue is already sorted, a late entry could miss
    // earlier stages, and RunQueue empties the queue at the end.
    if (!element || m_PerformingLayout)
        return false;
    if (element->m_InLayoutQueue)
        return false;
    element->m_InLayoutQueue = true;
    m_LayoutQueue.push_back(element);
    return true;
}

bool LayoutRebuildRegistry::AddGraphic(CanvasElement* element)
{
    // Only the graphic pass closes this queue, so a graphic marked dirty during layout is still
    // rebuilt in the same update. A layout request made during the graphic pass is accepted too,
    // but waits for the next update.
    if (!element || m_PerformingGraphics)
        return false;
    if (element->m_InGraphicQueue)
        return false;
    element->m_InGraphicQueue = true;
    m_GraphicQueue.push_back(element);
    return true;
}

void LayoutRebuildRegistry::Remove(CanvasElement* element)
{
    // Entries are blanked, not erased, so a removal during a rebuild leaves the iteration intact.
    if (!element)
        return;
    if (element->m_InLayoutQueue)
    {
        element->m_InLayoutQueue = false;
        std::replace(m_LayoutQueue.begin(), m_LayoutQueue.end(), element,
                     static_cast<CanvasElement*>(nullptr));
    }
    if (element->m_InGraphicQueue)
    {
        element->m_InGraphicQueue = false;
        std::replace(m_GraphicQueue.begin(), m_GraphicQueue.end(), element,
                     static_cast<CanvasElement*>(nullptr));
    }
}

bool LayoutRebuildRegistry::TryRegisterCanvasElementForLayoutRebuild(CanvasElement* element)
{
    auto* r = Instance();
    return r && r->AddLayout(element);
}

bool LayoutRebuildRegistry::RegisterCanvasElementForLayoutRebuild(CanvasElement* element)
{
    auto* r = Instance();
    if (!r)
        return false;
    // AddLayout would refuse this as well; the check is made here so the refusal is logged. A
    // duplicate returns false without a warning.
    if (r->m_PerformingLayout)
    {
        Log::Warning(
            "LayoutRebuildRegistry: an element asked for a layout rebuild during the layout update; refused");
        return false;
    }
    return r->AddLayout(element);
}

bool LayoutRebuildRegistry::TryRegisterCanvasElementForGraphicRebuild(CanvasElement* element)
{
    auto* r = Instance();
    return r && r->AddGraphic(element);
}

bool LayoutRebuildRegistry::RegisterCanvasElementForGraphicRebuild(CanvasElement* element)
{
    auto* r = Instance();
    if (!r)
        return false;
    if (r->m_PerformingGraphics)
    {
        Log::Warning("LayoutRebuildRegistry: an element asked for a graphic rebuild during the graphic "
                     "update; refused");
        return false;
    }
    return r->AddGraphic(element);
}

void LayoutRebuildRegistry::UnRegisterCanvasElementForRebuild(CanvasElement* element)
{
    if (auto* r = Instance())
        r->Remove(element);
}

bool LayoutRebuildRegistry::IsRebuildingLayout()
{
    // Uses FindSystem instead of Instance(), so that merely asking does not make a registry.
    auto* r = World::Current() ? World::Current()->FindSystem<LayoutRebuildRegistry>() : nullptr;
    return r && r->m_PerformingLayout;
}

bool LayoutRebuildRegistry::IsRebuildingGraphics()
{
    auto* r = World::Current() ? World::Current()->FindSystem<LayoutRebuildRegistry>() : nullptr;
    return r && r->m_PerformingGraphics;
}

void LayoutRebuildRegistry::RunQueue(std::vector<CanvasElement*>& queue, bool CanvasElement::*queued,
                                     CanvasUpdateStage first, CanvasUpdateStage last, bool layout)
{
    // Stages are the outer loop, so every element finishes one stage before any starts the next.
    // Entries are read again by index at each stage, because a rebuild may blank some of them
    // through Remove.
    for (int stage = static_cast<int>(first); stage <= static_cast<int>(last); ++stage)
        for (size_t i = 0; i < queue.size(); ++i)
        {
            CanvasElement* e = queue[i];
            if (!e || e->IsDestroyed())
                continue;
            try
            {
                e->Rebuild(static_cast<CanvasUpdateStage>(stage));
            }
            catch (const std::exception& ex)
            {
                // A standard exception from one element is logged and the loop goes on; that
                // element still gets its later stages and its completion call.
                Log::Error("LayoutRebuildRegistry: a rebuild failed: {}", ex.what());
            }
        }
    // Completion calls wait until all stages are done for the whole queue, and the queue is still
    // closed to additions while they run.
    for (size_t i = 0; i < queue.size(); ++i)
        if (CanvasElement* e = queue[i]; e && !e->IsDestroyed())
        {
            if (layout)
                e->LayoutComplete();
            else
                e->GraphicUpdateComplete();
        }
    // The flags are released together with the entries, which lets the elements be queued again.
    // `queued` selects the flag that belongs to this queue.
    for (CanvasElement* e : queue)
        if (e)
            e->*queued = false;
    queue.clear();
}

void LayoutRebuildRegistry::PerformUpdate()
{
    // An element that asks for an update from inside a rebuild gets the one already running.
    if (m_PerformingLayout || m_PerformingGraphics)
        return;
    // Raised before either pass is marked as running, so elements that handlers queue here are
    // rebuilt in this same update.
    willRenderCanvases.Invoke();
    // By index, without a copy of the list: a canvas that goes away meanwhile shortens it safely.
    for (size_t i = 0; i < m_Canvases.size(); ++i)
        if (Canvas* c = m_Canvases[i]; c->isRootCanvas())
            c->UpdateScreenRect();

    // Blank and destroyed entries must go before the sort, whose comparison calls ElementTransform
    // on each entry. A destroyed element has its flag cleared here, since RunQueue will not see
    // it.
    m_LayoutQueue.erase(std::remove_if(m_LayoutQueue.begin(), m_LayoutQueue.end(),
                                       [&](CanvasElement* e)
                                       {
                                           bool drop = !e || e->IsDestroyed();
                                           if (e && drop)
                                               e->m_InLayoutQueue = false;
                                           return drop;
                                       }),
                        m_LayoutQueue.end());
    // Shallow elements first: a parent's layout settles before its children read it.
    std::stable_sort(m_LayoutQueue.begin(), m_LayoutQueue.end(),
                     [](CanvasElement* a, CanvasElement* b)
                     { return ParentCount(a->ElementTransform()) < ParentCount(b->ElementTransform()); });
    m_PerformingLayout = true;
    RunQueue(m_LayoutQueue, &CanvasElement::m_InLayoutQueue, CanvasUpdateStage::PreLayout,
             CanvasUpdateStage::PostLayout, true);
    m_PerformingLayout = false;
    // The rebuilders have done their work; the next mark makes fresh ones.
    for (auto& [root, rebuilder] : m_Rebuilders)
        m_RetiredRebuilders.push_back(std::move(rebuilder));
    // The map is emptied before the rebuilders are destroyed by the next line, so nothing can look
    // up one that is on its way out.
    m_Rebuilders.clear();
    m_RetiredRebuilders.clear();

    // Runs after layout so that meshes are built from settled rectangles. This queue is neither
    // sorted nor purged; RunQueue skips its blank and destroyed entries.
    m_PerformingGraphics = true;
    RunQueue(m_GraphicQueue, &CanvasElement::m_InGraphicQueue, CanvasUpdateStage::PreRender,
             CanvasUpdateStage::LatePreRender, false);
    m_PerformingGraphics = false;
}

LayoutRootRebuild* LayoutRebuildRegistry::RebuilderFor(RectTransform* root)
{
    // Marks of the same root share one rebuilder until the next layout pass. The key is a bare
    // address, which a new object may take over after the old root is gone, so the stored
    // rebuilder must also still name this root.
    auto it = m_Rebuilders.find(root);
    if (it != m_Rebuilders.end() && it->second->Root() == root)
        return it->second.get();
    auto rebuilder = std::make_unique<LayoutRootRebuild>(root);
    LayoutRootRebuild* raw = rebuilder.get();
    if (it != m_Rebuilders.end())
        m_RetiredRebuilders.push_back(std::move(it->second)); // a dead root's slot was reused
    m_Rebuilders[root] = std::move(rebuilder);
    return raw;
}

void LayoutRebuildRegistry::AddCanvas(Canvas* canvas)
{
    // Adding a canvas twice keeps its first place, and that place decides the drawing order among
    // equal sorting orders.
    if (std::find(m_Canvases.begin(), m_Canvases.end(), canvas) == m_Canvases.end())
        m_Canvases.push_back(canvas);
    m_CanvasOrderDirty = true;
}

void LayoutRebuildRegistry::RemoveCanvas(Canvas* canvas)
{
    m_Canvases.erase(std::remove(m_Canvases.begin(), m_Canvases.end(), canvas), m_Canvases.end());
    m_CanvasOrderDirty = true;
}

void LayoutRebuildRegistry::ForgetCanvas(Canvas* canvas)
{
    for (LayoutRebuildRegistry* r : s_Live)
        r->RemoveCanvas(canvas);
}

// Returns a member that each call refills, so the reference shows a new order after the next call,
// and a canvas must not be added to the result.
const std::vector<Canvas*>& LayoutRebuildRegistry::CanvasesInDrawingOrder()
{
    // Sorting orders may change at any time through the plain field; the list is short. An
    // insertion sort keeps equal orders in registration order and, unlike the library's stable
    // sort, needs no buffer: this runs for every ray-cast and every drawn frame.
    m_DrawOrder = m_Canvases;
    // True when a must draw before b. An overlay with order 0 still draws after a camera canvas
    // with order 10, as sorting orders are compared only within the same group.
    auto before = [](const Canvas* a, const Canvas* b)
    {
        bool ao = a->renderMode == RenderMode::ScreenSpaceOverlay;
        bool bo = b->renderMode == RenderMode::ScreenSpaceOverlay;
        if (ao != bo)
            return bo; // overlays draw after camera and world canvases
        return a->sortingOrder < b->sortingOrder;
    };
    // Shifts later-drawn canvases up until c fits. Orders 2, 1, 1 become 1, 1, 2 with the two
    // equal ones in their old sequence, because `before` is false for equals.
    for (size_t i = 1; i < m_DrawOrder.size(); ++i)
    {
        Canvas* c = m_DrawOrder[i];
        size_t j = i;
        for (; j > 0 && before(c, m_DrawOrder[j - 1]); --j)
            m_DrawOrder[j] = m_DrawOrder[j - 1];
        m_DrawOrder[j] = c;
    }
    m_CanvasOrderDirty = false;
    return m_DrawOrder;
}

void LayoutRebuildRegistry::AddFade(Graphic* graphic)
{
    Handle<Graphic> h(graphic);
    // A graphic is listed once even if a new fade starts during an old one; a second entry would
    // step it twice per frame.
    for (const auto& f : m_Fades)
        if (f.Get() == graphic)
            return;
    m_Fades.push_back(h);
}

void LayoutRebuildRegistry::Animate()
{
    if (m_Fades.empty())
        return;
    const ProfileScope profile(ProfilePart::Ui);
    // Both deltas are handed over, as each fade runs on either scaled or real time.
    float scaled = static_cast<float>(Time::delta);
    float real = static_cast<float>(Time::unscaledDelta);
    for (auto& f : m_Fades)
        if (Graphic* g = f.Get())
            g->StepFade(scaled, real);
    // Removal waits until all fades are stepped, so the loop above runs over an unchanged list. It
    // drops finished fades and graphics that no longer exist.
    m_Fades.erase(std::remove_if(m_Fades.begin(), m_Fades.end(),
                                 [](const Handle<Graphic>& f) { return !f.Get() || !f.Get()->IsFading(); }),
                  m_Fades.end());
}

void LayoutRebuildRegistry::Render()
{
    const ProfileScope profile(ProfilePart::Ui);
    PerformUpdate();
}

void LayoutRebuildRegistry::SceneUnloading()
{
    m_Fades.clear();
}

} // namespace engine
