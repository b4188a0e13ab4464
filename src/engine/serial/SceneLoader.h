// Reads scene and template files (JSON) into plans and builds plans into scene objects, setting
// component fields through the type registry. The format is described in docs/content-format.md.
#pragma once

#include "engine/serial/AssetResolver.h"
#include "engine/serial/ScenePlan.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{
class SceneObject;
class Transform;
class World;
class Template;

class SceneLoader
{
public:
    // Parses and checks a whole file: every component type, field, value and reference. `source`
    // names the file in messages. Throws engine::Error naming the file, the object path and the field.
    static std::shared_ptr<const serial::ScenePlan> Read(std::string_view text, std::string source,
                                                         AssetResolver* resolver = nullptr);

    // Makes the plan's objects in `world` (under `parent` when given) and returns the roots. Nothing
    // runs Awake or OnEnable until every object, component, field and reference of the plan is in
    // place; on failure everything made is destroyed before any of it woke, and Error is thrown.
    static std::vector<SceneObject*> Build(const serial::ScenePlan& plan, World& world,
                                           Transform* parent = nullptr);

    // Replaces the active scene with the file's: the file is read and checked first (a bad file
    // leaves the current scene alone), then every root that does not survive scene changes is
    // destroyed and the file's roots are built.
    static std::vector<SceneObject*> LoadScene(World& world, std::string_view text, std::string source,
                                               AssetResolver* resolver = nullptr);
};

// Reads a file from disk and loads it as the active scene of the current world.
std::vector<SceneObject*> LoadSceneFile(const std::filesystem::path& path, AssetResolver* resolver = nullptr);
// Reads a template (a file with exactly one root object). `name` becomes the asset's name.
std::unique_ptr<Template> LoadTemplate(std::string_view text, std::string name,
                                       AssetResolver* resolver = nullptr);
std::unique_ptr<Template> LoadTemplateFile(const std::filesystem::path& path,
                                           AssetResolver* resolver = nullptr);

} // namespace engine
