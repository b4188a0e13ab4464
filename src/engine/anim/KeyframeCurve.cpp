/*
 * Stores a curve as keys sorted by time and turns a time into a value. The editing methods keep
 * that order, and Evaluate relies on it to find the two keys around a time, which it hands to
 * EvaluateSegment. A time outside the keys first goes through WrapTime, which maps it back into
 * their range by the wrap mode of the side it left.
 */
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
    // One key avoids dividing by a zero time span below.
    if (timeStart == timeEnd)
        return KeyframeCurve({Keyframe(timeStart, valueStart)});
    // From (0, 1) to (2, 5) the slope is 2. It goes on the two tangents facing each other; the
    // outer ones are not read by the segment.
    const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
    return KeyframeCurve(
        {Keyframe(timeStart, valueStart, 0.0f, slope), Keyframe(timeEnd, valueEnd, slope, 0.0f)});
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
    // Keys with equal times stay in the order given; unlike AddKey, nothing is dropped here.
    std::stable_sort(m_Keys.begin(), m_Keys.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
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
    // The old key goes first, so the search sees only the remaining keys and the returned index
    // fits the final list. A key already at the new time is kept, with the moved one placed before
    // it.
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
    // An end key stands in for its own missing neighbour, which gives the slope of its single
    // segment.
    const Keyframe& prev = m_Keys[i == 0 ? 0 : i - 1];
    const Keyframe& next = m_Keys[i + 1 >= m_Keys.size() ? i : i + 1];
    const float dt = next.time - prev.time;
    const float slope = dt > 0.0f ? (next.value - prev.value) / dt : 0.0f;
    // With neighbours (0, 0) and (2, 4) the slope is 2; weight 0.5 makes both tangents 1, and
    // weight 1 makes them flat.
    const float t = slope * (1.0f - weight);
    m_Keys[i].inTangent = t;
    m_Keys[i].outTangent = t;
}

// Needs at least one key; Evaluate calls it with two or more.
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
        // fmod keeps the sign of its input. For keys from 1 to 3, time 0 gives -1, then 1 after
        // adding the span, and so returns 2.
        if (local < 0.0f)
            local += span;
        return start + local;
    }
    case WrapMode::PingPong:
    {
        float local = std::fmod(time - start, 2.0f * span);
        if (local < 0.0f)
            local += 2.0f * span;
        // The second half of the double span runs backwards: for keys from 0 to 2, time 3 returns
        // 1.
        return start + (local <= span ? local : 2.0f * span - local);
    }
    }
    return std::clamp(time, start, end);
}

float KeyframeCurve::Evaluate(float time) const
{
    const size_t n = m_Keys.size();
    if (n == 0)
        return 0.0f;
    const Keyframe* k = m_Keys.data();
    if (n == 1)
        return k[0].value;
    float t = time;
    // Inside the keys is the common case; NaN fails both tests and takes the slow path too.
    if (!(t >= k[0].time && t <= k[n - 1].time))
    {
        if (std::isnan(t))
            return k[0].value;
        t = WrapTime(t);
        if (t <= k[0].time)
            return k[0].value;
        if (t >= k[n - 1].time)
            return k[n - 1].value;
    }
    size_t i = 0;
    // Both searches choose the same segment: a time exactly on an inner key belongs to the segment
    // starting there, and the last key never starts one, so i + 1 stays in range.
    if (n <= 16)
    {
        while (i + 2 < n && t >= k[i + 1].time)
            ++i;
    }
    else
    {
        // First key strictly after t; the segment starts one before it.
        const Keyframe* after =
            std::upper_bound(k + 1, k + n - 1, t, [](float v, const Keyframe& key) { return v < key.time; });
        i = static_cast<size_t>(after - k) - 1;
    }
    return EvaluateSegment(k[i], k[i + 1], t);
}

} // namespace engine
