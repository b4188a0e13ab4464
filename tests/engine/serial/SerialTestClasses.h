// Registered classes the scene-file tests build from files: one component with a field of every
// kind, a small record, an asset class, a stand-in curve and a component that records its wake-up.
#pragma once

#include "engine/reflect/Registry.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/AssetResolver.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace serialtest
{

// A curve class of its own, converted through the registry's curve trait.
struct TestCurve
{
    std::vector<engine::reflect::CurveKey> keys;
    int pre = 0, post = 0;
};

} // namespace serialtest

template <> struct engine::reflect::TypeTraits<serialtest::TestCurve>
{
    static constexpr TypeKind kind = TypeKind::Curve;
    static void ToData(const serialtest::TestCurve& c, CurveData& out)
    {
        out.keys = c.keys;
        out.preWrapMode = c.pre;
        out.postWrapMode = c.post;
    }
    static void FromData(const CurveData& in, serialtest::TestCurve& c)
    {
        c.keys = in.keys;
        c.pre = in.preWrapMode;
        c.post = in.postWrapMode;
    }
};

namespace serialtest
{

class TestAsset : public engine::Object
{
public:
    using engine::Object::Object;
};

struct Stats
{
    int hp = 10;
    float armor = 2;
    engine::Handle<engine::SceneObject> owner;
};

enum class Mode
{
    Idle = 0,
    Run = 3,
};

class Linker;

class Probe : public engine::Component
{
public:
    bool flag = false;
    int count = 0;
    int8_t small = 0;
    uint16_t u16 = 0;
    float speed = 1;
    double precise = 0;
    std::string label = "none";
    std::vector<uint8_t> bytes;
    engine::Vector2 v2{0.0f};
    engine::Vector3 v3{0.0f};
    engine::Vector4 v4{0.0f};
    engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Color color;
    engine::Rect rect;
    Mode mode = Mode::Idle;
    std::vector<int> numbers;
    Stats stats{7, 3.5f, {}};
    std::vector<Stats> statsList;
    TestCurve curve;
    engine::Handle<engine::SceneObject> target;
    engine::Transform* targetTransform = nullptr;
    engine::Handle<Linker> linker;
    std::vector<engine::Handle<engine::SceneObject>> targets;
    engine::Handle<TestAsset> asset;
    const engine::reflect::ClassInfo* kind = nullptr;
    int secret = 0; // script-only: not settable from files
};

// Counts its callbacks and notes what it saw when it woke.
class Linker : public engine::Component
{
public:
    void Awake() override
    {
        ++awakes;
        sawPeerOnAwake = peer.Get() != nullptr;
        speedOnAwake = speed;
    }
    void OnEnable() override { ++enables; }
    void OnDestroy() override { ++destroys; }

    float speed = 0;
    engine::Handle<Linker> peer;
    engine::Handle<engine::SceneObject> outside;
    bool sawPeerOnAwake = false;
    float speedOnAwake = -1;

    static inline int awakes = 0, enables = 0, destroys = 0;
    static void ResetCounts() { awakes = enables = destroys = 0; }
};

// Refuses negative values in its setter, as a component checking its input does.
class Refuser : public engine::Component
{
public:
    int GetValue() const { return m_Value; }
    void SetValue(int v)
    {
        if (v < 0)
            throw std::invalid_argument("negative values are refused");
        m_Value = v;
    }

private:
    int m_Value = 0;
};

// Resolves assets from a fixed table, as the bundle layer does from its loaded bundles.
class TableResolver : public engine::AssetResolver
{
public:
    TestAsset* Add(const std::string& bundle, const std::string& name)
    {
        auto& slot = m_Assets[bundle + "/" + name];
        slot = std::make_unique<TestAsset>(name);
        return slot.get();
    }
    engine::Object* ResolveAsset(std::string_view bundle, std::string_view name,
                                 const engine::reflect::ClassInfo*, std::string& error) override
    {
        auto it = m_Assets.find(std::string(bundle) + "/" + std::string(name));
        if (it == m_Assets.end())
        {
            error = "no such asset in the loaded bundles";
            return nullptr;
        }
        return it->second.get();
    }

private:
    std::map<std::string, std::unique_ptr<TestAsset>> m_Assets;
};

} // namespace serialtest
