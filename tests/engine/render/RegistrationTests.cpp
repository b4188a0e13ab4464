/*
 * Looks up render classes by name in the reflection registry and checks the fields, methods, base
 * classes and overload counts found there. Each class pointer is asserted before its members are
 * read, except where a lookup is used directly.
 */
#include "engine/reflect/Registry.h"
#include "engine/scene/Component.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

// What scripts and scene files reach by name: a missing or mistyped registration shows here.
TEST(RenderRegistration, ScriptFacingNamesAndFastPaths)
{
    using namespace engine::reflect;
    const ClassInfo* screen = FindClass("Screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_NE(screen->FindField("width"), nullptr);
    EXPECT_NE(screen->FindField("height"), nullptr);
    EXPECT_NE(screen->FindField("sleepTimeout"), nullptr);

    const ClassInfo* shader = FindClass("Shader");
    ASSERT_NE(shader, nullptr);
    const MethodInfo* propertyId = shader->FindMethod("PropertyId");
    ASSERT_NE(propertyId, nullptr);
    EXPECT_TRUE(propertyId->isStatic);
    // HasLeaf is asked of PropertyId here and of WorldToScreen below, so both must keep a leaf
    // entry when their registration changes.
    EXPECT_TRUE(propertyId->HasLeaf());

    const ClassInfo* camera = FindClass("Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsA(ClassOf<Component>()));
    for (const char* field : {"fieldOfView", "cullingMask", "orthographic", "rect", "depth"})
        EXPECT_NE(camera->FindField(field), nullptr) << field;
    ASSERT_NE(camera->FindMethod("WorldToScreen"), nullptr);
    EXPECT_TRUE(camera->FindMethod("WorldToScreen")->HasLeaf());

    const ClassInfo* material = FindClass("Material");
    ASSERT_NE(material, nullptr);
    // SetColor is registered twice under one name, so the overload set is counted; FindMethod
    // alone would not show a lost one.
    EXPECT_EQ(material->FindOverloads("SetColor").size(), 2u);
    ASSERT_NE(FindClass("MeshRenderer"), nullptr);
    EXPECT_TRUE(FindClass("SkinnedMeshRenderer")->IsA(FindClass("Renderer")));
}

} // namespace
} // namespace engine
