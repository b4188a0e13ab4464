// A shader with its property values: floats, integers, colours, vectors and textures by property id
// (the string id of the name) or by name, with texture offsets and scales. Made from a shader, copied
// from another material, or read from a bundle's JSON.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Shader.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine
{

class Texture;

class Material : public Object
{
public:
    Material();
    explicit Material(Shader* shader);
    // A copy of every property and the shader, named after the source.
    explicit Material(const Material& source);
    Material& operator=(const Material&) = delete;

    // Reads the JSON shape documented in docs/rendering.md; textures are looked up by name through
    // `findTexture` (may be empty). Throws engine::Error with a clear text for a malformed material.
    static std::unique_ptr<Material>
    FromJson(const nlohmann::json& json, const std::function<Texture*(std::string_view)>& findTexture = {});
    nlohmann::json ToJson() const;

    Shader* shader() const { return m_Shader; }
    // A new shader adds the properties it declares that the material lacks; values already set stay.
    void SetShader(Shader* shader);
    const std::string& name() const { return GetName(); }

    bool HasProperty(int id) const { return m_Properties.count(id) != 0; }
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyId(name)); }

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyId(name)); }
    void SetInt(int id, int value);
    void SetInt(std::string_view name, int value);
    int GetInt(int id) const;
    int GetInt(std::string_view name) const { return GetInt(Shader::PropertyId(name)); }
    void SetColor(int id, const Color& value);
    void SetColor(std::string_view name, const Color& value);
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyId(name)); }
    void SetVector(int id, const Vector4& value);
    void SetVector(std::string_view name, const Vector4& value);
    Vector4 GetVector(int id) const;
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyId(name)); }
    void SetTexture(int id, Texture* texture);
    void SetTexture(std::string_view name, Texture* texture);
    Texture* GetTexture(int id) const;
    Texture* GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyId(name)); }
    void SetTextureOffset(int id, const Vector2& offset);
    void SetTextureOffset(std::string_view name, const Vector2& offset);
    Vector2 GetTextureOffset(int id) const;
    Vector2 GetTextureOffset(std::string_view name) const
    {
        return GetTextureOffset(Shader::PropertyId(name));
    }
    void SetTextureScale(int id, const Vector2& scale);
    void SetTextureScale(std::string_view name, const Vector2& scale);
    Vector2 GetTextureScale(int id) const;

    // "_Color" and "_MainTex", the properties the default shaders draw with.
    Color color() const { return GetColor(COLOR_ID); }
    void SetColorMain(const Color& c) { SetColor(COLOR_ID, c); }
    Texture* mainTexture() const { return GetTexture(MAIN_TEX_ID); }
    void SetMainTexture(Texture* t) { SetTexture(MAIN_TEX_ID, t); }

    void CopyPropertiesFromMaterial(const Material& other);

    int renderQueue = 2000;

    static const int COLOR_ID;
    static const int MAIN_TEX_ID;

private:
    struct Entry
    {
        std::string name;
        ShaderPropertyValue value;
        Handle<Texture> texture;
    };
    Entry& Slot(int id, std::string_view name, ShaderPropertyValue::Type type);
    const Entry* Find(int id) const;

    Shader* m_Shader = nullptr;
    std::map<int, Entry> m_Properties;
};

} // namespace engine
