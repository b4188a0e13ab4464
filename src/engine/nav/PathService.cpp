#include "engine/nav/PathService.h"
#include "engine/core/Profiler.h"
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/nav/PathResultPool.h"
#include "engine/nav/PathSeeker.h"
#include "engine/scene/World.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
constexpr int QUERY_NODES = 8192;

// One worker's Detour query, made again when the mesh changes.
struct WorkerQuery
{
    dtNavMeshQuery* query = nullptr;
    // Kept alive while bound: the query points into it.
    std::shared_ptr<const NavMesh> mesh;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(PathService::MAX_POLYGONS);
    std::vector<float> straight = std::vector<float>(PathService::MAX_POINTS * 3);
    // The body runs before the members go, so the query is freed while its mesh still exists.
    ~WorkerQuery() { dtFreeNavMeshQuery(query); }

    bool Bind(const std::shared_ptr<const NavMesh>& m)
    {
        // Comparing pointers is enough: the held reference keeps the old mesh's address from being
        // reused by a new one.
        if (mesh == m && query)
            return true;
        dtFreeNavMeshQuery(query);
        query = dtAllocNavMeshQuery();
        mesh = m;
        if (query && dtStatusSucceed(query->init(m->Native(), QUERY_NODES)))
            return true;
        mesh.reset();
        return false;
    }

    // Fills `out` with the straightened path; false when there is none.
    bool Search(const std::shared_ptr<const NavMesh>& shared, const Vector3& start, const Vector3& end,
                float tolerance, std::vector<Vector3>& out)
    {
        if (!Bind(shared))
            return false;
        const NavMesh& m = *shared;
        dtQueryFilter filter;
        // Detour skips polygons whose flags lack bit 0.
        filter.setIncludeFlags(1);
        const float extents[3] = {tolerance, std::max(tolerance, m.AgentHeight()), tolerance};
        const float s[3] = {start.x, start.y, start.z};
        const float e[3] = {end.x, end.y, end.z};
        float sp[3], ep[3];
        dtPolyRef startRef = 0, endRef = 0;
        // The query box finds polygons by their bounding boxes, so the nearest point can still lie
        // outside the tolerance; such a point is off the mesh.
        auto within = [&](const float* a, const float* b)
        {
            float dx = a[0] - b[0], dz = a[2] - b[2];
            // With a tolerance of 2, a point 1.5 off in both x and z fits the box but is rejected
            // here, since 2.25 + 2.25 = 4.5 exceeds 4. NaN input fails too, because its
            // comparisons are false.
            return dx * dx + dz * dz <= tolerance * tolerance && std::fabs(a[1] - b[1]) <= extents[1];
        };
        if (dtStatusFailed(query->findNearestPoly(s, extents, &filter, &startRef, sp)) || !startRef ||
            !within(s, sp))
            return false;
        if (dtStatusFailed(query->findNearestPoly(e, extents, &filter, &endRef, ep)) || !endRef ||
            !within(e, ep))
            return false;
        int count = 0;
        // findPath counts a path that only gets near the goal as a success, so the status alone
        // does not prove arrival.
        dtStatus status = query->findPath(startRef, endRef, sp, ep, &filter, polys.data(), &count,
                                          PathService::MAX_POLYGONS);
        // A corridor that stops short of the goal's polygon means the goal cannot be reached.
        if (dtStatusFailed(status) || count == 0 || polys[count - 1] != endRef)
            return false;
        int points = 0;
        status = query->findStraightPath(sp, ep, polys.data(), count, straight.data(), nullptr, nullptr,
                                         &points, PathService::MAX_POINTS);
        if (dtStatusFailed(status) || points == 0)
            return false;
        out.clear();
        for (int i = 0; i < points; ++i)
            out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        return true;
    }
};
} // namespace

PathService::PathService(World& world) : m_World(world), m_Pool(std::make_shared<PathResultPool>())
{
    // Must be set before the workers start, because Finish posts the delivery only if it can lock
    // this pointer; being weak, it does not keep the pool alive.
    m_Pool->m_Self = m_Pool;
    SetWorkerCount(DEFAULT_WORKERS);
}

PathService::~PathService()
{
    // Searches not started yet would answer seekers that go with this world; drop them.
    {
        std::lock_guard lock(m_Mutex);
        // Dropped jobs will never reach a worker, so their share of the count is taken off here.
        m_InFlight.fetch_sub(m_Jobs.size() + m_Held.size());
        m_Jobs.clear();
        m_Held.clear();
    }
    StopWorkers();
}

void PathService::SetNavMesh(std::shared_ptr<const NavMesh> mesh)
{
    std::lock_guard lock(m_Mutex);
    m_Mesh = std::move(mesh);
    m_WarnedNoMesh = false;
    m_MeshFromScene = false;
}

void PathService::SceneUnloading()
{
    // A mesh made from the old scene's colliders means nothing in the next one; a loaded asset stays.
    std::lock_guard lock(m_Mutex);
    if (m_MeshFromScene)
        m_Mesh.reset();
    m_MeshFromScene = false;
    m_TriedSceneBuild = false;
    m_WarnedNoMesh = false;
}

bool PathService::LoadNavMesh(const std::vector<uint8_t>& bytes, std::string& error)
{
    const ProfileScope profile(ProfilePart::PathFinding);
    auto mesh = NavMesh::Load(bytes, error);
    if (!mesh)
        return false;
    SetNavMesh(std::move(mesh));
    return true;
}

bool PathService::BuildFromScene(const NavAgentSettings& settings, std::string& error)
{
    const ProfileScope profile(ProfilePart::PathFinding);
    std::vector<uint8_t> bytes;
    if (!NavMeshBaker::Bake(NavMeshBaker::CollectScene(m_World), settings, bytes, error))
        return false;
    if (!LoadNavMesh(bytes, error))
        return false;
    std::lock_guard lock(m_Mutex);
    // Set last, because LoadNavMesh goes through SetNavMesh, which clears the flag as for a loaded
    // asset.
    m_MeshFromScene = true;
    return true;
}

void PathService::StopWorkers()
{
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    // A worker leaves only once m_Jobs is empty, so joining also waits for jobs still queued; the
    // destructor clears them first, so there only running searches are waited for.
    for (auto& t : m_Workers)
        t.join();
    m_Workers.clear();
    std::lock_guard lock(m_Mutex);
    // Without this, workers started next would quit at the first empty queue.
    m_Stopping = false;
}

void PathService::SetWorkerCount(int count)
{
    StopWorkers();
    for (int i = 0; i < std::max(count, 1); ++i)
        m_Workers.emplace_back([this] { WorkerLoop(); });
}

uint64_t PathService::StartSearch(PathSeeker& seeker, const Vector3& start, const Vector3& end)
{
    const ProfileScope profile(ProfilePart::PathFinding);
    // Ground marked or unmarked since the scene's mesh was built (a floor made by a script) makes
    // it stale: build it again.
    const PhysicsWorld* physics = m_World.FindSystem<PhysicsWorld>();
    const uint64_t ground = physics ? physics->GroundGeneration() : 0;
    const bool stale = ground != m_GroundBuilt && (m_MeshFromScene || (!m_Mesh && m_TriedSceneBuild));
    if (autoBuild && ((!m_Mesh && !m_TriedSceneBuild) || stale))
    {
        m_TriedSceneBuild = true;
        m_GroundBuilt = ground;
        std::string error;
        if (BuildFromScene(agentSettings, error))
            Log::Info("PathService: navigation mesh built from the scene: {} polygons",
                      m_Mesh->PolygonCount());
        else
        {
            // The old scene mesh no longer says where the ground is.
            std::lock_guard lock(m_Mutex);
            if (m_MeshFromScene)
                m_Mesh.reset();
            m_MeshFromScene = false;
            Log::Warning("PathService: no navigation mesh from the scene: {}", error);
        }
    }
    Job job;
    job.seeker = &seeker;
    job.start = start;
    job.end = end;
    job.tolerance = snapTolerance;
    bool wake;
    {
        std::lock_guard lock(m_Mutex);
        job.id = m_NextId++;
        job.mesh = m_Mesh;
        if (!job.mesh && !m_WarnedNoMesh)
        {
            Log::Warning("PathService: no navigation mesh; searches fail: {}",
                         seeker.GetSceneObject() ? seeker.GetSceneObject()->GetName() : std::string());
            m_WarnedNoMesh = true;
        }
        m_InFlight.fetch_add(1);
        if (m_World.GetClock().Mode() == ClockMode::Deterministic)
        {
            // Held until the next frame starts, so no worker can answer within this frame.
            m_Held.push_back(job);
            return job.id;
        }
        m_Jobs.push_back(job);
        // Busy workers take the job when they finish; waking one costs a system call.
        wake = m_IdleWorkers > 0;
    }
    if (wake)
        m_Wake.notify_one();
    return job.id;
}

void PathService::BeginFrame()
{
    if (m_InFlight.load() != 0 && m_World.GetClock().Mode() == ClockMode::Deterministic)
        WaitIdle();
}

void PathService::WaitIdle()
{
    std::unique_lock lock(m_Mutex);
    if (!m_Held.empty())
    {
        for (Job& job : m_Held)
            m_Jobs.push_back(std::move(job));
        m_Held.clear();
        m_Wake.notify_all();
    }
    m_Idle.wait(lock, [&] { return m_InFlight.load() == 0; });
}

void PathService::WorkerLoop()
{
    // Lives as long as the thread, so the query and its buffers are reused across jobs; the last
    // mesh bound stays alive with it.
    WorkerQuery q;
    for (;;)
    {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            ++m_IdleWorkers;
            m_Wake.wait(lock, [&] { return m_Stopping || !m_Jobs.empty(); });
            --m_IdleWorkers;
            if (m_Stopping && m_Jobs.empty())
                return;
            job = std::move(m_Jobs.front());
            m_Jobs.pop_front();
        }
        PathResult* result = m_Pool->Acquire();
        // Finish copies this id for ordering the batch, so it must be set first.
        result->m_SearchId = job.id;
        const int64_t started = Profiler::Enabled() ? Profiler::Now() : 0;
        result->m_Error =
            !job.mesh || !q.Search(job.mesh, job.start, job.end, job.tolerance, result->m_Points);
        if (started != 0)
            Profiler::AddWorkerSearch(Profiler::Now() - started);
        if (result->m_Error)
            result->m_Points.clear();
        m_Pool->Finish(result, job.seeker);
        bool idle;
        {
            std::lock_guard lock(m_Mutex);
            // Lowered after Finish, so a count of zero means the results are in the pool's outbox,
            // and under the mutex, so WaitIdle cannot check the count and then miss the notify
            // before it sleeps.
            idle = m_InFlight.fetch_sub(1) == 1;
        }
        if (idle)
            m_Idle.notify_all();
    }
}

} // namespace engine
