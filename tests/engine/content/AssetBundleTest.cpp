/*
 * Tests the path of an asset from bundle builder to loaded object. The builder packs files into a
 * ZIP archive with an index, the bundle is loaded from memory or a URL, and assets are then
 * fetched by name and, where needed, by class. Loaded bundles are registered in shared state, so
 * BundleFixture empties that registry after each of its tests. The remaining tests cover
 * references between assets, the reporting of damaged input, dependency manifests, and the
 * built-in bundle found through the configured platform.
 */
#include "engine/content/AssetBundle.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationController.h"
#include "engine/content/AssetBundleLoadAssetOperationSimulation.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentTestSupport.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/TextAsset.h"
#include "engine/core/Error.h"
#include "engine/platform/Platform.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace engine
{
// A component whose fields name assets, for templates in bundles.
class ContentAssetHolder : public Component
{
public:
    Material* material = nullptr;
    Texture* texture = nullptr;
};
// Templates name the component type and its fields by these strings in their JSON, so a renamed
// string here would stop the Knight and Self templates below from resolving.
TESSARY_REFLECT(ContentAssetHolder)
{
    using namespace engine::reflect;
    Register<ContentAssetHolder>("ContentAssetHolder")
        .Base<Component>()
        .Field("material", &ContentAssetHolder::material)
        .Field("texture", &ContentAssetHolder::texture);
}

namespace
{
using namespace engine::testing;

// Width and height differ on purpose: swapping them would show up in the size checks on the
// texture and the sprite.
std::vector<uint8_t> Png2x1()
{
    Texture t(2, 1);
    t.SetPixel32(0, 0, {255, 0, 0, 255});
    return t.EncodeToPNG();
}

// One file for each kind of asset the load test asks for; the ending of the file name decides the
// kind. The gold material refers to its texture only by the name "coin", so loading it also
// exercises a lookup inside the bundle.
std::vector<uint8_t> SampleBundle()
{
    AssetBundleBuilder b("ui.quenta3d");
    b.AddFile("Main.lua.bytes", Bytes("print('hi')"));
    b.AddFile("panels/Hero.prefab.json", Bytes(TemplateJson("Hero")));
    b.AddFile("icons/coin.png", Png2x1());
    b.AddFile("gold.mat.json", Bytes(R"({"properties":{"_MainTex":{"texture":"coin"}}})"));
    b.AddFile("arena.scene.json", Bytes(R"({"objects":[{"name":"Floor"},{"name":"Wall"}]})"));
    return b.Build();
}

// TearDown runs while w still exists. It unloads what a test left registered, together with its
// assets, and then destroys the assets that an earlier Unload(false) had left alive without a
// bundle, so nothing leaks into the next test.
struct BundleFixture : ::testing::Test
{
    TestWorld w;
    void TearDown() override
    {
        for (AssetBundle* b : AssetBundle::AllLoaded())
            b->Unload(true);
        AssetBundle::DestroyDetachedAssets();
    }
};

TEST_F(BundleFixture, AssetsLoadByNameAndTypeWithoutCaseOrExtension)
{
    AssetBundle* bundle = AssetBundle::LoadFromMemory(SampleBundle(), "ui.quenta3d");
    EXPECT_EQ(bundle->bundleName(), "ui.quenta3d");
    auto names = bundle->GetAllAssetNames();
    EXPECT_EQ(names.size(), 5u); // coin is one name for its texture and its sprite

    auto* script = dynamic_cast<TextAsset*>(bundle->LoadAsset("MAIN.lua.bytes"));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->text(), "print('hi')");
    // The same pointer comes back for a shorter, differently cased name: an asset is created once
    // and then shared.
    EXPECT_EQ(bundle->LoadAsset("main.lua"), script);

    auto* hero = dynamic_cast<Template*>(bundle->LoadAsset("hero", reflect::ClassOf<Template>()));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->ObjectCount(), 1u);
    // The name exists but belongs to a template, so asking for a texture gives null and not an
    // object of the wrong class.
    EXPECT_EQ(bundle->LoadAsset("Hero", reflect::ClassOf<Texture>()), nullptr);

    auto* texture = dynamic_cast<Texture*>(bundle->LoadAsset("coin", reflect::ClassOf<Texture>()));
    auto* sprite = dynamic_cast<Sprite*>(bundle->LoadAsset("coin", reflect::ClassOf<Sprite>()));
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(texture->width(), 2);
    // Both assets come from the one PNG, and the sprite points at the very texture object the
    // bundle hands out, not at a second copy.
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->size(), Vector2(2, 1));

    auto* material = dynamic_cast<Material*>(bundle->LoadAsset("gold", reflect::ClassOf<Material>()));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->mainTexture(), texture);

    auto* scene = dynamic_cast<SceneAsset*>(bundle->LoadAsset("arena"));
    ASSERT_NE(scene, nullptr);
    auto roots = scene->LoadInto(w.world());
    EXPECT_EQ(roots.size(), 2u);
    EXPECT_NE(SceneObject::Find("Wall"), nullptr);

    // The request is already complete when it is returned, so its asset can be read without
    // stepping the world.
    auto request = bundle->LoadAssetAsync("hero", reflect::ClassOf<Template>());
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->asset(), hero);
}

TEST_F(BundleFixture, ControllersFindTheirClipsInTheBundle)
{
    AssetBundleBuilder b("anim.quenta3d");
    // Neither this JSON nor the controller's has a "name". The names checked below, "run" and
    // "Hero", come from the file names, the latter with its capital kept.
    b.AddFile("run.anim.json", Bytes(R"({"length": 0.5, "loop": true})"));
    b.AddFile(
        "Hero.controller.json",
        Bytes(R"({"parameters":[{"name":"Speed","type":"float"}],"states":[{"name":"Run","clip":"run"}]})"));
    b.AddFile("Broken.controller.json", Bytes(R"({"states":[{"name":"Run","clip":"nowhere"}]})"));
    AssetBundle* bundle = AssetBundle::LoadFromMemory(b.Build(), "anim");
    auto* clip = dynamic_cast<AnimationClip*>(bundle->LoadAsset("run", reflect::ClassOf<AnimationClip>()));
    auto* controller = dynamic_cast<AnimationController*>(bundle->LoadAsset("hero"));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(clip->GetName(), "run");
    EXPECT_EQ(controller->GetName(), "Hero");
    // A controller whose clip cannot be found does not stop the bundle from loading. Asking for it
    // gives null, and the log names the asset.
    EXPECT_EQ(bundle->LoadAsset("broken"), nullptr);
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Broken"));
}

TEST_F(BundleFixture, UnloadWithOrWithoutItsObjects)
{
    AssetBundle* bundle = AssetBundle::LoadFromMemory(SampleBundle(), "ui");
    // A handle can still be asked whether its object is alive after that object has been
    // destroyed, which a raw pointer could not answer.
    Handle<Object> kept = bundle->LoadAsset("coin", reflect::ClassOf<Texture>());
    // With false, only the bundle goes: it can no longer be found, but the texture lives on until
    // DestroyDetachedAssets.
    bundle->Unload(false);
    EXPECT_EQ(AssetBundle::Find("ui"), nullptr);
    EXPECT_TRUE(kept.IsAlive());
    AssetBundle::DestroyDetachedAssets();
    EXPECT_FALSE(kept.IsAlive());

    bundle = AssetBundle::LoadFromMemory(SampleBundle(), "ui");
    EXPECT_EQ(AssetBundle::Find("UI"), bundle); // the extension may be left out
    Handle<Object> gone = bundle->LoadAsset("hero");
    // With true, the bundle takes its assets with it, so no separate clean-up is needed for the
    // template.
    bundle->Unload(true);
    EXPECT_FALSE(gone.IsAlive());
}

TEST_F(BundleFixture, TemplatesResolveAssetsOfTheirOwnAndOfLoadedBundles)
{
    // This bundle has to be loaded before the knight is, since the knight's material is looked up
    // in it by bundle and asset name.
    AssetBundle* icons = AssetBundle::LoadFromMemory(SampleBundle(), "ui");
    AssetBundleBuilder b("heroes.quenta3d");
    b.AddFile(
        "Knight.prefab.json",
        Bytes(
            R"({"objects":[{"name":"Knight","components":[{"type":"ContentAssetHolder","fields":{"material":{"bundle":"ui","asset":"gold"}}}]}]})"));
    b.AddFile(
        "Self.prefab.json",
        Bytes(
            R"({"objects":[{"name":"S","components":[{"type":"ContentAssetHolder","fields":{"texture":{"bundle":"heroes","asset":"Self"}}}]}]})"));
    AssetBundle* heroes = AssetBundle::LoadFromMemory(b.Build(), "heroes");
    auto* knight = dynamic_cast<Template*>(heroes->LoadAsset("knight"));
    ASSERT_NE(knight, nullptr) << "the material of another loaded bundle is found";
    SceneObject* copy = Instantiate(*knight);
    ASSERT_NE(copy, nullptr);
    // The instantiated component refers to the material object owned by the other bundle;
    // instantiating the template does not duplicate it.
    EXPECT_EQ(copy->GetComponent<ContentAssetHolder>()->material, icons->LoadAsset("gold"));
    // A template naming itself (as the wrong class) fails cleanly instead of recursing.
    EXPECT_EQ(heroes->LoadAsset("self"), nullptr);
    EXPECT_TRUE(w.log().Contains(LogLevel::Error, "Self"));
    icons->Unload(true);
}

TEST_F(BundleFixture, DamagedBundlesFailWithTheFileNamed)
{
    std::vector<uint8_t> good = SampleBundle();
    // The directory of a ZIP archive stands at its end, so cutting off the second half removes it
    // and the rest is no longer recognised as an archive.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));
    std::vector<uint8_t> badCrc = good;
    // Flip a byte inside the first entry's data, after its local header, name and extra field.
    size_t dataStart = 30 + size_t(good[26] | good[27] << 8) + size_t(good[28] | good[29] << 8);
    badCrc[dataStart + 2] ^= 0xFF;
    AssetBundleBuilder noIndex("x");
    noIndex.AddFile("a.txt", Bytes("a"));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* errorPart;
    };
    // Each case pairs the input with a piece of the message it must produce, so a failure for some
    // other reason does not pass. The "unknown type" entry points at index.json, a file that does
    // exist, which leaves the type as the only thing wrong.
    const Case cases[] = {
        {"not a ZIP", Bytes("this is plain text, not an archive"), "not a bundle"},
        {"empty", {}, "not a bundle"},
        {"truncated", truncated, "not a bundle"},
        {"bad checksum", badCrc, "damaged"},
        {"no index", noIndex.Build(false), "no index.json"},
        {"index not JSON", WriteZipArchive({{"index.json", Bytes("{oops")}}), "not an index"},
        {"index names a missing entry",
         WriteZipArchive(
             {{"index.json",
               Bytes(
                   R"({"format":1,"bundle":"x","assets":[{"name":"a","type":"TextAsset","file":"assets/a"}]})")}}),
         "missing entry"},
        {"unknown type",
         WriteZipArchive(
             {{"index.json",
               Bytes(
                   R"({"format":1,"bundle":"x","assets":[{"name":"a","type":"Rocket","file":"index.json"}]})")}}),
         "unknown type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            AssetBundle::LoadFromMemory(c.bytes, "broken.quenta3d");
            // Reached only if the load did not throw. It records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "loaded";
        }
        catch (const Error& e)
        {
            EXPECT_NE(std::string(e.what()).find("broken.quenta3d"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.errorPart), std::string::npos) << e.what();
        }
    }
    // A load that throws must not leave a half-made bundle in the registry.
    EXPECT_TRUE(AssetBundle::AllLoaded().empty());
}

TEST_F(BundleFixture, ReadFromAUrlLogsTheFileWhenItFails)
{
    TempFolder dir;
    WriteBytes(dir / "ui.quenta3d", SampleBundle());
    WriteBytes(dir / "bad.quenta3d", Bytes("garbage"));
    // The / binds tighter than the +, so the path is joined first and the scheme is put in front
    // of the result.
    auto ok = AssetBundle::LoadFromUrlAsync("file://" + dir / "ui.quenta3d");
    ASSERT_TRUE(ok->IsDone());
    ASSERT_NE(ok->assetBundle(), nullptr);
    EXPECT_TRUE(ok->assetBundle()->Contains("hero"));

    // One file is unreadable as a bundle and the other does not exist. Both end the same way:
    // unlike LoadFromMemory, which throws, the request finishes with a null bundle, an error text
    // and a log entry.
    for (const std::string name : {"bad.quenta3d", "absent.quenta3d"})
    {
        auto bad = AssetBundle::LoadFromUrlAsync("file://" + dir / name);
        ASSERT_TRUE(bad->IsDone());
        EXPECT_EQ(bad->assetBundle(), nullptr);
        EXPECT_FALSE(bad->error().empty());
        EXPECT_TRUE(w.log().Contains(LogLevel::Error, name));
    }
}

TEST(AssetBundleLoadAssetOperationSimulation, HandsOutItsObjectOnlyAsItsClass)
{
    TestWorld w;
    Texture texture(1, 1);
    AssetBundleLoadAssetOperationSimulation op(&texture);
    // The operation is finished from the start. Update and MoveNext return false, so whoever waits
    // on it goes on at once.
    EXPECT_FALSE(op.Update());
    EXPECT_TRUE(op.IsDone());
    EXPECT_FALSE(op.MoveNext());
    EXPECT_EQ(op.Current(), nullptr);
    EXPECT_EQ(op.GetAsset<Texture>(), &texture);
    EXPECT_EQ(op.GetAsset<Object>(), &texture);
    // The class is checked on the way out: the texture is returned as itself or as its base
    // Object, but as a Material it is null.
    EXPECT_EQ(op.GetAsset<Material>(), nullptr);
}

TEST(AssetBundleBuilder, SameInputSameBytesAndDuplicatesRefused)
{
    // Two separate builds must match byte for byte, so nothing that varies from run to run, such
    // as the current time, may end up in the archive.
    EXPECT_EQ(SampleBundle(), SampleBundle());
    AssetBundleBuilder b("x");
    b.AddFile("a/Hero.prefab.json", Bytes("{}"));
    // The folder, letter case and extension are not part of an asset's name, so both paths come
    // down to "hero" and a lookup could not tell them apart.
    EXPECT_THROW(b.AddFile("b/hero.prefab", Bytes("{}")), Error);
    // Paths that climb out of the bundle's root or start at the file system's root are refused.
    EXPECT_THROW(b.AddFile("../up.txt", Bytes("")), Error);
    EXPECT_THROW(b.AddFile("/abs.txt", Bytes("")), Error);
}

TEST(AssetBundleManifest, AllDependenciesComeDependenciesFirst)
{
    auto m = AssetBundleManifest::FromDirect({{"a", {"b", "c"}}, {"b", {"c"}}, {"c", {}}, {"d", {"a"}}});
    EXPECT_EQ(m->GetDirectDependencies("d"), std::vector<std::string>{"a"});
    // d needs a, a needs b and c, and b needs c. Putting each bundle after everything it needs
    // gives c, b, a, with c listed once although two bundles ask for it. The bundle itself is not
    // in its own list.
    EXPECT_EQ(m->GetAllDependencies("d"), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(m->GetAllDependencies("a"), (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(m->GetAllDependencies("nobody").empty());
    auto back = AssetBundleManifest::FromJson(m->ToJson(), "m");
    EXPECT_EQ(back->GetAllAssetBundles(), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(back->GetAllDependencies("d"), m->GetAllDependencies("d"));

    // Two bundles that need each other have no valid load order, and "zz" is not a bundle in the
    // manifest, so both are refused when the manifest is built.
    EXPECT_THROW(AssetBundleManifest::FromDirect({{"a", {"b"}}, {"b", {"a"}}}), Error);
    EXPECT_THROW(AssetBundleManifest::FromDirect({{"a", {"zz"}}}), Error);
    // In turn: not an object, no "bundles", no "dependencies", a dependency that is not a string,
    // and text that is not JSON.
    for (const char* bad :
         {"[]", "{}", R"({"bundles":{"a":{}}})", R"({"bundles":{"a":{"dependencies":[1]}}})", "nope"})
        EXPECT_THROW(AssetBundleManifest::FromJson(bad, "m"), Error) << bad;
}

TEST(BuiltinResources, ComeFromTheApplicationFolderOrThePackage)
{
    TestWorld w;
    TempFolder dir;
    AssetBundleBuilder b("builtin");
    b.AddFile("PanelLoading.prefab.json", Bytes(TemplateJson("PanelLoading")));
    std::vector<uint8_t> bytes = b.Build();
    // The same bytes go to both places under the same relative path, once as a plain file in the
    // application folder and once as an entry of the package. One set of checks can then serve
    // both platforms.
    WriteBytes(dir / "app/Resources/builtin.quenta3d", bytes);
    WriteBytes(dir / "game.apk", WriteZipArchive({{"Resources/builtin.quenta3d", bytes}}));

    std::string error;
    for (auto [platform, app] : {std::pair{"desktop", dir / "app"}, std::pair{"android", dir / "game.apk"}})
    {
        SCOPED_TRACE(platform);
        ASSERT_TRUE(Platform::Configure({app, dir / "data", platform}, error));
        // Configuring the platform does not by itself replace built-in resources that are already
        // loaded. Without this reset the second round could pass on what the first one had read.
        BuiltinResources::Reset();
        auto* panel = dynamic_cast<Template*>(BuiltinResources::Load("PanelLoading"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(BuiltinResources::Load("panelloading"), panel);
        EXPECT_EQ(BuiltinResources::Load("Nothing"), nullptr);
    }
    ASSERT_TRUE(Platform::Configure({dir / "none", dir / "data", "desktop"}, error));
    BuiltinResources::Reset();
    // With no bundle at the configured place, Load gives null and a warning is logged; nothing is
    // thrown.
    EXPECT_EQ(BuiltinResources::Load("PanelLoading"), nullptr);
    EXPECT_TRUE(w.log().Contains(LogLevel::Warning, "no built-in resources"));
    // Both hold static state that refers to the temporary folder, so they are cleared for the
    // tests that follow.
    BuiltinResources::Reset();
    Platform::Reset();
}

} // namespace
} // namespace engine
