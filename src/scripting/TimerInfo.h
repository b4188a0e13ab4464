// The record of one timer of the framework's timer service.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string>

namespace Tessary
{

struct TimerInfo
{
    TimerInfo() = default;
    TimerInfo(std::string className_, engine::Object* target_)
        : target(target_), className(std::move(className_))
    {
    }

    int64_t tick = 0;
    bool stop = false;
    bool delete_ = false;
    engine::Handle<engine::Object> target;
    std::string className;
};

} // namespace Tessary
