/*
 * Opens the EGL and OpenGL ES libraries and resolves the listed entry points into the pointers of
 * namespace engine, with one attempt per process. The outcome and its reason stay in function
 * statics, so later callers get the first answer without a new attempt.
 */
#include "engine/render/gles/GlesFunctions.h"

#include "engine/core/DynamicLibrary.h"

#include <mutex>

namespace engine
{

bool LoadGles(std::string& error)
{
    static std::once_flag once;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once,
                   []
                   {
                       // The libraries stay loaded for the life of the process, like the driver.
                       void* egl = OpenLibrary("libEGL.so.1", failure);
                       void* gles = egl ? OpenLibrary("libGLESv2.so.2", failure) : nullptr;
                       if (!gles)
                           return;
// The return leaves only the lambda, which call_once then counts as done: the first missing entry
// point ends the search, and no later call repeats it.
#define TESSARY_FIND(name)                                                                                   \
    if (!FindFunction(egl, "the driver", #name, name, failure))                                              \
        return;
                       TESSARY_EGL_FUNCTIONS(TESSARY_FIND)
#undef TESSARY_FIND
#define TESSARY_FIND(name)                                                                                   \
    if (!FindFunction(gles, "the driver", #name, name, failure))                                             \
        return;
                       TESSARY_GLES_FUNCTIONS(TESSARY_FIND)
#undef TESSARY_FIND
                       loaded = true;
                   });
    if (!loaded)
        error = failure;
    return loaded;
}

} // namespace engine
