/*
 * Turns a bundle name and an asset name from serialized data into a live object, or into null with
 * the reason in `error`. Shader fields are settled by name alone before any bundle is looked at;
 * other requests try the home bundle first, then the loaded bundles, and the asset is taken from
 * the one found.
 */
#include "engine/content/BundleAssetResolver.h"

#include "engine/content/AssetBundle.h"
#include "engine/core/StringUtil.h"
#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Shader.h"

namespace engine
{

engine::Object* BundleAssetResolver::ResolveAsset(std::string_view bundle, std::string_view name,
                                                  const reflect::ClassInfo* expected, std::string& error)
{
    // Shaders are named, not stored: a shader field finds the shader of that name whatever the bundle.
    if (expected && expected->IsA(reflect::ClassOf<Shader>()))
    {
        if (Shader* shader = Shader::Find(name))
            return shader;
        error = "a shader needs a name";
        return nullptr;
    }
    AssetBundle* source = nullptr;
    if (m_Home)
    {
        // Both names are lowered and the extension may be left out of the wanted one: a home
        // called "Level1.quenta3d" answers to "level1" and to "LEVEL1.quenta3d".
        std::string own = StringUtil::ToLower(m_Home->bundleName());
        std::string wanted = StringUtil::ToLower(bundle);
        if (own == wanted || own == wanted + ".quenta3d")
            source = m_Home;
    }
    if (!source)
        source = AssetBundle::Find(bundle);
    if (!source)
    {
        error = "bundle " + std::string(bundle) + " is not loaded";
        return nullptr;
    }
    if (Object* asset = source->LoadAsset(name, expected))
        return asset;
    error = "bundle " + std::string(bundle) + " has no asset " + std::string(name) +
            (expected ? " of class " + std::string(expected->name) : std::string());
    return nullptr;
}

} // namespace engine
