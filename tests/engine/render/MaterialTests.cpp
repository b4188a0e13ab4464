/*
 * Checks how a material is shared, copied, read and stored. The first test follows a renderer from
 * its shared material to a copy of its own and on to the copy's end with the scene object. The
 * second sets and reads properties by name and by id, with the shader's defaults behind them. The
 * third takes JSON in, sends the result through ToJson and back, then feeds in malformed documents
 * that have to throw.
 */
#include "RenderFixture.h"

#include "engine/core/Error.h"
#include "engine/core/StringId.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine
{
namespace
{

using testing::RenderScene;

TEST(Material, OwnCopiesNeverTouchTheSharedMaterial)
{
    RenderScene s;
    MeshRenderer* a = s.Box({0, 0, 5}, Color::Red());
    MeshRenderer* b = s.Box({1, 0, 5}, Color::Red());
    Material* shared = s.materials[0].get();
    // Box gave b a material of its own, so b is pointed at a's here. Without this the check that b
    // stays red would prove nothing about sharing.
    b->SetSharedMaterial(shared);

    Material* own = a->material();
    ASSERT_NE(own, shared);
    EXPECT_EQ(a->material(), own); // made once
    own->SetColor("_Color", Color::Blue());
    EXPECT_EQ(shared->GetColor("_Color"), Color::Red());
    EXPECT_EQ(b->sharedMaterial()->GetColor("_Color"), Color::Red());
    EXPECT_EQ(a->sharedMaterial(), own); // the copy replaced the shared one in the list

    // A material given as the renderer's own is used as it is.
    Material mine(Shader::Find(Shader::UNLIT_COLOR));
    b->SetMaterial(&mine);
    EXPECT_EQ(b->material(), &mine);

    // The copy goes with its renderer.
    Handle<Material> copy(own);
    // Handles are used because the plain pointer to the copy dangles after this call. The shared
    // material is owned by the scene's vector and has to survive.
    s.w->DestroyNow(a->GetSceneObject());
    EXPECT_FALSE(copy.IsAlive());
    EXPECT_TRUE(Handle<Material>(shared).IsAlive());
}

TEST(Material, PropertiesByIdOrNameAndShaderDefaults)
{
    Material m(Shader::Find(Shader::SCREEN_RADIAL_BLUR));
    EXPECT_TRUE(m.HasProperty("_Factor"));
    // Nothing was set on m yet, so 0.5 comes from the shader's defaults.
    EXPECT_FLOAT_EQ(m.GetFloat("_StartX"), 0.5f);
    EXPECT_FALSE(m.HasProperty("_Color"));
    // Reading a property the shader lacks gives the clear colour instead of failing.
    EXPECT_EQ(m.GetColor("_Color"), Color::Clear());

    const int id = Shader::PropertyId("_Factor");
    EXPECT_EQ(id, StringId::Hash("_Factor"));
    m.SetFloat(id, 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Factor"), 0.25f);
    m.SetVector("_P1", {1, 2, 3, 4});
    EXPECT_EQ(m.GetVector(Shader::PropertyId("_P1")), Vector4(1, 2, 3, 4));
    // An int set by name can be read back as a float: 3 becomes 3.0.
    m.SetInt("_Count", 3);
    EXPECT_FLOAT_EQ(m.GetFloat("_Count"), 3.0f);
    m.SetTextureOffset("_MainTex", {0.5f, 0.25f});
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vector2(0.5f, 0.25f));

    Material copy(m);
    copy.SetFloat("_Factor", 1.0f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Factor"), 0.25f);
    EXPECT_EQ(copy.shader(), m.shader());
}

TEST(Material, FromJsonReadsEveryKindAndRefusesMalformedOnes)
{
    Texture tex(2, 2, "skin");
    const auto json = nlohmann::json::parse(R"({
        "name": "Hero", "shader": "Standard", "renderQueue": 3000,
        "properties": {
            "_Color": {"color": [1, 0.5, 0, 1]}, "_RimWidth": 0.7, "_Steps": {"int": 4},
            "_P1": {"vector": [0.5, 0.5, 16]},
            "_MainTex": {"texture": "skin", "offset": [0.1, 0.2], "scale": [2, 2]}
        }})");
    auto m = Material::FromJson(json, [&](std::string_view n) { return n == "skin" ? &tex : nullptr; });
    EXPECT_EQ(m->GetName(), "Hero");
    EXPECT_EQ(m->renderQueue, 3000);
    EXPECT_EQ(m->GetColor("_Color"), Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(m->GetFloat("_RimWidth"), 0.7f);
    EXPECT_EQ(m->GetInt("_Steps"), 4);
    EXPECT_EQ(m->GetVector("_P1"), Vector4(0.5f, 0.5f, 16, 0));
    EXPECT_EQ(m->mainTexture(), &tex);
    EXPECT_EQ(m->GetTextureScale(Material::MAIN_TEX_ID), Vector2(2, 2));

    // This resolver ignores the name and hands out tex for whatever is asked, so the round trip
    // checks values and not the stored texture name.
    auto back = Material::FromJson(m->ToJson(), [&](std::string_view) { return &tex; });
    EXPECT_EQ(back->GetColor("_Color"), m->GetColor("_Color"));
    EXPECT_EQ(back->GetTextureOffset("_MainTex"), m->GetTextureOffset("_MainTex"));

    const char* bad[] = {
        R"([1, 2])",
        R"({"shader": 5})",
        R"({"properties": {"_Color": {"color": [1, "x", 0]}}})",
        R"({"properties": {"_A": {"what": 1}}})",
        R"({"properties": {"_A": "text"}})",
        R"({"renderQueue": 1.5})",
    };
    for (const char* text : bad)
        EXPECT_THROW(Material::FromJson(nlohmann::json::parse(text)), Error) << text;
}

} // namespace
} // namespace engine
