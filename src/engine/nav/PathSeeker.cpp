/*
 * Passes an object's path requests to the world's path service and its answers on to one callback,
 * counting those still open. The service searches on a worker and later calls Deliver on the main
 * thread.
 */
#include "engine/nav/PathSeeker.h"
#include "engine/core/Profiler.h"

#include "engine/nav/PathResult.h"
#include "engine/nav/PathService.h"
#include "engine/scene/World.h"

namespace engine
{

uint64_t PathSeeker::StartPath(const Vector3& start, const Vector3& end)
{
    World* world = GetWorld();
    // 0 is never a search id, as the service numbers them from 1.
    if (!world)
        return 0;
    ++m_Pending;
    PathService& service = world->GetSystem<PathService>();
    // NaN points fail the service's distance checks, so this search ends in an error.
    if (!IsActiveAndEnabled())
        // Still one answer per request, through the same road, so callers need no special case.
        return service.StartSearch(*this, Vector3(NAN), Vector3(NAN));
    return service.StartSearch(*this, start, end);
}

void PathSeeker::RegisterCallback(Callback callback)
{
    // Assigning m_Callback here would destroy the function that is still running.
    if (m_Delivering)
    {
        m_Next = std::move(callback);
        m_HasNext = true;
        return;
    }
    m_Callback = std::move(callback);
}

void PathSeeker::Deliver(PathResult& result)
{
    const ProfileScope profile(ProfilePart::PathFinding);
    if (m_Pending > 0)
        --m_Pending;
    if (!m_Callback)
        return;
    m_Delivering = true;
    World::Guard(this, [&] { m_Callback(result); });
    m_Delivering = false;
    if (m_HasNext)
    {
        m_Callback = std::move(m_Next);
        m_Next = nullptr;
        m_HasNext = false;
    }
}

TESSARY_REFLECT(PathSeeker)
{
    using namespace engine::reflect;
    Register<PathSeeker>("PathSeeker")
        .Base<Component>()
        .Property("enabled", &PathSeeker::IsEnabled, &PathSeeker::SetEnabled)
        .Property("pendingCount", &PathSeeker::PendingCount);
}

} // namespace engine
