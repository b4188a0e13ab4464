// Anything a step-wise task can wait for: a URL read, a bundle load, an asset load. The operation
// says when it is done; the frame loop resumes the waiting tasks in the frame it finishes.
#pragma once

#include <memory>

namespace engine
{

class WaitableOperation
{
public:
    virtual ~WaitableOperation() = default;
    virtual bool IsDone() const = 0;
    // 0..1; done operations answer 1.
    virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
    // Called once per frame by the world while some task waits on the operation, for operations
    // that are driven from the frame loop instead of finishing by themselves.
    virtual void Poll() {}
};

using AsyncOperationPtr = std::shared_ptr<WaitableOperation>;

// An operation that is finished by calling Complete(); useful for simple deferred work and tests.
class ManualOperation : public WaitableOperation
{
public:
    bool IsDone() const override { return m_Done; }
    float Progress() const override { return m_Done ? 1.0f : m_Progress; }
    void SetProgress(float p) { m_Progress = p; }
    void Complete() { m_Done = true; }

private:
    bool m_Done = false;
    float m_Progress = 0.0f;
};

} // namespace engine
