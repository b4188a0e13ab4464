// The path-finding service of a world: holds the navigation mesh and a pool of worker threads, each
// with its own Detour query. A search returns at once; its one result goes back to the main thread
// through the engine's dispatcher and reaches the seeker's callback there.
#pragma once

#include "engine/core/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Handle.h"
#include "engine/scene/WorldSystem.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

class PathSeeker;
class PathResult;
class PathResultPool;
class World;

class PathService : public WorldSystem
{
public:
    static constexpr int DEFAULT_WORKERS = 2;
    // Longest corridor (polygons) and straightened path (points) a search produces.
    static constexpr int MAX_POLYGONS = 4096;
    static constexpr int MAX_POINTS = 512;

    explicit PathService(World& world);
    ~PathService() override;

    // Start and end points further than this (horizontally; vertically at least the agent's
    // height) from the mesh make the search fail.
    float snapTolerance = 2.0f;
    // Used when the service builds a mesh from the scene by itself.
    NavAgentSettings agentSettings;
    // Without a mesh, the first search of a scene builds one from the scene's walkable colliders.
    bool autoBuild = true;

    void SceneUnloading() override;
    // On the deterministic clock searches wait for the next frame to start, which hands them to the
    // workers and waits for their results, so every result reaches its seeker in the frame after
    // its request however fast the machine runs frames: a headless run plays the same every time.
    void BeginFrame() override;

    void SetNavMesh(std::shared_ptr<const NavMesh> mesh);
    const std::shared_ptr<const NavMesh>& GetNavMesh() const { return m_Mesh; }
    // Reads a baked mesh asset.
    bool LoadNavMesh(const std::vector<uint8_t>& bytes, std::string& error);
    // Builds from the walkable colliders of the loaded scene.
    bool BuildFromScene(const NavAgentSettings& settings, std::string& error);

    // Stops the workers (after their current search) and starts `count` (at least 1).
    void SetWorkerCount(int count);
    int WorkerCount() const { return static_cast<int>(m_Workers.size()); }

    // Queues a search for `seeker`; the result comes through the seeker. Returns the search id.
    uint64_t StartSearch(PathSeeker& seeker, const Vector3& start, const Vector3& end);
    // Blocks until every queued search (held ones too) has been handed to the dispatcher (tests,
    // benchmarks).
    void WaitIdle();
    size_t PendingSearches() const { return m_InFlight.load(); }

private:
    struct Job
    {
        uint64_t id = 0;
        Handle<PathSeeker> seeker;
        Vector3 start{0.0f}, end{0.0f};
        std::shared_ptr<const NavMesh> mesh;
        float tolerance = 0.0f;
    };
    void WorkerLoop();
    void StopWorkers();

    World& m_World;
    std::shared_ptr<const NavMesh> m_Mesh;
    std::shared_ptr<PathResultPool> m_Pool;
    std::vector<std::thread> m_Workers;
    std::deque<Job> m_Jobs;
    // On the deterministic clock: searches asked for in this frame, handed to the workers when the
    // next frame starts.
    std::vector<Job> m_Held;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    int m_IdleWorkers = 0;
    std::atomic<size_t> m_InFlight{0};
    uint64_t m_NextId = 1;
    bool m_Stopping = false;
    bool m_WarnedNoMesh = false;
    bool m_MeshFromScene = false;
    bool m_TriedSceneBuild = false;
    // The physics world's ground generation the scene's mesh was built at.
    uint64_t m_GroundBuilt = 0;
};

} // namespace engine
