// The path seeker on an object: the object's handle on the path-finding service. One completion
// callback (registering replaces the earlier one); every search started gets exactly one result
// through it, on the main thread, unless the seeker is destroyed first.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <functional>

namespace engine
{

class PathResult;

class PathSeeker : public Component
{
public:
    using Callback = std::function<void(PathResult&)>;

    void RegisterCallback(Callback callback);
    bool HasCallback() const { return static_cast<bool>(m_Callback); }

    // Returns at once with the search id; the result arrives through the callback in a later frame.
    // A disabled seeker searches nothing and answers with a failed result.
    uint64_t StartPath(const Vector3& start, const Vector3& end);
    // Searches started and not yet answered.
    int PendingCount() const { return m_Pending; }

    // Called on the main thread by the service.
    void Deliver(PathResult& result);

private:
    Callback m_Callback;
    // A callback registered while the current one runs takes over once it returns.
    Callback m_Next;
    int m_Pending = 0;
    bool m_Delivering = false;
    bool m_HasNext = false;
};

} // namespace engine
