/*
 * Builds small object trees in a test world and runs the scene helpers on them. The helpers take a
 * transform or object and work on what they find there or below it, so the renderers here sit on
 * children of the object passed in. Two things are checked throughout: changes reach the right
 * objects without altering a shared material, and missing renderers, controllers or machines give
 * fixed answers.
 */
#include "engine/anim/AnimationStateMachine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Transform.h"
#include "files/ToolsScene.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine
{
namespace
{

using Tessary::ToolsScene;

TEST(ToolsScene, MaterialColoursGoToTheOwnCopyAndAreReadFromTheShared)
{
    testing::TestWorld w;
    Material shared(Shader::Find(Shader::DEFAULT));
    shared.SetColor("_Color", Color::Red());
    SceneObject* root = w.Create("Hero");
    SceneObject* body = w.Create("Body", root->GetTransform());
    auto* r = body->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(&shared);
    const int id = Shader::PropertyId("_Color");

    float c[4];
    ToolsScene::GetMaterialColor(root->GetTransform(), id, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(Color(c[0], c[1], c[2], c[3]), Color::Red());
    // The write goes to the renderer's own copy, so the shared material stays red while
    // r->material() turns blue. The read above has to come first, while the renderer still uses
    // the shared one.
    ToolsScene::ChangeMaterialColor(root->GetTransform(), id, 0, 0, 1, 1);
    EXPECT_EQ(shared.GetColor(id), Color::Red());
    EXPECT_EQ(r->material()->GetColor(id), Color::Blue());

    SceneObject* empty = w.Create("Empty");
    ToolsScene::ChangeMaterialColor(empty->GetTransform(), id, 1, 1, 1, 1);
    // c still holds red from the first read, so the zeros show that all four outputs are written
    // even when no renderer is found.
    ToolsScene::GetMaterialColor(empty->GetTransform(), id, c[0], c[1], c[2], c[3]);
    EXPECT_EQ(Color(c[0], c[1], c[2], c[3]), Color(0, 0, 0, 0));
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "can't find render in transform."));
}

TEST(ToolsScene, ShadersLayersMaterialsAndClipLengths)
{
    testing::TestWorld w;
    Material shared(Shader::Find(Shader::DEFAULT));
    SceneObject* root = w.Create("Root");
    SceneObject* a = w.Create("A", root->GetTransform());
    SceneObject* b = w.Create("B", a->GetTransform());
    auto* skinned = a->AddComponent<SkinnedMeshRenderer>();
    auto* plain = b->AddComponent<MeshRenderer>();
    skinned->SetSharedMaterial(&shared);
    plain->SetSharedMaterial(&shared);

    Shader* unlit = Shader::Find(Shader::UNLIT_COLOR);
    ToolsScene::setShaderInChildren(root->GetTransform(), unlit);
    EXPECT_EQ(skinned->sharedMaterial()->shader(), unlit);
    EXPECT_EQ(plain->sharedMaterial()->shader(), unlit);
    EXPECT_EQ(shared.shader(), Shader::Find(Shader::DEFAULT)); // own copies only
    // A null shader has to be accepted; this call passes by returning.
    ToolsScene::setShaderInChildren(root->GetTransform(), nullptr);

    Material swap(unlit);
    ToolsScene::setSkinnedMeshRendererMatieralInChildren(root, &swap);
    EXPECT_EQ(skinned->sharedMaterial(), &swap);
    EXPECT_NE(plain->sharedMaterial(), &swap);

    // The start object is included and its parent is not: from A, both A and B get layer 9 while
    // Root keeps 0.
    ToolsScene::setLayerInChildren(a->GetTransform(), 9);
    EXPECT_EQ(root->GetLayer(), 0);
    EXPECT_EQ(a->GetLayer(), 9);
    EXPECT_EQ(b->GetLayer(), 9);

    auto ctrl = AnimationController::FromJson(nlohmann::json::parse(
        R"({"clips": [{"name": "attack", "length": 0.8}], "states": [{"name": "Attack", "clip": "attack"}]})"));
    auto* machine = a->AddComponent<AnimationStateMachine>();
    EXPECT_FLOAT_EQ(ToolsScene::GetAnimClipLenght(machine, "attack"), -1.0f); // no controller yet
    // The machine is given a plain pointer, so ctrl has to stay alive for the lookups below.
    machine->SetController(ctrl.get());
    EXPECT_FLOAT_EQ(ToolsScene::GetAnimClipLenght(machine, "attack"), 0.8f);
    // The lookup goes by clip name and respects case: "attack" is the clip, "Attack" only the
    // state that plays it, so the answer is -1.
    EXPECT_FLOAT_EQ(ToolsScene::GetAnimClipLenght(machine, "Attack"), -1.0f);
    EXPECT_FLOAT_EQ(ToolsScene::GetAnimClipLenght(nullptr, "attack"), -1.0f);

    ToolsScene::SetPosition(b, 1, 2, 3);
    float x, y, z;
    ToolsScene::GetPosition(b, x, y, z);
    EXPECT_EQ(Vector3(x, y, z), Vector3(1, 2, 3));
    ToolsScene::SetLocalPosition(b, 4, 5, 6);
    ToolsScene::GetLocalPosition(b, x, y, z);
    EXPECT_EQ(Vector3(x, y, z), Vector3(4, 5, 6));
}

} // namespace
} // namespace engine
