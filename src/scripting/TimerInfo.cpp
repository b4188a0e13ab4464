#include "scripting/TimerInfo.h"

#include "engine/reflect/Registry.h"

TESSARY_REFLECT(TimerInfo)
{
    using namespace engine::reflect;
    using Tessary::TimerInfo;
    // "delete" is a C++ keyword; scripts and scene data still see the field by that name.
    Register<TimerInfo>("TimerInfo")
        .Field("tick", &TimerInfo::tick)
        .Field("stop", &TimerInfo::stop)
        .Field("delete", &TimerInfo::delete_)
        .Field("target", &TimerInfo::target)
        .Field("className", &TimerInfo::className);
}
