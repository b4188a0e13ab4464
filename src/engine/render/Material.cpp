/*
 * Holds a shader pointer and a map of property entries. The value setters go through Slot, which
 * finds or creates the entry and stamps its type; the value getters go through Find, which leaves
 * the map unchanged, and give a default when the id is absent. SetShader seeds the map from what
 * the shader declares. FromJson builds a material with the same setters, called by name, and
 * ToJson writes back the entries that have a name. The last part registers the class for scripts.
 */
#include "engine/render/Material.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Texture.h"
#include "engine/scene/RuntimeAssets.h"

#include <nlohmann/json.hpp>

namespace engine
{

// Both ids are computed during static initialization, so initializers of statics in other source
// files must not count on them being set yet.
const int Material::COLOR_ID = Shader::PropertyId("_Color");
const int Material::MAIN_TEX_ID = Shader::PropertyId("_MainTex");

Material::Material() : Material(Shader::Find(Shader::DEFAULT)) {}

// The name comes from the argument, before the fallback is looked up: a null shader gives a
// material named "Material" that is then handed the default shader.
Material::Material(Shader* shader) : Object(shader ? shader->GetName() : std::string("Material"))
{
    SetShader(shader ? shader : Shader::Find(Shader::DEFAULT));
}

// Copies the map directly instead of calling SetShader, since it already holds what the source's
// shader declared. Entries are copied by value, so a later setter call on one material does not
// show in the other.
Material::Material(const Material& source) : Object(source.GetName())
{
    renderQueue = source.renderQueue;
    m_Shader = source.m_Shader;
    m_Properties = source.m_Properties;
}

void Material::SetShader(Shader* shader)
{
    if (!shader)
        return;
    m_Shader = shader;
    // Inserts missing ids only. An id already present keeps its value and its type, whatever the
    // new shader declares, and entries of the previous shader stay. Going from a shader with A and
    // B to one with B and C leaves A, B and C, with B unchanged.
    for (const Shader::Property& p : shader->Properties())
        if (!m_Properties.count(p.id))
            m_Properties[p.id] = Entry{p.name, p.value, {}};
}

// Replaces the whole map rather than merging, so properties that `other` lacks disappear here. The
// material keeps its own name, unlike a copy-constructed one.
void Material::CopyPropertiesFromMaterial(const Material& other)
{
    m_Shader = other.m_Shader;
    m_Properties = other.m_Properties;
    renderQueue = other.renderQueue;
}

// Adds a default entry when the id is new. The type is overwritten on each call, so the last
// setter used decides how ToJson writes the property. Nothing else in the value is touched, so
// SetTexture keeps an earlier offset and scale. The reference points into a std::map and survives
// later insertions.
Material::Entry& Material::Slot(int id, std::string_view name, ShaderPropertyValue::Type type)
{
    Entry& e = m_Properties[id];
    // The first non-empty name sticks. An entry created through an id has no name until a later
    // call sets the same property by name.
    if (e.name.empty() && !name.empty())
        e.name = std::string(name);
    e.value.type = type;
    return e;
}

// Looks up without inserting, so reading an unknown property does not make HasProperty true. The
// pointer must not be kept across CopyPropertiesFromMaterial, which replaces the map.
const Material::Entry* Material::Find(int id) const
{
    auto it = m_Properties.find(id);
    return it == m_Properties.end() ? nullptr : &it->second;
}

void Material::SetFloat(int id, float value)
{
    Slot(id, {}, ShaderPropertyValue::Type::Float).value.number = value;
}
void Material::SetFloat(std::string_view name, float value)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Float).value.number = value;
}
// An integer entry is converted, so SetInt with 3 reads back here as 3.0. Other types give
// whatever their number field holds, and a missing property gives 0.
float Material::GetFloat(int id) const
{
    const Entry* e = Find(id);
    if (!e)
        return 0.0f;
    return e->value.type == ShaderPropertyValue::Type::Int ? static_cast<float>(e->value.integer)
                                                           : e->value.number;
}

void Material::SetInt(int id, int value)
{
    Slot(id, {}, ShaderPropertyValue::Type::Int).value.integer = value;
}
void Material::SetInt(std::string_view name, int value)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Int).value.integer = value;
}
// The mirror of GetFloat: a float entry is cast, dropping the fraction towards zero, so 2.7 reads
// as 2 and -2.7 as -2.
int Material::GetInt(int id) const
{
    const Entry* e = Find(id);
    if (!e)
        return 0;
    return e->value.type == ShaderPropertyValue::Type::Float ? static_cast<int>(e->value.number)
                                                             : e->value.integer;
}

void Material::SetColor(int id, const Color& value)
{
    Slot(id, {}, ShaderPropertyValue::Type::Color).value.vector = value.ToVector4();
}
void Material::SetColor(std::string_view name, const Color& value)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Color).value.vector = value.ToVector4();
}
// The type is not checked: colours and vectors share one field, so a value set with SetVector can
// be read here. HasProperty tells a missing property from a stored clear colour.
Color Material::GetColor(int id) const
{
    const Entry* e = Find(id);
    return e ? Color::FromVector4(e->value.vector) : Color::Clear();
}

void Material::SetVector(int id, const Vector4& value)
{
    Slot(id, {}, ShaderPropertyValue::Type::Vector).value.vector = value;
}
void Material::SetVector(std::string_view name, const Vector4& value)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Vector).value.vector = value;
}
Vector4 Material::GetVector(int id) const
{
    const Entry* e = Find(id);
    return e ? e->value.vector : Vector4(0.0f);
}

void Material::SetTexture(int id, Texture* texture)
{
    Slot(id, {}, ShaderPropertyValue::Type::Texture).texture = Handle<Texture>(texture);
}
void Material::SetTexture(std::string_view name, Texture* texture)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Texture).texture =
        Handle<Texture>(texture);
}
Texture* Material::GetTexture(int id) const
{
    const Entry* e = Find(id);
    return e ? e->texture.Get() : nullptr;
}

// May come before SetTexture, since Slot creates the entry and the texture handle is left alone.
// On a property of another kind it changes the type to texture.
void Material::SetTextureOffset(int id, const Vector2& offset)
{
    Slot(id, {}, ShaderPropertyValue::Type::Texture).value.textureOffset = offset;
}
void Material::SetTextureOffset(std::string_view name, const Vector2& offset)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Texture).value.textureOffset = offset;
}
Vector2 Material::GetTextureOffset(int id) const
{
    const Entry* e = Find(id);
    return e ? e->value.textureOffset : Vector2(0.0f);
}
void Material::SetTextureScale(int id, const Vector2& scale)
{
    Slot(id, {}, ShaderPropertyValue::Type::Texture).value.textureScale = scale;
}
void Material::SetTextureScale(std::string_view name, const Vector2& scale)
{
    Slot(Shader::PropertyId(name), name, ShaderPropertyValue::Type::Texture).value.textureScale = scale;
}
// The default is 1, where the offset's is 0, so a missing property means an unscaled texture, not
// one collapsed to a point.
Vector2 Material::GetTextureScale(int id) const
{
    const Entry* e = Find(id);
    return e ? e->value.textureScale : Vector2(1.0f);
}

namespace
{

// Checks length and element types before returning, so the caller may index the result up to
// minCount without further tests. Both bounds are inclusive: with 3 and 4, an array of 2 or 5
// throws.
std::vector<float> Numbers(const nlohmann::json& value, size_t minCount, size_t maxCount,
                           const std::string& where)
{
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount)
        throw Error("material: {} must be an array of {} to {} numbers", where, minCount, maxCount);
    std::vector<float> out;
    for (const auto& v : value)
    {
        if (!v.is_number())
            throw Error("material: {} must hold numbers only", where);
        out.push_back(v.get<float>());
    }
    return out;
}

} // namespace

// Validates and builds in one pass. A unique_ptr owns the material throughout, so a throw halfway
// destroys it and the caller never sees a partly read one.
std::unique_ptr<Material> Material::FromJson(const nlohmann::json& json,
                                             const std::function<Texture*(std::string_view)>& findTexture)
{
    if (!json.is_object())
        throw Error("material: the JSON value is not an object");
    std::string shaderName = Shader::DEFAULT;
    // The contains test must come before operator[]: on a const json object, operator[] with an
    // absent key is undefined behaviour, not an insertion.
    if (json.contains("shader"))
    {
        if (!json["shader"].is_string() || json["shader"].get<std::string>().empty())
            throw Error("material: \"shader\" must be a non-empty text");
        shaderName = json["shader"].get<std::string>();
    }
    // The shader's declared defaults go in first, so properties read below override them and those
    // the JSON omits keep them. The name starts as the shader's.
    auto material = std::make_unique<Material>(Shader::Find(shaderName));
    if (json.contains("name"))
    {
        if (!json["name"].is_string())
            throw Error("material: \"name\" must be a text");
        material->SetName(json["name"].get<std::string>());
    }
    if (json.contains("renderQueue"))
    {
        if (!json["renderQueue"].is_number_integer())
            throw Error("material: \"renderQueue\" must be an integer");
        material->renderQueue = json["renderQueue"].get<int>();
    }
    if (!json.contains("properties"))
        return material;
    const nlohmann::json& props = json["properties"];
    if (!props.is_object())
        throw Error("material {}: \"properties\" must be an object", material->GetName());
    for (const auto& [name, value] : props.items())
    {
        const std::string where = "property " + name;
        // A bare number is shorthand for a float, even without a fraction: 2 is stored as 2.0 with
        // type Float. An integer needs the {"int": 2} form.
        if (value.is_number())
        {
            material->SetFloat(name, value.get<float>());
            continue;
        }
        if (!value.is_object() || value.size() == 0)
            throw Error("material {}: {} must be a number or an object", material->GetName(), where);
        // The first key found in this order decides the kind, so an object with both "float" and
        // "color" is read as a float and its colour is ignored.
        if (value.contains("float"))
        {
            if (!value["float"].is_number())
                throw Error("material {}: {}: \"float\" must be a number", material->GetName(), where);
            material->SetFloat(name, value["float"].get<float>());
        }
        else if (value.contains("int"))
        {
            if (!value["int"].is_number_integer())
                throw Error("material {}: {}: \"int\" must be an integer", material->GetName(), where);
            material->SetInt(name, value["int"].get<int>());
        }
        else if (value.contains("color"))
        {
            auto c = Numbers(value["color"], 3, 4, where + " color");
            material->SetColor(name, Color(c[0], c[1], c[2], c.size() > 3 ? c[3] : 1.0f));
        }
        else if (value.contains("vector"))
        {
            auto v = Numbers(value["vector"], 1, 4, where + " vector");
            // Pads short arrays with zeros so that the four reads below stay in range: [2, 3]
            // becomes (2, 3, 0, 0).
            v.resize(4, 0.0f);
            material->SetVector(name, Vector4(v[0], v[1], v[2], v[3]));
        }
        else if (value.contains("texture"))
        {
            const auto& t = value["texture"];
            if (!t.is_string() && !t.is_null())
                throw Error("material {}: {}: \"texture\" must be a text or null", material->GetName(),
                            where);
            Texture* texture = nullptr;
            if (t.is_string() && findTexture)
                texture = findTexture(t.get<std::string>());
            material->SetTexture(name, texture);
            // Offset and scale are read in this branch alone. An object that holds them without a
            // "texture" key reaches the last else and throws.
            if (value.contains("offset"))
            {
                auto o = Numbers(value["offset"], 2, 2, where + " offset");
                material->SetTextureOffset(name, Vector2(o[0], o[1]));
            }
            if (value.contains("scale"))
            {
                auto s = Numbers(value["scale"], 2, 2, where + " scale");
                material->SetTextureScale(name, Vector2(s[0], s[1]));
            }
        }
        else
            throw Error("material {}: {} has no known kind (float, int, color, vector, texture)",
                        material->GetName(), where);
    }
    return material;
}

nlohmann::json Material::ToJson() const
{
    nlohmann::json props = nlohmann::json::object();
    for (const auto& [id, e] : m_Properties)
    {
        // A property set by id, and neither declared by a shader nor set by name, has no key to be
        // written under.
        if (e.name.empty())
            continue;
        const Vector4& v = e.value.vector;
        switch (e.value.type)
        {
        case ShaderPropertyValue::Type::Float:
            // nlohmann turns a list of string-and-value pairs into an object and a list of plain
            // numbers into an array, so the outer braces here are what makes {"float": x}.
            props[e.name] = {{"float", e.value.number}};
            break;
        case ShaderPropertyValue::Type::Int:
            props[e.name] = {{"int", e.value.integer}};
            break;
        case ShaderPropertyValue::Type::Color:
            props[e.name] = {{"color", {v.x, v.y, v.z, v.w}}};
            break;
        case ShaderPropertyValue::Type::Vector:
            props[e.name] = {{"vector", {v.x, v.y, v.z, v.w}}};
            break;
        case ShaderPropertyValue::Type::Texture:
        {
            Texture* t = e.texture.Get();
            props[e.name] = {{"texture", t ? nlohmann::json(t->GetName()) : nlohmann::json()},
                             {"offset", {e.value.textureOffset.x, e.value.textureOffset.y}},
                             {"scale", {e.value.textureScale.x, e.value.textureScale.y}}};
            break;
        }
        }
    }
    return {{"name", GetName()},
            {"shader", m_Shader ? m_Shader->GetName() : std::string()},
            {"renderQueue", renderQueue},
            {"properties", props}};
}

namespace
{
// The script forms: each material is kept by the world (RuntimeAssets) until destroyed.
Material* NewMaterial()
{
    return RuntimeAssets::Keep(std::make_unique<Material>());
}
// Any name makes a shader, as a bundle's material may name one; the renderer draws the names it
// knows and falls back to the default for the others.
Material* NewMaterialWithShader(const std::string& shaderName)
{
    return RuntimeAssets::Keep(std::make_unique<Material>(Shader::Find(shaderName)));
}
} // namespace

// Names with an id and a name overload need the casts, because &M::SetFloat alone does not say
// which is meant. "shader" is paired with SetShader, so assigning it from a script also adds the
// missing properties; "name" is given a getter and no setter.
TESSARY_REFLECT(Material)
{
    using namespace engine::reflect;
    using M = Material;
    Register<Material>("Material")
        .Base<Object>()
        .Doc("A shader and its property values. Material.New() draws with the default shader; "
             "set color and mainTexture, or name a shader: Material.New(\"Unlit/Texture\").")
        .StaticMethod("New", &NewMaterial)
        .StaticMethod("New", &NewMaterialWithShader, {"shaderName"})
        .Property("shader", &M::shader, &M::SetShader)
        .Property("name", &M::name)
        .Property("color", &M::color, &M::SetColorMain)
        .Property("mainTexture", &M::mainTexture, &M::SetMainTexture)
        .Field("renderQueue", &M::renderQueue)
        .Method("HasProperty", static_cast<bool (M::*)(int) const>(&M::HasProperty), {"id"})
        .Method("HasProperty", static_cast<bool (M::*)(std::string_view) const>(&M::HasProperty), {"name"})
        .Method("SetFloat", static_cast<void (M::*)(int, float)>(&M::SetFloat), {"id", "value"})
        .Method("SetFloat", static_cast<void (M::*)(std::string_view, float)>(&M::SetFloat),
                {"name", "value"})
        .Method("GetFloat", static_cast<float (M::*)(int) const>(&M::GetFloat), {"id"})
        .Method("GetFloat", static_cast<float (M::*)(std::string_view) const>(&M::GetFloat), {"name"})
        .Method("SetInt", static_cast<void (M::*)(int, int)>(&M::SetInt), {"id", "value"})
        .Method("SetInt", static_cast<void (M::*)(std::string_view, int)>(&M::SetInt), {"name", "value"})
        .Method("GetInt", static_cast<int (M::*)(int) const>(&M::GetInt), {"id"})
        .Method("GetInt", static_cast<int (M::*)(std::string_view) const>(&M::GetInt), {"name"})
        .Method("SetColor", static_cast<void (M::*)(int, const Color&)>(&M::SetColor), {"id", "value"})
        .Method("SetColor", static_cast<void (M::*)(std::string_view, const Color&)>(&M::SetColor),
                {"name", "value"})
        .Method("GetColor", static_cast<Color (M::*)(int) const>(&M::GetColor), {"id"})
        .Method("GetColor", static_cast<Color (M::*)(std::string_view) const>(&M::GetColor), {"name"})
        .Method("SetVector", static_cast<void (M::*)(int, const Vector4&)>(&M::SetVector), {"id", "value"})
        .Method("SetVector", static_cast<void (M::*)(std::string_view, const Vector4&)>(&M::SetVector),
                {"name", "value"})
        .Method("GetVector", static_cast<Vector4 (M::*)(int) const>(&M::GetVector), {"id"})
        .Method("GetVector", static_cast<Vector4 (M::*)(std::string_view) const>(&M::GetVector), {"name"})
        .Method("SetTexture", static_cast<void (M::*)(int, Texture*)>(&M::SetTexture), {"id", "texture"})
        .Method("SetTexture", static_cast<void (M::*)(std::string_view, Texture*)>(&M::SetTexture),
                {"name", "texture"})
        .Method("GetTexture", static_cast<Texture* (M::*)(int) const>(&M::GetTexture), {"id"})
        .Method("GetTexture", static_cast<Texture* (M::*)(std::string_view) const>(&M::GetTexture), {"name"})
        .Method("SetTextureOffset", static_cast<void (M::*)(int, const Vector2&)>(&M::SetTextureOffset),
                {"id", "offset"})
        .Method("SetTextureOffset",
                static_cast<void (M::*)(std::string_view, const Vector2&)>(&M::SetTextureOffset),
                {"name", "offset"})
        .Method("GetTextureOffset", static_cast<Vector2 (M::*)(int) const>(&M::GetTextureOffset), {"id"});
}

} // namespace engine
