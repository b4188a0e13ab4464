// The battle display's templates as the project ships them (content/bundles/battle), built into a
// bundle the way the packer builds one and used the way a game uses them.
#include "SceneTestSupport.h"

#include "engine/anim/ClipAnimation.h"
#include "engine/content/AssetBundle.h"
#include "engine/content/AssetBundleBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serial/Instantiate.h"
#include "engine/serial/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scene/GDamageTextPanel.h"
#include "scene/GHpBar.h"
#include "scene/GMPointer.h"

#include <filesystem>
#include <fstream>

namespace game::test
{

namespace
{

namespace fs = std::filesystem;

// Packs the folder's files in memory under their bare file names, so the names given to LoadAsset
// don't depend on where the sources lie. The iterator doesn't descend into subfolders. The caller
// gets a raw pointer and ends its use with Unload.
engine::AssetBundle* BattleBundle()
{
    engine::AssetBundleBuilder builder("battle.quenta3d");
    const fs::path folder = fs::path(TESSARY_SOURCE_DIR) / "content/bundles/battle";
    for (const auto& entry : fs::directory_iterator(folder))
    {
        // Binary mode keeps the bytes as they are on disk; text mode may translate line ends on
        // some platforms.
        std::ifstream in(entry.path(), std::ios::binary);
        builder.AddFile(
            entry.path().filename().string(),
            std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return engine::AssetBundle::LoadFromMemory(builder.Build(), "battle.quenta3d");
}

// Returns null both when the asset is missing and when it isn't a Template, since the cast yields
// null in either case. Callers must check the result before using it.
engine::SceneObject* Make(engine::AssetBundle& bundle, const char* name, engine::Transform* parent = nullptr)
{
    auto* t =
        dynamic_cast<engine::Template*>(bundle.LoadAsset(name, engine::reflect::ClassOf<engine::Template>()));
    return t ? engine::Instantiate(*t, parent) : nullptr;
}

} // namespace

TEST(BattleDisplayContent, TheShippedTemplatesWorkAsTheGameUsesThem)
{
    SceneFixture f;
    engine::AssetBundle* bundle = BattleBundle();
    ASSERT_NE(bundle, nullptr);

    engine::SceneObject* canvas = f.world.Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    engine::SceneObject* panelObject = Make(*bundle, "DamagePanel", canvas->GetTransform());
    // The lambda runs only when the assertion fails, and adds the log's messages to the failure
    // text so that a template that didn't load explains itself.
    ASSERT_NE(panelObject, nullptr) << [&]
    {
        std::string t;
        for (auto& e : f.Log().Entries())
            t += e.message + "\n";
        return t;
    }();
    auto* panel = panelObject->GetComponent<GDamageTextPanel>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->items.size(), 2u);
    EXPECT_EQ(panel->maxCount, (std::vector<int>{30, 10}));
    ASSERT_EQ(panel->comboSprites.size(), 2u);
    EXPECT_FALSE(f.Log().Contains(engine::LogLevel::Error, "can't find text item."));

    // Kind 1 is the second entry of items and maxCount. A number as large as 123456 is shown as
    // the text "m", not as digits.
    panel->Play(1, 0, 1, 5, 123456, 1.5f);
    ASSERT_EQ(panel->Pool(1)->size(), 1u);
    const auto& item = (*panel->Pool(1))[0];
    EXPECT_EQ(item.text->GetText(), "m");
    EXPECT_NE(item.anim.Get(), nullptr);
    EXPECT_TRUE(item.anim->isPlaying()) << "the pop-up clip restarted";
    EXPECT_TRUE(item.gameObject->activeInHierarchy());
    // Picture 1 can be chosen because the template brings two combo sprites; the checks on the
    // widgets follow a step.
    panel->Combo(12, 1);
    f.world.Step();
    EXPECT_TRUE(panel->comboNode->activeSelf());
    EXPECT_EQ(panel->comboText->GetText(), "12");
    EXPECT_EQ(panel->CurrentImageIndex(), 1);
    auto* rankRect = engine::RectTransform::Of(panel->comboImage->GetTransform());
    ASSERT_NE(rankRect, nullptr);
    EXPECT_EQ(rankRect->GetSizeDelta(), engine::Vector2(128, 40)) << "sized to the picture";

    engine::SceneObject* barObject = Make(*bundle, "HpBar");
    ASSERT_NE(barObject, nullptr) << [&]
    {
        std::string t;
        for (auto& e : f.Log().Entries())
            t += e.message + "\n";
        return t;
    }();
    auto* hp = barObject->GetComponent<GHpBar>();
    ASSERT_NE(hp->bar.Get(), nullptr);
    EXPECT_NE(hp->bar->GetSceneObject()->GetComponent<engine::MeshFilter>()->sharedMesh(), nullptr);
    // 30 of 120 gives a fill of 0.25.
    hp->SetHp(30, 120);
    EXPECT_TRUE(hp->bar->GetSceneObject()->activeSelf());
    EXPECT_FLOAT_EQ(hp->bar->material()->GetFloat("_FillAmount"), 0.25f);

    engine::SceneObject* pointers = f.world.Create("Pointers", canvas->GetTransform());
    // Kept inactive until the arrow template is assigned, because a GMPointer that starts without
    // one disables itself.
    pointers->SetActive(false);
    auto* mp = pointers->AddComponent<GMPointer>();
    mp->pointer = engine::Handle<engine::SceneObject>(Make(*bundle, "PointerArrow"));
    pointers->SetActive(true);
    // The point lies behind a viewer at the origin looking along +z, so it needs an arrow.
    GMPointer::PointTo(engine::Vector3(3, 0, -2));
    f.world.Step();
    EXPECT_EQ(mp->ArrowCount(), 1u);
    // Unloaded last, after the final check on objects made from its templates.
    bundle->Unload(true);
}

} // namespace game::test
