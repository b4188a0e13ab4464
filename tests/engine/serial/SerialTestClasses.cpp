/*
 * Ties the serial test classes to the names that scene files use for them. Each block registers a
 * class under a string, such as SerialProbe, then chains its base, enums and fields. The string is
 * what a file must spell, and the member pointer decides where the value lands. Members left out,
 * such as Linker's counters, get no entry.
 */
#include "SerialTestClasses.h"

namespace serialtest
{

TESSARY_REFLECT(TestAsset)
{
    engine::reflect::Register<TestAsset>("SerialTestAsset").Base<engine::Object>();
}

TESSARY_REFLECT(Stats)
{
    using namespace engine::reflect;
    // No base is given, because Stats is a plain struct that Probe holds by value.
    Register<Stats>("SerialStats")
        .Field("hp", &Stats::hp)
        .Field("armor", &Stats::armor)
        .Field("owner", &Stats::owner);
}

TESSARY_REFLECT(Probe)
{
    using namespace engine::reflect;
    // The enum maps names to enumerators, so "Run" stands for 3, not for its place in the list.
    Register<Probe>("SerialProbe")
        .Base<engine::Component>()
        .Enum<Mode>("Mode", {{"Idle", Mode::Idle}, {"Run", Mode::Run}})
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("small", &Probe::small)
        .Field("u16", &Probe::u16)
        .Field("speed", &Probe::speed)
        .Field("precise", &Probe::precise)
        .Field("label", &Probe::label)
        .Field("bytes", &Probe::bytes)
        .Field("v2", &Probe::v2)
        .Field("v3", &Probe::v3)
        .Field("v4", &Probe::v4)
        .Field("rotation", &Probe::rotation)
        .Field("color", &Probe::color)
        .Field("rect", &Probe::rect)
        .Field("mode", &Probe::mode)
        .Field("numbers", &Probe::numbers)
        .Field("stats", &Probe::stats)
        .Field("statsList", &Probe::statsList)
        .Field("curve", &Probe::curve)
        .Field("target", &Probe::target)
        .Field("targetTransform", &Probe::targetTransform)
        .Field("linker", &Probe::linker)
        .Field("targets", &Probe::targets)
        .Field("asset", &Probe::asset)
        .Field("kind", &Probe::kind)
        .Field("secret", &Probe::secret, Access::Script);
}

TESSARY_REFLECT(Linker)
{
    using namespace engine::reflect;
    Register<Linker>("SerialLinker")
        .Base<engine::Component>()
        .Field("speed", &Linker::speed)
        .Field("peer", &Linker::peer)
        .Field("outside", &Linker::outside);
}

} // namespace serialtest

namespace serialtest
{
TESSARY_REFLECT(Refuser)
{
    using namespace engine::reflect;
    // Values go through SetValue, so writing -1 throws std::invalid_argument and leaves the old
    // value in place.
    Register<Refuser>("SerialRefuser")
        .Base<engine::Component>()
        .Property("value", &Refuser::GetValue, &Refuser::SetValue, Access::All);
}
} // namespace serialtest
