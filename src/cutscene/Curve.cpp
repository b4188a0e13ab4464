/*
 * Maintains a padded list of control points and answers questions about place, length and
 * direction along the path through them. UpdatePoints builds the list, which must be filled before
 * the path is queried. The inline GetPosition answers from cached world positions and falls back
 * to GetPositionSlow, which refills that cache through RefreshCache. Locate turns a place into a
 * span and a fraction, and Span does the arithmetic; Interpolate uses the same pair on plain
 * positions.
 */
#include "cutscene/Curve.h"

#include "cutscene/CurvePoint.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <cmath>
#include <string>

namespace game
{

using engine::Handle;
using engine::Transform;
using engine::Vector3;

namespace
{
// The span index and the place inside it for `pos` over `count` entries (count >= 4); false when the
// index would be negative or `pos` is not a number.
inline bool Locate(float pos, size_t count, long& index, float& t)
{
    // Six entries make three spans: place 0.5 gives u = 1.5, so index 1 and t = 0.5. Place 1 gives
    // u = 3, which is held to the last index, 2, with t = 1; place 1.2 stays there with t = 1.6.
    const float u = pos * float(count - 3);
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(u >= 0.0f))
        return false;
    // u >= 0, so truncating is flooring.
    index = u < float(count - 4) ? long(u) : long(count - 4);
    t = u - float(index);
    return true;
}
} // namespace

void Curve::Start()
{
    UpdatePoints();
}

void Curve::UpdatePoints()
{
    Transform* self = GetTransform();
    if (!self)
        return;
    const int n = self->GetChildCount();
    // Only the count is compared. Reordering children, or swapping one for another, needs
    // refreshPoints set to be noticed.
    if (pointsLength == n + 2 && !refreshPoints)
        return;
    refreshPoints = false;
    // `n` stays 0 after the child is made, so this call's list is that child twice, and
    // GetPositionSlow answers with its position.
    if (n == 0)
    {
        engine::SceneObject* point = GetWorld()->CreateObject("Point0", self);
        point->AddComponent<CurvePoint>();
        point->GetTransform()->SetLocalPosition(Vector3(0.0f));
    }

    std::vector<Handle<Transform>> list;
    list.reserve(size_t(n) + 2);
    // Children A, B, C become A, A, B, C, C; the outer copies give the first and last spans their
    // missing neighbours.
    list.emplace_back(self->GetChild(0));
    for (int k = 0; k < n; ++k)
        list.emplace_back(self->GetChild(k));
    list.push_back(list.back());

    // Skips the two padding entries, so each child is visited once and numbered from 1.
    for (size_t i = 1; i + 1 < list.size(); ++i)
    {
        Transform* entry = list[i].Get();
        if (!entry || entry == self)
            continue;
        const std::string wanted = "Point" + std::to_string(i);
        if (entry->GetObjectName() != wanted)
            entry->SetObjectName(wanted);
    }
    points = std::move(list);
    pointsLength = int(points.size());
}

Vector3 Curve::Fail(const std::string& why) const
{
    engine::Log::Error("Curve {}: {}", GetObjectName(), why);
    return Vector3(0.0f);
}

bool Curve::RefreshCache() const
{
    // Marked invalid before any reading, so an early return cannot leave half-read positions in
    // use. The current move count is stamped only after all points are read.
    m_CacheMoves = ~uint64_t(0);
    m_CacheHandles.resize(points.size());
    m_CachePositions.resize(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Transform* t = points[i].Get();
        if (!t)
            return false;
        m_CacheHandles[i] = points[i];
        m_CachePositions[i] = t->GetPosition();
    }
    m_CacheMoves = Transform::s_MoveCount;
    return true;
}

Vector3 Curve::GetPositionSlow(float pos) const
{
    const size_t count = points.size();
    if (count == 0)
        return Fail("no control points");
    // Fewer than four entries hold no span, so the path is just its first point.
    if (count < 4)
    {
        const Transform* only = points[0].Get();
        return only ? only->GetPosition() : Fail("control point 0 no longer exists");
    }
    long i = 0;
    float t = 0.0f;
    // Can fail only for an unclamped place, since clamping maps negative and NaN places to 0.
    if (!Locate(pos, count, i, t))
        return Fail(fmt::format("place {} lies before the first span", pos));
    const size_t k = size_t(i);
    if (RefreshCache())
        return Span(m_CachePositions[k], m_CachePositions[k + 1], m_CachePositions[k + 2],
                    m_CachePositions[k + 3], t);
    // Some point is gone; the span may still be whole.
    const Transform* p0 = points[k].Get();
    const Transform* p1 = points[k + 1].Get();
    const Transform* p2 = points[k + 2].Get();
    const Transform* p3 = points[k + 3].Get();
    if (!p0 || !p1 || !p2 || !p3)
        return Fail(fmt::format("a control point of span {} no longer exists", i));
    return Span(p0->GetPosition(), p1->GetPosition(), p2->GetPosition(), p3->GetPosition(), t);
}

float Curve::GetLength() const
{
    const size_t count = points.size();
    if (count < 3)
        return 0.0f;
    const Transform* from = points[1].Get();
    if (!from)
        return 0.0f;
    float length = 0.0f;
    Vector3 a = from->GetPosition();
    // Runs from the first child to the last, leaving out the padding: five entries add up two
    // distances. A missing point gives 0 rather than a partial sum.
    for (size_t i = 1; i + 2 < count; ++i)
    {
        const Transform* to = points[i + 1].Get();
        if (!to)
            return 0.0f;
        const Vector3 b = to->GetPosition();
        length += engine::Vec3::Distance(a, b);
        a = b;
    }
    return length;
}

Vector3 Curve::GetForwardNormal(float p, float sampleDist) const
{
    // Turns world units into a share of the path, using the polyline length: 0.5 units on a length
    // of 20 is 0.025.
    const float d = sampleDist / GetLength();
    const Vector3 a = GetPosition(p);
    const Vector3 ahead = GetPosition(p + d);
    const Vector3 behind = GetPosition(p - d);
    const Vector3 forward = engine::Vec3::Normalize(ahead - a);
    // Negated so that both directions point along the travel; the slerp then takes the one halfway
    // between them.
    const Vector3 backward = -engine::Vec3::Normalize(behind - a);
    return engine::Vec3::Normalize(engine::Vec3::Slerp(forward, backward, 0.5f));
}

// The outer positions only shape the curve: with five, place 0 gives p[1] and place 1 gives p[3].
// Fewer than four give the zero vector without a message.
Vector3 Curve::Interpolate(const std::vector<Vector3>& p, float pos)
{
    if (p.size() < 4)
        return Vector3(0.0f);
    long i = 0;
    float t = 0.0f;
    if (!Locate(pos, p.size(), i, t))
    {
        engine::Log::Error("Curve.Interpolate: no span before the start of the points");
        return Vector3(0.0f);
    }
    const size_t k = size_t(i);
    return Span(p[k], p[k + 1], p[k + 2], p[k + 3], t);
}

TESSARY_REFLECT(Curve)
{
    using namespace engine::reflect;
    using C = Curve;
    // GetPosition is overloaded, so the casts are needed to pick which version each entry binds.
    Register<Curve>("Curve")
        .Base<engine::Component>()
        .Field("refreshPoints", &C::refreshPoints)
        .Field("points", &C::points)
        .Field("pointsLength", &C::pointsLength)
        .Method("UpdatePoints", &C::UpdatePoints)
        .Method("GetPosition", static_cast<Vector3 (C::*)(float) const>(&C::GetPosition), {"pos"}, Call::Leaf)
        .Method("GetPosition", static_cast<Vector3 (C::*)(float, bool) const>(&C::GetPosition),
                {"pos", "clamp"}, Call::Leaf)
        .Method("GetForwardNormal", &C::GetForwardNormal, {"p", "sampleDist"}, Call::Leaf)
        .Method("GetLength", &C::GetLength, Call::Leaf);
}

} // namespace game
