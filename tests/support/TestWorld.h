// A world for tests: deterministic clock, seeded random source, a log capture, frame stepping.
#pragma once

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"

#include <memory>

namespace engine::testing
{

class TestWorld
{
public:
    explicit TestWorld(WorldSettings settings = {}, uint32_t seed = 12345)
    {
        Log::SetConsoleEnabled(false);
        Random::Seed(seed);
        m_World = std::make_unique<World>(settings);
    }
    ~TestWorld()
    {
        m_World.reset();
        Log::SetConsoleEnabled(true);
    }

    World& world() { return *m_World; }
    World* operator->() { return m_World.get(); }
    CaptureLogSink& log() { return *m_Log; }

    SceneObject* Create(std::string name = "Object", Transform* parent = nullptr)
    {
        return m_World->CreateObject(std::move(name), parent);
    }
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            m_World->Step();
    }
    // Steps until `seconds` of scaled time have passed.
    void StepSeconds(double seconds)
    {
        double end = Time::time + seconds - 1e-9;
        while (Time::time < end)
            m_World->Step();
    }

private:
    ScopedLogCapture m_Log;
    std::unique_ptr<World> m_World;
};

} // namespace engine::testing
