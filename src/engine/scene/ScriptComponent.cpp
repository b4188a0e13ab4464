#include "engine/scene/ScriptComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <algorithm>

namespace engine
{

ScriptComponent::~ScriptComponent()
{
    StopAllTasks();
}

TaskHandle ScriptComponent::StartTask(Task task)
{
    if (!task.Valid())
        return {};
    World* world = GetWorld();
    if (!world || IsDestroying() || !IsActiveAndEnabled())
    {
        // A task cannot run on an inactive or disabled component; it would be stopped at once.
        Log::Warning("StartTask: component is not active: {}", GetName());
        return {};
    }
    auto record = std::make_shared<detail::TaskRecord>();
    auto handle = task.Release();
    handle.promise().record = record.get();
    record->root = handle;
    record->current = handle;
    record->owner = this;
    m_Tasks.push_back(record);
    world->ResumeTask(*record);
    ForgetFinishedTasks();
    return TaskHandle(record);
}

void ScriptComponent::StopTask(const TaskHandle& handle)
{
    auto record = handle.Record().lock();
    if (!record)
        return;
    auto it = std::find(m_Tasks.begin(), m_Tasks.end(), record);
    if (it == m_Tasks.end())
        return;
    m_Tasks.erase(it);
    detail::Cancel(*record);
}

void ScriptComponent::StopAllTasks()
{
    // Destroying a task's frame may run destructors that start or stop tasks; take the list first.
    auto tasks = std::move(m_Tasks);
    m_Tasks.clear();
    for (auto& t : tasks)
        detail::Cancel(*t);
    tasks.clear();
}

size_t ScriptComponent::RunningTaskCount() const
{
    return static_cast<size_t>(std::count_if(m_Tasks.begin(), m_Tasks.end(),
                                             [](const auto& t) { return !t->done && !t->cancelled; }));
}

void ScriptComponent::ForgetFinishedTasks()
{
    std::erase_if(m_Tasks, [](const auto& t) { return t->done; });
}

} // namespace engine
