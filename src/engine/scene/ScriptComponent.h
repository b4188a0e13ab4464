// Base of the components that game code writes: every step hook of Component plus step-wise tasks
// that live as long as the component and its object stay active.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Task.h"

#include <memory>
#include <vector>

namespace engine
{

class ScriptComponent : public Component
{
public:
    ScriptComponent() = default;
    ~ScriptComponent() override;

    // Starts the task now: it runs until its first wait, in this call.
    TaskHandle StartTask(Task task);
    void StopTask(const TaskHandle& handle);
    void StopAllTasks();
    size_t RunningTaskCount() const;

private:
    friend class World;
    void ForgetFinishedTasks();
    std::vector<std::shared_ptr<detail::TaskRecord>> m_Tasks;
};

} // namespace engine
