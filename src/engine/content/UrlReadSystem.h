// Steps the HTTP reads under way at the start of every frame, so a read finishes whether or not a
// task waits on it.
#pragma once

#include "engine/scene/WorldSystem.h"

namespace engine
{

class UrlReadSystem : public WorldSystem
{
public:
    explicit UrlReadSystem(World&) {}
    void BeginFrame() override;
};

} // namespace engine
