#include "engine/render/gles/GlesFunctions.h"

#include <dlfcn.h>

#include <mutex>

namespace engine
{

namespace
{

void* Open(const char* name, std::string& error)
{
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* why = ::dlerror();
        error = std::string("cannot load ") + name + (why ? std::string(": ") + why : std::string());
    }
    return library;
}

template <typename Pointer> bool Find(void* library, const char* name, Pointer& pointer, std::string& error)
{
    pointer = reinterpret_cast<Pointer>(::dlsym(library, name));
    if (!pointer)
        error = std::string("the driver has no ") + name;
    return pointer != nullptr;
}

} // namespace

bool LoadGles(std::string& error)
{
    static std::once_flag once;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once,
                   []
                   {
                       // The libraries stay loaded for the life of the process, like the driver.
                       void* egl = Open("libEGL.so.1", failure);
                       void* gles = egl ? Open("libGLESv2.so.2", failure) : nullptr;
                       if (!gles)
                           return;
#define TESSARY_FIND(name)                                                                                   \
    if (!Find(egl, #name, name, failure))                                                                    \
        return;
                       TESSARY_EGL_FUNCTIONS(TESSARY_FIND)
#undef TESSARY_FIND
#define TESSARY_FIND(name)                                                                                   \
    if (!Find(gles, #name, name, failure))                                                                   \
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
