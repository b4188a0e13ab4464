/*
 * Checks keyframe curves as plain values: evaluation at, between and outside the keys, the wrap
 * modes, editing, and the trip through the reflection registry. Evaluation relies on keys sorted
 * by time, so the constructor and the editing calls are tested for keeping that order.
 */
#include "engine/anim/KeyframeCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine
{
namespace
{

TEST(KeyframeCurve, DefaultLineMapsNormalisedTimeToItself)
{
    const KeyframeCurve curve = KeyframeCurve::Identity();
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f})
        EXPECT_NEAR(curve.Evaluate(t), t, 1e-6f) << t;
    EXPECT_FLOAT_EQ(curve.Evaluate(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(7.0f), 1.0f);
}

TEST(KeyframeCurve, HitsKeysAndHoldsEndsOutside)
{
    KeyframeCurve curve({Keyframe(2, 5, 0, 1), Keyframe(0, 1, 0, 3), Keyframe(4, -2, 2, 0)});
    ASSERT_EQ(curve.length(), 3);
    EXPECT_FLOAT_EQ(curve[0].time, 0.0f); // sorted on construction
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(2), 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(4), -2.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1), 1.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(10), -2.0f);
}

TEST(KeyframeCurve, BetweenKeysIsTheHermiteCubic)
{
    // p(s) = h00 p0 + h10 dt m0 + h01 p1 + h11 dt m1 on [1, 3], dt = 2.
    const KeyframeCurve curve({Keyframe(1, 2, 0, 4), Keyframe(3, 6, -1, 0)});
    for (float s : {0.1f, 0.3f, 0.5f, 0.75f})
    {
        const float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
        const float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
        // The slopes are per unit of time while s runs from 0 to 1, so each is multiplied by dt =
        // 2. At s = 0.5 this gives 1 + 1 + 3 + 0.25 = 5.25.
        const float expected = h00 * 2 + h10 * 2 * 4 + h01 * 6 + h11 * 2 * -1;
        EXPECT_NEAR(curve.Evaluate(1 + 2 * s), expected, 1e-5f) << s;
    }
    // Flat tangents give the smooth step: symmetric around the middle.
    const KeyframeCurve flat({Keyframe(0, 0), Keyframe(1, 1)});
    EXPECT_NEAR(flat.Evaluate(0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(flat.Evaluate(0.25f) + flat.Evaluate(0.75f), 1.0f, 1e-6f);
    EXPECT_LT(flat.Evaluate(0.25f), 0.25f);
}

TEST(KeyframeCurve, EmptySingleAndSteppedCurves)
{
    EXPECT_FLOAT_EQ(KeyframeCurve().Evaluate(3), 0.0f);
    EXPECT_FLOAT_EQ(KeyframeCurve({Keyframe(1, 7)}).Evaluate(-5), 7.0f);
    // An infinite slope on either side of a span turns it into a step that holds 1 until the key
    // at time 1 is reached.
    const KeyframeCurve step({Keyframe(0, 1, 0, INFINITY), Keyframe(1, 3, INFINITY, 0)});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(KeyframeCurve::Identity().Evaluate(NAN), 0.0f);
}

TEST(KeyframeCurve, WrapModes)
{
    KeyframeCurve curve = KeyframeCurve::Linear(0, 0, 2, 2);
    curve.postWrapMode = KeyframeCurve::WrapMode::Loop;
    curve.preWrapMode = KeyframeCurve::WrapMode::PingPong;
    // Past the end, 2.5 loops to 2.5 - 2 = 0.5. Before the start, -3 is mirrored to 3 and folded
    // back from the end at 2, giving 1.
    EXPECT_NEAR(curve.Evaluate(2.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(5.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(-0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(-3.0f), 1.0f, 1e-5f);
}

TEST(KeyframeCurve, EditingKeepsKeysSorted)
{
    KeyframeCurve curve;
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(0.5f, 3), 1);
    // A time that is already taken is refused with -1 and the existing key stays.
    EXPECT_EQ(curve.AddKey(0.5f, 4), -1);
    // The key at 0 moves behind 0.5 and 1, so its new index is 2.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(2, 20)), 2);
    EXPECT_FLOAT_EQ(curve[0].time, 0.5f);
    curve.RemoveKey(0);
    // An index out of range is ignored, leaving the keys at 1 and 2.
    curve.RemoveKey(9);
    EXPECT_EQ(curve.length(), 2);
    EXPECT_FLOAT_EQ(curve.EndTime(), 2.0f);
    const KeyframeCurve copy = curve;
    EXPECT_EQ(copy, curve);
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

TEST(KeyframeCurve, CrossesTheRegistryAsKeyData)
{
    const reflect::TypeDesc* type = reflect::TypeOf<KeyframeCurve>();
    ASSERT_EQ(type->kind, reflect::TypeKind::Curve);
    KeyframeCurve curve({Keyframe(0, 1, 2, 3), Keyframe(1, 4, 5, 6)});
    curve.postWrapMode = KeyframeCurve::WrapMode::Loop;
    reflect::CurveData data;
    type->curveGet(&curve, data);
    ASSERT_EQ(data.keys.size(), 2u);
    EXPECT_EQ(data.postWrapMode, 1);
    KeyframeCurve back;
    data.preWrapMode = 7; // unknown numbers fall back to holding the end value
    type->curveSet(&back, data);
    EXPECT_EQ(back.Keys(), curve.Keys());
    EXPECT_EQ(back.postWrapMode, KeyframeCurve::WrapMode::Loop);
    EXPECT_EQ(back.preWrapMode, KeyframeCurve::WrapMode::Clamp);
}

} // namespace
} // namespace engine
