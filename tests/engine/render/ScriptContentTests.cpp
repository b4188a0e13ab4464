// Content a script makes: meshes (shapes and vertex tables), materials, and the renderer's own
// material right after adding it; drawn through the real renderer path.
#include "RenderFixture.h"

#include "engine/render/RenderTexture.h"
#include "engine/scene/RuntimeAssets.h"
#include "support/LuaFixture.h"

#include <gtest/gtest.h>

namespace engine
{
namespace
{

std::string LogText(const CaptureLogSink& log)
{
    std::string text;
    for (const auto& e : log.Entries())
        text += e.message + "\n";
    return text;
}

// Every triangle of a closed shape turns its front (clockwise, so cross(b - a, c - a)) away from
// the centre, and none is degenerate.
void ExpectFacesOutwards(const Mesh& mesh, const char* what)
{
    ASSERT_EQ(mesh.triangles.size() % 3, 0u) << what;
    for (size_t t = 0; t < mesh.triangles.size(); t += 3)
    {
        ASSERT_TRUE(mesh.IsValidTriangle(t)) << what << " triangle " << t / 3;
        const Vector3 a = mesh.vertices[size_t(mesh.triangles[t])],
                      b = mesh.vertices[size_t(mesh.triangles[t + 1])],
                      c = mesh.vertices[size_t(mesh.triangles[t + 2])];
        const Vector3 n = glm::cross(b - a, c - a);
        EXPECT_GT(glm::length(n), 1e-6f) << what << " triangle " << t / 3 << " is degenerate";
        EXPECT_GT(glm::dot(n, (a + b + c) / 3.0f), 0.0f) << what << " triangle " << t / 3 << " faces inwards";
    }
}

TEST(ScriptContent, ShapesAreClosedAndFaceOutwards)
{
    std::unique_ptr<Mesh> box(Mesh::CreateBox({2, 1, 1}));
    ExpectFacesOutwards(*box, "box");
    for (int segments : {3, 8, 24, 1000})
    {
        std::unique_ptr<Mesh> sphere(Mesh::CreateSphere(2, segments));
        ExpectFacesOutwards(*sphere, "sphere");
        EXPECT_NEAR(sphere->bounds().extents.y, 2, 1e-4) << segments;
        for (const Vector3& v : sphere->vertices)
            EXPECT_NEAR(glm::length(v), 2, 1e-4);
    }
    std::unique_ptr<Mesh> plane(Mesh::CreatePlane({4, 6}));
    const Vector3 n =
        glm::cross(plane->vertices[1] - plane->vertices[0], plane->vertices[2] - plane->vertices[0]);
    EXPECT_GT(n.y, 0) << "a floor shows its top";
    EXPECT_EQ(plane->bounds().extents, Vector3(2, 0, 3));
}

class ScriptScene : public testing::RenderScene
{
public:
    ScriptScene()
    {
        Screen::SetResolution(64, 48);
        camera->backgroundColor = Color(0, 0, 0, 1);
    }
    ~ScriptScene() { Screen::ResetResolution(); }
    Color32 PixelAt(int x, int y)
    {
        camera->Render(image);
        return image.GetPixel32(x, y);
    }
    RenderTexture image;
    tessary::test::LuaFixture lua;
};

TEST(ScriptContent, ARenderersColourSetRightAfterAddingItIsWhatIsDrawn)
{
    ScriptScene s;
    ASSERT_TRUE(s.lua.Run(R"(
        local box = SceneObject.New("Box")
        box:AddComponent(MeshFilter).mesh = Mesh.CreateBox(2, 2, 2)
        box:AddComponent(MeshRenderer).material.color = {1, 0, 0, 1}
        box.transform:SetPosition(0, 0, 6)
    )")) << LogText(s.lua.Log());
    EXPECT_EQ(s.PixelAt(32, 24), (Color32{255, 0, 0, 255}));
}

TEST(ScriptContent, MeshesFromVertexTablesDrawWithTheirColours)
{
    ScriptScene s;
    ASSERT_TRUE(s.lua.Run(R"(
        mesh = Mesh.New()
        -- A square of two triangles in front of the camera, green at every corner.
        mesh.vertices = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}
        mesh.colors = {{0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}}
        mesh.triangles = {0, 1, 2, 0, 2, 3}
        local quad = SceneObject.New("Quad")
        quad:AddComponent(MeshFilter).mesh = mesh
        quad:AddComponent(MeshRenderer).sharedMaterial = Material.New("Unlit/VertexColor")
        quad.transform:SetPosition(0, 0, 4)
    )")) << LogText(s.lua.Log());
    EXPECT_EQ(s.lua.Number("mesh.vertexCount"), 4);
    EXPECT_EQ(s.lua.Number("#mesh.triangles"), 6);
    EXPECT_EQ(s.lua.Number("mesh.vertices[3].x"), 1);
    EXPECT_EQ(s.PixelAt(32, 24), (Color32{0, 255, 0, 255}));
    // Vertices set from a table move the bounds with them: the quad is not culled when moved away
    // from where an empty mesh would have put it.
    ASSERT_TRUE(s.lua.Run("mesh.vertices = {{9, 9, 0}, {9, 11, 0}, {11, 11, 0}, {11, 9, 0}}"));
    EXPECT_EQ(s.PixelAt(32, 24), (Color32{0, 0, 0, 255}));
}

TEST(ScriptContent, MadeAssetsLiveUntilDestroyedOrTheWorldEnds)
{
    ScriptScene s;
    ASSERT_TRUE(s.lua.Run(R"(
        m = Material.New()
        m.color = {0.5, 0.25, 1, 1}
        mesh = Mesh.CreateSphere(1)
        Mesh.CreateQuad(1, 1)
    )")) << LogText(s.lua.Log());
    RuntimeAssets& kept = s.w->GetSystem<RuntimeAssets>();
    EXPECT_EQ(kept.Count(), 3u);
    EXPECT_NEAR(s.lua.Number("select(3, m:GetColor('_Color'))"), 1, 1e-6);
    ASSERT_TRUE(s.lua.Run("Scene.Destroy(mesh)"));
    EXPECT_EQ(kept.Count(), 2u);
    EXPECT_FALSE(s.lua.Run("return mesh.vertexCount")) << "a destroyed mesh is an error, not a crash";
    EXPECT_EQ(s.lua.String("Material.New('Unlit/Texture').shader.name"), "Unlit/Texture");
    // The two left are freed with the world (a leak shows in the sanitizer build).
}

} // namespace
} // namespace engine
