/*
 * Checks several small parts in one place: the frame-rate read-out, the parsing of the machine's
 * facts, light maps that come with an object, and fixed constants. The component tests build their
 * objects in a SceneFixture and step its world, so the components' own callbacks do the work.
 * ShowFps::str and the scene's light maps are static and outlive a fixture, so the tests that use
 * them empty them at both ends.
 */
#include "SceneTestSupport.h"

#include "scene/GConfig.h"
#include "scene/MapObject.h"
#include "scene/PrefabLightmapData.h"
#include "scene/ShowFps.h"

#include "engine/core/Time.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "engine/ui/ImmediateGui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using game::ShowFps;
using game::test::SceneFixture;

TEST(ShowFps, MeasuresTheRateOverItsIntervalAndShowsTheDevice)
{
    engine::WorldSettings sixty;
    // A step is then 1/60 s, so 31 steps make about 0.517 s, just past the half-second interval.
    sixty.targetFrameRate = 60;
    // No GUI pass is asked for: the read-out switches it on itself.
    SceneFixture s(true, sixty);
    // A text left here by another test would be shown in place of the rate.
    ShowFps::str.clear();
    ShowFps* fps = s.Make<ShowFps>("Fps");
    EXPECT_EQ(fps->FpsText(), "FPS:0.00");
    // The first reading counts the starting frame too; from then on each interval of just over
    // half a second reads the clock's rate.
    s.world.Step(32);
    // The extra frame lifts the first reading a little, hence the wide tolerance: 32 frames over
    // 31/60 s would read about 61.9.
    EXPECT_NEAR(fps->Fps(), 60.0f, 2.0f);
    s.world.Step(31);
    // No extra frame this time, so the text can be compared to the last decimal.
    EXPECT_EQ(fps->FpsText(), "FPS:60.00");
    const auto& labels = engine::ImmediateGui::Labels();
    // Asserted, since the checks below index up to the third label.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].position, engine::Rect(0, 0, 400, 100));
    EXPECT_EQ(labels[1].position, engine::Rect(0, 50, 400, 100));
    EXPECT_EQ(labels[2].text, "cpu:" + engine::DeviceInfo::ProcessorType());
    EXPECT_EQ(labels[0].fontSize, 20);
    EXPECT_EQ(labels[0].color, engine::Color::Red());
    EXPECT_EQ(labels[1].text, "mem:" + std::to_string(engine::DeviceInfo::SystemMemorySize()) +
                                  " pro:" + std::to_string(engine::DeviceInfo::ProcessorCount()));

    // A text from the scripts replaces the rate.
    ASSERT_TRUE(s.Run("ShowFps.str = 'paused'"));
    // No step in between: the text is looked up when FpsText is called.
    EXPECT_EQ(fps->FpsText(), "FPS:paused");
    ShowFps::str.clear();
}

TEST(DeviceInfo, ReadsTheMachineFromProc)
{
    const char* cpuinfo = "processor\t: 0\nmodel name\t: Example CPU @ 2.0GHz\n\n"
                          "processor\t: 1\nmodel name\t: Example CPU @ 2.0GHz\n";
    EXPECT_EQ(engine::DeviceInfo::CountFromCpuinfo(cpuinfo), 2);
    EXPECT_EQ(engine::DeviceInfo::TypeFromCpuinfo(cpuinfo), "Example CPU @ 2.0GHz");
    // Without a "model name" line the type comes from "Hardware".
    EXPECT_EQ(engine::DeviceInfo::TypeFromCpuinfo("processor : 0\nBogoMIPS : 38\n\nHardware : Board X\n"),
              "Board X");
    // 16315480 kB / 1024 is 15933.09, reported as 15933.
    EXPECT_EQ(engine::DeviceInfo::MemoryFromMeminfo("MemTotal:       16315480 kB\nMemFree: 1 kB\n"), 15933);
    EXPECT_EQ(engine::DeviceInfo::MemoryFromMeminfo("garbage"), 0);
    // This machine's own facts, not constants.
    std::ifstream meminfo("/proc/meminfo");
    // Where there is no /proc, only the processor count is checked.
    if (meminfo)
    {
        std::stringstream text;
        text << meminfo.rdbuf();
        EXPECT_EQ(engine::DeviceInfo::SystemMemorySize(), engine::DeviceInfo::MemoryFromMeminfo(text.str()));
        EXPECT_GT(engine::DeviceInfo::SystemMemorySize(), 0);
    }
    EXPECT_GE(engine::DeviceInfo::ProcessorCount(), 1);
}

TEST(PrefabLightmapData, InstallsItsLightMapsAndClearsThemWhenItGoes)
{
    SceneFixture s;
    engine::SceneLightmaps::Reset();
    engine::Texture before, a, b;
    // One map is in place beforehand, so that "left alone" (one map) and "replaced" (two) can be
    // told apart.
    engine::SceneLightmaps::lightmaps = {engine::LightmapData{engine::Handle<engine::Texture>(&before), {}}};

    // Without renderer records nothing changes.
    auto* empty = s.Make<game::PrefabLightmapData>("Empty");
    empty->m_Lightmaps = {engine::Handle<engine::Texture>(&a)};
    empty->SetLightmapping();
    ASSERT_EQ(engine::SceneLightmaps::lightmaps.size(), 1u);
    EXPECT_EQ(engine::SceneLightmaps::ColorAt(0), &before);

    engine::SceneObject* o = s.world.Create("House");
    // Kept inactive while its fields are filled in, so the start-up that installs the maps finds
    // them complete.
    o->SetActive(false);
    auto* wall = s.world.Create("Wall", o->GetTransform())->AddComponent<engine::MeshRenderer>();
    auto* data = o->AddComponent<game::PrefabLightmapData>();
    data->autoSet = true;
    data->m_Lightmaps = {engine::Handle<engine::Texture>(&a), engine::Handle<engine::Texture>(&b)};
    data->m_RendererInfo = {
        {engine::Handle<engine::Renderer>(wall), 1, engine::Vector4(0.5f, 0.5f, 0.25f, 0)}};
    o->SetActive(true);
    s.world.Step();
    // The list is replaced, not appended to: with the old map kept there would be three, and the
    // record's index 1 would no longer mean b.
    ASSERT_EQ(engine::SceneLightmaps::lightmaps.size(), 2u);
    EXPECT_EQ(engine::SceneLightmaps::ColorAt(1), &b);
    EXPECT_EQ(engine::SceneLightmaps::lightmapsMode, engine::LightmapsMode::NonDirectional);
    EXPECT_EQ(wall->lightmapIndex, 1);
    EXPECT_EQ(wall->lightmapScaleOffset, engine::Vector4(0.5f, 0.5f, 0.25f, 0));

    s.world->Destroy(o);
    s.world.Step();
    // The map installed before the house is not brought back; the list ends empty.
    EXPECT_TRUE(engine::SceneLightmaps::lightmaps.empty());
    engine::SceneLightmaps::Reset();
}

TEST(SmallComponents, ConstantsLayersAndMarkerData)
{
    EXPECT_EQ(game::GConfig::Vector3One, engine::Vector3(1, 1, 1));
    EXPECT_EQ(game::GConfig::Vector3Up, engine::Vector3(0, 1, 0));
    EXPECT_TRUE(engine::Quat::Approximately(game::GConfig::QuaternionZero, engine::Quat::Euler(0, 0, 0)));
    EXPECT_EQ(engine::Layers::NameToLayer("Player"), 8);
    EXPECT_EQ(engine::Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(engine::Layers::LayerToName(0), "Default");

    // The kinds of map pieces carry the level tools' own names.
    const engine::reflect::EnumInfo* kinds = engine::reflect::EnumOf<game::MapObject::MapObjectTypes>();
    ASSERT_EQ(kinds->values.size(), 5u);
    const char* names[] = {"区域", "障碍", "NPC", "起点", "路径点"};
    for (size_t i = 0; i < 5; ++i)
    {
        // Name and number are checked as a pair, 区域 as 0 up to 路径点 as 4, so reordering the kinds
        // fails here.
        EXPECT_EQ(kinds->values[i].first, names[i]);
        EXPECT_EQ(kinds->values[i].second, static_cast<int64_t>(i));
    }
}

} // namespace
