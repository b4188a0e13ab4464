#include "engine/scene/SceneMessage.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>

namespace engine
{

namespace
{

struct Pending
{
    std::string objectName;
    std::string method;
    std::string text;
};

// Filled by any thread, emptied by the frame. A sender that never stops (an SDK in a loop) would
// otherwise grow it without end and make one frame run millions of script calls.
struct Queue
{
    std::mutex mutex;
    std::deque<Pending> items;
    size_t bytes = 0;
    uint64_t dropped = 0;
};

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

// The same drop from the same place (a text to a missing object every frame) is written once, then
// once more every few seconds of the frame clock with the count in between, as script errors are.
void WarnDropped(const std::string& text)
{
    struct Seen
    {
        double lastWritten;
        uint64_t folded;
    };
    static std::unordered_map<std::string, Seen> seen;
    constexpr double REPEAT_SECONDS = 5.0;
    auto it = seen.find(text);
    if (it == seen.end())
    {
        if (seen.size() >= 1024)
            seen.clear();
        seen.emplace(text, Seen{Time::unscaledTime, 0});
        Log::Warning("{}", text);
        return;
    }
    // A clock that went back belongs to a new world: its first report is written again.
    const double since = Time::unscaledTime - it->second.lastWritten;
    if (since >= 0 && since < REPEAT_SECONDS)
    {
        ++it->second.folded;
        return;
    }
    Log::Warning("{} ({} more times since the last report)", text, it->second.folded);
    it->second = Seen{Time::unscaledTime, 0};
}

} // namespace

void SceneMessage::Post(std::string objectName, std::string method, std::string text)
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    try
    {
        const size_t size = objectName.size() + method.size() + text.size();
        // The oldest go first: the latest answer of an SDK is the one a game waits for.
        while (!q.items.empty() && (q.items.size() >= MAX_QUEUED || q.bytes + size > MAX_QUEUED_BYTES))
        {
            const Pending& front = q.items.front();
            q.bytes -= front.objectName.size() + front.method.size() + front.text.size();
            q.items.pop_front();
            ++q.dropped;
        }
        q.items.push_back({std::move(objectName), std::move(method), std::move(text)});
        q.bytes += size;
    }
    catch (const std::bad_alloc&)
    {
        // Out of memory on the sender's thread: this text is lost, counted, and the sender goes on.
        ++q.dropped;
    }
}

size_t SceneMessage::DeliverQueued()
{
    std::vector<Pending> batch;
    uint64_t dropped = 0;
    {
        Queue& q = TheQueue();
        std::lock_guard lock(q.mutex);
        const size_t n = std::min(q.items.size(), MAX_PER_FRAME);
        try
        {
            batch.reserve(n);
        }
        catch (const std::bad_alloc&)
        {
            return 0; // the texts wait for a frame with memory to take them
        }
        for (size_t i = 0; i < n; ++i)
        {
            Pending& front = q.items.front();
            q.bytes -= front.objectName.size() + front.method.size() + front.text.size();
            batch.push_back(std::move(front));
            q.items.pop_front();
        }
        dropped = q.dropped;
        q.dropped = 0;
    }
    if (dropped)
        Log::Warning("SceneMessage: {} texts dropped: more than {} (or {} MiB) waited for the main thread",
                     dropped, MAX_QUEUED, MAX_QUEUED_BYTES >> 20);
    for (const Pending& p : batch)
        Deliver(p.objectName, p.method, p.text);
    return batch.size();
}

size_t SceneMessage::QueuedCount()
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.items.size();
}

void SceneMessage::ClearQueue()
{
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.items.clear();
    q.bytes = 0;
    q.dropped = 0;
}

bool SceneMessage::Deliver(std::string_view objectName, std::string_view method, const std::string& text)
{
    SceneObject* object = SceneObject::Find(objectName);
    if (!object)
    {
        WarnDropped(fmt::format("SceneMessage: no scene object named {}; the text for {} is dropped",
                                objectName, method));
        return false;
    }
    for (const auto& component : object->Components())
    {
        const reflect::ClassInfo* cls = reflect::DynamicClassOf<Object>(component.get());
        if (!cls)
            continue;
        for (const reflect::MethodInfo* m : cls->FindOverloads(method))
        {
            // One text in, nothing out: a sender has no slot for a result or an out-value.
            if (m->isStatic || !m->invoke || m->params.size() != 1 ||
                m->params[0].type != reflect::TypeOf<std::string>() || m->params[0].out ||
                m->result != reflect::TypeOf<void>())
                continue;
            void* self = cls->Adjust(cls->Self(component.get()), m->owner);
            if (!self)
                continue;
            std::string argument = text;
            void* args[] = {&argument};
            m->invoke(*m, self, args, nullptr);
            return true;
        }
    }
    WarnDropped(
        fmt::format("SceneMessage: {} has no method {} taking a text and returning nothing; the text is "
                    "dropped",
                    objectName, method));
    return false;
}

} // namespace engine
