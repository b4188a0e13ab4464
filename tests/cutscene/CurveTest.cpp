#include "cutscene/Curve.h"
#include "cutscene/CurvePoint.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using engine::Vector3;
using game::Curve;

namespace
{

class CurveTest : public ::testing::Test
{
protected:
    // A curve object at `origin` with one child per point (world positions), not yet started.
    Curve* MakeCurve(const std::vector<Vector3>& pointsAt, Vector3 origin = Vector3(0.0f))
    {
        engine::SceneObject* object = world.Create("Path");
        object->GetTransform()->SetPosition(origin);
        for (size_t i = 0; i < pointsAt.size(); ++i)
        {
            engine::SceneObject* point = world.Create("Marker" + std::to_string(i), object->GetTransform());
            point->AddComponent<game::CurvePoint>();
            point->GetTransform()->SetPosition(pointsAt[i]);
        }
        return object->AddComponent<Curve>();
    }

    static void ExpectNear(const Vector3& got, const Vector3& want, float tolerance = 1e-5f)
    {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
        EXPECT_NEAR(got.z, want.z, tolerance);
    }

    engine::testing::TestWorld world;
};

TEST_F(CurveTest, FirstFrameBuildsThePaddedListAndNamesThePoints)
{
    struct Case
    {
        int children;
        std::vector<std::string> names; // of the children after the first frame
        int listLength;
    };
    const Case cases[] = {
        {0, {"Point0"}, 2}, // a point is made at the curve's own place
        {1, {"Point1"}, 3},
        {3, {"Point1", "Point2", "Point3"}, 5},
    };
    for (const Case& c : cases)
    {
        std::vector<Vector3> at;
        for (int i = 0; i < c.children; ++i)
            at.emplace_back(float(i), 0.0f, 0.0f);
        Curve* curve = MakeCurve(at, Vector3(4, 5, 6));
        world.Step();
        engine::Transform* t = curve->GetTransform();
        ASSERT_EQ(t->GetChildCount(), int(c.names.size())) << c.children;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(t->GetChild(int(i))->GetObjectName(), c.names[i]) << c.children;
        EXPECT_EQ(curve->pointsLength, c.listLength);
        ASSERT_EQ(curve->points.size(), size_t(c.listLength));
        EXPECT_EQ(curve->points.front().Get(), t->GetChild(0));
        EXPECT_EQ(curve->points.back().Get(), t->GetChild(t->GetChildCount() - 1));
        if (c.children == 0)
        {
            EXPECT_NE(t->GetChild(0)->GetSceneObject()->GetComponent<game::CurvePoint>(), nullptr);
            ExpectNear(curve->GetPosition(0.7f), Vector3(4, 5, 6));
            // The next rebuild names the made point like any other.
            curve->UpdatePoints();
            EXPECT_EQ(t->GetChild(0)->GetObjectName(), "Point1");
            EXPECT_EQ(curve->pointsLength, 3);
        }
    }
}

TEST_F(CurveTest, ThePathRunsThroughItsControlPoints)
{
    const Vector3 a(1, 2, 3), b(5, 2, -1), c(40, 0, 0);
    Curve* one = MakeCurve({a});
    Curve* two = MakeCurve({a, b});
    Curve* three = MakeCurve({a, b, c}); // very different spans take equal shares of the range
    world.Step();

    for (float pos : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ(one->GetPosition(pos), a);
    EXPECT_EQ(one->GetLength(), 0.0f);

    EXPECT_EQ(two->GetPosition(0.0f), a);
    EXPECT_EQ(two->GetPosition(1.0f), b);
    ExpectNear(two->GetPosition(0.5f), (a + b) * 0.5f);
    EXPECT_FLOAT_EQ(two->GetLength(), engine::Vec3::Distance(a, b));

    EXPECT_EQ(three->GetPosition(0.0f), a);
    EXPECT_EQ(three->GetPosition(0.5f), b);
    EXPECT_EQ(three->GetPosition(1.0f), c);
    // Clamped by default; unclamped, a place past the end runs on along the last span.
    EXPECT_EQ(three->GetPosition(1.5f), c);
    EXPECT_EQ(three->GetPosition(-0.2f), a);
    EXPECT_GT(engine::Vec3::Distance(three->GetPosition(1.2f, false), c), 1.0f);
}

TEST_F(CurveTest, ANegativeUnclampedPlaceIsAnErrorAndAnswersZero)
{
    Curve* curve = MakeCurve({Vector3(1, 1, 1), Vector3(2, 2, 2)});
    world.Step();
    EXPECT_EQ(curve->GetPosition(-0.2f, false), Vector3(0.0f));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "Curve Path"));
    EXPECT_EQ(Curve::Interpolate({Vector3(1), Vector3(2), Vector3(3), Vector3(4)}, -0.5f), Vector3(0.0f));
    EXPECT_EQ(world.log().Count(engine::LogLevel::Error), 2u);
}

TEST_F(CurveTest, ControlPointsAreReadWhenAsked)
{
    Curve* curve = MakeCurve({Vector3(0, 0, 0), Vector3(2, 0, 0)});
    world.Step();
    // Moving a point moves the path at once.
    curve->GetTransform()->GetChild(1)->SetPosition(Vector3(0, 4, 0));
    EXPECT_EQ(curve->GetPosition(1.0f), Vector3(0, 4, 0));

    // A new child is not on the path until the list is rebuilt.
    engine::SceneObject* extra = world.Create("Late", curve->GetTransform());
    extra->GetTransform()->SetPosition(Vector3(9, 9, 9));
    EXPECT_EQ(curve->GetPosition(1.0f), Vector3(0, 4, 0));
    curve->UpdatePoints();
    EXPECT_EQ(curve->GetPosition(1.0f), Vector3(9, 9, 9));
    EXPECT_EQ(extra->GetTransform()->GetObjectName(), "Point3");

    // A destroyed point: an error and zero, and no length.
    world->DestroyNow(curve->GetTransform()->GetChild(1)->GetSceneObject());
    EXPECT_EQ(curve->GetPosition(0.5f), Vector3(0.0f));
    EXPECT_TRUE(world.log().Contains(engine::LogLevel::Error, "no longer exists"));
    EXPECT_EQ(curve->GetLength(), 0.0f);
}

TEST_F(CurveTest, LengthAndDirectionFollowThePath)
{
    // Evenly spaced points on a line: the spline is the line itself.
    Curve* line = MakeCurve({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)});
    // A bend: the spline through the points is longer than the polyline joining them.
    Curve* bend = MakeCurve({Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4)});
    world.Step();

    auto fine = [](const Curve* c)
    {
        float length = 0.0f;
        Vector3 last = c->GetPosition(0.0f);
        for (int k = 1; k <= 20000; ++k)
        {
            const Vector3 p = c->GetPosition(float(k) / 20000.0f);
            length += engine::Vec3::Distance(last, p);
            last = p;
        }
        return length;
    };
    EXPECT_FLOAT_EQ(line->GetLength(), 3.0f);
    EXPECT_NEAR(fine(line), line->GetLength(), 1e-3f);
    EXPECT_FLOAT_EQ(bend->GetLength(), 12.0f);
    EXPECT_GT(fine(bend), bend->GetLength());

    for (float p : {0.0f, 0.4f, 1.0f})
        ExpectNear(line->GetForwardNormal(p, 0.01f), Vector3(1, 0, 0), 1e-4f);
    // Half way along the second side of the bend the path runs along +z.
    ExpectNear(bend->GetForwardNormal(0.5f, 0.01f), Vector3(0, 0, 1), 1e-2f);
}

TEST_F(CurveTest, InterpolateUsesThePlainPointsAsGiven)
{
    const std::vector<Vector3> p = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 1, 0), Vector3(3, 1, 0),
                                    Vector3(4, 0, 0)};
    EXPECT_EQ(Curve::Interpolate({Vector3(1), Vector3(2), Vector3(3)}, 0.5f), Vector3(0.0f));
    // Without doubled ends, 0 is the second point and 1 the one before last.
    EXPECT_EQ(Curve::Interpolate(p, 0.0f), p[1]);
    EXPECT_EQ(Curve::Interpolate(p, 1.0f), p[3]);
    EXPECT_EQ(Curve::Interpolate(p, 0.5f), p[2]);
    const float t = 0.25f;
    const Vector3 want =
        0.5f * ((-p[0] + 3.0f * p[1] - 3.0f * p[2] + p[3]) * t * t * t +
                (2.0f * p[0] - 5.0f * p[1] + 4.0f * p[2] - p[3]) * t * t + (-p[0] + p[2]) * t + 2.0f * p[1]);
    ExpectNear(Curve::Interpolate(p, 0.125f), want);
}

} // namespace
