/*
 * Keeps a process-wide map of shaders by name and gives each its default properties when the name
 * is first asked for. On a miss, Find builds the shader, lets DeclareBuiltins add the properties
 * its name calls for, and only then stores it. Properties are matched by the hash from PropertyId,
 * both when they are declared and when they are looked up.
 */
#include "engine/render/Shader.h"

#include "engine/core/StringId.h"
#include "engine/reflect/Registry.h"

#include <map>
#include <memory>

namespace engine
{

namespace
{

ShaderPropertyValue FloatValue(float v)
{
    ShaderPropertyValue p;
    p.type = ShaderPropertyValue::Type::Float;
    p.number = v;
    return p;
}
ShaderPropertyValue ColorValue(const Color& c)
{
    ShaderPropertyValue p;
    p.type = ShaderPropertyValue::Type::Color;
    p.vector = c.ToVector4();
    return p;
}
ShaderPropertyValue VectorValue(const Vector4& v)
{
    ShaderPropertyValue p;
    p.type = ShaderPropertyValue::Type::Vector;
    p.vector = v;
    return p;
}
ShaderPropertyValue TextureValue()
{
    ShaderPropertyValue p;
    p.type = ShaderPropertyValue::Type::Texture;
    return p;
}

// The properties each built-in shader declares; screen shaders read exactly these.
void DeclareBuiltins(Shader& shader)
{
    // The name alone decides the set. Names without a branch of their own, Shader::DEFAULT and
    // unknown ones included, end in the last branch and get a white _Color and a _MainTex.
    const std::string& n = shader.GetName();
    if (n == Shader::SCREEN_COPY)
    {
        shader.DeclareProperty("_MainTex", TextureValue());
    }
    else if (n == Shader::SCREEN_RADIAL_BLUR)
    {
        shader.DeclareProperty("_MainTex", TextureValue());
        shader.DeclareProperty("_Factor", FloatValue(0.0f));
        shader.DeclareProperty("_StartX", FloatValue(0.5f));
        shader.DeclareProperty("_StartY", FloatValue(0.5f));
    }
    else if (n == Shader::SCREEN_WAVE || n == Shader::SCREEN_VORTEX)
    {
        shader.DeclareProperty("_MainTex", TextureValue());
        // Wave and vortex share this layout: x and y put the centre in the middle of the image,
        // and the zeros leave the effect without size or strength until a material sets them.
        shader.DeclareProperty("_P1", VectorValue({0.5f, 0.5f, 0.0f, 0.0f}));
        shader.DeclareProperty("_Offset", FloatValue(0.0f));
    }
    else if (n == Shader::SCREEN_MOTION_BLUR)
    {
        shader.DeclareProperty("_MainTex", TextureValue());
        shader.DeclareProperty("_IterationNumber", FloatValue(15.0f));
        shader.DeclareProperty("_Value", FloatValue(0.125f));
        shader.DeclareProperty("_Value2", FloatValue(0.5f));
        shader.DeclareProperty("_Value3", FloatValue(0.5f));
        shader.DeclareProperty("_ScreenResolution", VectorValue({0.0f, 0.0f, 0.0f, 0.0f}));
    }
    else if (n == Shader::UNLIT_COLOR || n == Shader::VERTEX_COLOR)
    {
        shader.DeclareProperty("_Color", ColorValue(Color::White()));
    }
    else
    {
        // The default and textured shaders.
        shader.DeclareProperty("_Color", ColorValue(Color::White()));
        shader.DeclareProperty("_MainTex", TextureValue());
    }
}

// The map is built on the first call, so Find also works during static initialisation of other
// files. std::less<> lets find take a string_view without making a std::string for each lookup.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Shaders()
{
    static std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders;
    return shaders;
}

} // namespace

Shader::Shader(std::string name) : Object(std::move(name)) {}

Shader* Shader::Find(std::string_view name)
{
    if (name.empty())
        return nullptr;
    auto& shaders = Shaders();
    auto it = shaders.find(name);
    if (it != shaders.end())
        return it->second.get();
    auto shader = std::make_unique<Shader>(std::string(name));
    DeclareBuiltins(*shader);
    // The raw pointer is taken before the unique_ptr moves into the map. The shader itself stays
    // at its address when the map grows, so pointers handed out earlier remain valid.
    Shader* raw = shader.get();
    shaders.emplace(std::string(name), std::move(shader));
    return raw;
}

int Shader::PropertyId(std::string_view name)
{
    return StringId::Hash(name);
}

// Searches the properties in declaration order and returns null for an undeclared id. The result
// points into m_Properties, so a later DeclareProperty that adds an entry can invalidate it.
const Shader::Property* Shader::FindProperty(int id) const
{
    for (const Property& p : m_Properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

void Shader::DeclareProperty(std::string_view propertyName, const ShaderPropertyValue& value)
{
    const int id = PropertyId(propertyName);
    // Declaring a name again replaces its default in place, so an id keeps a single entry and its
    // position in the list.
    for (Property& p : m_Properties)
        if (p.id == id)
        {
            p.value = value;
            return;
        }
    m_Properties.push_back({std::string(propertyName), id, value});
}

TESSARY_REFLECT(Shader)
{
    using namespace engine::reflect;
    Register<Shader>("Shader")
        .StaticMethod("Find", &Shader::Find, {"name"})
        .StaticMethod("PropertyId", &Shader::PropertyId, {"name"}, Call::Leaf)
        .Property("name", &Shader::name);
}

} // namespace engine
