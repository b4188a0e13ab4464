// Value types and math of the engine: vectors, quaternions, matrices, rectangles, boxes, colours.
// World space is left-handed, y up, z forward, x right. Euler angles are degrees applied roll (z),
// then pitch (x), then yaw (y): rotation = Ry * Rx * Rz; yaw +90 turns forward (0,0,1) into right (1,0,0).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine
{

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat; // glm::quat(w, x, y, z); q * v rotates v
using Matrix4x4 = glm::mat4;  // column-major, column vectors: p' = M * p

struct Color
{
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }

    // Component-wise interpolation, t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);
    Vector4 ToVector4() const { return {r, g, b, a}; }
    static Color FromVector4(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    bool operator==(const Color& o) const = default;
};

// A 2D rectangle: x, y is the minimum corner (y up), width and height may be negative only transiently.
struct Rect
{
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    static Rect MinMax(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    Vector2 position() const { return {x, y}; }
    // Inclusive of the minimum edges, exclusive of the maximum edges.
    bool Contains(const Vector2& p) const;
    bool Overlaps(const Rect& other) const;
    bool operator==(const Rect& o) const = default;
};

// An axis-aligned box given by centre and extents (half size).
struct Bounds
{
    Vector3 center{0.0f};
    Vector3 extents{0.0f};

    Bounds() = default;
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& mn, const Vector3& mx);
    // Grows the box so that it contains the point or the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    Vector3 ClosestPoint(const Vector3& point) const;
};

struct Ray
{
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f}; // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A plane n·x + d = 0 with a unit normal.
struct Plane
{
    Vector3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    // Distance along the ray to the plane; false when parallel or behind the origin.
    bool Raycast(const Ray& ray, float& enter) const;
};

namespace Math
{
constexpr float PI = 3.14159265358979323846f;
constexpr float DEG2RAD = PI / 180.0f;
constexpr float RAD2DEG = 180.0f / PI;
constexpr float EPSILON = 1e-6f;

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
// Lerp clamps t to [0, 1]; LerpUnclamped does not.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
// Loops value into [0, length).
float Repeat(float value, float length);
float PingPong(float value, float length);
// Equal within a tolerance scaled to the magnitude of the values.
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative.
float Sign(float value);
float MoveTowards(float current, float target, float maxDelta);
// Shortest difference between two angles in degrees, in [-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Critically damped spring towards target; velocity is kept by the caller between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
float SmoothStep(float from, float to, float t);
} // namespace Math

namespace Vec3
{
inline Vector3 Zero()
{
    return {0, 0, 0};
}
inline Vector3 One()
{
    return {1, 1, 1};
}
inline Vector3 Forward()
{
    return {0, 0, 1};
}
inline Vector3 Back()
{
    return {0, 0, -1};
}
inline Vector3 Up()
{
    return {0, 1, 0};
}
inline Vector3 Down()
{
    return {0, -1, 0};
}
inline Vector3 Right()
{
    return {1, 0, 0};
}
inline Vector3 Left()
{
    return {-1, 0, 0};
}

float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
// Unit vector; a vector too short to normalise stays zero.
Vector3 Normalize(const Vector3& v);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Spherical interpolation of directions, interpolating the lengths linearly.
Vector3 Slerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// Turns current towards target by at most maxRadiansDelta and changes its length by at most
// maxMagnitudeDelta.
Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                      float maxMagnitudeDelta);
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);
// Unsigned angle in degrees between two vectors; 0 when either is zero.
float Angle(const Vector3& from, const Vector3& to);
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 Scale(const Vector3& a, const Vector3& b);
bool Approximately(const Vector3& a, const Vector3& b, float tolerance = 1e-4f);
} // namespace Vec3

namespace Vec2
{
float Magnitude(const Vector2& v);
float Distance(const Vector2& a, const Vector2& b);
Vector2 Normalize(const Vector2& v);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& velocity, float smoothTime,
                   float maxSpeed, float deltaTime);
// Signed angle in degrees from `from` to `to`, counter-clockwise positive.
float SignedAngle(const Vector2& from, const Vector2& to);
float Angle(const Vector2& from, const Vector2& to);
} // namespace Vec2

namespace Quat
{
inline Quaternion Identity()
{
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}
// Degrees, rotation = Ry(y) * Rx(x) * Rz(z).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& degrees);
// Each angle read back in [0, 360).
Vector3 ToEuler(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Angle in degrees and unit axis; identity gives 0 and (1, 0, 0).
void ToAngleAxis(const Quaternion& q, float& degrees, Vector3& axis);
// +z along forward, up as close to `up` as possible; zero forward gives identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
// The shortest rotation taking direction `from` to direction `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Inverse(const Quaternion& q);
Quaternion Normalize(const Quaternion& q);
float Dot(const Quaternion& a, const Quaternion& b);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// t clamped to [0, 1]; both take the shorter way round.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
Vector3 Rotate(const Quaternion& q, const Vector3& v);
bool Approximately(const Quaternion& a, const Quaternion& b, float toleranceDegrees = 0.01f);
} // namespace Quat

namespace Mat4
{
inline Matrix4x4 Identity()
{
    return Matrix4x4(1.0f);
}
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Matrix4x4 Inverse(const Matrix4x4& m);
// Full projective transform of a point (divides by w).
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p);
// Affine transform of a point (ignores the projective row).
Vector3 MultiplyPoint3x4(const Matrix4x4& m, const Vector3& p);
Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v);
// Left-handed perspective (camera looks along +z), vertical field of view, depth mapped to [-1, 1].
Matrix4x4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
// Left-handed like Perspective: view-space z from near to far maps to [-1, 1].
Matrix4x4 Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane);
} // namespace Mat4

} // namespace engine
