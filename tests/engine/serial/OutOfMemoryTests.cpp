// Scripts making objects while memory runs out: whichever allocation of the host fails, the script
// gets an error it can catch, and the world and the interpreter stay whole.
#include "SerialTestClasses.h"
#include "support/FailingAllocator.h"
#include "support/LuaFixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace engine;
using engine::testing::TestWorld;

TEST(OutOfMemory, AScriptMakingObjectsGetsAnErrorWhicheverAllocationFails)
{
    // The table of live objects is shared by the process, so each round is compared with the count
    // from before the test.
    const size_t liveBefore = ObjectTable::LiveCount();
    bool failed = true;
    // Each round builds a new world and lets allocation n fail, counting up from 0. The loop ends
    // with the first round in which no allocation failed, meaning n has passed the last one the
    // script makes.
    for (int64_t n = 0; failed; ++n)
    {
        ASSERT_LT(n, 5000) << "the script never ran through";
        {
            // This inner scope destroys the interpreter first and then the world, before live
            // objects are counted.
            TestWorld w;
            tessary::test::LuaFixture lua;
            // Made before failures are armed, so root exists for the script that runs afterwards.
            ASSERT_TRUE(lua.Run("root = SceneObject.New('root')"));
            tessary::testing::FailAllocationAfter(n);
            const bool ran = lua.Run(R"(
                for i = 1, 3 do
                    local o = SceneObject.New('x' .. i)
                    o.transform:SetParent(root.transform)
                    o:AddComponent(SerialLinker)
                end
                Scene.Instantiate(root)
            )");
            // Comes before the checks, which allocate memory themselves.
            tessary::testing::StopFailingAllocations();
            failed = tessary::testing::AllocationFailed();
            // A script may also finish although an allocation failed, for instance when Lua
            // collects garbage and tries again. The reverse, an error without a failed allocation,
            // is what the next check rules out.
            if (!ran)
            {
                ASSERT_TRUE(failed) << "the script failed with memory to spare";
                const auto entries = lua.Log().Entries();
                ASSERT_FALSE(entries.empty());
                const std::string error = entries.back().message;
                EXPECT_TRUE(error.find("bad_alloc") != std::string::npos ||
                            error.find("not enough memory") != std::string::npos)
                    << "after failing allocation " << n << ": " << error;
            }
            // What is left still runs and tears down.
            EXPECT_TRUE(lua.Run(
                "collectgarbage() local o = SceneObject.New('after') o.transform:SetParent(root.transform)"));
            w.Step(2);
        }
        EXPECT_EQ(ObjectTable::LiveCount(), liveBefore) << "after failing allocation " << n;
    }
}
