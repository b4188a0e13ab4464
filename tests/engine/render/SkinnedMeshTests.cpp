#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace engine
{
namespace
{

TEST(SkinnedMeshRenderer, BakesThePoseOfItsBonesIntoAPlainMesh)
{
    testing::TestWorld w;
    std::unique_ptr<Mesh> mesh(Mesh::CreateQuad({2, 2}));
    mesh->colors.assign(4, Color::White());
    // The top two vertices follow bone 1, the bottom two bone 0; bind poses are identities.
    mesh->boneWeights.resize(4);
    for (int v : {1, 2})
        mesh->boneWeights[static_cast<size_t>(v)] = BoneWeight{{1, 0, 0, 0}, {1, 0, 0, 0}};
    for (int v : {0, 3})
        mesh->boneWeights[static_cast<size_t>(v)] = BoneWeight{{0, 0, 0, 0}, {1, 0, 0, 0}};
    mesh->bindposes = {Matrix4x4(1.0f), Matrix4x4(1.0f)};

    SceneObject* body = w.Create("Body");
    SceneObject* hip = w.Create("Hip", body->GetTransform());
    SceneObject* head = w.Create("Head", body->GetTransform());
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->SetSharedMesh(mesh.get());

    Mesh baked;
    skin->BakeMesh(baked); // no bones: the mesh as it is
    EXPECT_EQ(baked.vertices, mesh->vertices);

    skin->bones = {Handle<Transform>(hip->GetTransform()), Handle<Transform>(head->GetTransform())};
    head->GetTransform()->SetLocalPosition({0, 3, 0});
    body->GetTransform()->SetPosition({10, 0, 0}); // the bake is in the renderer's own space
    skin->BakeMesh(baked);
    EXPECT_EQ(baked.vertices[0], mesh->vertices[0]);
    EXPECT_EQ(baked.vertices[1], mesh->vertices[1] + Vector3(0, 3, 0));
    EXPECT_EQ(baked.colors.size(), 4u);
    EXPECT_NEAR(baked.bounds().max().y, 4.0f, 1e-5f);
    EXPECT_NEAR(skin->bounds().center.x, 10.0f, 1e-5f);

    // A baked snapshot handed to a filter goes with it.
    Mesh* owned = new Mesh();
    skin->BakeMesh(*owned);
    Handle<Mesh> handle(owned);
    SceneObject* snapshot = w.Create("yingzi");
    snapshot->AddComponent<MeshFilter>()->SetOwnedMesh(owned);
    w->DestroyNow(snapshot);
    EXPECT_FALSE(handle.IsAlive());
}

} // namespace
} // namespace engine
