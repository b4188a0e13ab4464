#include "engine/anim/KeyframeCurve.h"

#include <algorithm>
#include <cmath>

namespace engine
{

KeyframeCurve::KeyframeCurve(std::vector<Keyframe> keys)
{
    SetKeys(std::move(keys));
}

KeyframeCurve KeyframeCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    if (timeStart == timeEnd)
        return KeyframeCurve({Keyframe(timeStart, valueStart)});
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return KeyframeCurve({Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
}

KeyframeCurve KeyframeCurve::Constant(float timeStart, float timeEnd, float value)
{
    if (timeStart == timeEnd)
        return KeyframeCurve({Keyframe(timeStart, value)});
    return KeyframeCurve({Keyframe(timeStart, value), Keyframe(timeEnd, value)});
}

void KeyframeCurve::SetKeys(std::vector<Keyframe> keys)
{
    m_Keys = std::move(keys);
    std::stable_sort(m_Keys.begin(), m_Keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int KeyframeCurve::AddKey(const Keyframe& key)
{
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != m_Keys.end() && it->time == key.time)
        return -1;
    it = m_Keys.insert(it, key);
    return static_cast<int>(it - m_Keys.begin());
}

int KeyframeCurve::MoveKey(int index, const Keyframe& key)
{
    if (index < 0 || index >= length())
        return -1;
    m_Keys.erase(m_Keys.begin() + index);
    auto it = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    it = m_Keys.insert(it, key);
    return static_cast<int>(it - m_Keys.begin());
}

void KeyframeCurve::RemoveKey(int index)
{
    if (index >= 0 && index < length())
        m_Keys.erase(m_Keys.begin() + index);
}

void KeyframeCurve::SmoothTangents(int index, float weight)
{
    if (index < 0 || index >= length() || m_Keys.size() < 2)
        return;
    const size_t i = static_cast<size_t>(index);
    const Keyframe& prev = m_Keys[i == 0 ? 0 : i - 1];
    const Keyframe& next = m_Keys[i + 1 >= m_Keys.size() ? i : i + 1];
    const float dt = next.time - prev.time;
    const float slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
    const float t = slope * (1.0f - weight);
    m_Keys[i].inTangent = t;
    m_Keys[i].outTangent = t;
}

float KeyframeCurve::EvaluateSegment(const Keyframe& a, const Keyframe& b, float t)
{
    const float dt = b.time - a.time;
    if (!(dt > 0.0f))
        return a.value;
    // An infinite tangent on either side makes the segment a step.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent))
        return t < b.time ? a.value : b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float KeyframeCurve::WrapTime(float time) const
{
    const float start = m_Keys.front().time;
    const float end = m_Keys.back().time;
    const float span = end - start;
    if (!(span > 0.0f))
        return start;
    const WrapMode mode = time < start ? preWrapMode : (time > end ? postWrapMode : WrapMode::Clamp);
    switch (mode)
    {
    case WrapMode::Clamp:
        return std::clamp(time, start, end);
    case WrapMode::Loop:
    {
        float local = std::fmod(time - start, span);
        if (local < 0.0f)
            local += span;
        return start + local;
    }
    case WrapMode::PingPong:
    {
        float local = std::fmod(time - start, 2.0f * span);
        if (local < 0.0f)
            local += 2.0f * span;
        return start + (local <= span ? local : 2.0f * span - local);
    }
    }
    return std::clamp(time, start, end);
}

float KeyframeCurve::Evaluate(float time) const
{
    if (m_Keys.empty())
        return 0.0f;
    if (m_Keys.size() == 1 || std::isnan(time))
        return m_Keys.front().value;
    const float t = WrapTime(time);
    if (t <= m_Keys.front().time)
        return m_Keys.front().value;
    if (t >= m_Keys.back().time)
        return m_Keys.back().value;
    // First key strictly after t; the segment is [it - 1, it].
    auto it = std::upper_bound(m_Keys.begin(), m_Keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    return EvaluateSegment(*(it - 1), *it, t);
}

} // namespace engine
