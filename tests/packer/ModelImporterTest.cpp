/*
 * Imports small glTF models and checks the assets that come out, both as parsed files and as
 * objects loaded and sampled by the engine. ModelFixture supplies a good model; a test may edit
 * its JSON or buffer before the folder map goes to the importer. Loaded packs the results into a
 * bundle and instantiates the template, and its destructor unloads the bundle again. Damage is
 * expected to surface as engine::Error, or through the packer as a false return with a message and
 * no output folder.
 */
#include "packer/ModelImporter.h"
#include "packer/ModelFixture.h"
#include "packer/Packer.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationStateMachine.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/core/Error.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFile.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace Tessary
{
namespace
{
using namespace Tessary::testing;
using engine::Vector3;
using json = nlohmann::json;

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

void ExpectNear(const Vector3& a, const Vector3& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// The imported files loaded as a bundle, as the player would.
struct Loaded
{
    engine::testing::TestWorld world;
    engine::AssetBundle* bundle = nullptr;
    engine::SceneObject* root = nullptr;

    // root stays null when the bundle gives no template for fixture, so the tests assert it before
    // use. The log is checked last, after loading and instantiating, and an entry at a level other
    // than Info fails the test.
    explicit Loaded(const ModelImporter::Result& result)
    {
        engine::AssetBundleBuilder builder("models.quenta3d");
        for (const auto& [path, bytes] : result.assets)
            builder.AddFile(path, bytes);
        bundle = engine::AssetBundle::LoadFromMemory(builder.Build(), "models.quenta3d");
        auto* tpl = dynamic_cast<engine::Template*>(
            bundle->LoadAsset("fixture", engine::reflect::ClassOf<engine::Template>()));
        if (tpl)
            root = engine::Instantiate(*tpl);
        for (const auto& e : world.log().Entries())
            if (e.level != engine::LogLevel::Info)
                ADD_FAILURE() << e.message;
    }
    // This body runs before the member world is destroyed, so the bundle is unloaded while the
    // world still exists.
    ~Loaded()
    {
        if (bundle)
            bundle->Unload(true);
    }
};

TEST(ModelImporter, MeshHierarchyAndBindPoseComeThroughMirroredIntoTheEnginesLeftHandedSpace)
{
    ModelFixture fixture;
    const auto result = ModelImporter::Import("fixture.gltf", fixture.Folder(), "models.quenta3d");
    EXPECT_EQ(result.consumed, (std::set<std::string>{"fixture.gltf", "fixture.bin"}));

    auto mesh = engine::MeshFile::Read(result.assets.at("fixture@Body.mesh"), "mesh");
    ASSERT_EQ(mesh->vertices.size(), 3u);
    ExpectNear(mesh->vertices[1], {-1, 0, 0}, "x is mirrored");
    ExpectNear(mesh->normals[0], {0, 0, 1}, "normal");
    // The fixture gives (0, 0) for this vertex, so v has become 1 - v.
    EXPECT_EQ(mesh->uv[0], engine::Vector2(0, 1)) << "v runs up the picture";
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 1, 2})) << "mirroring already turns the winding";
    EXPECT_EQ(mesh->boneWeights[1].boneIndex[0], 1);
    EXPECT_FLOAT_EQ(mesh->boneWeights[2].weight[1], 0.5f);
    ASSERT_EQ(mesh->bindposes.size(), 2u);
    // Index 3 picks the translation column. The fixture's is (-1, -1, 0), and negating x gives (1,
    // -1, 0).
    ExpectNear(Vector3(mesh->bindposes[1][3]), {1, -1, 0}, "Spine's inverse bind matrix, mirrored");

    const json material = json::parse(Text(result.assets.at("fixture@Skin.mat.json")));
    EXPECT_EQ(material["shader"], "Standard");
    EXPECT_EQ(material["properties"]["_Color"]["color"], json({1, 0.5, 0.25, 1}));
    EXPECT_EQ(material["properties"]["_Cull"]["int"], 0) << "double-sided draws both faces";

    Loaded loaded(result);
    ASSERT_TRUE(loaded.root);
    EXPECT_EQ(loaded.root->GetName(), "fixture");
    engine::Transform* spine = loaded.root->GetTransform()->Find("Hips/Spine");
    ASSERT_TRUE(spine);
    // Hips at (0, 1, 0) plus Spine's offset (1, 0, 0) makes (1, 1, 0), then x is negated.
    ExpectNear(spine->GetPosition(), {-1, 1, 0}, "Spine in the world");
    auto* skinned = loaded.root->GetTransform()
                        ->Find("Body")
                        ->GetSceneObject()
                        ->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_TRUE(skinned);
    // bones follows the order of the skin's joints, Hips then Spine, which is the order the bone
    // weights and bind poses index.
    ASSERT_EQ(skinned->bones.size(), 2u);
    EXPECT_EQ(skinned->bones[1].Get(), spine);
    ASSERT_TRUE(skinned->sharedMaterial());
    EXPECT_EQ(skinned->sharedMaterial()->color().g, 0.5f);
    // In the bind pose the skinned triangle is where the mesh has it.
    engine::Mesh baked;
    skinned->BakeMesh(baked);
    // In this pose each joint's transform and its inverse bind matrix cancel out, so skinning must
    // leave the vertices where they are.
    for (size_t i = 0; i < 3; ++i)
        ExpectNear(baked.vertices[i], mesh->vertices[i], "bind pose");
    // Moving a joint moves what it carries.
    spine->SetLocalPosition(spine->GetLocalPosition() + Vector3(0, 0, 2));
    skinned->BakeMesh(baked);
    // Vertex 1 has its full weight on Spine, so it moves the whole 2 along z; vertex 2 has half
    // its weight there and moves 1.
    ExpectNear(baked.vertices[1], {-1, 0, 2}, "follows Spine");
    ExpectNear(baked.vertices[2], {0, 1, 1}, "half on each joint");
}

TEST(ModelImporter, AClipSamplesStepLinearQuaternionAndCubicSplineKeys)
{
    ModelFixture fixture;
    const auto result = ModelImporter::Import("fixture.gltf", fixture.Folder(), "models.quenta3d");
    Loaded loaded(result);
    ASSERT_TRUE(loaded.root);
    auto* machine = loaded.root->GetComponent<engine::AnimationStateMachine>();
    ASSERT_TRUE(machine && machine->controller()) << "the model's clips come with a controller on the root";
    EXPECT_TRUE(machine->HasState(0, engine::AnimationStateMachine::NameId("wave")));
    auto* clip = dynamic_cast<engine::AnimationClip*>(
        loaded.bundle->LoadAsset("fixture@wave", engine::reflect::ClassOf<engine::AnimationClip>()));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "wave");
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    engine::Transform* hips = loaded.root->GetTransform()->Find("Hips");
    engine::Transform* spine = hips->Find("Spine");
    // A quaternion holds half the angle: a quarter turn has reached 45 degrees half-way, so its
    // parts are the sine and cosine of 22.5 degrees, which is pi / 8.
    const float s = std::sin(float(M_PI) / 8), c = std::cos(float(M_PI) / 8);
    struct Row
    {
        float time;
        float hipsY;          // step: holds the earlier key
        float scale;          // cubic spline with an out-tangent of 1 at the first key
        float spineZ, spineW; // linear quaternion, the shorter way, mirrored
    };
    // Scale is a Hermite curve with values 1 and 2, out-tangent 1 and in-tangent 0 over one
    // second: at 0.25 it is 0.84375 * 1 + 0.140625 * 1 + 0.15625 * 2 = 1.296875. The rotation has
    // then turned 22.5 degrees, so its half angle is pi / 16, and z is negative because x is
    // mirrored. A normalised straight blend would give about 0.187 for the size of z and not
    // 0.195, so the row tells a spherical blend from it.
    const Row rows[] = {
        {0.0f, 1, 1, 0, 1},
        {0.25f, 1, 1.296875f, -std::sin(float(M_PI) / 16), std::cos(float(M_PI) / 16)},
        {0.5f, 1, 1.625f, -s, c},
        {1.0f, 2, 2, -0.70710678f, 0.70710678f},
        {3.0f, 2, 2, -0.70710678f, 0.70710678f}, // past the end holds the last key
    };
    for (const Row& row : rows)
    {
        clip->Sample(*loaded.root->GetTransform(), row.time);
        EXPECT_NEAR(hips->GetLocalPosition().y, row.hipsY, 1e-5f) << "t=" << row.time;
        EXPECT_NEAR(hips->GetLocalScale().x, row.scale, 1e-5f) << "t=" << row.time;
        const engine::Quaternion q = spine->GetLocalRotation();
        // q and -q are the same rotation, so the sign is chosen to make w positive before
        // comparing.
        const float sign = q.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(sign * q.z, row.spineZ, 1e-4f) << "t=" << row.time;
        EXPECT_NEAR(sign * q.w, row.spineW, 1e-4f) << "t=" << row.time;
    }
}

// The side file puts the state machine on Hips instead of the root, adds a component to two nodes
// and supplies the controller's states and transitions.
TEST(ModelImporter, ASideFileAddsClipEventsComponentsAndTheController)
{
    ModelFixture fixture;
    auto folder = fixture.Folder();
    const std::string side = R"({
      "animator": "Hips",
      "clips": { "wave": { "loop": true, "events": [ { "time": 0.5, "function": "OnFrameEvent", "int": 3 } ] } },
      "controller": {
        "parameters": [ { "name": "State", "type": "int", "default": 0 } ],
        "states": [ { "name": "Rest", "clip": "wave", "speed": 0 }, { "name": "Wave", "clip": "wave" } ],
        "transitions": [ { "from": "*", "to": "Wave", "conditions": [ { "parameter": "State", "mode": "equals", "threshold": 1 } ] } ]
      },
      "nodes": { "": [ { "type": "GFrameEvent" } ], "Hips/Spine": [ { "type": "BoxCollider" } ] }
    })";
    // The side file is matched by name: fixture.gltf goes with fixture.model.json.
    folder["fixture.model.json"] = std::vector<uint8_t>(side.begin(), side.end());
    // The clip now plays from Hips, so its paths start below it.
    fixture.gltf["animations"][0]["channels"].erase(1);
    // Erasing index 1 twice removes the translation and the scale of Hips, since the second of
    // them moves down after the first erase; only Spine's rotation is left.
    fixture.gltf["animations"][0]["channels"].erase(1);
    {
        // folder was filled before the channels went, so the changed JSON has to replace the old
        // text.
        const std::string text = fixture.gltf.dump();
        folder["fixture.gltf"] = std::vector<uint8_t>(text.begin(), text.end());
    }
    const auto result = ModelImporter::Import("fixture.gltf", folder, "models.quenta3d");
    EXPECT_TRUE(result.consumed.count("fixture.model.json"));

    const json clip = json::parse(Text(result.assets.at("fixture@wave.anim.json")));
    EXPECT_EQ(clip["loop"], true);
    // The path is relative to the animated node: Hips/Spine from the root becomes Spine from Hips.
    EXPECT_EQ(clip["tracks"][0]["path"], "Spine");
    EXPECT_EQ(clip["events"], json::parse(R"([{"time": 0.5, "function": "OnFrameEvent", "int": 3}])"));

    const json tpl = json::parse(Text(result.assets.at("fixture.prefab.json")));
    const json& root = tpl["objects"][0];
    EXPECT_EQ(root["components"][0]["type"], "GFrameEvent");
    // The scene lists Body and then Hips, so Hips is child 1.
    const json& hips = root["children"][1];
    EXPECT_EQ(hips["components"][0]["type"], "AnimationStateMachine");
    EXPECT_EQ(hips["children"][0]["components"][0]["type"], "BoxCollider");

    const json controller = json::parse(Text(result.assets.at("fixture.controller.json")));
    EXPECT_EQ(controller["states"][1]["clip"], "fixture@wave") << "states name the clip assets";
    EXPECT_EQ(controller["transitions"][0]["to"], "Wave");
}

// Each damaged model fails with one error naming the file and what is wrong in it.
TEST(ModelImporter, DamagedFilesFailWithOneErrorNamingTheFileAndTheElement)
{
    // damage alters a new fixture before the import, and expected is a piece of the one error
    // message that must result.
    struct Case
    {
        const char* what;
        std::function<void(ModelFixture&)> damage;
        const char* expected;
    };
    // Each row breaks one thing. 65 joints is one over the limit; joints + 4 is the first joint of
    // vertex 1, as a vertex has four one-byte entries; accessor 5 holds the indices, and 2 of them
    // cannot fill a triangle; a child link from Spine back to Hips closes a loop. The row that
    // replaces the whole document leaves valid JSON that is only a string.
    const Case cases[] = {
        {"accessor past its buffer view", [](ModelFixture& f) { f.gltf["accessors"][0]["count"] = 1000; },
         "accessor 0"},
        {"view past its buffer", [](ModelFixture& f) { f.gltf["bufferViews"][0]["byteLength"] = 100000; },
         "buffer"},
        {"index out of range",
         [](ModelFixture& f)
         {
             // An index takes 2 bytes, so the write at offset 2 replaces index 1; 7 lies past the
             // vertices 0 to 2.
             const uint16_t seven = 7;
             std::memcpy(f.bin.data() + f.offsets["indices"] + 2, &seven, 2);
         },
         "index 1 is 7, past the 3 vertices"},
        {"joint out of range", [](ModelFixture& f) { f.bin[f.offsets["joints"] + 4] = 9; },
         "names joint 9 of skin 0"},
        {"too many joints", [](ModelFixture& f) { f.gltf["skins"][0]["joints"] = std::vector<int>(65, 1); },
         "65 joints, over the skinning shader's limit of 64"},
        {"cycle", [](ModelFixture& f) { f.gltf["nodes"][2]["children"] = {1}; }, "cycle"},
        {"own child", [](ModelFixture& f) { f.gltf["nodes"][1]["children"] = {1}; },
         "node 1 is its own child"},
        {"NaN in a matrix",
         [](ModelFixture& f) { f.SetFloat("ibm", 5, std::numeric_limits<float>::quiet_NaN()); },
         "not a finite number"},
        {"NaN in a key",
         [](ModelFixture& f) { f.SetFloat("rotation", 2, std::numeric_limits<float>::infinity()); },
         "not a finite number"},
        {"child past the nodes", [](ModelFixture& f) { f.gltf["nodes"][1]["children"] = {9}; }, "child 9"},
        {"missing buffer", [](ModelFixture& f) { f.gltf["buffers"][0]["uri"] = "gone.bin"; }, "fixture.gltf"},
        {"buffer outside the folder", [](ModelFixture& f) { f.gltf["buffers"][0]["uri"] = "../fixture.bin"; },
         "fixture.gltf"},
        {"broken triangles", [](ModelFixture& f) { f.gltf["accessors"][5]["count"] = 2; },
         "do not make whole triangles"},
        {"times that go back", [](ModelFixture& f) { f.SetFloat("times", 1, -1.0f); },
         "key times do not increase"},
        {"a line primitive", [](ModelFixture& f) { f.gltf["meshes"][0]["primitives"][0]["mode"] = 1; },
         "points or lines"},
        {"no such material", [](ModelFixture& f) { f.gltf["meshes"][0]["primitives"][0]["material"] = 4; },
         "material"},
        {"not glTF", [](ModelFixture& f) { f.gltf = "not a model"; }, "fixture.gltf"},
    };
    for (const Case& c : cases)
    {
        // A new fixture for each row, so that damage does not add up.
        ModelFixture fixture;
        c.damage(fixture);
        try
        {
            ModelImporter::Import("fixture.gltf", fixture.Folder(), "models.quenta3d");
            ADD_FAILURE() << c.what << ": imported";
        }
        catch (const engine::Error& e)
        {
            const std::string text = e.what();
            EXPECT_NE(text.find("fixture.gltf"), std::string::npos) << c.what << ": " << text;
            EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << c.what << ": one line: " << text;
        }
    }
    // Garbage in a binary file, and a side file naming a clip the model lacks.
    try
    {
        // Five bytes are fewer than the 12-byte header of a binary glTF file.
        ModelImporter::Import("x.glb", {{"x.glb", {1, 2, 3, 4, 5}}}, "m");
        ADD_FAILURE() << "garbage imported";
    }
    catch (const engine::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("x.glb"), std::string::npos) << e.what();
    }
    ModelFixture fixture;
    auto folder = fixture.Folder();
    const std::string side = R"({"clips": {"jump": {"loop": true}}})";
    folder["fixture.model.json"] = std::vector<uint8_t>(side.begin(), side.end());
    // The fixture's only clip is wave, so the side file's jump refers to nothing.
    EXPECT_THROW(ModelImporter::Import("fixture.gltf", folder, "m"), engine::Error);
}

TEST(ModelImporter, ThePackerImportsModelsInBundleFoldersAndWritesNothingWhenOneIsDamaged)
{
    engine::testing::TempFolder temp;
    const std::string src = temp / "src";
    std::filesystem::create_directories(src + "/lua");
    std::filesystem::create_directories(src + "/bundles/Heroes/models");
    std::ofstream(src + "/lua/Main.lua") << "function main() end\n";
    ModelFixture fixture;
    // The temporary streams close at the end of the statement, so the files are complete on disk
    // before Pack reads them.
    for (const auto& [name, bytes] : fixture.Folder())
        std::ofstream(src + "/bundles/Heroes/models/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PackOptions options;
    options.source = src;
    options.output = temp / "out";
    std::string error;
    ASSERT_TRUE(Pack(options, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(temp / "out/server/heroes.quenta3d"));

    // Makes Hips a child of its own child Spine. Only the .gltf is rewritten; the buffer on disk
    // stays as it was.
    fixture.gltf["nodes"][2]["children"] = {1};
    const std::string text = fixture.gltf.dump();
    std::ofstream(src + "/bundles/Heroes/models/fixture.gltf", std::ios::trunc) << text;
    // A separate folder, because out already holds the first pack's result and could not show that
    // the failed one wrote nothing.
    options.output = temp / "out2";
    EXPECT_FALSE(Pack(options, error));
    EXPECT_NE(error.find("models/fixture.gltf"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(temp / "out2")) << "nothing half-written";
}

} // namespace
} // namespace Tessary
