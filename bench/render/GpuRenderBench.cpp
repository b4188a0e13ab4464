// The GPU renderer against its floors, each pair of runs alternated and the median ratio printed:
// 1,000 boxes plus a radial blur at 1280x720 against a hand-written OpenGL ES program drawing the
// same geometry with the same shader sources in the same context; snapshot read-back and PNG
// encoding against the encoder alone; and
// each screen pass against a plain copy through the same pass machinery. llvmpipe reads its thread
// count once per process, so the program runs itself with LP_NUM_THREADS=1 and with every core.
#include "support/PairedRuns.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/FogAndAmbient.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PngWriter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/render/gles/ShaderLibrary.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>
#include <png.h>
// Fixture pictures are made with stb's writer, whose body lives in this one file of the program.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using tessary::bench::MedianOfPairs;
using tessary::bench::PrintPaired;

namespace
{

// The floor of the snapshot encode: the least libpng program that writes RGBA rows to memory.
std::vector<uint8_t> MinimalLibpngEncode(const uint8_t* topFirst, int w, int h, int level)
{
    // Filled by the write callback below. Pixels come in as 8-bit RGBA with the top row first, and
    // a failure inside libpng yields an empty vector, which the caller sees as zero bytes.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero; both
    // structs are freed before the empty result goes out.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n)
        {
            // The io pointer is the address of out handed over with this callback. libpng delivers
            // the file in many pieces, so each one is appended.
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), data, data + n);
        },
        nullptr);
    png_set_compression_level(png, level);
    // One fixed filter for every row spares libpng its per-row choice. Sub stores each byte minus
    // the one a pixel (4 bytes) to its left, so a run of one colour becomes zeros.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Rows are tightly packed: at a width of 1280 row y starts at byte y * 5120. The offset is
    // worked out in size_t so that large pictures do not overflow an int.
    for (int y = 0; y < h; ++y)
        png_write_row(png, topFirst + static_cast<size_t>(y) * static_cast<size_t>(w) * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Both renderers take their size from here, so their pictures can be compared pixel by pixel at
// the same index.
constexpr int WIDTH = 1280, HEIGHT = 720, BOXES = 1000;

// The camera pass of the scene: the radial blur, as the battle camera's blur would run it.
class BlurPass : public Component
{
public:
    // Borrowed: BoxScene owns the material and has to keep it alive as long as this component.
    Material* material = nullptr;
    void OnScreenPass(RenderTexture* source, RenderTexture* destination) override
    {
        Graphics::Blit(source, destination, material);
    }
};

// The scene both renderers draw. Its objects hold raw pointers to the mesh and the two materials
// owned here, so the world must go before them.
struct BoxScene
{
    std::unique_ptr<Mesh> mesh{Mesh::CreateBox({1, 1, 1})};
    std::unique_ptr<Material> material{std::make_unique<Material>(Shader::Find(Shader::UNLIT_COLOR))};
    std::unique_ptr<Material> blur{std::make_unique<Material>(Shader::Find(Shader::SCREEN_RADIAL_BLUR))};
    std::unique_ptr<World> world;
    Camera* camera = nullptr;
    std::vector<SceneObject*> boxes;

    BoxScene()
    {
        Log::SetConsoleEnabled(false);
        // The fixed seed gives the same boxes to every process, so the runs at different thread
        // counts draw the same scene.
        Random::Seed(7);
        Screen::SetResolution(WIDTH, HEIGHT);
        // The hand-written floor draws single-sampled; so does the renderer here, like for like
        // (the skinned crowd of bench_models compares both multisampled).
        FogAndAmbient::antiAliasing = 1;
        world = std::make_unique<World>();
        SceneObject* cameraObject = world->CreateObject("Camera");
        camera = cameraObject->AddComponent<Camera>();
        material->SetColor("_Color", Color(0.9f, 0.6f, 0.3f, 1));
        blur->SetFloat("_Factor", 0.3f);
        cameraObject->AddComponent<BlurPass>()->material = blur.get();
        for (int i = 0; i < BOXES; ++i)
        {
            SceneObject* o = world->CreateObject("Box");
            // Braced initialisers are evaluated left to right, so x, y and z take their random
            // numbers in a fixed order and the layout repeats.
            o->GetTransform()->SetPosition(
                {Random::Range(-25.0f, 25.0f), Random::Range(-15.0f, 15.0f), Random::Range(10.0f, 60.0f)});
            o->GetTransform()->SetEulerAngles({Random::Range(0.0f, 360.0f), Random::Range(0.0f, 360.0f), 0});
            o->AddComponent<MeshFilter>()->SetMesh(mesh.get());
            o->AddComponent<MeshRenderer>()->SetSharedMaterial(material.get());
            boxes.push_back(o);
        }
        // The world is stepped once before HandWritten reads the bounds and matrices of the boxes.
        world->Step();
    }
    ~BoxScene()
    {
        // The world goes first, while the mesh and materials its components point to still exist.
        // The two process-wide settings follow; antialiasing goes to a fixed 4, not to a
        // remembered value.
        world.reset();
        FogAndAmbient::antiAliasing = 4;
        Screen::ResetResolution();
    }
};

// Looks a built-in shader source up by its exact path, so the hand-written program compiles the
// engine's own text. A path that is not in the list gives an empty string.
std::string SourceText(const char* path)
{
    for (const ShaderLibrary::SourceFile& f : ShaderLibrary::BuiltinSources())
        if (std::strcmp(f.path, path) == 0)
            return f.text;
    return {};
}

GLuint Compile(GLenum stage, const std::string& text)
{
    GLuint s = glCreateShader(stage);
    // GL copies the text during glShaderSource, so the pointer need not outlive this call. The
    // null length array means the string is read up to its terminator.
    const char* p = text.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    return s;
}

// No attribute locations are bound here, so the vertex text itself has to place its inputs at 0, 1
// and 2, where the vertex array puts them.
GLuint Link(const std::string& vertex, const std::string& fragment)
{
    GLuint p = glCreateProgram();
    glAttachShader(p, Compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(p, Compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(p);
    return p;
}

// The hand-written program: the box in a static buffer, one draw per visible box with its matrices
// worked out beforehand, then the blur between two framebuffers. Same shader text, same state.
class HandWritten
{
public:
    // Needs a current GL context and a finished BoxScene. Culling, matrices and colours are worked
    // out once and copied, so boxes or a camera moved later do not change what Frame draws.
    explicit HandWritten(const BoxScene& scene)
    {
        // GLSL wants #version before everything else, so the prelude leads each text. The #line
        // directives restart the numbering at 1, so a compile message counts lines within the
        // source file; string number 1 marks Surface.glsl, 0 the main text.
        const std::string prelude = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
        m_Mesh = Link(prelude + "#line 1 0\n" + SourceText("Mesh.vert"),
                      prelude + "#line 1 1\n" + SourceText("Surface.glsl") + "\n#line 1 0\n" +
                          SourceText("Unlit/Color.frag"));
        m_Blur = Link(prelude + "#line 1 0\n" + SourceText("Screen.vert"),
                      prelude + "#line 1 0\n" + SourceText("Screen/RadialBlur.frag"));

        // Position, colour and texture coordinates interleaved: 12 + 16 + 8 = 36 bytes, which
        // gives the offsets 0, 12 and 28 used for the attributes below.
        struct V
        {
            float p[3], c[4], uv[2];
        };
        std::vector<V> vertices;
        const Mesh& mesh = *scene.mesh;
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
            vertices.push_back({{mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z},
                                {1, 1, 1, 1},
                                {mesh.uv[i].x, mesh.uv[i].y}});
        std::vector<uint32_t> indices(mesh.triangles.begin(), mesh.triangles.end());
        m_IndexCount = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &m_Vao);
        glBindVertexArray(m_Vao);
        glGenBuffers(1, &m_Vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m_Ibo);
        // The index buffer binding is recorded in the vertex array bound at this moment, so Frame
        // only has to bind m_Vao to draw with indices.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(28));
        glBindVertexArray(0);
        // A vertex array with no attributes, for the blur: its three vertices carry no data, so
        // the vertex shader has to build them from the vertex number.
        glGenVertexArrays(1, &m_Empty);

        // Target 0 receives the boxes and is then the blur's source; target 1 receives the blur.
        // The filters are set because the default minifying filter expects mipmaps, and without
        // them the texture would be incomplete.
        for (int i = 0; i < 2; ++i)
        {
            glGenTextures(1, &m_Texture[i]);
            glBindTexture(GL_TEXTURE_2D, m_Texture[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenFramebuffers(1, &m_Framebuffer[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture[i], 0);
        }
        glGenRenderbuffers(1, &m_Depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, WIDTH, HEIGHT);
        // Only target 0 gets a depth buffer; the blur is drawn with the depth test off.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth);
        glGenTextures(1, &m_White);
        glBindTexture(GL_TEXTURE_2D, m_White);
        const uint8_t white[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);

        // The boxes the camera sees, with their matrices.
        const Camera& camera = *scene.camera;
        const auto planes = camera.FrustumPlanes();
        const Matrix4x4 view = camera.worldToCameraMatrix();
        const Matrix4x4 projection = camera.projectionMatrix();
        // Boxes outside the frustum are dropped here, before any timing, so Frame bears no culling
        // cost. m_ModelView and m_Mvp grow together, and index i in both is the same box.
        for (SceneObject* o : scene.boxes)
        {
            const auto* r = o->GetComponent<MeshRenderer>();
            if (!Camera::BoxInPlanes(planes, r->bounds()))
                continue;
            const Matrix4x4 modelView = view * o->GetTransform()->LocalToWorldMatrix();
            m_ModelView.push_back(modelView);
            m_Mvp.push_back(projection * modelView);
        }
        m_Background = camera.backgroundColor;
        m_Color = scene.material->GetColor("_Color");
    }

    // Sets the state it relies on again each time, because the renderer's frames alternate with
    // these in the same context and leave state of their own behind.
    void Frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer[0]);
        glViewport(0, 0, WIDTH, HEIGHT);
        // A scissor or a closed depth mask left on would also restrict glClear, so both are dealt
        // with before it.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(m_Background.r, m_Background.g, m_Background.b, m_Background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha gets its own factors, so it builds up as a + dst * (1 - a) instead of being
        // multiplied by itself. At an alpha of 1 the source simply replaces the target.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_Mesh);
        glUniform4f(glGetUniformLocation(m_Mesh, "_Color"), m_Color.r, m_Color.g, m_Color.b, m_Color.a);
        glUniform4f(glGetUniformLocation(m_Mesh, "uMainTexScaleOffset"), 1, 1, 0, 0);
        glUniform4f(glGetUniformLocation(m_Mesh, "uFog"), 0, 0, 0, 0);
        glUniform1f(glGetUniformLocation(m_Mesh, "uLightmapOn"), 0);
        // No sampler uniform is set in this class: samplers start at 0 after linking, so they read
        // unit 0.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_White);
        // Looked up once before the loop, so the cost of a box is two matrix uploads and a draw.
        const GLint mvp = glGetUniformLocation(m_Mesh, "uModelViewProjection");
        const GLint mv = glGetUniformLocation(m_Mesh, "uModelView");
        glBindVertexArray(m_Vao);
        for (size_t i = 0; i < m_Mvp.size(); ++i)
        {
            glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m_Mvp[i]));
            glUniformMatrix4fv(mv, 1, GL_FALSE, glm::value_ptr(m_ModelView[i]));
            glDrawElements(GL_TRIANGLES, m_IndexCount, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        // The blur must write to the other target: sampling a texture while drawing into it is
        // undefined in GL.
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer[1]);
        glUseProgram(m_Blur);
        glUniform2f(glGetUniformLocation(m_Blur, "uSourceSize"), WIDTH, HEIGHT);
        // These three repeat by hand what the renderer's blur material holds. The factor is set in
        // BoxScene; if it changes there, it has to change here or the pictures differ.
        glUniform1f(glGetUniformLocation(m_Blur, "_Factor"), 0.3f);
        glUniform1f(glGetUniformLocation(m_Blur, "_StartX"), 0.5f);
        glUniform1f(glGetUniformLocation(m_Blur, "_StartY"), 0.5f);
        glBindTexture(GL_TEXTURE_2D, m_Texture[0]);
        glBindVertexArray(m_Empty);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        // GL only queues commands; waiting for them here puts the drawing itself inside the
        // measured time. The renderer's side ends the same way.
        glFinish();
    }

    // Reads back the blurred picture of the last Frame, bottom row first as GL delivers it.
    // Four-byte pixels meet the default pack alignment, so the rows have no padding.
    std::vector<Color32> Pixels()
    {
        std::vector<Color32> out(static_cast<size_t>(WIDTH) * HEIGHT);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer[1]);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    size_t drawn() const { return m_Mvp.size(); }

private:
    GLuint m_Mesh = 0, m_Blur = 0, m_Vao = 0, m_Vbo = 0, m_Ibo = 0, m_Empty = 0, m_Depth = 0, m_White = 0;
    GLuint m_Texture[2] = {}, m_Framebuffer[2] = {};
    GLsizei m_IndexCount = 0;
    std::vector<Matrix4x4> m_Mvp, m_ModelView;
    Color m_Background;
    Color m_Color;
};

// Runs every comparison in this process and returns its exit code: 1 without a graphics device or
// when an encoder produced nothing. Ratios that miss their targets are only printed.
int RunMeasurements(const char* threads)
{
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
    {
        std::printf("no graphics device\n");
        return 1;
    }
    std::printf("\n== %s (LP_NUM_THREADS=%s)\n", device->rendererName().c_str(), threads);
    BoxScene scene;
    RenderSystem& system = scene.world->GetSystem<RenderSystem>();
    RenderTexture frame;
    HandWritten floor(scene);
    auto ours = [&]
    {
        system.RenderFrame(frame);
        glFinish();
    };
    auto hand = [&] { floor.Frame(); };
    // One untimed frame of each side fills both pictures for the pixel count and keeps first-use
    // work out of the pairs.
    ours();
    hand();
    const std::vector<Color32> floorPixels = floor.Pixels();
    size_t differ = 0;
    for (size_t i = 0; i < floorPixels.size(); ++i)
        differ += floorPixels[i] == frame.Pixels()[i] ? 0 : 1;
    std::printf(
        "%zu boxes drawn of %d; pixels differing between the renderer and the hand-written program: %zu\n",
        floor.drawn(), BOXES, differ);
    PrintPaired("1000 boxes + radial blur 1280x720: renderer / hand-written GL ES",
                MedianOfPairs(25, ours, hand), "target <= 1.3");

    // One snapshot's encode: ours against a minimal libpng program of this file at the same zlib
    // level and row filter, on the same pixels; stb's writer at its defaults is printed beside it,
    // which is what the encoder replaced.
    ours();
    // Copied out before any timing, so the encoders are measured on memory alone.
    const std::vector<Color32> framePixels = frame.Pixels();
    std::vector<uint8_t> topFirst(static_cast<size_t>(WIDTH) * HEIGHT * 4);
    // Turns the picture over: GL row 0 is the bottom and goes to row 719, at byte 719 * 5120 =
    // 3,681,280. The libpng and stb sides get this turned copy, while EncodePng is handed the
    // original order.
    for (int y = 0; y < HEIGHT; ++y)
        std::memcpy(&topFirst[static_cast<size_t>(HEIGHT - 1 - y) * WIDTH * 4],
                    &framePixels[static_cast<size_t>(y) * WIDTH], WIDTH * 4);
    // Each encoder run overwrites its size, so these hold real values only after the paired runs
    // below; the summary line and the exit code depend on that.
    size_t oursBytes = 0, libpngBytes = 0, stbBytes = 0;
    auto encodeOurs = [&] { oursBytes = EncodePng(framePixels.data(), WIDTH, HEIGHT).size(); };
    auto encodeLibpng = [&] { libpngBytes = MinimalLibpngEncode(topFirst.data(), WIDTH, HEIGHT, 1).size(); };
    auto encodeStb = [&]
    {
        std::vector<uint8_t> out;
        stbi_write_png_to_func(
            [](void* context, void* data, int size)
            {
                auto* v = static_cast<std::vector<uint8_t>*>(context);
                v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
            },
            &out, WIDTH, HEIGHT, 4, topFirst.data(), WIDTH * 4);
        stbBytes = out.size();
    };
    PrintPaired("snapshot encode: ours / minimal libpng program (level 1, Sub)",
                MedianOfPairs(15, encodeOurs, encodeLibpng), "target <= 1.2");
    PrintPaired("snapshot encode: ours / stb_image_write at its defaults",
                MedianOfPairs(9, encodeOurs, encodeStb), "the choice");
    std::printf("snapshot bytes: ours %zu, minimal libpng %zu, stb %zu (%.1f%% of stb)\n", oursBytes,
                libpngBytes, stbBytes,
                100.0 * static_cast<double>(oursBytes) / static_cast<double>(std::max<size_t>(1, stbBytes)));

    // Each screen pass against a plain copy through the same pass machinery.
    struct Pass
    {
        const char* shader;
        const char* label;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(Material&);
    };
    const Pass passes[] = {
        {Shader::SCREEN_RADIAL_BLUR, "screen pass RadialBlur / copy (1280x720)",
         [](Material& m) { m.SetFloat("_Factor", 0.3f); }},
        {Shader::SCREEN_WAVE, "screen pass Wave / copy (1280x720)",
         [](Material& m) {
             m.SetVector("_P1", {0.5f, 0.5f, 16.0f, 0.03f});
         }},
        {Shader::SCREEN_VORTEX, "screen pass Vortex / copy (1280x720)",
         [](Material& m) {
             m.SetVector("_P1", {0.5f, 0.5f, 0.4f, 0.3f});
         }},
        {Shader::SCREEN_MOTION_BLUR, "screen pass MotionBlur / copy (1280x720, 15 samples)",
         [](Material& m)
         {
             m.SetFloat("_Value", 0.125f);
             m.SetVector("_ScreenResolution", {WIDTH, HEIGHT, 0, 0});
         }},
    };
    ours();
    // Separate from frame, so each pass and each copy reads the same unchanged source.
    RenderTexture passOut;
    for (const Pass& p : passes)
    {
        // Made and filled in outside the timed lambdas, so the ratio leaves out the shader lookup
        // and the parameter setup.
        Material m(Shader::Find(p.shader));
        p.set(m);
        auto shaded = [&]
        {
            Graphics::Blit(&frame, &passOut, &m);
            glFinish();
        };
        auto copied = [&]
        {
            Graphics::Blit(&frame, &passOut, nullptr);
            glFinish();
        };
        PrintPaired(p.label, MedianOfPairs(30, shaded, copied), "reported");
    }
    return oursBytes > 0 && libpngBytes > 0 && stbBytes > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Set only for the child runs started below. It has to be tested first, or every child would
    // start children of its own.
    if (const char* threads = std::getenv("TESSARY_BENCH_THREADS"))
        return RunMeasurements(threads);
    // One run per thread count: llvmpipe takes LP_NUM_THREADS when the context starts.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // The running program's own path as Linux reports it, which does not depend on the working
    // directory or on how the program was called.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    int status = 0;
    // On a single core, or when the core count is unknown and was raised to 1, both entries are 1
    // and the same run is made twice.
    for (const std::string& threads : {std::string("1"), std::to_string(cores)})
    {
        // Assignments in front of a shell command apply to that command alone. With 8 cores the
        // second one starts with LP_NUM_THREADS=8 TESSARY_BENCH_THREADS=8.
        const std::string command =
            "LP_NUM_THREADS=" + threads + " TESSARY_BENCH_THREADS=" + threads + " " + self;
        // Collected with OR, so a failed first run does not stop the second and is not forgotten.
        status |= std::system(command.c_str());
    }
    (void)argc;
    (void)argv;
    // std::system gives a wait status, where an exit code of 1 appears as 256. Returned directly,
    // its low eight bits would read as success, so it is reduced to 0 or 1.
    return status == 0 ? 0 : 1;
}
