/*
 * Turns GLSL source text into linked programs and keeps them by shader name, so each is built once
 * and looked up afterwards. A request goes through Program, which finds a cached entry, falls back
 * to the default of the asked kind, or calls Build to compile, link and record uniform locations.
 * Source text comes from Source, where text given to SetSource hides the built-in text of the same
 * path. SetSource also drops the cached programs its change can touch, and the next request
 * rebuilds them. Building and deleting programs issue GL calls, so the context must be current on
 * the calling thread.
 */
#include "engine/render/gles/ShaderLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/StringId.h"
#include "engine/render/gles/GlesFunctions.h"

#include <cstdlib>
#include <sstream>

namespace engine
{

namespace
{

// GLSL requires the version directive before everything else, so this goes first in both stages
// and a source file must not carry its own.
constexpr const char* PRELUDE = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
constexpr const char* SURFACE = "Surface.glsl";
// The light map sits on the last unit the device guarantees, out of the materials' way.
constexpr int LIGHTMAP_UNIT = 7;

// The prefix alone decides, case-sensitively: "UI/Fill" is an overlay, while "Standard" and
// "Unlit/Color" have neither prefix and are meshes.
ProgramKind KindOfName(std::string_view name)
{
    if (name.starts_with("Screen/"))
        return ProgramKind::Screen;
    if (name.starts_with("UI/"))
        return ProgramKind::Overlay;
    return ProgramKind::Mesh;
}

const char* VertexFile(ProgramKind kind)
{
    switch (kind)
    {
    case ProgramKind::Screen:
        return "Screen.vert";
    case ProgramKind::Overlay:
        return "Overlay.vert";
    case ProgramKind::Mesh:
        break;
    }
    return "Mesh.vert";
}

// What a name of this kind draws with when it has no usable file. For screen and overlay programs
// it also replaces a failed build; meshes use PLAIN_COLOR there.
const char* DefaultName(ProgramKind kind)
{
    switch (kind)
    {
    case ProgramKind::Screen:
        return "Screen/Copy";
    case ProgramKind::Overlay:
        return ShaderLibrary::DEFAULT_OVERLAY;
    case ProgramKind::Mesh:
        break;
    }
    return "Standard";
}

// The first message of a compile log, placed in the file it came from. Lines read
// "SOURCE:LINE(COLUMN): message"; source 1 is the shared surface code before a mesh fragment shader.
std::string Placed(const std::string& log, const std::string& file, bool withSurface)
{
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        char* end = nullptr;
        const long source = std::strtol(line.c_str(), &end, 10);
        if (end && *end == ':')
        {
            char* lineEnd = nullptr;
            const long number = std::strtol(end + 1, &lineEnd, 10);
            const size_t colon = line.find("): ");
            if (lineEnd && *lineEnd == '(' && colon != std::string::npos)
                return (source == 1 && withSurface ? std::string(SURFACE) : file) + " line " +
                       std::to_string(number) + ": " + line.substr(colon + 3);
        }
        return file + ": " + line;
    }
    return file + ": (no message from the compiler)";
}

// Compiles one stage; on failure fills `error` and answers 0.
GLuint CompileStage(GLenum stage, const std::string& text, const std::string& file, bool withSurface,
                    std::string& error)
{
    GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok)
        return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length can be 0 when there is no log; at least one byte keeps the buffer a
    // valid empty string.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // The reported length counts the terminating null, so going through c_str() cuts the text
    // there.
    error = Placed(log.c_str(), file, withSurface);
    glDeleteShader(shader);
    return 0;
}

} // namespace

ShaderLibrary::~ShaderLibrary() = default; // programs go with the context

// Overrides are searched first. The pointer refers to text held in a map and answers null for an
// unknown path; a later SetSource on the same path changes the text behind it.
const std::string* ShaderLibrary::Source(std::string_view path) const
{
    if (auto it = m_Overrides.find(path); it != m_Overrides.end())
        return &it->second;
    static const std::map<std::string, std::string, std::less<>> builtins = []
    {
        std::map<std::string, std::string, std::less<>> m;
        for (const SourceFile& f : BuiltinSources())
            m.emplace(f.path, f.text);
        return m;
    }();
    auto it = builtins.find(path);
    return it == builtins.end() ? nullptr : &it->second;
}

std::vector<std::string> ShaderLibrary::FragmentShaders() const
{
    std::vector<std::string> names;
    for (const SourceFile& f : BuiltinSources())
        if (std::string_view(f.path).ends_with(".frag"))
            names.emplace_back(f.path);
    for (const auto& [path, text] : m_Overrides)
        if (path.ends_with(".frag") && !Source(path))
            names.push_back(path);
    return names;
}

void ShaderLibrary::CompileAll()
{
    for (const std::string& path : FragmentShaders())
    {
        // Strips the five characters of ".frag": "Screen/Wave.frag" becomes "Screen/Wave", a
        // screen program.
        const std::string name = path.substr(0, path.size() - 5);
        Program(name, KindOfName(name));
    }
}

// References handed out by Program die here when their entry is erased, so callers must ask again
// after a source change.
void ShaderLibrary::SetSource(std::string_view path, std::string text)
{
    m_Overrides[std::string(path)] = std::move(text);
    // Programs built from this file (or, for shared files, from any) are built again on next use.
    for (auto it = m_Programs.begin(); it != m_Programs.end();)
    {
        // A path not ending in ".frag" counts as shared and clears the whole cache. Fallback
        // entries go on every change, because they copy the id of a plain program that may itself
        // be deleted here.
        const bool shared = !path.ends_with(".frag");
        if (shared || it->first + ".frag" == path || it->second.fallback)
        {
            // A fallback does not own its id; the plain program's own entry deletes it.
            if (it->second.id && !it->second.fallback)
                glDeleteProgram(it->second.id);
            it = m_Programs.erase(it);
        }
        else
            ++it;
    }
}

const GpuProgram& ShaderLibrary::Program(std::string_view shaderName, ProgramKind kind)
{
    if (auto it = m_Programs.find(shaderName); it != m_Programs.end() && it->second.kind == kind)
        return it->second;
    const std::string name(shaderName);
    // A name used with the wrong kind is treated like an unknown one: "UI/Fill" asked for as a
    // mesh gives "Standard". The answer is not cached under the asked name, so a file added later
    // through SetSource is found at the next request.
    if (KindOfName(name) != kind || !Source(name + ".frag"))
    {
        const char* fallback = DefaultName(kind);
        if (name == fallback)
        {
            // The default of a kind is missing: an empty program draws nothing rather than crash.
            GpuProgram& p = m_Programs[name];
            p.name = name;
            p.kind = kind;
            return p;
        }
        return Program(fallback, kind);
    }
    return Build(name, kind);
}

// Expects that the fragment source exists, which Program checks first. The result is cached under
// the name whether the build succeeds or not, so a broken shader is neither recompiled nor logged
// again until SetSource drops it.
const GpuProgram& ShaderLibrary::Build(const std::string& name, ProgramKind kind)
{
    const std::string fragmentFile = name + ".frag";
    const std::string vertexFile = VertexFile(kind);
    const bool withSurface = kind == ProgramKind::Mesh;
    std::string vertexText = std::string(PRELUDE) + "#line 1 0\n";
    if (const std::string* v = Source(vertexFile))
        vertexText += *v;
    std::string fragmentText = PRELUDE;
    if (withSurface)
    {
        // Numbers the shared surface code as source 1, which Placed uses to name the right file in
        // an error.
        fragmentText += "#line 1 1\n";
        if (const std::string* s = Source(SURFACE))
            fragmentText += *s;
    }
    // The leading newline keeps the directive on its own line even if the surface code ends
    // without one. Line counting restarts, so errors match the fragment file's own lines.
    fragmentText += "\n#line 1 0\n" + *Source(fragmentFile);

    std::string error;
    GLuint program = 0;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexText, vertexFile, false, error);
    // Skipped when the vertex stage failed, leaving that stage's message in the error.
    const GLuint fs =
        vs ? CompileStage(GL_FRAGMENT_SHADER, fragmentText, fragmentFile, withSurface, error) : 0;
    if (vs && fs)
    {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok)
        {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, log.data());
            error = fragmentFile + ": link: " + std::string(log.c_str());
            glDeleteProgram(program);
            program = 0;
        }
    }
    // A linked program keeps its attached shaders alive, so these are only marked for deletion and
    // go with it.
    if (vs)
        glDeleteShader(vs);
    if (fs)
        glDeleteShader(fs);

    if (!program)
    {
        const char* plain = kind == ProgramKind::Mesh ? PLAIN_COLOR : DefaultName(kind);
        Log::Error("shader {} does not compile, drawn with {} instead: {}", name, plain, error);
        // The name test stops the plain program from standing in for itself; when it fails, the
        // entry has id 0. Otherwise the copy brings the plain program's id and uniform locations.
        GpuProgram stand = name == plain ? GpuProgram{} : Program(plain, kind);
        stand.name = name;
        stand.kind = kind;
        stand.fallback = true;
        return m_Programs[name] = std::move(stand);
    }

    GpuProgram p;
    p.name = name;
    p.kind = kind;
    p.id = program;
    // glUniform1i writes to the program in use, so it must be bound before samplers get their
    // units. It stays bound on return.
    glUseProgram(program);
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    int unit = 0;
    for (GLint i = 0; i < count; ++i)
    {
        char uniformName[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof uniformName, &length, &size, &type,
                           uniformName);
        const std::string uniform(uniformName, static_cast<size_t>(length));
        const GLint location = glGetUniformLocation(program, uniform.c_str());
        // Members of uniform blocks are listed as active but have no location of their own.
        if (location < 0)
            continue;
        if (uniform.starts_with("_"))
        {
            GpuProgram::MaterialUniform u;
            u.location = location;
            u.propertyId = StringId::Hash(uniform);
            u.type = type;
            // Samplers take units 0 to 6 in the order the driver lists them. Past the seventh, the
            // unit stays -1 and none is assigned.
            if (type == GL_SAMPLER_2D && unit < LIGHTMAP_UNIT)
            {
                u.unit = unit++;
                glUniform1i(location, u.unit);
            }
            p.materialUniforms.push_back(u);
        }
        else
        {
            // GL reports an array with "[0]" after its name, so Location finds it only under that
            // spelling.
            p.engineUniforms.emplace(uniform, location);
            if (uniform == "uLightmap")
                glUniform1i(location, LIGHTMAP_UNIT);
        }
    }
    return m_Programs[name] = std::move(p);
}

} // namespace engine
