// One rule for the operations that take an object: a nil (or destroyed) object is an argument error
// naming the parameter, except where the operation gives "none" a meaning of its own.
#include "SceneTestSupport.h"

#include "scene/GAnimBehaviour.h"
#include "scene/GItem.h"
#include "scene/GRole.h"
#include "scene/GWeapon.h"
#include "scene/GWingman.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using game::test::SceneFixture;

TEST(ObjectArguments, NilIsAnArgumentErrorUnlessTheOperationGivesItAMeaning)
{
    SceneFixture s;
    s.Set("weapon", s.Make<game::GWeapon>("Sword"));
    s.Set("anim", s.Make<game::GAnimBehaviour>("Knight"));
    s.Set("gb", s.Make<game::GBehaviour>("Box"));
    s.Set("item", s.Make<game::GItem>("Coin"));
    s.Set("wingman", s.Make<game::GWingman>("Drone"));
    s.Set("role", s.Make<game::GRole>("Hero"));
    struct Row
    {
        const char* call;
        const char* error; // "" when nil is defined for the operation
    };
    const Row rows[] = {
        {"weapon:AddMaterial(nil)", "GWeapon.AddMaterial: argument 'mat' is nil or destroyed"},
        {"anim:AddMaterial(nil)", "GAnimBehaviour.AddMaterial: argument 'mat' is nil or destroyed"},
        {"anim:AddEffect(nil, 0)", "GAnimBehaviour.AddEffect: argument 'e' is nil or destroyed"},
        {"anim:AddAutoEffect(nil, 0)", "GAnimBehaviour.AddAutoEffect: argument 'e' is nil or destroyed"},
        {"anim:CopyRootTo(nil, 0)", "GAnimBehaviour.CopyRootTo: argument 'b' is nil or destroyed"},
        {"gb:CopyTransformTo(nil)", "GBehaviour.CopyTransformTo: argument 'gb' is nil or destroyed"},
        {"item:StartFly(nil)", "GItem.StartFly: argument 'role' is nil or destroyed"},
        {"role:InitRole(nil, 1, false)", "GRole.InitRole: argument 'viewObj' is nil or destroyed"},
        // Defined: a missing parent point is ignored, none stops the following, none clears the
        // controller, no parent is the scene's root.
        {"weapon:AddParentRoot(nil)", ""},
        {"wingman:Follow(nil)", ""},
        {"anim:SetAnimatorController(nil)", ""},
        {"gb:SetParent(nil)", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.call);
        const std::string error = s.Error(row.call);
        if (*row.error)
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
    // The refused material left the list as it was: index 0 is still not there.
    ASSERT_TRUE(s.Run("weapon:ChangeMaterial(0)"));
    EXPECT_TRUE(s.Log().ContainsText("Can't find material by index: 0"));
}

} // namespace
