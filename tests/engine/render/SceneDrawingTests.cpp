#include "RenderFixture.h"

#include "engine/render/FogAndAmbient.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine
{
namespace
{

using testing::RenderScene;

class DrawScene : public RenderScene
{
public:
    DrawScene()
    {
        Screen::SetResolution(64, 48);
        camera->backgroundColor = Color(0, 0, 0, 1);
    }
    // The static resolution is put back so that 64 x 48 does not leak into later tests.
    ~DrawScene() { Screen::ResetResolution(); }
    Color32 Centre()
    {
        // Drawn afresh at each call, so a change to the scene shows without any other step.
        camera->Render(image);
        return image.GetPixel32(32, 24);
    }
    RenderTexture image;
};

TEST(SceneDrawing, DrawsTheNearestBoxWithItsColourOverTheBackground)
{
    DrawScene s;
    s.Box({0, 0, 10}, Color::Red(), 0, {2, 2, 2});
    s.Box({0, 0, 6}, Color::Green(), 0, {1, 1, 1});
    EXPECT_EQ(s.Centre(), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(s.image.GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
    // The far box still shows around the near one, in a column of pixels it only partly covers,
    // so its multisampled edge is part red and part background.
    EXPECT_GT(s.image.GetPixel32(32 + 4, 24).r, 100);
    EXPECT_EQ(s.image.GetPixel32(32 + 4, 24).g, 0);
}

TEST(SceneDrawing, DepthDoesNotDependOnDrawOrderAndTheMaskHidesLayers)
{
    DrawScene s;
    MeshRenderer* nearBox = s.Box({0, 0, 6}, Color::Green(), 3);
    s.Box({0, 0, 10}, Color::Red(), 0, {2, 2, 2});
    // The order pushes the near box behind the other in the drawing sequence, so the depth test
    // alone can keep it in front.
    nearBox->sortingOrder = 10; // drawn last, still in front
    EXPECT_EQ(s.Centre(), (Color32{0, 255, 0, 255}));
    // Clears bit 3 alone: the green box on layer 3 vanishes and the red one on layer 0 remains.
    s.camera->cullingMask = ~(1 << 3);
    EXPECT_EQ(s.Centre(), (Color32{255, 0, 0, 255}));
    s.camera->cullingMask = 0;
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 0, 255}));
}

TEST(SceneDrawing, TextureVertexColoursAndClippingAtTheCamera)
{
    DrawScene s;
    MeshRenderer* box = s.Box({0, 0, 5}, Color::White(), 0, {3, 3, 3});
    Texture tex(1, 1);
    // With a single texel the result does not depend on texture coordinates.
    tex.SetPixel32(0, 0, {0, 0, 255, 255});
    s.materials[0]->SetShader(Shader::Find(Shader::UNLIT_TEXTURE));
    s.materials[0]->SetMainTexture(&tex);
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 255, 255}));

    Mesh* mesh = s.meshes[0].get();
    mesh->colors.assign(mesh->vertices.size(), Color(1, 1, 1, 1));
    for (Color& c : mesh->colors)
        c = Color(0.5f, 0.5f, 0.5f, 1);
    // The texture's colour is multiplied by the vertex colour: 255 * 0.5 = 127.5, expected as 128.
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 128, 255}));

    // A box around the camera is cut at the near plane, not drawn inside out or skipped.
    box->GetTransform()->SetPosition({0, 0, 0});
    // An empty list counts as white, so full blue is expected again. The box reaches 1.5 units
    // from the camera each way, and the wall ahead must fill the centre.
    mesh->colors.clear();
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 255, 255}));
}

TEST(SceneDrawing, FogBlendsTowardsTheFogColourWithDistance)
{
    DrawScene s;
    s.Box({0, 0, 10}, Color::White(), 0, {2, 2, 2});
    FogAndAmbient::fog = true;
    FogAndAmbient::fogMode = FogMode::Linear;
    FogAndAmbient::fogColor = Color::Black();
    FogAndAmbient::fogStartDistance = 0;
    FogAndAmbient::fogEndDistance = 18;
    const Color32 c = s.Centre(); // the front face is 9 units away: half fogged
    FogAndAmbient::Reset();
    EXPECT_NEAR(c.r, 128, 2);
}

TEST(SceneDrawing, SnapshotsAreWrittenAtTheChosenFrames)
{
    DrawScene s;
    s.Box({0, 0, 10}, Color::Red());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessary_render_snapshots";
    // Old files would let the existence check below pass without anything being written.
    std::filesystem::remove_all(dir);
    RenderSystem& system = s.w->GetSystem<RenderSystem>();
    // Frame 3 is no multiple of the interval 2, so it is named in the list and looked for by its
    // file name below.
    system.SetSnapshots(2, {3}, dir.string());
    s.w.Step(4);
    const auto& written = system.WrittenSnapshots();
    ASSERT_GE(written.size(), 2u);
    for (const std::string& path : written)
    {
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        Texture t;
        std::ifstream file(path, std::ios::binary);
        // The extra brackets around the first iterator keep this from being parsed as a function
        // declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(t.LoadImage(bytes));
        EXPECT_EQ(t.width(), 64);
        EXPECT_EQ(t.GetPixel32(32, 24), (Color32{255, 0, 0, 255}));
    }
    EXPECT_NE(std::find_if(written.begin(), written.end(),
                           [](const std::string& p)
                           { return p.find("frame_000003.png") != std::string::npos; }),
              written.end());
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

TEST(SceneDrawing, FrameOverlaysDrawOverTheCameras)
{
    DrawScene s;
    s.Box({0, 0, 10}, Color::Red());
    int calls = 0;
    RenderSystem& system = s.w->GetSystem<RenderSystem>();
    system.AddOverlay(
        [&calls](ScreenDrawList& list)
        {
            ++calls;
            // 9 / 255 comes back as exactly 9, and the quad covers the bottom left pixel alone, so
            // the red centre shows that the camera's picture was kept.
            list.AddQuad(Rect(0, 0, 1, 1), Color(9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 1));
        });
    RenderTexture frame;
    system.RenderFrame(frame);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(frame.GetPixel32(0, 0), (Color32{9, 9, 9, 255}));
    EXPECT_EQ(frame.GetPixel32(32, 24), (Color32{255, 0, 0, 255}));
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

// A quad two units wide at z = 5, its front towards the camera at the origin.
TEST(SceneDrawing, NormalsLightTheStandardSurfaceAndMaterialsCullBackFacesWhenTheySaySo)
{
    DrawScene s;
    std::unique_ptr<Mesh> quad(Mesh::CreateQuad({2, 2}));
    quad->normals.assign(quad->vertices.size(), Vector3(0, 0, -1));
    SceneObject* o = s.w.Create("Quad");
    o->GetTransform()->SetPosition({0, 0, 5});
    o->AddComponent<MeshFilter>()->SetMesh(quad.get());
    Material material(Shader::Find("Standard"));
    material.SetColor("_Color", Color::White());
    o->AddComponent<MeshRenderer>()->SetSharedMaterial(&material);
    FogAndAmbient::ambientLight = Color(0.2f, 0.2f, 0.2f, 1);
    SceneObject* sun = s.w.Create("Sun");
    auto* light = sun->AddComponent<Light>();
    light->intensity = 0.5f;

    // The light travels along +z onto the quad's front: ambient plus the whole of the light.
    EXPECT_EQ(s.Centre().r, 178);
    // From the side, the normal sees half of it (cos 60); from behind only the ambient.
    sun->GetTransform()->SetEulerAngles({0, 60, 0});
    EXPECT_EQ(s.Centre().r, 115);
    sun->GetTransform()->SetEulerAngles({0, 180, 0});
    EXPECT_EQ(s.Centre().r, 51);
    // A second light adds to the first.
    SceneObject* fill = s.w.Create("Fill");
    fill->AddComponent<Light>()->intensity = 0.25f;
    EXPECT_EQ(s.Centre().r, 115);

    // Turned away: drawn unless the material culls back faces ("_Cull" 2); "_Cull" 1 culls fronts.
    o->GetTransform()->SetEulerAngles({0, 180, 0});
    EXPECT_NE(s.Centre(), (Color32{0, 0, 0, 255}));
    material.SetInt("_Cull", 2);
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 0, 255}));
    o->GetTransform()->SetEulerAngles({0, 0, 0});
    EXPECT_NE(s.Centre(), (Color32{0, 0, 0, 255}));
    material.SetInt("_Cull", 1);
    EXPECT_EQ(s.Centre(), (Color32{0, 0, 0, 255}));
    FogAndAmbient::ambientLight = Color(0.25f, 0.25f, 0.25f, 1);
}

} // namespace
} // namespace engine

namespace engine
{
namespace
{

// Pixels neither background nor the box's colour: those the box's edges only partly cover.
int Blended(RenderTexture& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const uint8_t r = image.GetPixel32(x, y).r;
            count += r != 0 && r != 255;
        }
    return count;
}

TEST(SceneDrawing, EdgesAreMultisampledUnlessAntiAliasingIsSwitchedOff)
{
    DrawScene s;
    MeshRenderer* box = s.Box({0, 0, 8}, Color::Red(), 0, {2, 2, 2});
    box->GetTransform()->SetEulerAngles({0, 0, 30}); // slanted edges cross pixels at every height
    EXPECT_EQ(FogAndAmbient::antiAliasing, 4) << "on by default";
    s.camera->Render(s.image);
    EXPECT_GT(Blended(s.image), 20);
    EXPECT_EQ(s.Centre(), (Color32{255, 0, 0, 255}));
    FogAndAmbient::antiAliasing = 1;
    s.camera->Render(s.image);
    EXPECT_EQ(Blended(s.image), 0);
    FogAndAmbient::antiAliasing = 4;

    // A second camera that keeps the colour draws over the first one's image, both multisampled.
    SceneObject* second = s.w.Create("Second");
    auto* overlay = second->AddComponent<Camera>();
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->depth = 1;
    overlay->rect = Rect(0.5f, 0, 0.5f, 1);
    RenderTexture frame;
    s.w->GetSystem<RenderSystem>().RenderFrame(frame);
    EXPECT_EQ(frame.GetPixel32(32, 24), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(frame.GetPixel32(2, 2), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(frame.GetPixel32(60, 2), (Color32{0, 0, 0, 255}));
}

} // namespace
} // namespace engine
