// A shader by name: the key that picks how a material is drawn (and, for screen passes, which CPU
// screen shader runs), with the properties it declares and their defaults. Property ids are stable
// string ids, so scripts and stored materials agree on them.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine
{

class Texture;

// One material property value: float, integer, colour, vector, or a texture (by instance id).
struct ShaderPropertyValue
{
    enum class Type
    {
        Float,
        Int,
        Color,
        Vector,
        Texture,
    };
    Type type = Type::Float;
    float number = 0.0f;
    int integer = 0;
    Vector4 vector{0.0f};
    int textureId = 0;
    Vector2 textureOffset{0.0f};
    Vector2 textureScale{1.0f};
};

class Shader : public Object
{
public:
    struct Property
    {
        std::string name;
        int id = 0;
        ShaderPropertyValue value;
    };

    // The names the built-in shaders answer to.
    static constexpr const char* DEFAULT = "Standard";
    static constexpr const char* UNLIT_COLOR = "Unlit/Color";
    static constexpr const char* UNLIT_TEXTURE = "Unlit/Texture";
    static constexpr const char* VERTEX_COLOR = "Unlit/VertexColor";
    static constexpr const char* SCREEN_COPY = "Screen/Copy";
    static constexpr const char* SCREEN_RADIAL_BLUR = "Screen/RadialBlur";
    static constexpr const char* SCREEN_WAVE = "Screen/Wave";
    static constexpr const char* SCREEN_VORTEX = "Screen/Vortex";
    static constexpr const char* SCREEN_MOTION_BLUR = "Screen/MotionBlur";

    // The shader of that name, made on first request (shaders are content; an unknown name still
    // names a shader, drawn as the default). Null only for an empty name. Shaders live for the process.
    static Shader* Find(std::string_view name);
    static int PropertyId(std::string_view name);

    const std::string& name() const { return GetName(); }
    const std::vector<Property>& Properties() const { return m_Properties; }
    const Property* FindProperty(int id) const;
    // Declares a property with its default; materials made from the shader start with it.
    void DeclareProperty(std::string_view name, const ShaderPropertyValue& value);

    explicit Shader(std::string name);

private:
    std::vector<Property> m_Properties;
};

} // namespace engine
