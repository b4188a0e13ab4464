// The renderer's GLSL programs, one for each shader name: the files under shaders/ (built into the
// library), compiled when the device starts. A material's shader name picks the fragment shader of
// that path ("Screen/Wave" -> Screen/Wave.frag); unknown names draw as "Standard". A program that
// fails to build is logged once with its name and line and replaced by the plain colour program.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Material;

// What a program draws, which decides its vertex shader and the uniforms the drawer sets.
enum class ProgramKind
{
    Mesh,    // scene meshes: Mesh.vert, with Surface.glsl before the fragment shader
    Screen,  // screen passes: one triangle over the target
    Overlay, // screen-space triangles in pixels (UI)
};

// A linked program and where its uniforms are. Names starting with "_" are material properties,
// set from the material by name; the others are the renderer's own.
struct GpuProgram
{
    struct MaterialUniform
    {
        int location = -1;
        int propertyId = 0;
        unsigned type = 0; // the GL type enum
        int unit = -1;     // texture unit of a sampler
    };

    std::string name;
    ProgramKind kind = ProgramKind::Mesh;
    unsigned id = 0;
    std::vector<MaterialUniform> materialUniforms;
    std::map<std::string, int, std::less<>> engineUniforms;
    bool fallback = false; // the plain colour program standing in for one that failed

    int Location(std::string_view uniform) const
    {
        auto it = engineUniforms.find(uniform);
        return it == engineUniforms.end() ? -1 : it->second;
    }
};

class ShaderLibrary
{
public:
    struct SourceFile
    {
        const char* path;
        const char* text;
    };
    static const std::vector<SourceFile>& BuiltinSources();

    static constexpr const char* PLAIN_COLOR = "Unlit/Color";
    static constexpr const char* DEFAULT_OVERLAY = "UI/Default";

    ShaderLibrary() = default;
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;
    ~ShaderLibrary();

    // Builds every built-in program; the device calls it once its context is current.
    void CompileAll();

    // The program for a shader name, of the given kind when the name has no file of its own.
    const GpuProgram& Program(std::string_view shaderName, ProgramKind kind);

    // Replaces (or adds) the source file at `path` (e.g. "UI/Fill.frag"); programs using it are built
    // again on next use. Content and tests add shaders this way.
    void SetSource(std::string_view path, std::string text);

    // Fragment shader paths known to the library.
    std::vector<std::string> FragmentShaders() const;

private:
    const GpuProgram& Build(const std::string& name, ProgramKind kind);
    const std::string* Source(std::string_view path) const;

    std::map<std::string, std::string, std::less<>> m_Overrides;
    std::map<std::string, GpuProgram, std::less<>> m_Programs;
};

} // namespace engine
