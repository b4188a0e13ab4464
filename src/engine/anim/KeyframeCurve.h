// A keyframed float curve: keys of time, value and in/out tangents, evaluated by cubic Hermite
// interpolation between keys; outside the keys the wrap modes decide (the end values by default).
#pragma once

#include "engine/reflect/TypeDesc.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace engine
{

struct Keyframe
{
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
    // Kept so stored curves round-trip; evaluation is unweighted.
    float inWeight = 0.0f;
    float outWeight = 0.0f;
    int tangentMode = 0;

    Keyframe() = default;
    Keyframe(float t, float v) : time(t), value(v) {}
    Keyframe(float t, float v, float inT, float outT) : time(t), value(v), inTangent(inT), outTangent(outT) {}

    bool operator==(const Keyframe&) const = default;
};

class KeyframeCurve
{
public:
    enum class WrapMode
    {
        Clamp = 0, // hold the end value
        Loop = 1,
        PingPong = 2,
    };

    KeyframeCurve() = default;
    explicit KeyframeCurve(std::vector<Keyframe> keys);

    // The straight line between two points (tangents equal to the slope).
    static KeyframeCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Linear(0, 0, 1, 1): the default mapping of normalised time.
    static KeyframeCurve Identity() { return Linear(0.0f, 0.0f, 1.0f, 1.0f); }
    static KeyframeCurve Constant(float timeStart, float timeEnd, float value);

    float Evaluate(float time) const;

    // Keeps the keys sorted by time; returns the index of the new key, or -1 when a key already
    // sits at that time.
    int AddKey(const Keyframe& key);
    int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
    // Replaces key `index` and re-sorts; returns its new index (-1 for a bad index).
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    void SetKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& Keys() const { return m_Keys; }
    int length() const { return static_cast<int>(m_Keys.size()); }
    const Keyframe& operator[](int index) const { return m_Keys[static_cast<size_t>(index)]; }

    // Time of the first and last key (0 without keys).
    float StartTime() const { return m_Keys.empty() ? 0.0f : m_Keys.front().time; }
    float EndTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

    // Tangents of key `index` from its neighbours (Catmull-Rom style), weight 0 is a straight fit.
    void SmoothTangents(int index, float weight);

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    bool operator==(const KeyframeCurve&) const = default;

    // Hermite segment between two keys, `t` in absolute time inside [a.time, b.time].
    static float EvaluateSegment(const Keyframe& a, const Keyframe& b, float t)
    {
        const float dt = b.time - a.time;
        if (!(dt > 0.0f))
            return a.value;
        // An infinite tangent on either side makes the segment a step.
        if (!std::isfinite(a.outTangent + b.inTangent))
            return t < b.time ? a.value : b.value;
        const float s = (t - a.time) / dt;
        const float s2 = s * s;
        const float s3 = s2 * s;
        return (2.0f * s3 - 3.0f * s2 + 1.0f) * a.value + (s3 - 2.0f * s2 + s) * dt * a.outTangent +
               (-2.0f * s3 + 3.0f * s2) * b.value + (s3 - s2) * dt * b.inTangent;
    }

private:
    float WrapTime(float time) const;
    std::vector<Keyframe> m_Keys;
};

} // namespace engine

// Scene files and scripts read and write curves as plain key lists.
template <> struct engine::reflect::TypeTraits<engine::KeyframeCurve>
{
    static constexpr TypeKind kind = TypeKind::Curve;
    static constexpr bool supported = true;
    static void ToData(const engine::KeyframeCurve& curve, CurveData& out)
    {
        out.keys.clear();
        for (const engine::Keyframe& k : curve.Keys())
            out.keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
        out.preWrapMode = static_cast<int>(curve.preWrapMode);
        out.postWrapMode = static_cast<int>(curve.postWrapMode);
    }
    static void FromData(const CurveData& in, engine::KeyframeCurve& curve)
    {
        std::vector<engine::Keyframe> keys;
        keys.reserve(in.keys.size());
        for (const CurveKey& k : in.keys)
            keys.emplace_back(k.time, k.value, k.inTangent, k.outTangent);
        curve.SetKeys(std::move(keys));
        auto mode = [](int m)
        {
            return m >= 0 && m <= 2 ? static_cast<engine::KeyframeCurve::WrapMode>(m)
                                    : engine::KeyframeCurve::WrapMode::Clamp;
        };
        curve.preWrapMode = mode(in.preWrapMode);
        curve.postWrapMode = mode(in.postWrapMode);
    }
};
