/*
 * Looks up the animation classes by name in the reflection registry and checks the methods, fields
 * and enum values found there, so a renamed or dropped registration fails here.
 */
#include "engine/anim/Tween.h"
#include "engine/reflect/Registry.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

TEST(AnimRegistration, ScriptAndSceneNames)
{
    using namespace engine::reflect;
    const ClassInfo* machine = FindClass("AnimationStateMachine");
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(machine->FindMethod("NameId"), nullptr);
    EXPECT_TRUE(machine->FindMethod("NameId")->isStatic);
    EXPECT_TRUE(machine->FindMethod("NameId")->HasLeaf());
    // Both versions are registered under the same name, so FindOverloads is needed to count them.
    EXPECT_EQ(machine->FindOverloads("SetInteger").size(), 2u);

    const ClassInfo* tween = FindClass("PositionTween");
    ASSERT_NE(tween, nullptr);
    EXPECT_TRUE(tween->IsA(FindClass("Tween")));
    for (const char* field : {"from", "to", "duration", "delay", "method", "style", "animationCurve"})
        EXPECT_NE(tween->FindField(field), nullptr) << field;
    EXPECT_EQ(tween->FindField("animationCurve")->type->kind, TypeKind::Curve);
    const EnumInfo* method = FindClass("Tween")->FindEnum("Method");
    ASSERT_NE(method, nullptr);
    // Starting from -1, a value the check below rejects, shows that ValueOf really wrote the
    // result.
    int64_t bounceOut = -1;
    EXPECT_TRUE(method->ValueOf("BounceOut", bounceOut));
    EXPECT_EQ(bounceOut, 5);

    const ClassInfo* ps = FindClass("ParticleSystem");
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->FindField("maxParticles"), nullptr);
    EXPECT_NE(FindClass("ClipAnimation")->FindMethod("Play"), nullptr);
}

} // namespace
} // namespace engine
