#include "RenderFixture.h"

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Transform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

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

namespace engine
{
namespace
{

// A bar two units tall facing the camera, bent at its middle: the lower half follows bone 0, the
// upper half bone 1, the middle row half each.
struct BentBar
{
    testing::RenderScene s;
    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
    std::unique_ptr<Material> material = std::make_unique<Material>(Shader::Find(Shader::UNLIT_COLOR));
    SceneObject* body = nullptr;
    SceneObject* lower = nullptr;
    SceneObject* upper = nullptr;
    SkinnedMeshRenderer* skin = nullptr;

    BentBar()
    {
        Screen::SetResolution(96, 96);
        s.camera->backgroundColor = Color(0, 0, 0, 1);
        for (int row = 0; row <= 4; ++row)
            for (int col = 0; col <= 1; ++col)
            {
                mesh->vertices.push_back({col ? 0.25f : -0.25f, row * 0.5f - 1.0f, 0.0f});
                mesh->normals.push_back({0, 0, -1});
                const float up = row < 2 ? 0.0f : row > 2 ? 1.0f : 0.5f;
                mesh->boneWeights.push_back(BoneWeight{{0, 1, 0, 0}, {1 - up, up, 0, 0}});
            }
        for (int row = 0; row < 4; ++row)
        {
            const int a = row * 2;
            mesh->triangles.insert(mesh->triangles.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
        }
        mesh->RecalculateBounds();
        // Bone 1 sits at the middle in the bind pose.
        mesh->bindposes = {Matrix4x4(1.0f), glm::translate(Matrix4x4(1.0f), Vector3(0, 0, 0))};
        body = s.w.Create("Body");
        body->GetTransform()->SetPosition({0, 0, 5});
        lower = s.w.Create("Lower", body->GetTransform());
        upper = s.w.Create("Upper", lower->GetTransform());
        skin = body->AddComponent<SkinnedMeshRenderer>();
        skin->SetSharedMesh(mesh.get());
        skin->bones = {Handle<Transform>(lower->GetTransform()), Handle<Transform>(upper->GetTransform())};
        material->SetColor("_Color", Color::White());
        skin->SetSharedMaterial(material.get());
    }
    ~BentBar() { Screen::ResetResolution(); }

    void Bend(float degrees, const Vector3& move)
    {
        upper->GetTransform()->SetLocalEulerAngles({0, 0, degrees});
        lower->GetTransform()->SetLocalPosition(move);
    }
};

// Pixels lit in one picture with no lit pixel within one pixel in the other.
int Unmatched(const RenderTexture& a, const RenderTexture& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
        {
            if (a.GetPixel32(x, y).r == 0)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    near = nx >= 0 && ny >= 0 && nx < b.width() && ny < b.height() &&
                           b.GetPixel32(nx, ny).r != 0;
                }
            count += near ? 0 : 1;
        }
    return count;
}

int Lit(const RenderTexture& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.GetPixel32(x, y).r != 0;
    return count;
}

TEST(SkinnedMeshRenderer, TheGpuDrawsThePoseTheCpuBakeGivesToWithinAPixel)
{
    BentBar bar;
    RenderTexture rest, bent, baked;
    bar.s.camera->Render(rest);
    bar.Bend(60, {0.4f, 0.1f, 0});
    bar.s.camera->Render(bent);
    ASSERT_GT(Lit(bent), 200);
    EXPECT_GT(Unmatched(bent, rest), 50) << "the pose moved the bar";

    // The bake drawn as a plain mesh where the skinned one was.
    auto frozen = std::make_unique<Mesh>();
    bar.skin->BakeMesh(*frozen);
    bar.skin->SetEnabled(false);
    SceneObject* copy = bar.s.w.Create("Copy");
    copy->GetTransform()->SetPosition({0, 0, 5});
    copy->AddComponent<MeshFilter>()->SetMesh(frozen.get());
    copy->AddComponent<MeshRenderer>()->SetSharedMaterial(bar.material.get());
    bar.s.camera->Render(baked);
    EXPECT_EQ(Unmatched(bent, baked), 0);
    EXPECT_EQ(Unmatched(baked, bent), 0);
}

TEST(SkinnedMeshRenderer, TheBoundsFollowThePoseSoAMovedLimbIsStillDrawn)
{
    BentBar bar;
    const Bounds rest = bar.skin->bounds();
    EXPECT_NEAR(rest.max().y, 1.0f, 1e-4f);
    // Lift the whole bar by its lower bone out of where the bind pose was.
    bar.Bend(0, {0, 3, 0});
    EXPECT_NEAR(bar.skin->bounds().min().y, 2.0f, 1e-4f);
    // Bent, every baked vertex stays inside the bounds.
    bar.Bend(120, {0.5f, 0, 0});
    Mesh baked;
    bar.skin->BakeMesh(baked);
    const Bounds local = bar.skin->LocalBounds();
    for (const Vector3& v : baked.vertices)
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(v[k], local.min()[k] - 1e-4f);
            EXPECT_LE(v[k], local.max()[k] + 1e-4f);
        }
    // Seen through a camera that only looks where the lifted bar is, it is drawn.
    bar.Bend(0, {0, 3, 0});
    bar.s.camera->GetTransform()->SetPosition({0, 3, 0});
    RenderTexture image;
    bar.s.camera->fieldOfView = 10;
    bar.s.camera->Render(image);
    EXPECT_GT(Lit(image), 100);
}

} // namespace
} // namespace engine
