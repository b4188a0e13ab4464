// Delivery of one UI event to the receivers on an object, or up its parents to the first object
// that has a receiver for it. Receivers run guarded: an exception is logged and the others still run.
#pragma once

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/EventReceivers.h"
#include "engine/ui/UiComponent.h"

#include <deque>
#include <vector>

namespace engine
{

class EventDispatch
{
public:
    // A component takes events while it is enabled on an active object (a UI component: while active).
    static bool Receives(const Component* c)
    {
        if (!c || c->IsDestroying() || !c->IsActiveAndEnabled())
            return false;
        if (auto* ui = dynamic_cast<const UiComponent*>(c))
            return ui->IsActive();
        return true;
    }

    template <typename H> static bool CanHandle(const SceneObject* target)
    {
        if (!target)
            return false;
        for (const auto& c : target->Components())
            if (dynamic_cast<H*>(c.get()) && Receives(c.get()))
                return true;
        return false;
    }

    // Calls `f(handler, data)` on every receiving H of `target`; true when there was one.
    template <typename H, typename D, typename F> static bool Execute(SceneObject* target, D& data, F&& f)
    {
        if (!target)
            return false;
        bool any = false;
        // Handlers may add or remove components; walk a snapshot of handles. The snapshot is
        // scratch kept per nesting level (a handler may send events of its own), so a drag sent
        // every frame allocates nothing.
        thread_local std::deque<std::vector<Handle<Component>>> scratch;
        thread_local size_t depth = 0;
        if (scratch.size() <= depth)
            scratch.emplace_back();
        std::vector<Handle<Component>>& handlers = scratch[depth];
        handlers.clear();
        struct Level
        {
            size_t& depth;
            explicit Level(size_t& d) : depth(d) { ++depth; }
            ~Level() { --depth; }
        } level(depth);
        for (const auto& c : target->Components())
            if (dynamic_cast<H*>(c.get()) && Receives(c.get()))
                handlers.emplace_back(c.get());
        for (auto& h : handlers)
        {
            Component* c = h.Get();
            if (!c || !Receives(c))
                continue;
            any = true;
            World::Guard(c, [&] { f(*dynamic_cast<H*>(c), data); });
        }
        return any;
    }

    // The object itself or its nearest ancestor that handles H; nullptr when none does.
    template <typename H> static SceneObject* GetEventHandler(SceneObject* target)
    {
        for (SceneObject* o = target; o; o = o->Parent())
            if (CanHandle<H>(o))
                return o;
        return nullptr;
    }

    // Sends to the nearest handler at or above `root`; returns the object that handled it.
    template <typename H, typename D, typename F>
    static SceneObject* ExecuteHierarchy(SceneObject* root, D& data, F&& f)
    {
        SceneObject* handler = GetEventHandler<H>(root);
        if (handler)
            Execute<H>(handler, data, std::forward<F>(f));
        return handler;
    }
};

} // namespace engine
