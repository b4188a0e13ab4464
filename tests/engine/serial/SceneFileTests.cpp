/*
 * Loads scenes from JSON text and checks the objects made, the text written back and the errors
 * raised. Loading has two stages: reading parses and checks the text into a plan, and building
 * makes the objects from that plan in a world. Components wake after the build has set their
 * fields and references. The tests hold both stages to leaving the current scene alone on failure,
 * and a successful load to replacing what is not marked as surviving.
 */
#include "SerialTestClasses.h"
#include "support/TestWorld.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Error.h"
#include "engine/serial/SceneLoader.h"
#include "engine/serial/SceneWriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace engine;
using namespace serialtest;
using engine::testing::TestWorld;

namespace
{

// Every field kind the registry has, with references forward ("Goal" comes later), into a list,
// into a record, to a transform, to a component, and to an asset.
const char* EVERY_KIND = R"({
  "name": "Arena",
  "objects": [
    {
      "name": "Player", "tag": "Player", "layer": 8,
      "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
      "components": [
        {"type": "SerialProbe", "fields": {
          "flag": true, "count": -42, "small": -128, "u16": 65535, "speed": 2.5, "precise": 0.125,
          "label": "hero", "bytes": [0, 255, 7],
          "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4],
          "rotation": {"x": 0, "y": 0.70710678, "z": 0, "w": 0.70710678},
          "color": [1, 0.5, 0.25], "rect": {"x": 1, "y": 2, "width": 3, "height": 4},
          "mode": "Run", "numbers": [3, 1, 2],
          "stats": {"hp": 99, "owner": {"ref": "Goal"}},
          "statsList": [{"hp": 1}, {"armor": 9, "owner": {"ref": "Player/Gun"}}],
          "curve": {"keys": [[0, 0], {"time": 1, "value": 2, "inTangent": 0.5, "outTangent": -0.5}], "postWrapMode": 2},
          "target": {"ref": "Goal"}, "targetTransform": {"ref": "Player/Gun"},
          "linker": {"ref": "Goal"}, "targets": [{"ref": "Player"}, null, {"ref": "Goal"}],
          "asset": {"bundle": "props", "asset": "crate"}, "kind": "SerialLinker"
        }}
      ],
      "children": [ {"name": "Gun", "active": false} ]
    },
    {"name": "Goal", "components": [{"type": "SerialLinker", "enabled": false, "fields": {"speed": 4}}]}
  ]
})";

// The crate is registered under the bundle and name that EVERY_KIND refers to. Members are
// initialised in the order they are declared, so the resolver has to stand before the crate that
// is added to it.
struct Fixture
{
    TestWorld w;
    TableResolver assets;
    TestAsset* crate = assets.Add("props", "crate");
};

} // namespace

// Goes round twice: load the text, check each field, write it, load what was written and write
// that again. The two written texts have to agree.
TEST(SceneFile, EveryFieldKindIsReadAndWrittenBackUnchanged)
{
    Fixture f;
    auto roots = SceneLoader::LoadScene(f.w.world(), EVERY_KIND, "arena.json", &f.assets);
    ASSERT_EQ(roots.size(), 2u);
    // The name comes from the text's own "name" key, not from the file name "arena.json".
    EXPECT_EQ(f.w->ActiveSceneName(), "Arena");
    SceneObject* player = roots[0];
    SceneObject* goal = roots[1];
    SceneObject* gun = player->GetTransform()->Find("Gun")->GetSceneObject();
    auto* p = player->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);

    EXPECT_EQ(player->GetTag(), "Player");
    EXPECT_EQ(player->GetLayer(), 8);
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_NEAR(player->GetTransform()->Forward().x, 1.0f, 1e-5f); // yaw 90 turns forward to right
    EXPECT_EQ(player->GetTransform()->GetLocalScale(), Vector3(2, 2, 2));

    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -42);
    // -128 and 65535 are the ends of the signed 8-bit and unsigned 16-bit ranges, so a range check
    // that is off by one would refuse them.
    EXPECT_EQ(p->small, -128);
    EXPECT_EQ(p->u16, 65535);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_DOUBLE_EQ(p->precise, 0.125);
    EXPECT_EQ(p->label, "hero");
    EXPECT_EQ(p->bytes, (std::vector<uint8_t>{0, 255, 7}));
    EXPECT_EQ(p->v4, Vector4(1, 2, 3, 4));
    // The quaternion (0, 0.7071, 0, 0.7071) is a quarter turn about y: x becomes 2 * 0.7071 *
    // 0.7071 = 1, so forward turns to the right.
    EXPECT_NEAR((p->rotation * Vector3(0, 0, 1)).x, 1.0f, 1e-5f);
    // The text gives three colour numbers, and the missing alpha is read as 1.
    EXPECT_FLOAT_EQ(p->color.a, 1.0f);
    EXPECT_FLOAT_EQ(p->rect.height, 4.0f);
    EXPECT_EQ(p->mode, Mode::Run);
    EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(p->stats.hp, 99);
    EXPECT_FLOAT_EQ(p->stats.armor, 3.5f); // not in the file: keeps the component's own default
    EXPECT_EQ(p->stats.owner.Get(), goal);
    ASSERT_EQ(p->statsList.size(), 2u);
    // This reference sits in a record inside a list and names a child by its path from the root,
    // "Player/Gun".
    EXPECT_EQ(p->statsList[1].owner.Get(), gun);
    ASSERT_EQ(p->curve.keys.size(), 2u);
    // The keys come in two forms, a bare [time, value] pair and an object with tangents, and one
    // curve may mix them.
    EXPECT_EQ(p->curve.keys[1], (reflect::CurveKey{1, 2, 0.5f, -0.5f}));
    EXPECT_EQ(p->curve.post, 2);
    EXPECT_EQ(p->target.Get(), goal);
    EXPECT_EQ(p->targetTransform, gun->GetTransform());
    EXPECT_EQ(p->linker.Get(), goal->GetComponent<Linker>());
    // The null in the middle keeps its slot, so the list has three entries and not two.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].Get(), player);
    EXPECT_TRUE(p->targets[1].IsEmpty());
    EXPECT_EQ(p->asset.Get(), f.crate);
    EXPECT_EQ(p->kind, reflect::ClassOf<Linker>());
    EXPECT_FALSE(goal->GetComponent<Linker>()->IsEnabled());

    // The reverse of the resolver: it turns an asset pointer back into the bundle and name to
    // write, and returns false for an object it has no name for.
    SceneWriter::AssetNamer namer = [&](const Object* o, std::string& bundle, std::string& name)
    {
        if (o != f.crate)
            return false;
        bundle = "props";
        name = "crate";
        return true;
    };
    // Has to run before the next load, which unloads these objects and leaves roots, player and p
    // pointing at nothing usable.
    std::string first = SceneWriter::Write(roots, namer, "Arena");
    auto again = SceneLoader::LoadScene(f.w.world(), first, "arena-written.json", &f.assets);
    EXPECT_EQ(f.w->Roots().size(), 2u); // the first copy was unloaded
    std::string second = SceneWriter::Write(again, namer, "Arena");
    // Compares parsed values, so key order and spacing do not matter. The source text is not
    // compared, because its short forms, such as a colour of three numbers, need not come back in
    // the same shape.
    EXPECT_EQ(nlohmann::json::parse(first), nlohmann::json::parse(second));
    auto* q = again[0]->GetComponent<Probe>();
    EXPECT_EQ(q->statsList[1].owner.Get()->GetName(), "Gun");
    EXPECT_EQ(q->curve.keys.size(), 2u);
    EXPECT_EQ(q->asset.Get(), f.crate);
}

// Runs a table of faulty texts through a full load. Each has to raise an Error whose message leads
// to the fault, and each has to leave the world as it was.
TEST(SceneFile, ErrorsNameTheFileTheObjectPathAndTheField)
{
    // The first member labels the case in the test output, and the mentions are fragments that
    // must all occur in the message, in no set order.
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<const char*> mentions;
    };
    // List positions in a field path count from zero: the bad hp in the second record of statsList
    // is reported as "statsList[1].hp". When adding a case, keep it to one fault, so that the
    // message can be about nothing else.
    const Case cases[] = {
        {"invalid JSON", R"({"objects": [ {"name": "A", )", {"bad.json", "not valid JSON"}},
        {"unknown component type",
         R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "NoSuchThing"}]}]}]})",
         {"bad.json", "object \"A/B\"", "unknown component type \"NoSuchThing\""}},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"sped": 1}}]}]})",
         {"bad.json", "object \"A\"", "component \"SerialProbe\"", "field \"sped\"", "unknown field"}},
        {"script-only field",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"secret": 1}}]}]})",
         {"field \"secret\"", "not scene data"}},
        {"wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"speed": "fast"}}]}]})",
         {"object \"A\"", "field \"speed\"", "expected a number"}},
        {"wrong type inside a list of records",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"statsList": [{}, {"hp": 1.5}]}}]}]})",
         {"field \"statsList[1].hp\"", "whole number"}},
        {"number out of range",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"small": 200}}]}]})",
         {"field \"small\"", "out of range"}},
        {"unknown enum name",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"mode": "Fly"}}]}]})",
         {"field \"mode\"", "\"Fly\" is not a value of enum Mode"}},
        {"reference to nothing",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"target": {"ref": "A/Missing"}}}]}]})",
         {"object \"A\"", "field \"target\"", "\"A/Missing\" resolves to nothing"}},
        {"reference to an object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"linker": {"ref": "A"}}}]}]})",
         {"field \"linker\"", "has no SerialLinker"}},
        {"asset that resolves to nothing",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"asset": {"bundle": "props", "asset": "barrel"}}}]}]})",
         {"field \"asset\"", "\"props/barrel\" resolves to nothing", "no such asset"}},
        {"colour of two numbers",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"color": [1, 0]}}]}]})",
         {"field \"color\"", "expected a colour [r, g, b] or [r, g, b, a]"}},
        {"vector given as an object",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"v2": {"x": 1, "y": 2}}}]}]})",
         {"field \"v2\"", "expected an array of 2 numbers"}},
        {"rectangle with a member of another kind",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"rect": {"x": 1, "w": 2}}}]}]})",
         {"field \"rect\"", "unknown rectangle member \"w\""}},
        {"rectangle missing a member",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"rect": {"x": 1, "y": 2, "width": 3}}}]}]})",
         {"field \"rect\"", "missing \"height\""}},
        {"zero rotation",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}}]}]})",
         {"field \"rotation\"", "a rotation quaternion cannot be zero"}},
        {"rotation of four Euler angles",
         R"({"objects": [{"name": "A", "components": [{"type": "SerialProbe", "fields": {"rotation": [0, 90, 0, 1]}}]}]})",
         {"field \"rotation\"", "expected Euler degrees [x, y, z]"}},
        {"bad transform",
         R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         {"object \"A\"", "field \"transform.position\"", "3 numbers"}},
        {"unknown object key",
         R"({"objects": [{"name": "A", "colour": 1}]})",
         {"object \"A\"", "unknown key \"colour\""}},
        {"not an object file", R"([1, 2])", {"bad.json", "must be a JSON object"}},
        {"particles past the limit",
         R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem", "fields": {"burstCount": 2147483647}}]}]})",
         {"object \"A\"", "field \"burstCount\"", "is past the limit of 100000"}},
        {"particle room past the limit",
         R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem", "fields": {"maxParticles": 100001}}]}]})",
         {"field \"maxParticles\"", "is past the limit of 100000"}},
    };
    // The particle system's registration comes with its code.
    [[maybe_unused]] volatile auto setBurst = &ParticleSystem::SetBurstCount;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Fixture f;
        // Not marked as surviving a scene change, so a load that unloaded the old scene before
        // finishing its checks would remove it.
        f.w.Create("Survivor");
        try
        {
            SceneLoader::LoadScene(f.w.world(), c.text, "bad.json", &f.assets);
            // Records the failure without throwing, so the checks on the world below still run.
            ADD_FAILURE() << "no error";
        }
        catch (const Error& e)
        {
            for (const char* m : c.mentions)
                EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what() << "\n  lacks: " << m;
        }
        // A file that fails its checks leaves the current scene as it was.
        ASSERT_EQ(f.w->Roots().size(), 1u);
        // The count alone would not tell the old object from one the faulty text had made, so the
        // name is compared too.
        EXPECT_EQ(f.w->Roots()[0]->GetName(), "Survivor");
    }
}

TEST(SceneFile, AFailedBuildLeavesNothingAndWokeNothing)
{
    // A field whose check passes on reading but whose setter refuses the value during the build.
    Fixture f;
    // Stands for a scene already in the world. Build adds to the world it is given, so this object
    // has to be the one thing left after the failure.
    f.w.Create("Before");
    // The counts are static and carry over from earlier tests, so they have to start from zero
    // here.
    Linker::ResetCounts();
    // The refused value is on the last component of the last root, so the build has other objects
    // and two linkers to account for when it fails.
    const char* text = R"({"objects": [
        {"name": "A", "components": [{"type": "SerialLinker"}], "children": [{"name": "B"}]},
        {"name": "C", "components": [{"type": "SerialLinker"}, {"type": "SerialRefuser", "fields": {"value": -1}}]}
    ]})";
    try
    {
        // The stages are called apart because they fail differently. Read is not given the world,
        // so an error there could not leave objects behind, while this value is refused in Build.
        auto plan = SceneLoader::Read(text, "refused.json", &f.assets);
        SceneLoader::Build(*plan, f.w.world());
        ADD_FAILURE() << "no error";
    }
    catch (const Error& e)
    {
        std::string what = e.what();
        // Build is not passed a file name, so the plan has to carry it for the message.
        EXPECT_NE(what.find("refused.json"), std::string::npos) << what;
        EXPECT_NE(what.find("object \"C\""), std::string::npos) << what;
        EXPECT_NE(what.find("field \"value\""), std::string::npos) << what;
    }
    ASSERT_EQ(f.w->Roots().size(), 1u);
    // Counts children as well, so a leftover B would show up here even if it had lost its parent
    // A.
    EXPECT_EQ(f.w->ObjectCount(), 1u);
    EXPECT_EQ(Linker::awakes, 0);
    EXPECT_EQ(Linker::enables, 0);
    // A component that never woke gets no destroy callback either, so its cleanup cannot run
    // against a setup that never happened.
    EXPECT_EQ(Linker::destroys, 0);
}

// Two objects refer to each other, so no order of waking them one by one as they are read could
// satisfy both. It takes all fields and references set first, and the waking after that.
TEST(SceneFile, ComponentsWakeOnlyOnceEveryFieldAndReferenceIsSet)
{
    Fixture f;
    Linker::ResetCounts();
    // The first object's peer is the second object, which the file gives later.
    const char* text = R"({"objects": [
        {"name": "A", "components": [{"type": "SerialLinker", "fields": {"speed": 3, "peer": {"ref": "B"}}}]},
        {"name": "B", "components": [{"type": "SerialLinker", "fields": {"speed": 5, "peer": {"ref": "A"}}}]}
    ]})";
    // No resolver is passed, which is enough for a text that names no assets.
    auto roots = SceneLoader::LoadScene(f.w.world(), text, "pair.json");
    auto* a = roots[0]->GetComponent<Linker>();
    // A is the telling case: its peer B stands later in the text, so waking A as soon as its own
    // fields were read would find no peer.
    EXPECT_TRUE(a->sawPeerOnAwake);
    EXPECT_FLOAT_EQ(a->speedOnAwake, 3.0f);
    EXPECT_TRUE(roots[1]->GetComponent<Linker>()->sawPeerOnAwake);
    // One wake and one enable for each of the two linkers, so neither is woken twice.
    EXPECT_EQ(Linker::awakes, 2);
    EXPECT_EQ(Linker::enables, 2);
}

TEST(SceneFile, LoadingASceneKeepsSurvivorsAndReplacesTheRest)
{
    Fixture f;
    SceneObject* keeper = f.w.Create("Keeper");
    // The flag is what separates this object from OldLevel, which is left at the default and goes
    // with the old scene.
    keeper->SetSurvivesSceneChange(true);
    // Held through a handle because the load destroys the object: a handle can still be asked
    // whether it is alive, where a raw pointer could not be used.
    Handle<SceneObject> old = f.w.Create("OldLevel");
    SceneLoader::LoadScene(f.w.world(), R"({"objects": [{"name": "NewLevel"}]})", "levels/two.json");
    EXPECT_FALSE(old.IsAlive());
    EXPECT_EQ(f.w->Find("Keeper"), keeper);
    EXPECT_NE(f.w->Find("NewLevel"), nullptr);
    // This text has no "name" key, so the scene is named after its file, without folder or
    // extension: "levels/two.json" gives "two".
    EXPECT_EQ(f.w->ActiveSceneName(), "two");
}
