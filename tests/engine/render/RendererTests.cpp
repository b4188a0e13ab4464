// The GPU renderer on small scenes: pixels of quads, textures and boxes seen from many sides, clip
// rectangles, lighting, shader and texture failures, and byte-identical images across runs and
// llvmpipe thread counts (checked in child processes, since the driver reads its thread count once).
#include "RenderFixture.h"
#include "support/TempFolder.h"

#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ScreenDrawList.h"
#include "engine/render/gles/GraphicsDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace engine
{
namespace
{

using testing::RenderScene;

// A camera drawing 40 x 40 pixels with one world unit per pixel, looking along +z.
class FlatScene : public RenderScene
{
public:
    // The base constructor has already reset the screen to its default size, so the 40 x 40 size
    // has to be set here, after it.
    FlatScene()
    {
        Screen::SetResolution(40, 40);
        camera->orthographic = true;
        // This is half the height of the view: 40 units over 40 rows, so world x lands at pixel x
        // + 20 and the world origin on the corner shared by pixels 19 and 20.
        camera->orthographicSize = 20;
        camera->backgroundColor = Color(0, 0, 0, 1);
    }
    // The resolution is global, so without this the next test that does not set its own would run
    // at 40 x 40.
    ~FlatScene() { Screen::ResetResolution(); }

    // Puts a quad straight ahead of the camera, 5 units away. Unlike Box it sets no colour: tests
    // reach the material as materials[0], which holds for the first quad of a scene.
    MeshRenderer* Quad(const Vector2& size, const char* shader)
    {
        SceneObject* o = w.Create("Quad");
        o->GetTransform()->SetPosition({0, 0, 5});
        meshes.emplace_back(Mesh::CreateQuad(size));
        o->AddComponent<MeshFilter>()->SetMesh(meshes.back().get());
        auto* r = o->AddComponent<MeshRenderer>();
        materials.push_back(std::make_unique<Material>(Shader::Find(shader)));
        // The renderer gets a plain pointer while the vector keeps ownership. The vector stores
        // unique_ptrs, so its growth moves only those and the Material stays at its address.
        r->SetSharedMaterial(materials.back().get());
        return r;
    }

    RenderTexture image;
};

TEST(Renderer, AQuadCoversExactlyItsPixels)
{
    FlatScene s;
    s.Quad({10, 10}, Shader::UNLIT_COLOR);
    s.materials[0]->SetColor("_Color", Color(1, 0.5f, 0, 1));
    ASSERT_TRUE(s.camera->Render(s.image));
    // The half green comes to 0.5 * 255 = 127.5, which is expected rounded up to 128.
    const Color32 inside{255, 128, 0, 255}, outside{0, 0, 0, 255};
    // The quad spans x and y from -5 to 5: pixels 15 to 24.
    for (auto [x, y] : {std::pair{15, 15}, {24, 15}, {15, 24}, {24, 24}, {20, 20}})
        EXPECT_EQ(s.image.GetPixel32(x, y), inside) << x << "," << y;
    // The first four lie one pixel outside a corner along a single axis: left, below, right and
    // above. An edge that is off by one pixel on any side fails one of them.
    for (auto [x, y] : {std::pair{14, 15}, {15, 14}, {25, 24}, {24, 25}, {0, 0}, {39, 39}})
        EXPECT_EQ(s.image.GetPixel32(x, y), outside) << x << "," << y;
}

TEST(Renderer, TexelsLandWhereTheirCoordinatesSay)
{
    FlatScene s;
    // The quad covers pixels 10 to 29, so each of the two texels per axis is 10 pixels wide. Pixel
    // 14 has its centre at (14.5 - 10) / 20 = 0.225, in the first texel, and pixel 25 at 0.775, in
    // the second.
    s.Quad({20, 20}, Shader::UNLIT_TEXTURE);
    Texture texture(2, 2);
    texture.SetPixel32(0, 0, {255, 0, 0, 255});
    texture.SetPixel32(1, 0, {0, 255, 0, 255});
    texture.SetPixel32(0, 1, {0, 0, 255, 255});
    texture.SetPixel32(1, 1, {255, 255, 255, 255});
    s.materials[0]->SetMainTexture(&texture);
    s.camera->Render(s.image);
    // Row 0 of the texture is its bottom, and the image's row 0 its bottom too.
    EXPECT_EQ(s.image.GetPixel32(14, 14), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(s.image.GetPixel32(25, 14), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(s.image.GetPixel32(14, 25), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(s.image.GetPixel32(25, 25), (Color32{255, 255, 255, 255}));

    // Changed pixels are uploaded again; offset and scale move the texels.
    texture.SetPixel32(0, 0, {9, 9, 9, 255});
    // The offset adds 0.5 to the horizontal coordinate. Pixel 14 goes from 0.225 to 0.725 and
    // reads the green texel; pixel 25 goes from 0.775 to 1.275, wraps round to 0.275 and reads the
    // first texel, now 9, 9, 9.
    s.materials[0]->SetTextureOffset(Material::MAIN_TEX_ID, {0.5f, 0});
    s.camera->Render(s.image);
    EXPECT_EQ(s.image.GetPixel32(14, 14), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(s.image.GetPixel32(25, 14), (Color32{9, 9, 9, 255}));
}

// Every face of a box in its own colour: from any side, the centre shows the face turned to the
// camera, never one behind it.
TEST(Renderer, TheNearFaceOfABoxWinsFromEverySide)
{
    RenderScene s;
    Screen::SetResolution(32, 32);
    MeshRenderer* box = s.Box({0, 0, 0}, Color::White(), 0, {2, 2, 2});
    s.materials[0]->SetShader(Shader::Find(Shader::VERTEX_COLOR));
    Mesh& mesh = *s.meshes[0];
    // Works for a face centre as well as for a unit axis: both have one component of size 1 and
    // two of 0, so one test matches, and -z is what remains. Opposite faces get complementary
    // colours, such as red and cyan, so a face seen through the box cannot pass for the one in
    // front.
    auto colourOf = [](const Vector3& n)
    {
        if (n.x > 0.5f)
            return Color(1, 0, 0, 1);
        if (n.x < -0.5f)
            return Color(0, 1, 1, 1);
        if (n.y > 0.5f)
            return Color(0, 1, 0, 1);
        if (n.y < -0.5f)
            return Color(1, 0, 1, 1);
        if (n.z > 0.5f)
            return Color(0, 0, 1, 1);
        return Color(1, 1, 0, 1);
    };
    mesh.colors.resize(mesh.vertices.size());
    // Counts on the box having four vertices of its own for each face, one face after the other.
    // The average of the four is the face's centre, from which its colour follows.
    for (size_t face = 0; face + 3 < mesh.vertices.size(); face += 4)
    {
        const Vector3 centre = (mesh.vertices[face] + mesh.vertices[face + 1] + mesh.vertices[face + 2] +
                                mesh.vertices[face + 3]) *
                               0.25f;
        for (size_t k = 0; k < 4; ++k)
            mesh.colors[face + k] = colourOf(centre);
    }
    (void)box;
    // One component is of size 1 and the others at most 0.3, so the view is oblique but its centre
    // line still meets the face meant: from the first side it enters the box at (0.3, 0.2, -1),
    // well inside the -z face.
    const Vector3 sides[] = {{0.3f, 0.2f, -1},  {-0.2f, 0.3f, 1}, {1, 0.3f, 0.2f},
                             {-1, -0.2f, 0.3f}, {0.2f, 1, 0.3f},  {0.3f, -1, -0.2f}};
    RenderTexture image;
    for (const Vector3& side : sides)
    {
        // At 6 units the camera is clear of the box, whose corners are about 1.73 from the origin.
        // Looking along -from then puts the box in the middle of the image.
        const Vector3 from = glm::normalize(side) * 6.0f;
        s.cameraObject->GetTransform()->SetPosition(from);
        s.cameraObject->GetTransform()->SetForward(-from);
        s.camera->Render(image);
        Vector3 axis(0.0f);
        // Finds the component of size 1, since the others stay far below 0.9. For {-1, -0.2f,
        // 0.3f} major is 0 and the axis becomes (-1, 0, 0), whose colour is cyan.
        const int major = std::abs(side.x) > 0.9f ? 0 : std::abs(side.y) > 0.9f ? 1 : 2;
        axis[major] = side[major] > 0 ? 1.0f : -1.0f;
        EXPECT_EQ(image.GetPixel32(16, 16), Color32::From(colourOf(axis)))
            << "seen from " << side.x << "," << side.y << "," << side.z;
    }
    // Only FlatScene resets the resolution in its destructor; with a bare RenderScene the test has
    // to do it.
    Screen::ResetResolution();
}

TEST(Renderer, AFillShaderShowsTheBarUpToItsAmount)
{
    FlatScene s;
    s.Quad({20, 10}, "Unlit/Fill"); // x from 10 to 29
    s.materials[0]->SetColor("_Color", Color::Green());
    const Color32 green{0, 255, 0, 255}, black{0, 0, 0, 255};
    // The bar is 20 pixels wide from pixel 10: a quarter fills 5 of them, 10 to 14, and a half
    // fills 10, up to 19. At 1 the next pixel, 30, already lies beside the quad, so it is
    // background.
    for (auto [amount, lastFilled] : {std::pair{0.25f, 14}, {0.5f, 19}, {1.0f, 29}})
    {
        s.materials[0]->SetFloat("_FillAmount", amount);
        s.camera->Render(s.image);
        EXPECT_EQ(s.image.GetPixel32(lastFilled, 20), green) << amount;
        EXPECT_EQ(s.image.GetPixel32(lastFilled + 1, 20), black) << amount;
    }
    // An empty bar has no last filled pixel, so it is checked apart from the loop: even the first
    // column must stay black.
    s.materials[0]->SetFloat("_FillAmount", 0.0f);
    s.camera->Render(s.image);
    EXPECT_EQ(s.image.GetPixel32(10, 20), black);
}

TEST(Renderer, ADirectionalLightShadesStandardSurfacesByTheirTurn)
{
    FlatScene s;
    s.Quad({20, 20}, Shader::DEFAULT);
    // Drawn before any Light exists. A scene with none shows the surface at its full 255, not at
    // the 64 that ambient light alone gives further down.
    s.camera->Render(s.image);
    EXPECT_EQ(s.image.GetPixel32(20, 20), (Color32{255, 255, 255, 255})); // no light: unlit

    SceneObject* lightObject = s.w.Create("Sun");
    auto* light = lightObject->AddComponent<Light>();
    light->color = Color(0.5f, 0.5f, 0.5f, 1);
    lightObject->GetTransform()->SetForward({0, 0, 1}); // straight onto the quad
    s.camera->Render(s.image);
    const Color32 facing = s.image.GetPixel32(20, 20);
    // 0.75 * 255 is 191.25; the tolerance of 2 leaves room for rounding in the shader.
    EXPECT_NEAR(facing.r, 191, 2); // ambient 0.25 + 0.5

    lightObject->GetTransform()->SetForward({1, 0, 0}); // grazing: ambient only
    s.camera->Render(s.image);
    // The light now travels across the quad and adds nothing, which leaves 0.25 * 255 = 63.75.
    EXPECT_NEAR(s.image.GetPixel32(20, 20).r, 64, 2);

    // The unlit shaders ignore it.
    s.materials[0]->SetShader(Shader::Find(Shader::UNLIT_COLOR));
    // The light is still grazing, so the standard shader would give about 64 here; 255 can only
    // come from the change of shader.
    s.camera->Render(s.image);
    EXPECT_EQ(s.image.GetPixel32(20, 20), (Color32{255, 255, 255, 255}));
}

TEST(Renderer, ScreenListsBlendAndKeepInsideTheirClip)
{
    FlatScene s;
    RenderSystem& system = s.w->GetSystem<RenderSystem>();
    // The callback only records quads and lines in the list; it runs during RenderFrame, which
    // puts them over what the cameras drew.
    system.AddOverlay(
        [](ScreenDrawList& list)
        {
            // The quad would fill the whole screen, but the last rectangle clips it to pixels 10
            // to 19 on both axes. That makes 9 and 20 the nearest pixels outside.
            list.AddQuad(Rect(0, 0, 40, 40), Color(1, 0, 0, 0.5f), nullptr, Rect(0, 0, 1, 1),
                         Rect(10, 10, 10, 10));
            // The ends are given at pixel centres: y = 39.5 is the middle of row 39. The line has
            // no clip of its own, and the quad's clip must not carry over to it.
            list.AddLine({0.5f, 39.5f}, {39.5f, 39.5f}, Color::Green());
        });
    RenderTexture frame;
    ASSERT_TRUE(system.RenderFrame(frame));
    EXPECT_EQ(frame.GetPixel32(15, 15), (Color32{128, 0, 0, 255})); // half red over black
    EXPECT_EQ(frame.GetPixel32(9, 15), (Color32{0, 0, 0, 255}));    // outside the clip
    EXPECT_EQ(frame.GetPixel32(20, 15), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(frame.GetPixel32(20, 39), (Color32{0, 255, 0, 255})); // the line along the top row
}

TEST(Renderer, ABrokenShaderIsReportedOnceWithItsLineAndDrawnPlain)
{
    FlatScene s;
    GraphicsDevice* device = GraphicsDevice::Get();
    ASSERT_NE(device, nullptr);
    // The source declares _Color but reads _Colour on its fourth line. It does not declare
    // fragColor either, so that has to be supplied ahead of it, and the reported line must still
    // count from the first line of this text.
    device->shaders().SetSource("Test/Broken.frag",
                                "uniform vec4 _Color;\nvoid main()\n{\n    fragColor = _Colour;\n}\n");
    s.Quad({10, 10}, "Test/Broken");
    s.materials[0]->SetColor("_Color", Color(0, 0, 1, 1));
    // Two frames with the same broken shader may log only one error, so the failure has to be
    // remembered between draws.
    s.camera->Render(s.image);
    s.camera->Render(s.image);
    EXPECT_EQ(s.w.log().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(s.w.log().Contains(LogLevel::Error, "shader Test/Broken does not compile"));
    EXPECT_TRUE(s.w.log().Contains(LogLevel::Error, "Test/Broken.frag line 4"))
        << s.w.log().Entries().front().message;
    EXPECT_EQ(s.image.GetPixel32(20, 20), (Color32{0, 0, 255, 255}));

    // Mended, the shader draws again.
    device->shaders().SetSource(
        "Test/Broken.frag",
        "uniform vec4 _Color;\nvoid main()\n{\n    fragColor = Finish(_Color.bgra);\n}\n");
    // The new source must replace the remembered failure. Its bgra swizzle turns the blue _Color
    // into red, so the pixel tells the mended shader from the plain drawing, which would still be
    // blue.
    s.camera->Render(s.image);
    EXPECT_EQ(s.image.GetPixel32(20, 20), (Color32{255, 0, 0, 255}));
}

TEST(Renderer, ATextureLargerThanTheDriverTakesIsRefusedClearly)
{
    FlatScene s;
    GraphicsDevice* device = GraphicsDevice::Get();
    ASSERT_NE(device, nullptr);
    // Where the driver's limit reaches MAX_SIZE, no texture within the engine's own limit can be
    // too large, and there is nothing to test.
    if (device->maxTextureSize() >= Texture::MAX_SIZE)
        GTEST_SKIP() << "this driver takes every size a texture may have";
    s.Quad({10, 10}, Shader::UNLIT_TEXTURE);
    // One texel too wide but only one high, which is enough to pass the limit and keeps the memory
    // small.
    Texture huge(device->maxTextureSize() + 1, 1, "Huge");
    // Red, so that the white expected at the end shows the texture was left out.
    huge.Fill({255, 0, 0, 255});
    s.materials[0]->SetMainTexture(&huge);
    s.camera->Render(s.image);
    s.camera->Render(s.image);
    EXPECT_EQ(s.w.log().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(s.w.log().Contains(LogLevel::Error, "texture Huge is"));
    EXPECT_EQ(s.image.GetPixel32(20, 20), (Color32{255, 255, 255, 255})); // drawn without it
}

// ---- child processes ----

std::string Self()
{
    // The link is resolved here, in the test process. Left for the shell command to resolve,
    // /proc/self would mean the shell or another program, not this one.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// In a child run (TESSARY_RENDER_CHILD set to a file), draws a scene with a blur pass and UI into a
// PNG at that path.
TEST(RendererChild, DrawsTheDeterminismScene)
{
    // In an ordinary run of the suite the variable is unset and the test skips; ChildImage sets it
    // for the process it starts.
    const char* out = std::getenv("TESSARY_RENDER_CHILD");
    if (!out)
        GTEST_SKIP() << "only run by the determinism test";
    RenderScene s;
    Screen::SetResolution(160, 120);
    // A grid of 6 columns and 5 rows at four depths. Box 17, for example, is in column 5 and row
    // 2, at (2.5, 0, 9), with the colour (0.7, 0.5, 0.49).
    for (int i = 0; i < 30; ++i)
        s.Box({static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 2.0f,
               8.0f + static_cast<float>(i % 4)},
              Color(0.1f * static_cast<float>(i % 10), 0.5f, 1.0f - 0.03f * static_cast<float>(i), 1), 0,
              {0.7f, 0.7f, 0.7f});
    // Box gives each material the unlit colour shader, which ignores lights; the standard one
    // brings the sun below into the image.
    for (size_t i = 0; i < s.materials.size(); ++i)
        s.materials[i]->SetShader(Shader::Find(Shader::DEFAULT));
    SceneObject* sun = s.w.Create("Sun");
    sun->AddComponent<Light>();
    sun->GetTransform()->SetForward({0.3f, -0.5f, 1});
    s.meshes[0]->colors.assign(s.meshes[0]->vertices.size(), Color(1, 0.5f, 0.5f, 1));
    RenderSystem& system = s.w->GetSystem<RenderSystem>();
    system.AddOverlay([](ScreenDrawList& list) { list.AddQuad(Rect(10, 10, 50, 20), Color(1, 1, 1, 0.4f)); });
    RenderTexture frame;
    // A failed assertion makes the child exit with a non-zero status, which is how the parent
    // learns of it.
    ASSERT_TRUE(system.RenderFrame(frame));
    ASSERT_TRUE(frame.SavePNG(out));
}

// Runs this same program again with only the drawing test selected, then returns the bytes of the
// PNG it wrote. The text in env goes in front of the command, so the shell sets those variables
// for the child alone; an empty one changes nothing.
std::string ChildImage(const std::string& env, const std::filesystem::path& png)
{
    const std::string command = env + " TESSARY_RENDER_CHILD=" + png.string() + " " + Self() +
                                " --gtest_filter=RendererChild.DrawsTheDeterminismScene > /dev/null 2>&1";
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    // If the child wrote no file, the stream yields nothing and the result is an empty string,
    // which the caller has to catch.
    std::ifstream file(png, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(Renderer, ImagesAreByteIdenticalAcrossRunsAndThreadCounts)
{
    // A folder of this run's own: two runs of the suite at once must not share the images.
    const engine::testing::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    const std::string one = ChildImage("LP_NUM_THREADS=1", dir / "one.png");
    // The same setting a second time, so that a difference between runs is not mistaken for an
    // effect of the thread count.
    const std::string again = ChildImage("LP_NUM_THREADS=1", dir / "again.png");
    const std::string four = ChildImage("LP_NUM_THREADS=4", dir / "four.png");
    // Without the variable the driver picks its own number of threads, unless the parent's
    // environment already sets one.
    const std::string all = ChildImage("", dir / "all.png");
    // A child that skips its test still exits with 0, and images that are all missing would
    // compare equal as empty strings. The size check rules that out.
    ASSERT_GT(one.size(), 100u);
    EXPECT_EQ(one, again);
    EXPECT_EQ(one, four);
    EXPECT_EQ(one, all);
}

// In a fresh child: frames that nobody draws (no snapshots, no window) never start the device.
TEST(RendererChild, RunsFramesWithoutTheDevice)
{
    if (!std::getenv("TESSARY_RENDER_NO_DRAWING"))
        GTEST_SKIP() << "only run by the no-drawing test";
    RenderScene s;
    s.Box({0, 0, 5}, Color::Red());
    s.w.Step(10);
    // Shows that the box was registered for drawing, so the missing device is not just the result
    // of an empty scene.
    EXPECT_TRUE(s.meshes[0] && s.w->GetSystem<RenderSystem>().Renderers().size() == 1);
    // This needs a process of its own: in the full suite, other tests will have started the device
    // already.
    EXPECT_FALSE(GraphicsDevice::Exists());
}

TEST(Renderer, FramesNobodyDrawsDoNoGpuWork)
{
    const std::string command = "TESSARY_RENDER_NO_DRAWING=1 " + Self() +
                                " --gtest_filter=RendererChild.RunsFramesWithoutTheDevice > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// In a child run without any EGL vendor: the frame is not drawn, one error says why, and the run
// goes on (later frames, snapshots asked for, no crash).
TEST(RendererChild, RunsOnWithoutADisplay)
{
    if (!std::getenv("TESSARY_RENDER_NO_DISPLAY"))
        GTEST_SKIP() << "only run by the missing display test";
    RenderScene s;
    s.Box({0, 0, 5}, Color::Red());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tessary_render_no_display";
    std::filesystem::remove_all(dir);
    RenderSystem& system = s.w->GetSystem<RenderSystem>();
    // Asks for a snapshot at every frame, so each of the three steps has a reason to draw and
    // meets the missing display.
    system.SetSnapshots(1, {}, dir.string());
    s.w.Step(3);
    RenderTexture image;
    // One more attempt, asked for directly. It reports failure through its result, and the error
    // count below must still be 1.
    EXPECT_FALSE(s.camera->Render(image));
    EXPECT_TRUE(system.WrittenSnapshots().empty());
    EXPECT_EQ(s.w.log().Count(LogLevel::Error), 1u);
    EXPECT_TRUE(s.w.log().Contains(LogLevel::Error, "renderer: "));
    std::filesystem::remove_all(dir);
}

TEST(Renderer, NoDisplayGivesOneErrorAndTheRunGoesOn)
{
    // The first variable tells the EGL loader which vendor files to use. Pointing it at a path
    // that does not exist leaves the child without a driver, while the parent's own display is
    // untouched.
    const std::string command = "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent TESSARY_RENDER_NO_DISPLAY=1 " +
                                Self() +
                                " --gtest_filter=RendererChild.RunsOnWithoutADisplay > /dev/null 2>&1";
    // A crash would also give a non-zero status, so 0 means the child ran to its end with its
    // checks met.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
} // namespace engine
