/*
 * Describes the test classes to the reflection registry, which is how the binding tests reach them
 * from scripts. Each TESSARY_REFLECT block registers one class under its script name and chains on
 * its members, with an Access or Call flag where the default does not fit. Probe carries most of
 * the shapes, SubProbe adds a base class, and Stats is a plain struct used as a value.
 */
#include "TestClasses.h"

#include <lua.hpp>

namespace bindtest
{

// Reads from the interpreter it is handed. lua_tonumber gives 0 for a global that is missing or
// not convertible to a number, and the pop leaves the stack as it was found.
double Probe::GlobalNumber(lua_State* L, const std::string& name)
{
    lua_getglobal(L, name.c_str());
    const double d = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return d;
}

TESSARY_REFLECT(SubProbe)
{
    using namespace engine::reflect;
    // Only what SubProbe adds is listed; the rest comes through Base.
    Register<SubProbe>("SubProbe")
        .Base<Probe>()
        .Field("extra", &SubProbe::extra)
        .Method("Who", &SubProbe::Who);
}

TESSARY_REFLECT(Probe)
{
    using namespace engine::reflect;
    // Pick is overloaded, so each registration needs a cast to name one signature, and all five
    // share one script name. IsBusy and TotalRO are given no setter, which makes them read-only.
    // The field total and the property Total reach the same static int, one directly and the other
    // through GetTotal and SetTotal.
    Register<Probe>("Probe")
        .Doc("A test object with every member shape.")
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("path", &Probe::path)
        .Field("stats", &Probe::stats)
        .Field("other", &Probe::other)
        .Field("mode", &Probe::mode)
        .Field("hidden", &Probe::hidden, Access::Scene)
        .Field("readOnly", &Probe::readOnly, Access::ScriptRead)
        .Field("blob", &Probe::blob)
        .Field("offset", &Probe::offset)
        .Field("curve", &Probe::curve)
        .Field("onDone", &Probe::onDone)
        .Field("data", &Probe::data)
        .Property("isBusy", &Probe::IsBusy)
        .Property("scale", &Probe::GetScale, &Probe::SetScale)
        .Method("SetPosition", &Probe::SetPosition, Call::Leaf)
        .Method("GetPosition", &Probe::GetPosition, Call::Leaf)
        .Method("SetPos", &Probe::SetPos)
        .Method("GetPos", &Probe::GetPos)
        .Method("Scaled", &Probe::Scaled, {"v", "k"}, Call::Leaf)
        .Method("Split", &Probe::Split, Call::Leaf)
        .Method("Greet", &Probe::Greet, Call::Leaf)
        .Method("Explode", &Probe::Explode, Call::Leaf)
        .Method("Pick", static_cast<std::string (Probe::*)(int)>(&Probe::Pick))
        .Method("Pick", static_cast<std::string (Probe::*)(double)>(&Probe::Pick))
        .Method("Pick", static_cast<std::string (Probe::*)(const std::string&)>(&Probe::Pick))
        .Method("Pick", static_cast<std::string (Probe::*)(int, int)>(&Probe::Pick))
        .Method("Pick", static_cast<std::string (Probe::*)(Probe*)>(&Probe::Pick))
        .Method("Sum", &Probe::Sum)
        .Method("Words", &Probe::Words)
        .Method("MakeStats", &Probe::MakeStats)
        .Method("ProgressOf", &Probe::ProgressOf)
        .Method("ClassName", &Probe::ClassName)
        .Method("Fail", &Probe::Fail)
        .Method("CountRest", &Probe::CountRest)
        .Method("Describe", &Probe::Describe)
        .Method("SameLabel", &Probe::SameLabel)
        .Method("Self", &Probe::Self)
        .Method("CallBack", &Probe::CallBack)
        .Method("Bytes", &Probe::Bytes)
        .Method("NextMode", &Probe::NextMode)
        .Method("Corners", &Probe::Corners)
        .StaticMethod("Twice", &Probe::Twice)
        .StaticMethod("GlobalNumber", &Probe::GlobalNumber)
        .StaticMethod("Triple", &Probe::Triple, Call::Leaf)
        .StaticField("total", &Probe::total)
        .StaticProperty("Total", &Probe::GetTotal, &Probe::SetTotal)
        .StaticProperty("TotalRO", &Probe::GetTotal)
        .Enum<Mode>("MODE", {{"FOLLOW", Mode::Follow}, {"FREE", Mode::Free}})
        .Constant("ROOT_COUNT", 5)
        .Constant("TAG", "probe")
        .Constant("ON", true);
}

TESSARY_REFLECT(Stats)
{
    using namespace engine::reflect;
    Register<Stats>("Stats")
        .Field("notice", &Stats::notice)
        .Field("progress", &Stats::progress)
        .Field("at", &Stats::at);
}

TESSARY_REFLECT(Other)
{
    // Registered with a name and no members: an Object type that is unrelated to Probe.
    engine::reflect::Register<Other>("Other");
}

} // namespace bindtest
