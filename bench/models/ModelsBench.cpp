// Imported, skinned characters against their floors, each pair of runs alternated and the median
// ratio printed with its spread:
// - 200 skinned characters (2,000 triangles, 30 joints, the walk clip) animated and drawn at
//   1280x720, 4x multisampled, lit by one light: the whole frame (animation step, bone matrices,
//   drawing, resolve) against a hand-written GL ES program of this file that samples the same
//   keys, multiplies the joints down the same tree and skins with its own minimal shader;
// - importing a 10 MB .glb (the packer's whole import: parse, convert, write the assets) against
//   tinygltf's own load of the same bytes.
// The characters come from scripts/make-characters.py (--crowd, --large), made when the program starts.
#include "support/PairedRuns.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/FogAndAmbient.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/gles/GraphicsDevice.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "packer/ModelImporter.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Declared as the packer compiles it (ModelImporter.cpp holds the implementation): no file system,
// no image writer; its default image loader decodes with stb_image.
#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_INCLUDE_STB_IMAGE
#define TINYGLTF_NO_INCLUDE_JSON
#include <fstream>
#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace engine;
using tessary::bench::MedianOfPairs;
using tessary::bench::PrintPaired;

namespace
{

// 200 characters in 20 columns make 10 rows. The size is used by the engine's screen and by the
// floor's images, so both sides fill the same number of pixels.
constexpr int WIDTH = 1280, HEIGHT = 720, CHARACTERS = 200, COLUMNS = 20;
constexpr float SPACING = 1.1f;

// Stream buffer iterators copy every byte, whitespace included. A file that cannot be opened gives
// an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Has the Python script write a model into the temporary directory and returns its path. Only the
// script's normal output is hidden, so its error messages still show. A failure ends the process,
// since there would be nothing to measure; in a crowd child that exit code also stops the parent.
std::filesystem::path MakeModel(const char* flag, const char* name)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / name;
    const std::string command = std::string("python3 ") + TESSARY_SOURCE_DIR +
                                "/scripts/make-characters.py " + flag + " " + out.string() + " > /dev/null";
    if (std::system(command.c_str()) != 0)
    {
        std::printf("cannot run %s\n", command.c_str());
        std::exit(1);
    }
    return out;
}

// Settings handed to the importer beside the model: the walk clip loops and is the state the
// characters start in. The floor finds its nodes under the name View, so a change here must be
// made in HandWritten as well.
const char* CROWD_SIDE = R"({"animator": "View", "clips": {"walk": {"loop": true}},
                            "controller": {"defaultState": "walk"}})";

// The crowd as the engine runs it: the imported template instantiated 200 times, walking.
struct Crowd
{
    std::unique_ptr<World> world;
    // A plain pointer that the destructor releases with Unload. The camera, light and character
    // pointers below belong to the world and are not freed here.
    AssetBundle* bundle = nullptr;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<SceneObject*> characters;
    const AnimationClip* walk = nullptr;

    // Takes the model through the whole content path in memory: import, bundle, load, instantiate.
    // The scene is then stepped once, so it has run a frame before HandWritten copies poses and
    // matrices from it.
    explicit Crowd(const std::vector<uint8_t>& glb)
    {
        Log::SetConsoleEnabled(false);
        Screen::SetResolution(WIDTH, HEIGHT);
        // The importer gets its input as names and bytes, so the settings text can stand in as a
        // file without being written to disk.
        Tessary::ModelImporter::Files folder{
            {"crowd.glb", glb},
            {"crowd.model.json", std::vector<uint8_t>(CROWD_SIDE, CROWD_SIDE + std::strlen(CROWD_SIDE))}};
        auto imported = Tessary::ModelImporter::Import("crowd.glb", folder, "crowd.quenta3d");
        AssetBundleBuilder builder("crowd.quenta3d");
        for (auto& [path, bytes] : imported.assets)
            builder.AddFile(path, bytes);
        world = std::make_unique<World>();
        bundle = AssetBundle::LoadFromMemory(builder.Build(), "crowd.quenta3d");
        auto* tpl = dynamic_cast<Template*>(bundle->LoadAsset("crowd", reflect::ClassOf<Template>()));
        // The clip is kept because the floor reads its length and keys from the same asset that
        // the engine plays.
        walk =
            dynamic_cast<AnimationClip*>(bundle->LoadAsset("crowd@walk", reflect::ClassOf<AnimationClip>()));
        SceneObject* cameraObject = world->CreateObject("Camera");
        camera = cameraObject->AddComponent<Camera>();
        cameraObject->GetTransform()->SetPosition({0, 6, -9});
        cameraObject->GetTransform()->SetEulerAngles({25, 0, 0});
        SceneObject* sun = world->CreateObject("Sun");
        light = sun->AddComponent<Light>();
        sun->GetTransform()->SetEulerAngles({40, 30, 0});
        for (int i = 0; i < CHARACTERS; ++i)
        {
            SceneObject* c = Instantiate(*tpl);
            // Columns are 1.1 apart and centred near zero, rows 1.65 apart going away from the
            // camera. Character 47 is in column 7 of row 2, so it stands at x = (7 - 10) * 1.1 =
            // -3.3 and z = 2 * 1.65 = 3.3.
            c->GetTransform()->SetPosition(
                {(float(i % COLUMNS) - COLUMNS / 2.0f) * SPACING, 0, float(i / COLUMNS) * SPACING * 1.5f});
            c->GetTransform()->SetEulerAngles({0, 180, 0});
            characters.push_back(c);
        }
        world->Step();
    }
    ~Crowd()
    {
        // The order matters: the characters point into the world, and the world's objects use
        // meshes and clips from the bundle, so the bundle is unloaded last. The resolution is
        // global and is put back for whatever runs next.
        characters.clear();
        world.reset();
        bundle->Unload(true);
        Screen::ResetResolution();
    }
};

// Compiles one stage of the floor's program. On an error it prints the start of the driver's log
// and ends the process, so no ratio is printed against a floor that draws nothing.
GLuint Compile(GLenum stage, const char* text)
{
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::printf("floor shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

// The floor's own skinning: four weighted joint matrices, a normal, one light over an ambient.
const char* FLOOR_VERTEX = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aJoints;
layout(location = 3) in vec4 aWeights;
uniform mat4 uViewProjection;
uniform mat3x4 uJoints[30];
out vec3 vNormal;
void main()
{
    mat3x4 m = uJoints[int(aJoints.x)] * aWeights.x + uJoints[int(aJoints.y)] * aWeights.y +
               uJoints[int(aJoints.z)] * aWeights.z + uJoints[int(aJoints.w)] * aWeights.w;
    gl_Position = uViewProjection * vec4(vec4(aPosition, 1.0) * m, 1.0);
    vNormal = vec4(aNormal, 0.0) * m;
}
)";
const char* FLOOR_FRAGMENT = R"(#version 300 es
precision highp float;
in vec3 vNormal;
uniform vec3 uLight;
uniform vec4 uColor;
out vec4 fragColor;
void main()
{
    fragColor = vec4(uColor.rgb * (0.25 + max(dot(normalize(vNormal), uLight), 0.0)), 1.0);
}
)";

// The hand-written program: the mesh in static buffers, the walk clip's keys sampled by hand,
// joints multiplied down the tree, one draw per character into a 4x multisampled image, resolved.
class HandWritten
{
public:
    // Copies everything Frame needs out of the crowd once, so the timed part never touches engine
    // objects. It needs a current GL context and a crowd with at least one character that has
    // already been stepped.
    explicit HandWritten(const Crowd& crowd)
    {
        SceneObject* first = crowd.characters.front();
        auto* skin =
            first->GetTransform()->Find("View/Render")->GetSceneObject()->GetComponent<SkinnedMeshRenderer>();
        const Mesh& mesh = *skin->sharedMesh();
        // The skeleton: each joint's parent (joints come parents first) and its rest pose.
        for (size_t j = 0; j < skin->bones.size(); ++j)
        {
            Transform* bone = skin->bones[j].Get();
            // Stays -1 when the bone's parent is not a joint, which marks a root. Only earlier
            // joints are searched, which is enough because parents come first.
            int parent = -1;
            for (size_t k = 0; k < j; ++k)
                if (skin->bones[k].Get() == bone->GetParent())
                    parent = int(k);
            m_Parent.push_back(parent);
            m_RestPosition.push_back(bone->GetLocalPosition());
            // Joints without a rotation track keep this rotation in every frame, and each joint
            // keeps its position from here.
            m_RestRotation.push_back(bone->GetLocalRotation());
            m_Bind.push_back(mesh.bindposes[j]);
        }
        // Above the root joint: the character's own pose, per character.
        m_Above = skin->bones[0].Get()->GetParent()->LocalToWorldMatrix() *
                  glm::inverse(first->GetTransform()->LocalToWorldMatrix());
        // The characters stand still, so each place is read once and reused for every frame.
        for (SceneObject* c : crowd.characters)
            m_Place.push_back(c->GetTransform()->LocalToWorldMatrix());
        // The walk keys: rotation tracks by joint.
        const auto bound = crowd.walk->Bind(*first->GetTransform()->Find("View"));
        for (size_t t = 0; t < crowd.walk->tracks.size(); ++t)
        {
            const TransformTrack& track = crowd.walk->tracks[t];
            // The bound targets list the clip's bindings first and its transform tracks after
            // them, hence the offset: with 3 bindings, track 0 is at index 3.
            Transform* target = bound[crowd.walk->bindings.size() + t].Get();
            // Turns the target transform into a joint index once, so Frame needs no lookup. Tracks
            // of other properties, or of nodes that are not joints, are left out.
            for (size_t j = 0; j < skin->bones.size(); ++j)
                if (skin->bones[j].Get() == target && track.property == TransformTrack::Property::Rotation)
                    m_Tracks.push_back({int(j), track.times, track.values});
        }
        m_Length = crowd.walk->length();

        m_Program = glCreateProgram();
        glAttachShader(m_Program, Compile(GL_VERTEX_SHADER, FLOOR_VERTEX));
        glAttachShader(m_Program, Compile(GL_FRAGMENT_SHADER, FLOOR_FRAGMENT));
        glLinkProgram(m_Program);
        // One vertex is 14 floats, 56 bytes, with its parts at bytes 0, 12, 24 and 40. The
        // attribute pointers below repeat these offsets and must change with the struct. Joint
        // numbers travel as floats and the shader turns them back into integers.
        struct V
        {
            float p[3], n[3], j[4], w[4];
        };
        std::vector<V> vertices;
        // Normals and bone weights are read at the vertex's own index, so the mesh must have one
        // of each per vertex.
        for (size_t i = 0; i < mesh.vertices.size(); ++i)
        {
            const BoneWeight& b = mesh.boneWeights[i];
            vertices.push_back(
                {{mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z},
                 {mesh.normals[i].x, mesh.normals[i].y, mesh.normals[i].z},
                 {float(b.boneIndex[0]), float(b.boneIndex[1]), float(b.boneIndex[2]), float(b.boneIndex[3])},
                 {b.weight[0], b.weight[1], b.weight[2], b.weight[3]}});
        }
        // Sixteen-bit indices reach 65,536 vertices. This crowd's 2,000 triangles have at most
        // 6,000 corners, so they fit; a much larger mesh would need a wider type here and in the
        // draw call.
        std::vector<uint16_t> indices(mesh.triangles.begin(), mesh.triangles.end());
        m_IndexCount = GLsizei(indices.size());
        glGenVertexArrays(1, &m_Vao);
        // The vertex array remembers the index buffer and the attribute layout set while it is
        // bound, so Frame binds just this one object. It is unbound at the end so that later
        // buffer calls cannot alter it.
        glBindVertexArray(m_Vao);
        GLuint buffers[2];
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 4; ++a)
            glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(24));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(40));
        glBindVertexArray(0);
        // The 4x multisampled image and the resolved one.
        GLuint rb[2];
        glGenRenderbuffers(2, rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
        // Colour and depth need the same size and sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, WIDTH, HEIGHT);
        glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_DEPTH_COMPONENT24, WIDTH, HEIGHT);
        glGenFramebuffers(1, &m_Msaa);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Msaa);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
        GLuint texture;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The format matches the multisampled colour image, which GL ES requires for the resolving
        // blit.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, WIDTH, HEIGHT, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &m_Resolved);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Resolved);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Camera, light and background are taken once, so moving them later would change the
        // engine's picture but not the floor's.
        m_ViewProjection = crowd.camera->projectionMatrix() * crowd.camera->worldToCameraMatrix();
        // Turned round to point towards the light, as the shader's dot product with the normal
        // expects.
        m_Light = -crowd.light->Direction();
        m_Background = crowd.camera->backgroundColor;
    }

    // Draws one whole frame: poses the skeleton, sends the matrices and draws for each character,
    // then resolves. Time moves on by a thirtieth of a second per call and wraps at the clip's
    // length, which must not be zero.
    void Frame()
    {
        m_Time += 1.0f / 30.0f;
        const float t = std::fmod(m_Time, m_Length);
        // The pose is the same for every character (one clip, one time), but each character's
        // joints are worked out and sent on their own, as the engine does.
        std::vector<Quaternion> rotation(m_RestRotation);
        std::vector<Matrix4x4> global(m_Parent.size());
        // Twelve floats per joint: the top three rows of its matrix. A skeleton of 30 joints takes
        // 360.
        std::vector<float> rows(m_Parent.size() * 12);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Msaa);
        glViewport(0, 0, WIDTH, HEIGHT);
        glClearColor(m_Background.r, m_Background.g, m_Background.b, m_Background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        // The mesh's front faces wind clockwise. With culling on, GL's default of
        // counter-clockwise would drop the visible side.
        glFrontFace(GL_CW);
        // The renderer blends every draw (its materials may fade); the same state here.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(m_Program);
        glUniformMatrix4fv(glGetUniformLocation(m_Program, "uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(m_ViewProjection));
        glUniform3f(glGetUniformLocation(m_Program, "uLight"), m_Light.x, m_Light.y, m_Light.z);
        glUniform4f(glGetUniformLocation(m_Program, "uColor"), 0.8f, 0.6f, 0.5f, 1);
        // The location of the first element stands for the whole array, which a single call fills
        // further down.
        const GLint joints = glGetUniformLocation(m_Program, "uJoints[0]");
        glBindVertexArray(m_Vao);
        for (const Matrix4x4& place : m_Place)
        {
            for (const Track& track : m_Tracks)
            {
                // Finds the pair of keys around t, stopping at the last pair so that k + 1 stays
                // valid; a track needs at least two keys. With keys at 0, 0.5 and 1 and t = 0.7, k
                // ends at 1 and u is 0.4. The clamp holds the end poses outside the keys.
                size_t k = 0;
                while (k + 2 < track.times.size() && t >= track.times[k + 1])
                    ++k;
                const float u =
                    std::clamp((t - track.times[k]) / (track.times[k + 1] - track.times[k]), 0.0f, 1.0f);
                const float* a = &track.values[k * 4];
                const float* b = &track.values[(k + 1) * 4];
                // Keys store x, y, z, w, while the quaternion's constructor takes w first.
                Quaternion qa(a[3], a[0], a[1], a[2]), qb(b[3], b[0], b[1], b[2]);
                // A quaternion and its negative are the same rotation; flipping one makes the
                // blend take the shorter way round.
                if (glm::dot(qa, qb) < 0)
                    qb = -qb;
                rotation[size_t(track.joint)] = glm::normalize(glm::slerp(qa, qb, u));
            }
            const Matrix4x4 above = place * m_Above;
            // Parents come before their children, so the parent's global matrix is already this
            // character's when a child reads it.
            for (size_t j = 0; j < m_Parent.size(); ++j)
            {
                const Matrix4x4 local =
                    glm::translate(Matrix4x4(1.0f), m_RestPosition[j]) * glm::mat4_cast(rotation[j]);
                global[j] = (m_Parent[j] < 0 ? above : global[size_t(m_Parent[j])]) * local;
                // The bind pose takes a vertex from mesh space into the joint's space, and the
                // joint's global matrix takes it on into the world.
                const Matrix4x4 m = global[j] * m_Bind[j];
                // Matrices here are stored by column and the shader wants rows, so the indices
                // swap: joint 2, row 1, column 3 goes to slot 2 * 12 + 4 + 3 = 31. The fourth row
                // is always 0, 0, 0, 1 and is not sent.
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 4; ++c)
                        rows[j * 12 + size_t(r) * 4 + size_t(c)] = m[c][r];
            }
            // Each row fills one column of the shader's mat3x4, so no transposing is asked for and
            // a vector times the matrix gives one dot product per row. The shader has room for 30
            // joints.
            glUniformMatrix3x4fv(joints, GLsizei(m_Parent.size()), GL_FALSE, rows.data());
            glDrawElements(GL_TRIANGLES, m_IndexCount, GL_UNSIGNED_SHORT, nullptr);
        }
        glBindVertexArray(0);
        // The engine draws in the same context in turn with this program, so these switches are
        // not left on for it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Msaa);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_Resolved);
        // Resolving samples needs equal source and target rectangles in GL ES, so this blit cannot
        // also scale.
        glBlitFramebuffer(0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // GL may return before the drawing is done. Waiting here puts the work inside the timed
        // run, as the engine's side does too.
        glFinish();
    }

private:
    // One joint's rotation keys: times has one entry per key and values has four, so key k starts
    // at values[k * 4].
    struct Track
    {
        int joint;
        std::vector<float> times, values;
    };
    std::vector<int> m_Parent;
    std::vector<Vector3> m_RestPosition;
    std::vector<Quaternion> m_RestRotation;
    // m_Bind is indexed by joint, m_Place by character.
    std::vector<Matrix4x4> m_Bind, m_Place;
    Matrix4x4 m_Above{1.0f}, m_ViewProjection{1.0f};
    std::vector<Track> m_Tracks;
    float m_Length = 1.0f, m_Time = 0.0f;
    GLuint m_Program = 0, m_Vao = 0, m_Msaa = 0, m_Resolved = 0;
    GLsizei m_IndexCount = 0;
    Vector3 m_Light{0.0f};
    Color m_Background;
};

// Runs in a child process. The thread count given here is only printed; the environment variable
// set for the process is what takes effect. A missing device returns 1, which the parent sees as a
// failed child.
int RunCrowd(const char* threads)
{
    GraphicsDevice* device = GraphicsDevice::Get();
    if (!device)
    {
        std::printf("no graphics device\n");
        return 1;
    }
    std::printf("\n== %s (LP_NUM_THREADS=%s)\n", device->rendererName().c_str(), threads);
    Crowd crowd(ReadBytes(MakeModel("--crowd", "tessary-bench-crowd.glb")));
    RenderSystem& system = crowd.world->GetSystem<RenderSystem>();
    RenderTexture frame;
    // The floor copies from the crowd, so the crowd must be complete first.
    HandWritten floor(crowd);
    auto ours = [&]
    {
        // One run is a world step, the drawing and the wait for it, the same span that the floor's
        // Frame covers.
        crowd.world->Step();
        system.RenderFrame(frame);
        glFinish();
    };
    auto hand = [&] { floor.Frame(); };
    PrintPaired("200 skinned characters 1280x720 4xMSAA: engine frame / hand-written GL ES",
                MedianOfPairs(21, ours, hand), "target <= 1.2");
    return 0;
}

// Times both importers on bytes already in memory, so reading the file counts for neither side.
void RunImport()
{
    const std::vector<uint8_t> glb = ReadBytes(MakeModel("--large", "tessary-bench-large.glb"));
    std::printf("\n== import of a %.1f MB .glb\n", double(glb.size()) / 1e6);
    Tessary::ModelImporter::Files folder{{"large.glb", glb}};
    size_t written = 0;
    auto ours = [&]
    {
        const auto result = Tessary::ModelImporter::Import("large.glb", folder, "large.quenta3d");
        // Set back in each run, so the size printed at the end is that of one import and not the
        // sum of all.
        written = 0;
        for (const auto& [path, bytes] : result.assets)
            written += bytes.size();
    };
    auto theirs = [&]
    {
        // A fresh loader and model in each run, so nothing parsed earlier is reused and freeing
        // the model is timed too.
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string err, warn;
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, glb.data(), unsigned(glb.size())))
            std::printf("tinygltf: %s\n", err.c_str());
    };
    PrintPaired("import 10 MB .glb: packer's import / tinygltf's own load", MedianOfPairs(11, ours, theirs),
                "reported");
    std::printf("the import wrote %.1f MB of assets\n", double(written) / 1e6);
}

} // namespace

// The program starts itself again: with the variable set it is a child and measures only the
// crowd, without it it is the parent, which starts the children and then times the import.
int main(int argc, char** argv)
{
    if (const char* threads = std::getenv("TESSARY_BENCH_CHILD"))
        return RunCrowd(threads);
    // llvmpipe reads its thread count once per process: the crowd runs in a child per count.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The library may report 0 when the core count is unknown, so at least 1 is used. With a
    // single core both passes use the same count.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (const std::string& threads : {std::string("1"), std::to_string(cores)})
    {
        // The shell sets both variables for that one command only, so the parent never becomes a
        // child. On 8 cores the second command begins with LP_NUM_THREADS=8 TESSARY_BENCH_CHILD=8.
        const std::string command =
            "LP_NUM_THREADS=" + threads + " TESSARY_BENCH_CHILD=" + threads + " " + self;
        if (std::system(command.c_str()) != 0)
            return 1;
    }
    // Reached only when both children succeeded; each has ended by now, so none competes with the
    // import for the processor.
    RunImport();
    (void)argc;
    (void)argv;
    return 0;
}
