# Writes the shader files under ROOT into OUT as a table of (relative path, text), so the player
# carries its shaders and compiles them at start wherever it runs from.
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*.vert ${ROOT}/*.frag ${ROOT}/*.glsl)
list(SORT files)
set(body "")
foreach(f IN LISTS files)
  file(READ ${ROOT}/${f} text)
  string(APPEND body "    {\"${f}\", R\"glsl(${text})glsl\"},\n")
endforeach()
file(WRITE ${OUT}.tmp "// Written by EmbedShaders.cmake from src/engine/render/gles/shaders; edit those files instead.\n#include \"engine/render/gles/ShaderLibrary.h\"\n\nnamespace engine\n{\nconst std::vector<ShaderLibrary::SourceFile>& ShaderLibrary::BuiltinSources()\n{\n    static const std::vector<SourceFile> files = {\n${body}    };\n    return files;\n}\n} // namespace engine\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
