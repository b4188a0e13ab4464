// The application's built-in resources: the bundle "Resources/builtin.quenta3d" of the application
// data folder (on android an entry of the package), read once on first use.
#pragma once

#include <string>
#include <string_view>

namespace engine
{

class Object;
namespace reflect
{
struct ClassInfo;
}

class BuiltinResources
{
public:
    static constexpr const char* FILE = "Resources/builtin.quenta3d";

    // The resource by name (as in bundles: without case, with or without its last extension), of
    // `type` when given; null when the application has no such resource.
    static Object* Load(std::string_view name, const reflect::ClassInfo* type = nullptr);
    static Object* LoadByName(const std::string& name) { return Load(name); }
    // The URL the resources are read from, for the current platform folders.
    static std::string Url();
    // Forgets the resources (a new platform configuration; tests).
    static void Reset();
};

} // namespace engine
