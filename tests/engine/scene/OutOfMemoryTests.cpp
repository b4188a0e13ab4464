// A world walked through every allocation that can fail while objects and components are made:
// whichever one fails, the world stays whole, runs its frames and tears down without touching
// freed memory (the sanitizer build sees any such touch).
#include "support/FailingAllocator.h"
#include "support/TestWorld.h"

#include "engine/scene/ScriptComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace engine;
using engine::testing::TestWorld;

namespace
{

int g_Updates = 0;

class Stepper : public ScriptComponent
{
public:
    void Start() override {}
    void Update() override { ++g_Updates; }
};

// Every root is listed once and every child once under its parent, which is whole in turn.
void ExpectWhole(const Transform& t)
{
    for (const Transform* child : t.Children())
    {
        EXPECT_EQ(child->GetParent(), &t);
        EXPECT_EQ(std::count(t.Children().begin(), t.Children().end(), child), 1);
        ExpectWhole(*child);
    }
}

void ExpectWhole(World& world)
{
    for (SceneObject* root : world.Roots())
    {
        EXPECT_EQ(root->GetTransform()->GetParent(), nullptr);
        EXPECT_EQ(std::count(world.Roots().begin(), world.Roots().end(), root), 1);
        ExpectWhole(*root->GetTransform());
    }
}

} // namespace

TEST(OutOfMemory, AWorldStaysWholeWhicheverAllocationFails)
{
    const size_t liveBefore = ObjectTable::LiveCount();
    bool failed = true;
    for (int64_t n = 0; failed; ++n)
    {
        ASSERT_LT(n, 2000) << "the making never ran through";
        {
            TestWorld w;
            SceneObject* root = w.Create("root");
            root->AddComponent<Stepper>();
            w.Step();
            tessary::testing::FailAllocationAfter(n);
            try
            {
                for (int i = 0; i < 6; ++i)
                {
                    SceneObject* o =
                        w.Create("o" + std::to_string(i), i % 2 ? root->GetTransform() : nullptr);
                    o->AddComponent<Stepper>();
                    o->AddComponent<Stepper>();
                }
            }
            catch (const std::bad_alloc&)
            {
            }
            tessary::testing::StopFailingAllocations();
            failed = tessary::testing::AllocationFailed();
            ExpectWhole(w.world());
            g_Updates = 0;
            w.Step(2);
            EXPECT_GE(g_Updates, 2) << "after failing allocation " << n;
        }
        EXPECT_EQ(ObjectTable::LiveCount(), liveBefore) << "after failing allocation " << n;
    }
}
