/*
 * Turns each co_await in a task into a wait noted on its TaskRecord, and ends tasks by destroying
 * their root frame. An await_transform overload fills in the wait fields first; the awaiter it
 * returns then suspends and calls Schedule, which hands the record to the current world. Nested
 * tasks share their root's record.
 */
#include "engine/scene/Task.h"

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace engine::detail
{

TaskRecord::~TaskRecord()
{
    // The root frame owns the frames of the children it awaits, so this ends the whole chain.
    if (root)
        root.destroy();
}

void Cancel(TaskRecord& record)
{
    record.cancelled = true;
    if (!record.running && record.root)
    {
        // Clear the handle before destroying: destructors run by the frame may reach this record
        // again, and a second destroy would be undefined.
        auto root = record.root;
        record.root = {};
        root.destroy();
    }
}

void Schedule(TaskRecord& record)
{
    if (World* world = World::Current())
        world->ScheduleTask(record);
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(NextFrame)
{
    record->wait = WaitKind::NextFrame;
    return {record};
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(EndOfFrame)
{
    record->wait = WaitKind::EndOfFrame;
    return {record};
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(Seconds s)
{
    record->wait = WaitKind::Time;
    // An absolute time on the scaled clock: at time 10, a wait of 2.5 gives 12.5.
    record->wakeTime = Time::time + s.seconds;
    return {record};
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(RealSeconds s)
{
    record->wait = WaitKind::RealTime;
    record->wakeTime = Time::unscaledTime + s.seconds;
    return {record};
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(WaitUntil w)
{
    record->wait = WaitKind::Predicate;
    record->predicateObject = w.object;
    record->predicateCall = w.call;
    return {record};
}

PromiseBase::WaitAwaiter PromiseBase::await_transform(AsyncOperationPtr op)
{
    record->wait = WaitKind::Operation;
    record->operation = std::move(op);
    return {record};
}

PromiseBase::ChildAwaiter PromiseBase::await_transform(Task&& child)
{
    return ChildAwaiter{std::move(child), record};
}

// A named task is moved from too, so it is empty after the co_await.
PromiseBase::ChildAwaiter PromiseBase::await_transform(Task& child)
{
    return ChildAwaiter{std::move(child), record};
}

} // namespace engine::detail
