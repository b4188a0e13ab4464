/*
 * Implements the scalar, color, rectangle, bounds, plane, vector, quaternion and matrix helpers on
 * top of glm. The functions keep no state; the SmoothDamp family carries its velocity in a
 * reference that the caller passes back on the next call. Public angles are in degrees, except for
 * the turn limit of Vec3::RotateTowards, which is in radians. Vectors too short to have a
 * direction mostly yield a neutral result such as zero or the identity instead of dividing by a
 * tiny length. Matrices are column-major and the projections look along +z.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine
{

namespace
{

constexpr double PI_D = 3.14159265358979323846;
constexpr double RAD2DEG_D = 180.0 / PI_D;

// Below this length a vector has no usable direction.
constexpr float MIN_LENGTH = 1e-5f;

// An angle in degrees folded into [0, 360). Done in double so that a tiny negative angle does not
// round up to 360 when it comes back to float.
float WrapDegrees(double degrees)
{
    double wrapped = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270.
    if (wrapped < 0.0)
        wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    // The cast can still round 359.9999999 up to 360, which becomes 0. Negative zero is turned
    // into plain zero as well.
    if (result >= 360.0f || result <= 0.0f)
        result = 0.0f;
    return result;
}

// Some unit vector perpendicular to the unit vector `dir`. Prefers the world up projected onto the
// plane of `dir`, so turning forward into back is a turn about the vertical axis rather than a flip.
Vector3 AnyPerpendicular(const Vector3& dir)
{
    Vector3 axis = Vec3::Up() - dir * glm::dot(Vec3::Up(), dir);
    // With `dir` almost vertical nothing is left of the projected up vector, so the right vector
    // takes its place. The two cannot both be parallel to `dir`.
    if (glm::dot(axis, axis) < 1e-6f)
        axis = Vec3::Right() - dir * glm::dot(Vec3::Right(), dir);
    return glm::normalize(axis);
}

// Turns the unit vector `from` towards the unit vector `to` by `radians` (which may exceed their angle).
Vector3 TurnDirection(const Vector3& from, const Vector3& to, float radians)
{
    Vector3 axis = glm::cross(from, to);
    // For unit vectors this length is the sine of the angle between them, so it vanishes for equal
    // and for opposite directions alike; the dot product tells those apart.
    float axisLength = glm::length(axis);
    if (axisLength < 1e-6f)
    {
        if (glm::dot(from, to) > 0.0f)
            return from;
        axis = AnyPerpendicular(from);
    }
    else
    {
        axis /= axisLength;
    }
    // Rodrigues' formula; `from` is perpendicular to `axis` so the axis term drops out.
    return from * std::cos(radians) + glm::cross(axis, from) * std::sin(radians);
}

// Row r, column c of a column-major matrix.
double At(const glm::dmat3& m, int r, int c)
{
    return m[c][r];
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Color, Rect, Bounds, Plane

Color Color::Lerp(const Color& a, const Color& b, float t)
{
    t = Math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Rect::Contains(const Vector2& p) const
{
    // A rectangle caught mid-update with a negative size still covers the same area.
    float x0 = std::min(xMin(), xMax()), x1 = std::max(xMin(), xMax());
    float y0 = std::min(yMin(), yMax()), y1 = std::max(yMin(), yMax());
    // The lower edges belong to the rectangle and the upper ones do not, so a point on the border
    // of two adjoining rectangles is in just one of them. With x from 0 to 10, 0 is inside and 10
    // is outside.
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
}

bool Rect::Overlaps(const Rect& other) const
{
    float ax0 = std::min(xMin(), xMax()), ax1 = std::max(xMin(), xMax());
    float ay0 = std::min(yMin(), yMax()), ay1 = std::max(yMin(), yMax());
    float bx0 = std::min(other.xMin(), other.xMax()), bx1 = std::max(other.xMin(), other.xMax());
    float by0 = std::min(other.yMin(), other.yMax()), by1 = std::max(other.yMin(), other.yMax());
    // Strict comparisons mean that touching edges do not overlap: 0 to 10 and 10 to 20 gives
    // false.
    return bx1 > ax0 && bx0 < ax1 && by1 > ay0 && by0 < ay1;
}

void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx)
{
    // Extents are half the size. Corners (0,0,0) and (4,2,2) give extents (2,1,1) and center
    // (2,1,1).
    extents = (mx - mn) * 0.5f;
    center = mn + extents;
}

void Bounds::Encapsulate(const Vector3& point)
{
    // Both corners are computed as arguments before SetMinMax writes to the fields they are
    // derived from.
    SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other)
{
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::Contains(const Vector3& point) const
{
    Vector3 mn = min(), mx = max();
    // Both faces count as inside, unlike the upper edges in Rect::Contains.
    return point.x >= mn.x && point.x <= mx.x && point.y >= mn.y && point.y <= mx.y && point.z >= mn.z &&
           point.z <= mx.z;
}

bool Bounds::Intersects(const Bounds& other) const
{
    // The boxes meet if their ranges overlap on all three axes; boxes that share just a face count
    // as intersecting.
    Vector3 amn = min(), amx = max(), bmn = other.min(), bmx = other.max();
    return amn.x <= bmx.x && amx.x >= bmn.x && amn.y <= bmx.y && amx.y >= bmn.y && amn.z <= bmx.z &&
           amx.z >= bmn.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const
{
    return glm::clamp(point, min(), max());
}

// `distance` is computed from the normalized member, so `normal` has to be declared before it in
// the class. Points p on the plane satisfy dot(normal, p) + distance = 0: normal (0,1,0) through
// (0,3,0) gives -3.
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
    : normal(Vec3::Normalize(inNormal)), distance(-glm::dot(normal, inPoint))
{
}

bool Plane::Raycast(const Ray& ray, float& enter) const
{
    float along = glm::dot(ray.direction, normal);
    float toPlane = -glm::dot(ray.origin, normal) - distance;
    // A ray parallel to the plane has no single crossing, and dividing by `along` would blow up.
    if (std::fabs(along) < Math::EPSILON)
    {
        enter = 0.0f;
        return false;
    }
    // Measured in lengths of ray.direction. From (0,5,0) along (0,-1,0) to the plane y = 0,
    // toPlane is -5 and along is -1, so enter is 5. A plane behind the origin leaves a negative
    // value here and returns false.
    enter = toPlane / along;
    return enter > 0.0f;
}

// ---------------------------------------------------------------------------------------------------
// Math

namespace Math
{

// NaN fails both comparisons and comes back unchanged.
float Clamp(float value, float min, float max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

int Clamp(int value, int min, int max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

float Clamp01(float value)
{
    return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value)
{
    // An empty range has no position within it, and this avoids dividing by zero. A reversed range
    // works: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float value, float length)
{
    // Written as a negation so that a NaN length is caught along with zero and negative ones.
    if (!(length > 0.0f))
        return 0.0f;
    // floor rounds downwards, so negative values wrap up into the range: Repeat(-1, 3) is -1 + 3 =
    // 2.
    float r = value - std::floor(value / length) * length;
    // A tiny negative value lands on `length` after rounding; that is the start of the next loop.
    if (r >= length || r < 0.0f)
        r = 0.0f;
    return r;
}

float PingPong(float value, float length)
{
    // The value runs over a doubled loop and is mirrored at its middle. For value 5 and length 4,
    // t is 5 and the result is 4 - 1 = 3.
    float t = Repeat(value, length * 2.0f);
    return length - std::fabs(t - length);
}

bool Approximately(float a, float b)
{
    // The tolerance grows with the values, about 0.001 near 1000. The fixed floor lets numbers
    // next to zero compare equal, where a purely relative tolerance would shrink to nothing.
    float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 8.0f * FLT_EPSILON);
    return std::fabs(b - a) < tolerance;
}

float Sign(float value)
{
    // Zero counts as positive, so the result is never 0.
    return value >= 0.0f ? 1.0f : -1.0f;
}

float MoveTowards(float current, float target, float maxDelta)
{
    // Returning the target itself avoids overshoot and makes the final value exact. A negative
    // maxDelta moves away from the target.
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + Sign(target - current) * maxDelta;
}

float DeltaAngle(float current, float target)
{
    // Folds the difference into [0, 360) and then into (-180, 180], the shorter way round. From
    // 350 to 10 it is -340, then 20; from 10 to 350 it is 340, then -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f)
        delta -= 360.0f;
    return delta;
}

float LerpAngle(float a, float b, float t)
{
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowardsAngle(float current, float target, float maxDelta)
{
    float delta = DeltaAngle(current, target);
    // Within reach the caller's own target is returned, even if it lies full turns away from
    // `current`. Otherwise the step goes the short way and the result stays unwrapped.
    if (-maxDelta < delta && delta < maxDelta)
        return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime)
{
    // Critically damped spring with omega = 2 / smoothTime; exp(-x) by its cubic approximation.
    smoothTime = std::max(0.0001f, smoothTime);
    // smoothTime was raised to at least 0.0001 above, so this division is finite.
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance the spring sees also limits the speed it can build up. The spring then
    // pulls towards movedTarget, a point no farther than maxChange from `current`.
    float change = Clamp(current - target, -maxChange, maxChange);
    float movedTarget = current - change;

    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = movedTarget + (change + temp) * decay;

    // Never pass the goal: arriving there ends the motion.
    if ((goal - current > 0.0f) == (output > goal))
    {
        output = goal;
        velocity = 0.0f;
    }
    return output;
}

float SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    // The cubic has zero slope at both ends, so the motion eases in and out. At t = 0.25 it gives
    // 0.0625 * 2.5 = 0.15625.
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

} // namespace Math

// ---------------------------------------------------------------------------------------------------
// Vec3

namespace Vec3
{

float Magnitude(const Vector3& v)
{
    return glm::length(v);
}

float SqrMagnitude(const Vector3& v)
{
    return glm::dot(v, v);
}

float Distance(const Vector3& a, const Vector3& b)
{
    return glm::length(a - b);
}

float Dot(const Vector3& a, const Vector3& b)
{
    return glm::dot(a, b);
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return glm::cross(a, b);
}

Vector3 Normalize(const Vector3& v)
{
    float length = glm::length(v);
    // Too short a vector yields exactly zero, and the quaternion functions below test for that
    // value to detect a missing direction.
    if (length > MIN_LENGTH)
        return v / length;
    return Zero();
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * Math::Clamp01(t);
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

Vector3 Slerp(const Vector3& a, const Vector3& b, float t)
{
    t = Math::Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // Without two usable directions there is no arc to follow, so the blend is a straight line.
    if (la < MIN_LENGTH || lb < MIN_LENGTH)
        return LerpUnclamped(a, b, t);
    Vector3 da = a / la, db = b / lb;
    float angle = std::atan2(glm::length(glm::cross(da, db)), glm::dot(da, db));
    Vector3 dir = TurnDirection(da, db, angle * t);
    // Direction and length are blended separately. Halfway from (1,0,0) to (0,0,3) the vector has
    // turned 45 degrees and is 2 long.
    return dir * Math::LerpUnclamped(la, lb, t);
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    Vector3 diff = target - current;
    float distance = glm::length(diff);
    // The zero test matters when maxDistanceDelta is negative, where the first test fails and the
    // division below would be 0 / 0.
    if (distance <= maxDistanceDelta || distance == 0.0f)
        return target;
    return current + diff / distance * maxDistanceDelta;
}

Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta)
{
    float lc = glm::length(current), lt = glm::length(target);
    if (lc < MIN_LENGTH || lt < MIN_LENGTH)
        return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 dc = current / lc, dt = target / lt;
    float angle = std::atan2(glm::length(glm::cross(dc, dt)), glm::dot(dc, dt));
    // Limiting the turn to the remaining angle stops it at the target; the length approaches its
    // own target independently.
    Vector3 dir = TurnDirection(dc, dt, std::min(angle, maxRadiansDelta));
    return dir * Math::MoveTowards(lc, lt, maxMagnitudeDelta);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 goal = target;
    // Clamped as a whole vector, so the speed limit is the same in each direction and the path
    // does not bend towards an axis.
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    Vector3 movedTarget = current - change;

    Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = movedTarget + (change + temp) * decay;

    // A positive dot product means the output lies beyond the goal as seen from the start, the
    // vector form of the scalar version's overshoot test.
    if (glm::dot(goal - current, output - goal) > 0.0f)
    {
        output = goal;
        velocity = Zero();
    }
    return output;
}

float Angle(const Vector3& from, const Vector3& to)
{
    if (glm::length(from) < MIN_LENGTH || glm::length(to) < MIN_LENGTH)
        return 0.0f;
    // atan2 keeps precision for nearly parallel vectors, where acos of the dot product does not.
    return static_cast<float>(std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * RAD2DEG_D);
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    // The sign is positive when the turn is along the axis by the cross product: from (0,0,1) to
    // (1,0,0) about (0,1,0) is +90. If the cross product is perpendicular to the axis, the result
    // is positive.
    return Angle(from, to) * Math::Sign(glm::dot(axis, glm::cross(from, to)));
}

Vector3 Project(const Vector3& v, const Vector3& onNormal)
{
    float sqr = glm::dot(onNormal, onNormal);
    if (sqr < MIN_LENGTH * MIN_LENGTH)
        return Zero();
    // Dividing by the squared length makes up for both uses of onNormal, so it need not be a unit
    // vector.
    return onNormal * (glm::dot(v, onNormal) / sqr);
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal)
{
    // A normal too short to use projects to zero, so v comes back whole.
    return v - Project(v, planeNormal);
}

Vector3 Reflect(const Vector3& direction, const Vector3& normal)
{
    // The normal must have unit length, since nothing here divides by it. (1,-1,0) against (0,1,0)
    // gives (1,1,0).
    return direction - 2.0f * glm::dot(normal, direction) * normal;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength)
{
    float sqr = glm::dot(v, v);
    // Comparing squares saves the root for vectors already within the limit. It also ensures sqr
    // is above zero when it is divided by.
    if (sqr > maxLength * maxLength)
        return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector3 Scale(const Vector3& a, const Vector3& b)
{
    return a * b;
}

bool Approximately(const Vector3& a, const Vector3& b, float tolerance)
{
    return SqrMagnitude(a - b) <= tolerance * tolerance;
}

} // namespace Vec3

// ---------------------------------------------------------------------------------------------------
// Vec2

namespace Vec2
{

float Magnitude(const Vector2& v)
{
    return glm::length(v);
}

float Distance(const Vector2& a, const Vector2& b)
{
    return glm::length(a - b);
}

Vector2 Normalize(const Vector2& v)
{
    float length = glm::length(v);
    if (length > MIN_LENGTH)
        return v / length;
    return {0.0f, 0.0f};
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t)
{
    return a + (b - a) * Math::Clamp01(t);
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta)
{
    Vector2 diff = target - current;
    float distance = glm::length(diff);
    if (distance <= maxDistanceDelta || distance == 0.0f)
        return target;
    return current + diff / distance * maxDistanceDelta;
}

Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime,
                   float maxSpeed, float deltaTime)
{
    // Both inputs have z = 0, so the three-dimensional motion stays in the plane and dropping z
    // afterwards loses nothing.
    Vector3 velocity3(velocity, 0.0f);
    Vector3 result = Vec3::SmoothDamp(Vector3(current, 0.0f), Vector3(target, 0.0f), velocity3, smoothTime,
                                      maxSpeed, deltaTime);
    velocity = Vector2(velocity3);
    return Vector2(result);
}

float SignedAngle(const Vector2& from, const Vector2& to)
{
    if (glm::length(from) < MIN_LENGTH || glm::length(to) < MIN_LENGTH)
        return 0.0f;
    // This is the z part of the 3D cross product, positive for a turn from +x towards +y: (1,0) to
    // (0,1) gives +90.
    float cross = from.x * to.y - from.y * to.x;
    return static_cast<float>(std::atan2(cross, glm::dot(from, to)) * RAD2DEG_D);
}

float Angle(const Vector2& from, const Vector2& to)
{
    return std::fabs(SignedAngle(from, to));
}

} // namespace Vec2

// ---------------------------------------------------------------------------------------------------
// Quat

namespace Quat
{

Quaternion Euler(float x, float y, float z)
{
    Quaternion qx = glm::angleAxis(x * Math::DEG2RAD, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(y * Math::DEG2RAD, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(z * Math::DEG2RAD, Vector3(0, 0, 1));
    // Read from right to left: a vector is rolled about z, then pitched about x, then turned about
    // y. ToEuler undoes exactly this order.
    return qy * qx * qz;
}

Quaternion Euler(const Vector3& degrees)
{
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 ToEuler(const Quaternion& q)
{
    // With M = Ry * Rx * Rz: M[1][2] = -sin x, M[1][0] = cos x sin z, M[1][1] = cos x cos z.
    // Pitch comes from atan2 rather than asin so it stays exact next to +-90 degrees. Yaw is then
    // read from what is left after taking roll and pitch out, which keeps the three consistent even
    // at gimbal lock, where roll is folded into yaw.
    glm::dquat dq(q.w, q.x, q.y, q.z);
    double length = glm::length(dq);
    if (length < 1e-12)
        return {0.0f, 0.0f, 0.0f};
    dq /= length;
    glm::dmat3 m = glm::mat3_cast(dq);

    // Equals the absolute value of cos x, so it is not negative and the pitch stays within -90 to
    // 90 before wrapping.
    double cosPitch = std::hypot(At(m, 1, 0), At(m, 1, 1));
    double pitch = std::atan2(-At(m, 1, 2), cosPitch);
    // With the pitch almost vertical both arguments are close to zero and their ratio is noise, so
    // roll is set to 0 and yaw takes up the whole turn.
    double roll = cosPitch > 1e-6 ? std::atan2(At(m, 1, 0), At(m, 1, 1)) : 0.0;

    glm::dquat qx = glm::angleAxis(pitch, glm::dvec3(1, 0, 0));
    glm::dquat qz = glm::angleAxis(roll, glm::dvec3(0, 0, 1));
    // Since q = qy * qx * qz, multiplying by the inverse of qx * qz on the right leaves qy alone.
    glm::dmat3 yawOnly = glm::mat3_cast(dq * glm::inverse(qx * qz));
    double yaw = std::atan2(At(yawOnly, 0, 2), At(yawOnly, 0, 0));

    // Negative angles come back wrapped, so a pitch of -30 is reported as 330.
    return {WrapDegrees(pitch * RAD2DEG_D), WrapDegrees(yaw * RAD2DEG_D), WrapDegrees(roll * RAD2DEG_D)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis)
{
    Vector3 unit = Vec3::Normalize(axis);
    if (unit == Vec3::Zero())
        return Identity();
    return glm::angleAxis(degrees * Math::DEG2RAD, unit);
}

void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis)
{
    Quaternion n = Normalize(q);
    Vector3 v(n.x, n.y, n.z);
    float s = glm::length(v);
    // A rotation of nearly zero has no defined axis, so an arbitrary unit one is returned with 0
    // degrees.
    if (s < 1e-7f)
    {
        degrees = 0.0f;
        axis = Vec3::Right();
        return;
    }
    // s is positive here, so atan2 lies between 0 and half a turn and the doubled angle can exceed
    // 180 when w is negative. The sign of the quaternion is not normalized first.
    degrees = 2.0f * std::atan2(s, n.w) * Math::RAD2DEG;
    axis = v / s;
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up)
{
    Vector3 f = Vec3::Normalize(forward);
    if (f == Vec3::Zero())
        return Identity();
    // The order of the operands fixes the handedness: up (0,1,0) and forward (0,0,1) give right
    // (1,0,0).
    Vector3 right = glm::cross(up, f);
    float rightLength = glm::length(right);
    if (rightLength < 1e-6f)
        // Looking along `up` (or with no up at all) leaves the roll undefined; the shortest turn of
        // forward onto the look direction is the least surprising choice.
        return FromToRotation(Vec3::Forward(), f);
    right /= rightLength;
    // `up` may lean towards the look direction, so a perpendicular one is derived. The matrix
    // columns are the images of the x, y and z axes and must be orthonormal for quat_cast.
    Vector3 trueUp = glm::cross(f, right);
    return Normalize(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to)
{
    Vector3 a = Vec3::Normalize(from), b = Vec3::Normalize(to);
    if (a == Vec3::Zero() || b == Vec3::Zero())
        return Identity();
    // The angle from atan2 of the cross and dot products stays exact close to opposite directions,
    // where anything built on 1 + cos loses the turn in rounding.
    Vector3 c = glm::cross(a, b);
    float s = glm::length(c);
    float d = glm::dot(a, b);
    if (s < 1e-7f)
    {
        if (d > 0.0f)
            return Identity();
        Vector3 axis = AnyPerpendicular(a);
        // A half turn has cos(90) = 0 as its w and the full unit axis as its vector part.
        return Quaternion(0.0f, axis.x, axis.y, axis.z);
    }
    return glm::angleAxis(std::atan2(s, d), c / s);
}

Quaternion Inverse(const Quaternion& q)
{
    return glm::inverse(q);
}

Quaternion Normalize(const Quaternion& q)
{
    float length = std::sqrt(glm::dot(q, q));
    if (length < 1e-12f)
        return Identity();
    return Quaternion(q.w / length, q.x / length, q.y / length, q.z / length);
}

float Dot(const Quaternion& a, const Quaternion& b)
{
    return glm::dot(a, b);
}

float Angle(const Quaternion& a, const Quaternion& b)
{
    Quaternion r = glm::inverse(a) * b;
    float s = glm::length(Vector3(r.x, r.y, r.z));
    // q and -q are the same rotation, so the absolute value of w picks the smaller angle, from 0
    // to 180.
    return 2.0f * std::atan2(s, std::fabs(r.w)) * Math::RAD2DEG;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion target = b;
    float cosTheta = glm::dot(a, b);
    // Negating one quaternion keeps its rotation but puts both on the same side, so the blend
    // takes the shorter arc.
    if (cosTheta < 0.0f)
    {
        target = -b;
        cosTheta = -cosTheta;
    }
    // For nearly equal rotations sinTheta approaches zero and the weights below would divide by
    // it. A straight blend, normalized again, is practically the same over so small an arc.
    if (cosTheta > 0.9995f)
    {
        Quaternion mixed(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t,
                         a.z + (target.z - a.z) * t);
        return Normalize(mixed);
    }
    float theta = std::acos(std::min(cosTheta, 1.0f));
    float sinTheta = std::sin(theta);
    // The weights keep the angular speed constant. For theta = 60 degrees and t = 0.5 both are 0.5
    // / 0.866 = 0.577.
    float wa = std::sin((1.0f - t) * theta) / sinTheta;
    float wb = std::sin(t * theta) / sinTheta;
    return Normalize(Quaternion(a.w * wa + target.w * wb, a.x * wa + target.x * wb, a.y * wa + target.y * wb,
                                a.z * wa + target.z * wb));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t)
{
    t = Math::Clamp01(t);
    // Takes the shorter arc as in SlerpUnclamped, but blends linearly for any angle, so the
    // turning speed varies along the way.
    Quaternion target = glm::dot(a, b) < 0.0f ? -b : b;
    return Normalize(Quaternion(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t,
                                a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    float angle = Angle(from, to);
    if (angle == 0.0f)
        return to;
    // A limit of 10 degrees out of 40 gives t = 0.25, and the cap at 1 stops at the target. A
    // negative limit turns away from it, which the clamped Slerp would not allow.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    return q * v;
}

bool Approximately(const Quaternion& a, const Quaternion& b, float toleranceDegrees)
{
    return Angle(Normalize(a), Normalize(b)) <= toleranceDegrees;
}

} // namespace Quat

// ---------------------------------------------------------------------------------------------------
// Mat4

namespace Mat4
{

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    glm::mat3 r = glm::mat3_cast(rotation);
    Matrix4x4 m(1.0f);
    // Scaling the columns of the rotation equals rotation times scale, so points are scaled first,
    // then rotated, then moved.
    m[0] = Vector4(r[0] * scale.x, 0.0f);
    m[1] = Vector4(r[1] * scale.y, 0.0f);
    m[2] = Vector4(r[2] * scale.z, 0.0f);
    m[3] = Vector4(position, 1.0f);
    return m;
}

Matrix4x4 Inverse(const Matrix4x4& m)
{
    return glm::inverse(m);
}

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p)
{
    Vector4 r = m * Vector4(p, 1.0f);
    // A result with w = 0 is a point at infinity; its xyz is returned undivided.
    if (r.w == 0.0f)
        return Vector3(r);
    return Vector3(r) / r.w;
}

Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& p)
{
    // Leaves out the bottom row and the divide, so it matches MultiplyPoint for affine matrices
    // such as those from TRS but not for projections.
    return glm::mat3(m) * p + Vector3(m[3]);
}

Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v)
{
    // The translation column is left out because directions do not move; rotation and scale still
    // apply.
    return glm::mat3(m) * v;
}

Matrix4x4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane)
{
    // The cotangent of half the vertical field of view: 90 degrees gives 1. Dividing by `aspect`
    // below narrows x to match a wide image.
    float f = 1.0f / std::tan(fovDegrees * Math::DEG2RAD * 0.5f);
    float depth = farPlane - nearPlane;
    Matrix4x4 m(0.0f);
    m[0][0] = f / aspect;
    m[1][1] = f;
    // Together with m[3][2] this maps near to -1 and far to 1 after the divide by w. For near 1
    // and far 3 the terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z = 3 gives (6 - 3) / 3
    // = 1.
    m[2][2] = (farPlane + nearPlane) / depth;
    m[2][3] = 1.0f; // w = view-space z: the camera looks along +z
    m[3][2] = -2.0f * farPlane * nearPlane / depth;
    return m;
}

Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix4x4 m(1.0f);
    // Each axis is scaled to a width of 2 and then shifted to be centered on 0. For left 0 and
    // right 10 the scale is 0.2 and the shift -1, so x = 5 lands on 0. The bottom row stays that
    // of the identity, so w remains 1.
    m[0][0] = 2.0f / (right - left);
    m[1][1] = 2.0f / (top - bottom);
    m[2][2] = 2.0f / (farPlane - nearPlane);
    m[3][0] = -(right + left) / (right - left);
    m[3][1] = -(top + bottom) / (top - bottom);
    m[3][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return m;
}

} // namespace Mat4

} // namespace engine
