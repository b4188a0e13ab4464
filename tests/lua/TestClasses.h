// Small classes the binding tests register: one of every member shape the registry offers.
#pragma once

#include "engine/core/Error.h"
#include "engine/core/Math.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"
#include "lua/Args.h"
#include "lua/Function.h"
#include "lua/Table.h"

#include <string>
#include <vector>

namespace bindtest
{

enum class Mode : int
{
    // The values start at 1, so a zero matches neither mode.
    Follow = 1,
    Free = 2,
};

// MakeStats fills this by position, so the order of the fields matters.
struct Stats
{
    std::string notice;
    float progress = 0;
    engine::Vector3 at{0.0f};
};

// Stands in for the animation module's keyframed curve: the registry sees it only through its trait.
struct TestCurve
{
    std::vector<engine::reflect::CurveKey> keys;
    // One value serves both ends of the curve; the trait at the end of the header copies it to the
    // two separate wrap modes.
    int wrap = 0;
};

// Scripts see these members through the TESSARY_REFLECT(Probe) block in TestClasses.cpp, so a
// member added or renamed here needs its entry there as well.
class Probe : public engine::Object
{
public:
    int count = 0;
    float speed = 1.5f;
    std::string label = "probe";
    std::vector<int> path;
    Stats stats;
    engine::Handle<Probe> other;
    Mode mode = Mode::Follow;
    int hidden = 7;
    int readOnly = 3;
    std::vector<uint8_t> blob;
    engine::Vector3 offset{1, 2, 3};
    TestCurve curve;
    lua::Function onDone;
    lua::Table data;

    // Shared by all probes and not reset when one is constructed, so a value set in one test is
    // still there for the next test in the same process.
    static inline int total = 0;
    static inline float rate = 2;

    bool IsBusy() const { return count > 0; }
    float GetScale() const { return m_Scale; }
    void SetScale(float s) { m_Scale = s; }

    void SetPosition(float x, float y, float z) { m_Position = {x, y, z}; }
    void GetPosition(float& x, float& y, float& z) const
    {
        x = m_Position.x, y = m_Position.y, z = m_Position.z;
    }
    void SetPos(const engine::Vector3& v) { m_Position = v; }
    engine::Vector3 GetPos() const { return m_Position; }
    engine::Vector3 Scaled(const engine::Vector3& v, float k) const { return v * k; }
    // The cast cuts toward zero: 2.75 gives 2 and 0.75 and returns true, while -1.5 gives -1 and
    // -0.5 and returns false. The whole part has to fit in an int.
    bool Split(double value, int& whole, double& rest) const
    {
        whole = int(value);
        rest = value - whole;
        return value >= 0;
    }
    std::string Greet(std::string_view who, bool loud) const
    {
        return (loud ? "HELLO " : "hello ") + std::string(who);
    }
    // Throws from a method registered as Call::Leaf, where Fail throws from one registered without
    // that flag.
    float Explode(float) const { throw engine::Error("leaf broke"); }

    // The overloads ignore their arguments and return a word of their own, so the result shows
    // which one was chosen.
    std::string Pick(int) { return "int"; }
    std::string Pick(double) { return "double"; }
    std::string Pick(const std::string&) { return "string"; }
    std::string Pick(int, int) { return "two"; }
    std::string Pick(Probe*) { return "probe"; }

    int Sum(const std::vector<int>& v) const
    {
        int s = 0;
        for (int i : v)
            s += i;
        return s;
    }
    std::vector<std::string> Words() const { return {"a", "b", "c"}; }
    Stats MakeStats(const std::string& notice, float progress) const { return {notice, progress, {1, 1, 1}}; }
    // MakeStats sets at to (1, 1, 1), so a Stats made with progress 0.5 gives 1.5 here.
    float ProgressOf(const Stats& s) const { return s.progress + s.at.y; }
    std::string ClassName(const engine::reflect::ClassInfo* cls) const { return cls ? cls->name : "none"; }
    void Fail() { throw engine::Error("broken on purpose"); }
    // The int takes the first argument and is not counted; rest holds what follows it.
    size_t CountRest(int, lua::Args rest) const { return rest.Count(); }
    std::string Describe(Probe* p) const { return p ? p->label : "none"; }
    // Compares labels, not identity, so two different probes with the same label match. A null
    // probe matches nothing.
    bool SameLabel(Probe* p) const { return p && p->label == label; }
    Probe* Self() { return this; }
    int CallBack(const lua::Function& f) const
    {
        lua::Args results;
        lua::Args args;
        args.Add(count);
        // The call's own result is not looked at: whenever results is left empty, the caller gets
        // -1. A number that does come back is cut to an int, so 2.9 becomes 2.
        f.Call(args, &results);
        return results.Empty() ? -1 : int(results[0].AsNumber());
    }
    std::string Bytes(const std::vector<uint8_t>& b) const { return std::to_string(b.size()); }
    // 24 results: more than a C function may push without making room.
    void Corners(engine::Vector4& a, engine::Vector4& b, engine::Vector4& c, engine::Vector4& d,
                 engine::Vector4& e, engine::Vector4& f) const
    {
        a = b = c = d = e = engine::Vector4(1, 2, 3, 4);
        f = engine::Vector4(5, 6, 7, 8);
    }
    Mode NextMode(Mode m) const { return m == Mode::Follow ? Mode::Free : Mode::Follow; }

    static int Twice(int v) { return v * 2; }
    // Reads a global of the calling interpreter, as host helpers that look scripts up by name do.
    static double GlobalNumber(lua_State* L, const std::string& name);
    // Does its work like Twice, but is registered with Call::Leaf.
    static int Triple(int v) { return v * 3; }
    static int GetTotal() { return total; }
    static void SetTotal(int t) { total = t; }

private:
    float m_Scale = 1;
    engine::Vector3 m_Position{0.0f};
};

class SubProbe : public Probe
{
public:
    double extra = 0.25;
    std::string Who() const { return "sub"; }
};

class Other : public engine::Object
{
};

} // namespace bindtest

// This has to be visible wherever a TestCurve member is registered, so it stands in the header,
// after the struct and outside bindtest.
template <> struct engine::reflect::TypeTraits<bindtest::TestCurve>
{
    static constexpr TypeKind kind = TypeKind::Curve;
    static void ToData(const bindtest::TestCurve& c, CurveData& out)
    {
        out.keys = c.keys;
        out.preWrapMode = out.postWrapMode = c.wrap;
    }
    static void FromData(const CurveData& in, bindtest::TestCurve& c)
    {
        c.keys = in.keys;
        // Only the mode after the last key is kept. Data with 1 before and 2 after would come back
        // from ToData with 2 at both ends.
        c.wrap = in.postWrapMode;
    }
};
