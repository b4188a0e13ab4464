/*
 * Offers scripts and C++ code one set of static helpers, many of them thin forwards to the engine,
 * the file helpers and the framework managers. The integer conversions share one path that sorts a
 * Lua value by kind and throws std::invalid_argument when it does not fit; the float conversion
 * follows the same kinds but rounds to two decimals. The scene helpers first reduce the object
 * they are given to its transform, and the lookups among them answer null when a step finds
 * nothing. The registration at the end binds the functions to the names scripts use.
 */
#include "scripting/Util.h"

#include "framework/UtilPaths.h"

#include "engine/content/ZipEntryReader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "files/MD5Encrypt.h"
#include "files/TextFiles.h"
#include "files/UUID.h"
#include "framework/AppFacade.h"
#include "framework/HostSettings.h"
#include "framework/LuaManager.h"
#include "framework/ManagerName.h"
#include "scripting/LuaBehaviour.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace Tessary
{

namespace
{
// Throws for each kind, and [[noreturn]] lets ToInteger end on this call without a return value.
// `to` is the name scripts call, so Util.Int without an argument reports "Util.Int: cannot convert
// nil to a number".
[[noreturn]] void ConversionError(const char* to, const lua::Any& o)
{
    const char* kind = o.IsNil()        ? "nil"
                       : o.IsTable()    ? "a table"
                       : o.IsFunction() ? "a function"
                       : o.IsObject()   ? "an object"
                                        : "that value";
    throw std::invalid_argument(std::string("Util.") + to + ": cannot convert " + kind + " to a number");
}

// Whole-number text with an optional sign and surrounding blanks, as the general conversion takes it.
int64_t ParseInteger(const char* to, const std::string& text, int64_t lo, int64_t hi)
{
    const char* s = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an older ERANGE would make a good
    // number fail. The flag matters most for Long: an overflowing text is clamped to an int64_t
    // limit, which the range test alone would accept.
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    // strtoll skips blanks before the number but stops after its last digit, so trailing ones are
    // stepped over here. "42 " passes, while "12.5" stops at the dot and is refused below.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == s || (end && *end != '\0') || errno == ERANGE || v < lo || v > hi)
        throw std::invalid_argument(std::string("Util.") + to + ": \"" + text +
                                    "\" is not a whole number in range");
    return v;
}

int64_t NumberToInteger(const char* to, double d, int64_t lo, int64_t hi)
{
    // Rounding comes before the range test, so for Int 2147483647.4 still fits, while 2147483647.5
    // becomes 2147483648 and throws. Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(d); // the default rounding mode: half to even
    // The int64_t maximum has no exact double and becomes 2^63, so `r > double(hi)` would let 2^63
    // itself through to a cast with undefined behaviour; the extra test stops it. NaN needs the
    // isfinite test because its comparisons with the limits are false.
    if (!std::isfinite(d) || r < double(lo) || r > double(hi) ||
        (hi == std::numeric_limits<int64_t>::max() && r >= 0x1p63))
        throw std::invalid_argument(std::string("Util.") + to + ": " + std::to_string(d) +
                                    " is out of range");
    return int64_t(r);
}

// Numbers may carry a fraction but text may not: 2.5 gives 2, "2.5" throws. Booleans skip the
// range test, as 0 and 1 lie within the ranges of both callers.
int64_t ToInteger(const char* to, const lua::Any& o, int64_t lo, int64_t hi)
{
    if (o.IsNumber())
        return NumberToInteger(to, o.AsNumber(), lo, hi);
    if (o.IsBool())
        return o.AsBool() ? 1 : 0;
    if (o.IsString())
        return ParseInteger(to, o.AsString(), lo, hi);
    ConversionError(to, o);
}

const lua::Any& First(const lua::Args& o)
{
    // Static, so the returned reference stays valid after the call. A call without arguments thus
    // reaches the conversion as nil and gets its error instead of reading past the end of the
    // list.
    static const lua::Any NIL;
    return o.Empty() ? NIL : o[0];
}
} // namespace

lua::Args Util::CallMethod(const std::string& module, const std::string& func, const lua::Args& args)
{
    return LuaManager::CallMethod(module, func, args);
}

LuaBehaviour* Util::AddLuaScript(engine::SceneObject* go, const lua::Table& luaTable)
{
    if (!go)
        return nullptr;
    auto* behaviour = go->AddComponent<LuaBehaviour>();
    behaviour->OnInit(luaTable);
    return behaviour;
}

int32_t Util::ToInt(const lua::Any& o)
{
    // The limits passed in are those of int32_t, so the narrowing cast cannot lose anything.
    return int32_t(
        ToInteger("Int", o, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t Util::ToLong(const lua::Any& o)
{
    return ToInteger("Long", o, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

float Util::ToFloat(const lua::Any& o)
{
    double d = 0;
    if (o.IsNumber())
        d = o.AsNumber();
    else if (o.IsBool())
        d = o.AsBool() ? 1 : 0;
    else if (o.IsString())
    {
        // The local copy has to live through the whole check, because `end` points into its
        // buffer.
        const std::string text = o.AsString();
        char* end = nullptr;
        d = std::strtod(text.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end == text.c_str() || (end && *end != '\0'))
            throw std::invalid_argument("Util.Float: \"" + text + "\" is not a number");
    }
    else
        ConversionError("Float", o);
    const float f = float(d);
    // Infinity and NaN, which strtod also reads from text such as "inf" or "nan", are returned as
    // they are; there are no decimals to round.
    if (!std::isfinite(f))
        return f;
    // Scaling in double keeps a large float from overflowing when multiplied by 100. For example
    // 0.125 becomes 12.5, rounds to the even 12 and gives 0.12, while 0.375 becomes 37.5 and gives
    // 0.38.
    return float(std::nearbyint(double(f) * 100.0) / 100.0);
}

int32_t Util::Int(const lua::Args& o)
{
    return ToInt(First(o));
}
int64_t Util::Long(const lua::Args& o)
{
    return ToLong(First(o));
}
float Util::Float(const lua::Args& o)
{
    return ToFloat(First(o));
}

int Util::Random(int min, int max)
{
    return engine::Random::Range(min, max);
}

float Util::Random(float min, float max)
{
    return engine::Random::Range(min, max);
}

// Wall-clock milliseconds since the Unix epoch. The value can jump when the system clock is set,
// so it does not suit measuring durations.
int64_t Util::GetTime()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string Util::Uid(const std::string& uid)
{
    return UUID::Uid(uid);
}

// Tries the kinds in turn by dynamic_cast. A null `go` fails each cast and gives null, so callers
// need no null check of their own.
engine::Transform* Util::TransformOf(engine::Object* go)
{
    if (auto* o = dynamic_cast<engine::SceneObject*>(go))
        return o->GetTransform();
    if (auto* t = dynamic_cast<engine::Transform*>(go))
        return t;
    if (auto* c = dynamic_cast<engine::Component*>(go))
        return c->GetTransform();
    return nullptr;
}

engine::SceneObject* Util::Child(engine::Object* go, const std::string& subnode)
{
    engine::Transform* t = TransformOf(go);
    engine::Transform* found = t ? t->Find(subnode) : nullptr;
    return found ? found->GetSceneObject() : nullptr;
}

// Searches from the parent of `go`, so an object without a parent has no peers and gives null.
engine::SceneObject* Util::Peer(engine::Object* go, const std::string& subnode)
{
    engine::Transform* t = TransformOf(go);
    engine::Transform* parent = t ? t->GetParent() : nullptr;
    engine::Transform* found = parent ? parent->Find(subnode) : nullptr;
    return found ? found->GetSceneObject() : nullptr;
}

engine::Component* Util::Get(engine::Object* go, const std::string& subnode,
                             const engine::reflect::ClassInfo* type)
{
    engine::SceneObject* child = Child(go, subnode);
    return child && type ? child->GetComponent(type) : nullptr;
}

// Replaces rather than accumulates: live components of `type`, or of a class derived from it, are
// destroyed before a new one is attached. Callers must not keep pointers to the old ones.
engine::Component* Util::Add(engine::Object* go, const engine::reflect::ClassInfo* type)
{
    engine::Transform* t = TransformOf(go);
    engine::SceneObject* o = t ? t->GetSceneObject() : nullptr;
    if (!o || !type)
        return nullptr;
    // Collected first and destroyed afterwards, so the component list is not changed while it is
    // being walked. Components already on their way out are left alone.
    std::vector<engine::Component*> old;
    for (const auto& c : o->Components())
        if (const engine::reflect::ClassInfo* own = engine::ClassOfObject(c.get());
            own && own->IsA(type) && !c->IsDestroying())
            old.push_back(c.get());
    for (engine::Component* c : old)
        o->GetWorld()->Destroy(c);
    return o->AddComponent(type);
}

void Util::ClearChild(engine::Object* go)
{
    engine::Transform* t = TransformOf(go);
    if (!t)
        return;
    // A copy, because destroying children may change the transform's own list during the loop.
    // They go last to first, and `go` itself stays.
    const std::vector<engine::Transform*> children = t->Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->GetSceneObject()->GetWorld()->Destroy((*it)->GetSceneObject());
}

std::string Util::md5(const std::string& source)
{
    return MD5Encrypt::md5(source);
}
std::string Util::md5file(const std::string& file)
{
    return MD5Encrypt::md5file(file);
}
std::string Util::md5Byte(const Bytes& bytes)
{
    return MD5Encrypt::md5Byte(bytes);
}

lua::Args Util::ReadZipBytes(const std::string& pathRoot, const std::string& relativeFileName)
{
    lua::Args result;
    if (auto bytes = engine::ZipEntryReader::ReadLogged(pathRoot, relativeFileName))
        result.Add(*bytes);
    return result;
}

std::string Util::GetFileText(const std::string& path)
{
    return TextFiles::GetFileText(path);
}

void Util::Log(const std::string& str)
{
    engine::Log::Info(str);
}
void Util::LogWarning(const std::string& str)
{
    engine::Log::Warning(str);
}
void Util::LogError(const std::string& str)
{
    engine::Log::Error(str);
}

bool Util::NetAvailable()
{
    return HostSettings::Reachability() != NetworkReachability::NotReachable;
}

bool Util::IsWifi()
{
    // A local network is one of the reachable states, so whenever this is true NetAvailable is
    // true for the same reachability.
    return HostSettings::Reachability() == NetworkReachability::ViaLocalAreaNetwork;
}

void Util::ClearMemory()
{
    // Both halves are optional: an empty std::function would throw when called, and without a
    // registered LuaManager the script collection is skipped.
    if (UnloadUnusedAssets)
        UnloadUnusedAssets();
    if (LuaManager* manager = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua))
        manager->LuaGC();
}

// Answers 0 when all is in place or outside the editor, -1 when the published assets are missing
// or lack files.txt, and -2 when the generated script API is missing. The assets are tested first,
// so -1 can hide a missing API.
int Util::CheckRuntimeFile()
{
    if (!HostSettings::IsEditor())
        return 0;
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto hasFiles = [&](const std::string& folder)
    {
        // With `ec` passed, a missing or unreadable folder counts as empty instead of throwing.
        // One entry of any kind is enough, even a subfolder.
        return fs::is_directory(folder, ec) &&
               fs::recursive_directory_iterator(folder, ec) != fs::recursive_directory_iterator();
    };
    const std::string publish = HostSettings::PublishAssetsPath();
    if (!hasFiles(publish) || !fs::exists(publish + "/files.txt", ec))
        return -1;
    // Where `tessary api --out` writes the generated script API.
    if (!hasFiles(HostSettings::FrameworkRoot() + "/ScriptApi"))
        return -2;
    return 0;
}

TESSARY_REFLECT(Util)
{
    using namespace engine::reflect;
    // The quoted names are what scripts depend on, so renaming a C++ function is harmless as long
    // as its string stays. The casts pick one overload where a plain function address would be
    // ambiguous.
    Register<Util>("Util")
        .StaticMethod("CallMethod", &Util::CallMethod, {"module", "func", "args"})
        .StaticMethod("CheckEnvironment", &Util::CheckEnvironment)
        .StaticMethod("AddLuaScript", &Util::AddLuaScript, {"go", "luaTable"})
        .StaticMethod("Int", &Util::Int, {"o"})
        .StaticMethod("Long", &Util::Long, {"o"})
        .StaticMethod("Float", &Util::Float, {"o"})
        .StaticMethod("Random", static_cast<int (*)(int, int)>(&Util::Random), {"min", "max"})
        .StaticMethod("Random", static_cast<float (*)(float, float)>(&Util::Random), {"min", "max"})
        .StaticMethod("GetTime", &Util::GetTime)
        .StaticMethod("Uid", &Util::Uid, {"uid"})
        .StaticMethod("Child", &Util::Child, {"go", "subnode"})
        .StaticMethod("Peer", &Util::Peer, {"go", "subnode"})
        .StaticMethod(
            "Get",
            static_cast<engine::Component* (*)(engine::Object*, const std::string&, const ClassInfo*)>(
                &Util::Get),
            {"go", "subnode", "type"})
        .StaticMethod("Add",
                      static_cast<engine::Component* (*)(engine::Object*, const ClassInfo*)>(&Util::Add),
                      {"go", "type"})
        .StaticMethod("ClearChild", &Util::ClearChild, {"go"})
        .StaticMethod("md5", &Util::md5, {"source"})
        .StaticMethod("md5file", &Util::md5file, {"file"})
        .StaticMethod("md5Byte", &Util::md5Byte, {"bytes"})
        .StaticMethod("ReadZipBytes", &Util::ReadZipBytes, {"pathRoot", "relativeFileName"})
        .StaticMethod("GetFileText", &Util::GetFileText, {"path"})
        .StaticMethod("Log", &Util::Log, {"str"})
        .StaticMethod("LogWarning", &Util::LogWarning, {"str"})
        .StaticMethod("LogError", &Util::LogError, {"str"})
        .StaticProperty("NetAvailable", &Util::NetAvailable)
        .StaticProperty("IsWifi", &Util::IsWifi)
        .StaticMethod("ClearMemory", &Util::ClearMemory)
        .StaticMethod("CheckRuntimeFile", &Util::CheckRuntimeFile)
        .StaticProperty("DataPath", &UtilPaths::DataPath)
        .StaticMethod("AppContentPath", &UtilPaths::AppContentPath, {"async"})
        .StaticMethod("GetRelativePath", &UtilPaths::GetRelativePath);
}

} // namespace Tessary
