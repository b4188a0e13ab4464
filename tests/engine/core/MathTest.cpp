// Math cases with expected values worked out by hand from the engine conventions: left-handed,
// y up, z forward, rotation = Ry * Rx * Rz, yaw +90 turns forward into right.
#include "engine/core/Math.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;

namespace
{

// Sine and cosine of 30 degrees, then the square root of one half, which is each coordinate of a
// unit vector at 45 degrees.
constexpr float S30 = 0.5f;
constexpr float C30 = 0.8660254f;
constexpr float R2 = 0.70710678f;

::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    // Measures the distance between the two points, not each axis apart. A NaN makes the
    // comparison false and so counts as a failure.
    if (glm::length(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float degrees = 0.01f)
{
    // Compares by angle because q and -q are the same rotation; comparing components would tell
    // them apart.
    float angle = Quat::Angle(a, b);
    if (angle <= degrees)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

} // namespace

TEST(Math, QuaternionProductNeedsNoSignFlips)
{
    // A positive turn about y takes z towards x; products apply right to left.
    Quaternion yaw = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    // Pitch takes up to forward and yaw then takes forward to right, which is the result expected
    // of the combined product below.
    Quaternion pitch = glm::angleAxis(glm::radians(90.0f), Vector3(1, 0, 0));
    EXPECT_TRUE(Near(yaw * Vec3::Forward(), Vec3::Right()));
    EXPECT_TRUE(Near((yaw * pitch) * Vec3::Up(), yaw * (pitch * Vec3::Up())));
    EXPECT_TRUE(Near((yaw * pitch) * Vec3::Up(), Vec3::Right()));
}

// A rotation in degrees, the vector it is applied to and where that vector must end up.
struct EulerBasisCase
{
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
};

// A positive pitch looks down: at 30 degrees forward becomes (0, -sin 30, cos 30). For {90, 90, 0}
// applied to up, the pitch gives forward and the yaw turns that into right. Applying yaw first
// would leave up unchanged and end at forward, so the case settles the order.
TEST(Math, EulerTurnsBasisVectors)
{
    const EulerBasisCase cases[] = {
        {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},
        {{0, 90, 0}, Vec3::Right(), Vec3::Back()},
        {{0, -90, 0}, Vec3::Forward(), Vec3::Left()},
        {{0, 450, 0}, Vec3::Forward(), Vec3::Right()},
        {{30, 0, 0}, Vec3::Forward(), {0, -S30, C30}},
        {{30, 0, 0}, Vec3::Up(), {0, C30, S30}},
        {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},
        {{0, 0, 90}, Vec3::Right(), Vec3::Up()},
        {{0, 0, 90}, Vec3::Up(), Vec3::Left()},
        // Order: roll first, then pitch, then yaw.
        {{90, 90, 0}, Vec3::Up(), Vec3::Right()},
        {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},
        {{0, 90, 90}, Vec3::Up(), Vec3::Forward()},
        {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
        {{90, 0, 90}, Vec3::Right(), Vec3::Forward()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "euler (" << c.euler.x << ", " << c.euler.y << ", " << c.euler.z << ")");
        EXPECT_TRUE(Near(Quat::Euler(c.euler) * c.input, c.expected));
        // The same case through the overload taking three floats and through Rotate, so that the
        // two forms cannot drift apart.
        EXPECT_TRUE(Near(Quat::Rotate(Quat::Euler(c.euler.x, c.euler.y, c.euler.z), c.input), c.expected));
    }
}

struct ToEulerCase
{
    Vector3 input;
    Vector3 expected;
};

// Each angle comes back within one turn, so {370, 400, -10} reads as {10, 40, 350}. Pitch 100 is
// 180 - 100 = 80 with yaw and roll both turned by 180. At the poles one degree of freedom is lost
// and roll reads 0: {90, 30, 20} gives yaw 30 - 20 = 10, while {-90, 0, 45} gives 0 + 45 = 45.
TEST(Math, ToEulerReadsBackInZeroTo360)
{
    const ToEulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{10, -30, 720}, {10, 330, 0}},
        {{370, 400, -10}, {10, 40, 350}},
        {{-30, -60, -10}, {330, 300, 350}},
        {{0, -1e-4f, 0}, {0, 359.9999f, 0}},
        // Pitch past the vertical reads back as the equivalent pitch below 90 facing the other way.
        {{100, 0, 0}, {80, 180, 180}},
        // Gimbal lock: roll folds into yaw (yaw - roll looking straight down, yaw + roll looking up).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{-90, 0, 45}, {270, 45, 0}},
        {{270, 100, 10}, {270, 110, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "euler (" << c.input.x << ", " << c.input.y << ", " << c.input.z << ")");
        Vector3 back = Quat::ToEuler(Quat::Euler(c.input));
        // Angles are compared as plain numbers, so 0 in place of 359.9999 would fail although the
        // rotations nearly agree.
        EXPECT_TRUE(Near(back, c.expected, 2e-3f));
        // Confirms that the expected triple describes the same rotation as the input, which guards
        // the table itself.
        EXPECT_TRUE(SameRotation(Quat::Euler(back), Quat::Euler(c.input)));
    }
}

TEST(Math, ToEulerRoundTripsEveryRotation)
{
    // Sweep includes both gimbal poles and the steps just beside them.
    const float pitches[] = {-180, -135,  -90.01f, -90, -89.99f, -45, 0,  1e-3f,
                             45,   89.9f, 89.999f, 90,  90.001f, 135, 180};
    // Fifteen pitches, fifteen yaws and fourteen rolls make 3150 rotations. The uneven steps of
    // 37.5 and 41.25 reach combinations beyond the usual right angles.
    for (float x : pitches)
        for (float y = -180; y <= 360; y += 37.5f)
            for (float z = -180; z <= 360; z += 41.25f)
            {
                Quaternion q = Quat::Euler(x, y, z);
                Vector3 e = Quat::ToEuler(q);
                for (int i = 0; i < 3; ++i)
                {
                    ASSERT_GE(e[i], 0.0f);
                    // The upper bound is strict. A tiny negative angle plus 360 can round to
                    // exactly 360 in a float and then has to be brought back to 0.
                    ASSERT_LT(e[i], 360.0f);
                }
                // The angles may differ from x, y and z, so the test asks for the same rotation
                // and not the same numbers.
                ASSERT_TRUE(SameRotation(Quat::Euler(e), q)) << x << ", " << y << ", " << z;
            }
}

TEST(Math, LookRotation)
{
    // A zero vector gives no direction to look along, and the answer is no rotation.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Zero()), Quat::Identity()));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Forward()), Quat::Identity()));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Right()), Quat::Euler(0, 90, 0)));
    // The length of the direction does not matter: 5 units backwards is a plain half turn.
    EXPECT_TRUE(SameRotation(Quat::LookRotation({0, 0, -5}), Quat::Euler(0, 180, 0)));
    // Up given as right: rolled so that the top points right.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Forward(), Vec3::Right()), Quat::Euler(0, 0, -90)));

    // Up defaults to the y axis. Removing its part along the view direction leaves (-0.5, 0.5, 0),
    // which normalizes to the top expected below.
    Quaternion q = Quat::LookRotation({1, 1, 0});
    EXPECT_TRUE(Near(q * Vec3::Forward(), {R2, R2, 0}));
    EXPECT_TRUE(Near(q * Vec3::Up(), {-R2, R2, 0}));

    // Forward along up has no defined roll; it must still look where asked and be a pure pitch.
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Down()), Quat::Euler(90, 0, 0)));
    EXPECT_TRUE(SameRotation(Quat::LookRotation(Vec3::Up()), Quat::Euler(-90, 0, 0)));
    // Both arguments are parallel and not of unit length, so their cross product is zero. The
    // length check catches a degenerate quaternion built from it.
    Quaternion along = Quat::LookRotation({0, 3, 0}, {0, 2, 0});
    EXPECT_TRUE(Near(along * Vec3::Forward(), Vec3::Up()));
    EXPECT_NEAR(glm::length(glm::vec4(along.x, along.y, along.z, along.w)), 1.0f, 1e-5f);
}

TEST(Math, FromToRotation)
{
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Forward(), Vec3::Right()), Quat::Euler(0, 90, 0)));
    // Only directions count here; lengths 2 and 5 give the same quarter turn as unit vectors.
    EXPECT_TRUE(SameRotation(Quat::FromToRotation({0, 0, 2}, {5, 0, 0}), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Up(), Vec3::Up()), Quat::Identity()));
    // A zero vector has no direction to start from, so nothing is turned.
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Zero(), Vec3::Up()), Quat::Identity()));

    // Opposite vectors have a zero cross product, so the axis must be chosen another way. The loop
    // accepts any axis perpendicular to v, provided the turn is 180 degrees and v lands on -v.
    const Vector3 opposite[] = {Vec3::Forward(), Vec3::Up(), Vec3::Right(), Vec3::Normalize({1, -2, 3})};
    for (const Vector3& v : opposite)
    {
        Quaternion q = Quat::FromToRotation(v, -v);
        EXPECT_TRUE(Near(q * v, -v));
        EXPECT_NEAR(Quat::Angle(Quat::Identity(), q), 180.0f, 1e-3f);
        float degrees;
        Vector3 axis;
        Quat::ToAngleAxis(q, degrees, axis);
        EXPECT_NEAR(glm::dot(axis, v), 0.0f, 1e-5f);
    }
    // Turning forward into back turns about the vertical.
    EXPECT_TRUE(SameRotation(Quat::FromToRotation(Vec3::Forward(), Vec3::Back()), Quat::Euler(0, 180, 0)));

    Vector3 a = Vec3::Normalize({1, 2, 3}), b = Vec3::Normalize({-3, 1, 0.5f});
    EXPECT_TRUE(Near(Quat::FromToRotation(a, b) * a, b));
    // Nearly opposite but not quite: still the exact turn.
    Vector3 c = Vec3::Normalize({0.001f, 0, -1});
    // The target is about 0.001 away from straight back. Treating it as exactly opposite would
    // miss by that much, ten times the tolerance of Near.
    EXPECT_TRUE(Near(Quat::FromToRotation(Vec3::Forward(), c) * Vec3::Forward(), c));
}

TEST(Math, QuaternionHelpers)
{
    EXPECT_TRUE(
        SameRotation(Quat::Slerp(Quat::Identity(), Quat::Euler(0, 90, 0), 0.5f), Quat::Euler(0, 45, 0)));
    // Slerp clamps its factor, so 2 stops at the end, whereas SlerpUnclamped carries on from 40 to
    // 80 degrees.
    EXPECT_TRUE(
        SameRotation(Quat::Slerp(Quat::Identity(), Quat::Euler(0, 90, 0), 2.0f), Quat::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quat::SlerpUnclamped(Quat::Identity(), Quat::Euler(0, 40, 0), 2.0f),
                             Quat::Euler(0, 80, 0)));
    // Shorter way round, even when the quaternions sit in opposite hemispheres.
    EXPECT_TRUE(
        SameRotation(Quat::Slerp(Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0), 0.5f), Quat::Identity()));
    // Negating the second quaternion keeps its rotation but flips its hemisphere. A blend that
    // ignores this would go the long way round and miss the midpoint at 0.
    EXPECT_TRUE(
        SameRotation(Quat::Lerp(Quat::Euler(0, 10, 0), -Quat::Euler(0, 350, 0), 0.5f), Quat::Identity()));
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 10, 0), Quat::Euler(0, 350, 0)), 20.0f, 1e-3f);
    EXPECT_NEAR(Quat::Angle(Quat::Euler(0, 10, 0), -Quat::Euler(0, 10, 0)), 0.0f, 1e-3f);

    // The limit is in degrees. It allows 30 of the 90 here, and a limit of 200 stops at the target
    // instead of passing it.
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(Quat::Identity(), Quat::Euler(0, 90, 0), 30),
                             Quat::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Quat::RotateTowards(Quat::Identity(), Quat::Euler(0, 90, 0), 200),
                             Quat::Euler(0, 90, 0)));

    float degrees;
    Vector3 axis;
    // No turn has no axis of its own, so the x axis is reported with an angle of exactly 0.
    Quat::ToAngleAxis(Quat::Identity(), degrees, axis);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_TRUE(Near(axis, Vec3::Right()));
    // The axis given has length 3 and comes back with length 1.
    Quat::ToAngleAxis(Quat::AngleAxis(90, {0, 3, 0}), degrees, axis);
    EXPECT_NEAR(degrees, 90.0f, 1e-4f);
    EXPECT_TRUE(Near(axis, Vec3::Up()));

    Quaternion q = Quat::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(Quat::Inverse(q) * q, Quat::Identity()));
    // A quaternion of all zeros cannot be scaled to unit length and becomes the identity.
    EXPECT_TRUE(SameRotation(Quat::Normalize(Quaternion(0, 0, 0, 0)), Quat::Identity()));
    // Brackets the tolerance: a difference of 0.005 degrees counts as equal, 0.1 does not.
    EXPECT_TRUE(Quat::Approximately(q, Quat::Euler(10, 20, 30.005f)));
    EXPECT_FALSE(Quat::Approximately(q, Quat::Euler(10, 20, 30.1f)));
}

// For vectors the angle limit is in radians, unlike the degrees of Quat::RotateTowards, and the
// length has a limit of its own. An eighth of a turn with 0.5 of length takes (0, 0, 1) towards
// (2, 0, 0) to length 1.5 at 45 degrees.
TEST(Math, RotateTowardsLimitsAngleAndLength)
{
    const float quarter = Math::PI / 4;
    EXPECT_TRUE(
        Near(Vec3::RotateTowards(Vec3::Forward(), {2, 0, 0}, quarter, 0.5f), {1.5f * R2, 0, 1.5f * R2}));
    // Limits larger than the distance end on the target without overshoot.
    EXPECT_TRUE(Near(Vec3::RotateTowards(Vec3::Forward(), {2, 0, 0}, 10.0f, 10.0f), {2, 0, 0}));
    // Shrinking is limited the same way as growing.
    EXPECT_TRUE(Near(Vec3::RotateTowards({0, 0, 4}, {1, 0, 0}, 0.0f, 1.0f), {0, 0, 3}));
    // Opposite vectors still turn, through some perpendicular direction.
    Vector3 half = Vec3::RotateTowards(Vec3::Forward(), Vec3::Back(), Math::PI / 2, 0.0f);
    EXPECT_NEAR(glm::length(half), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::dot(half, Vec3::Forward()), 0.0f, 1e-5f);
    // From zero there is no direction to turn; only the length moves.
    EXPECT_TRUE(Near(Vec3::RotateTowards(Vec3::Zero(), {0, 0, 3}, 1.0f, 1.0f), {0, 0, 1}));
}

// The velocity is passed by reference and carries the motion from one call to the next, so it must
// be kept between frames and reset when a new motion begins, as done between the parts below.
TEST(Math, SmoothDampConvergesWithoutOvershoot)
{
    float position = 0.0f, velocity = 0.0f, previous = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        position = Math::SmoothDamp(position, 10.0f, velocity, 0.3f, std::numeric_limits<float>::infinity(),
                                    1.0f / 30);
        ASSERT_LE(position, 10.0f);
        // Together with the check above this demands steady progress, with neither overshoot nor a
        // step back.
        ASSERT_GE(position, previous);
        previous = position;
    }
    EXPECT_NEAR(position, 10.0f, 1e-3f);

    // A large velocity towards the target would carry it past; it stops on the target instead.
    velocity = 100.0f;
    // At speed 100 a step of 0.1 could cover 10 units while the target is 1 away. The result is
    // exactly the target, and the velocity is cleared so that the next call does not shoot past
    // it.
    EXPECT_EQ(Math::SmoothDamp(0.0f, 1.0f, velocity, 1.0f, 1000.0f, 0.1f), 1.0f);
    EXPECT_EQ(velocity, 0.0f);

    // The speed stays below maxSpeed while far from the target.
    position = 0.0f;
    velocity = 0.0f;
    for (int frame = 0; frame < 100; ++frame)
    {
        float next = Math::SmoothDamp(position, 100.0f, velocity, 1.0f, 2.0f, 0.1f);
        // The factor 1.001 leaves room for rounding in the difference and the division.
        ASSERT_LE((next - position) / 0.1f, 2.0f * 1.001f);
        position = next;
    }
    // Ten seconds at a speed of 2 allow 20 units at most. Passing 15 shows that the limit is
    // nearly used up and does not stall the motion.
    EXPECT_GT(position, 15.0f);

    Vector3 p(0.0f), v(0.0f);
    for (int frame = 0; frame < 120; ++frame)
    {
        p = Vec3::SmoothDamp(p, {3, 0, 4}, v, 0.3f, std::numeric_limits<float>::infinity(), 1.0f / 30);
        // The target (3, 0, 4) lies 5 from the origin, so a greater length would be overshoot.
        ASSERT_LE(glm::length(p), 5.0f + 1e-4f);
    }
    EXPECT_TRUE(Near(p, {3, 0, 4}, 1e-3f));
    Vector2 p2(0.0f), v2(0.0f);
    for (int frame = 0; frame < 120; ++frame)
        p2 = Vec2::SmoothDamp(p2, {-2, 1}, v2, 0.2f, 100.0f, 1.0f / 30);
    EXPECT_NEAR(Vec2::Distance(p2, {-2, 1}), 0.0f, 1e-3f);
}

// Two arguments and the result; the meaning of a and b depends on the function a table is used
// with.
struct ScalarCase
{
    float a, b, expected;
};

TEST(Math, ScalarHelpers)
{
    // Negative values wrap upwards: -1 with length 3 gives 2, where fmod would give -1. For -1e-9
    // with length 1 the sum rounds to 1 in a float, so it has to become 0 to stay below the
    // length.
    const ScalarCase repeat[] = {{-1, 3, 2},      {7, 3, 1},      {-3, 3, 0},      {3, 3, 0},
                                 {5.5f, 2, 1.5f}, {-1e-9f, 1, 0}, {-7.5f, 2, 0.5f}};
    for (const auto& c : repeat)
        EXPECT_FLOAT_EQ(Math::Repeat(c.a, c.b), c.expected) << c.a << " " << c.b;
    EXPECT_LT(Math::Repeat(-1e-7f, 360), 360.0f);

    // The value runs up to the length and back down: 3 with length 2 has turned round and come
    // back to 1, and 4 is at 0 again.
    const ScalarCase pingPong[] = {{3, 2, 1}, {5, 2, 1}, {4, 2, 0}, {-1, 2, 1}};
    for (const auto& c : pingPong)
        EXPECT_FLOAT_EQ(Math::PingPong(c.a, c.b), c.expected) << c.a << " " << c.b;

    // The shortest signed turn from a to b: 350 - 10 = 340 becomes -20. An exact half turn counts
    // as +180, and 540 reduces to the same.
    const ScalarCase delta[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180},
                                {0, 540, 180},  {720, 0, 0},   {-10, 10, 20}};
    for (const auto& c : delta)
        EXPECT_FLOAT_EQ(Math::DeltaAngle(c.a, c.b), c.expected) << c.a << " " << c.b;

    // The result is not wrapped: 350 plus half of the 20 degree difference gives 360, not 0.
    EXPECT_FLOAT_EQ(Math::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350, 10, 5), 355.0f);
    // A limit of 50 exceeds the 20 degrees left, so the target is returned as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350, 10, 50), 10.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(0, 2, 3), 2.0f);
    EXPECT_FLOAT_EQ(Math::MoveTowards(5, 0, 1), 4.0f);

    // The tolerance grows with the values but has a floor near zero. A gap of 0.5 passes at one
    // million, while 0.00001 is already too much at 1.
    EXPECT_TRUE(Math::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Math::Approximately(1.0f, 1.00001f));
    EXPECT_TRUE(Math::Approximately(0.0f, 5e-7f));
    EXPECT_FALSE(Math::Approximately(0.0f, 1e-5f));
    EXPECT_TRUE(Math::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Math::Approximately(1e6f, 1e6f + 2.0f));

    // Zero of either sign counts as positive, so the result is never 0 here.
    EXPECT_EQ(Math::Sign(0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-2.0f), -1.0f);
    EXPECT_EQ(Math::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Math::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Math::LerpUnclamped(0, 10, 1.5f), 15.0f);
    // Equal ends would divide by zero; the answer is 0 even though 5 lies beyond them.
    EXPECT_EQ(Math::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(Math::SmoothStep(0, 10, 0.5f), 5.0f);
    // 3t² - 2t³ at 0.25 is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Math::SmoothStep(0, 10, 0.25f), 1.5625f);
}

TEST(Math, VectorHelpers)
{
    EXPECT_EQ(Vec3::Normalize(Vec3::Zero()), Vec3::Zero());
    // Vectors this short are treated as zero, since scaling them up would mostly amplify noise.
    EXPECT_EQ(Vec3::Normalize({1e-7f, 0, 0}), Vec3::Zero());
    EXPECT_TRUE(Near(Vec3::Normalize({0, 3, 4}), {0, 0.6f, 0.8f}));
    EXPECT_EQ(Vec2::Normalize({0, 0}), Vector2(0, 0));

    EXPECT_EQ(Vec3::Angle(Vec3::Zero(), Vec3::Up()), 0.0f);
    EXPECT_NEAR(Vec3::Angle(Vec3::Right(), {0, 2, 0}), 90.0f, 1e-4f);
    // The cosine of so small an angle rounds to 1 in a float, so taking the arc cosine of the dot
    // product would give 0 and fail here.
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {1, 1e-4f, 0}), 1e-4f * Math::RAD2DEG, 1e-6f);
    // Seen about up, forward to right is positive, matching the sign of yaw. In two dimensions x
    // towards y is positive.
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Right(), Vec3::Up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::SignedAngle(Vec3::Forward(), Vec3::Left(), Vec3::Up()), -90.0f, 1e-4f);
    EXPECT_NEAR(Vec2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
    EXPECT_NEAR(Vec2::Angle({1, 0}, {-1, -1e-3f}), 180.0f, 0.1f);

    // Direction and length are blended separately: halfway is 45 degrees with length 1.5. The
    // factor is clamped, so 3 gives the end vector.
    EXPECT_TRUE(Near(Vec3::Slerp({0, 0, 1}, {2, 0, 0}, 0.5f), {1.5f * R2, 0, 1.5f * R2}));
    EXPECT_TRUE(Near(Vec3::Slerp({0, 0, 1}, {2, 0, 0}, 3.0f), {2, 0, 0}));
    EXPECT_TRUE(Near(Vec3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4}));
    EXPECT_TRUE(Near(Vec3::MoveTowards({0, 0, 0}, {0, 0, 1}, 4), {0, 0, 1}));
    // The length of the vector projected onto has no influence: (0, 2, 0) gives the same as a unit
    // axis. A zero one yields zero instead of dividing by it.
    EXPECT_TRUE(Near(Vec3::Project({3, 4, 0}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vec3::Project({3, 4, 0}, Vec3::Zero()), Vec3::Zero()));
    EXPECT_TRUE(Near(Vec3::ProjectOnPlane({3, 4, 0}, Vec3::Up()), {3, 0, 0}));
    EXPECT_TRUE(Near(Vec3::Reflect({1, -1, 0}, Vec3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vec3::ClampMagnitude({0, 3, 4}, 1), {0, 0.6f, 0.8f}));
    EXPECT_TRUE(Near(Vec3::ClampMagnitude({0, 3, 4}, 10), {0, 3, 4}));
    EXPECT_TRUE(Vec3::Approximately({1, 2, 3}, {1, 2, 3.00005f}));
    EXPECT_FALSE(Vec3::Approximately({1, 2, 3}, {1, 2, 3.001f}));
}

TEST(Math, TrsAndInverseRoundTrip)
{
    // Scale, then rotate, then translate.
    Matrix4x4 m = Mat4::TRS({10, 0, 0}, Quat::Euler(0, 90, 0), {2, 1, 1});
    // Scaling makes (2, 0, 0), the yaw turns right into back for (0, 0, -2), and the translation
    // adds 10 on x.
    EXPECT_TRUE(Near(Mat4::MultiplyPoint3x4(m, {1, 0, 0}), {10, 0, -2}));
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(m, {0, 0, 1}), {11, 0, 0}));
    // A direction is scaled and rotated but not translated, so the 10 is absent.
    EXPECT_TRUE(Near(Mat4::MultiplyVector(m, {1, 0, 0}), {0, 0, -2}));

    Vector3 t(1, -2, 3), s(2, 3, 0.5f);
    Quaternion r = Quat::Euler(10, 200, -30);
    Matrix4x4 trs = Mat4::TRS(t, r, s);
    Matrix4x4 inverse = Mat4::Inverse(trs);
    const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.5f, 8}};
    for (const Vector3& p : points)
    {
        // Spells out the definition of TRS with an uneven scale and three turned axes, so a wrong
        // order of the factors shows.
        EXPECT_TRUE(Near(Mat4::MultiplyPoint3x4(trs, p), t + r * (s * p)));
        EXPECT_TRUE(Near(Mat4::MultiplyPoint(inverse, Mat4::MultiplyPoint(trs, p)), p));
    }
    Matrix4x4 product = inverse * trs;
    // The matrix is indexed by column first and row second.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(product[c][row], c == row ? 1.0f : 0.0f, 1e-5f);
}

TEST(Math, PerspectiveAndOrthoMapping)
{
    // 90 degrees vertical, twice as wide as high, near 1, far 101: the camera looks along +z.
    Matrix4x4 p = Mat4::Perspective(90, 2, 1, 101);
    // The near plane maps to depth -1 and the far plane to +1.
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(p, {0, 0, 1}), {0, 0, -1}));
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(p, {0, 0, 101}), {0, 0, 1}));
    // At distance 1 a 90 degree view reaches 1 up and, being twice as wide, 2 sideways, so this
    // point is the corner. At distance 101 the reach is 101 and 202, which makes -50.5 and -101
    // both -0.5.
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(p, {2, 1, 1}), {1, 1, -1}));
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(p, {-101, -50.5f, 101}), {-0.5f, -0.5f, 1}));
    EXPECT_LT(Mat4::MultiplyPoint(p, {0, 0, 10}).z, Mat4::MultiplyPoint(p, {0, 0, 20}).z);
    // A point behind the camera ends with negative w, which clipping relies on.
    EXPECT_LT((p * Vector4(0, 0, -5, 1)).w, 0.0f);

    Matrix4x4 o = Mat4::Ortho(-2, 2, -1, 1, 0.5f, 10.5f);
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(o, {0, 0, 0.5f}), {0, 0, -1}));
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(o, {2, 1, 10.5f}), {1, 1, 1}));
    // Depth 5.5 is midway between 0.5 and 10.5 and maps to 0; unlike in perspective, depth is
    // linear.
    EXPECT_TRUE(Near(Mat4::MultiplyPoint(o, {-2, -1, 5.5f}), {-1, -1, 0}));
}

TEST(Math, BoundsRectPlane)
{
    // The second argument is the full size, so this box runs from -1 to 1 on each axis. Taking in
    // (3, -2, 0) moves just the faces that need it, and the center follows to (1, -0.5, 0).
    Bounds b(Vec3::Zero(), {2, 2, 2});
    b.Encapsulate(Vector3(3, -2, 0));
    EXPECT_TRUE(Near(b.min(), {-1, -2, -1}));
    EXPECT_TRUE(Near(b.max(), {3, 1, 1}));
    EXPECT_TRUE(Near(b.center, {1, -0.5f, 0}));
    b.Encapsulate(Bounds({5, 5, 5}, {2, 2, 2}));
    EXPECT_TRUE(Near(b.max(), {6, 6, 6}));
    EXPECT_TRUE(Near(b.min(), {-1, -2, -1}));
    // The faces belong to the box, so boxes that merely touch at x = 6 intersect as well.
    EXPECT_TRUE(b.Contains({6, 6, 6}));
    EXPECT_FALSE(b.Contains({6.01f, 0, 0}));
    EXPECT_TRUE(b.Intersects(Bounds({7, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({7.5f, 0, 0}, {2, 2, 2})));
    // Each coordinate is clamped to the box on its own: 10 becomes 6, 0 stays and -10 becomes -1.
    EXPECT_TRUE(Near(b.ClosestPoint({10, 0, -10}), {6, 0, -1}));

    Rect r(0, 0, 10, 5);
    // Unlike Bounds, a rectangle includes its lower edges and excludes its upper ones, so
    // neighbours sharing an edge do not both contain a point on it.
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({9.999f, 4.999f}));
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_FALSE(r.Contains({5, 5}));
    EXPECT_FALSE(r.Contains({-0.001f, 1}));
    // A negative width extends to the left of the start, so this covers x from 0 to 10.
    EXPECT_TRUE(Rect(10, 0, -10, 5).Contains({5, 2}));
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));

    Plane ground(Vec3::Up() * 3.0f, {0, 1, 0});
    // The normal was given with length 3 and has to be normalized: height 4 over a plane at 1 is a
    // distance of 3, not 9.
    EXPECT_NEAR(ground.GetDistanceToPoint({5, 4, 5}), 3.0f, 1e-5f);
    float enter = -1;
    EXPECT_TRUE(ground.Raycast(Ray{{0, 5, 0}, Vec3::Down()}, enter));
    EXPECT_NEAR(enter, 4.0f, 1e-5f);
    // A ray parallel to the plane or pointing away from it reports no hit.
    EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vec3::Right()}, enter));
    EXPECT_FALSE(ground.Raycast(Ray{{0, 5, 0}, Vec3::Up()}, enter));

    // The factor is clamped, so 2 gives white and not a color brighter than it.
    Color c = Color::Lerp(Color::Black(), Color::White(), 2.0f);
    EXPECT_EQ(c, Color::White());
}
