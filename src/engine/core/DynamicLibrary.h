// Opening a library on first use and finding its functions: the drawing device, the sound and the
// text libraries are loaded only by the runs that need them, each through a table of pointers.
#pragma once

#include <dlfcn.h>

#include <string>

namespace engine
{

// The library, or null with "cannot load NAME: why" in `error`.
inline void* OpenLibrary(const char* name, std::string& error)
{
    void* library = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library)
    {
        const char* why = ::dlerror();
        error = std::string("cannot load ") + name + (why ? std::string(": ") + why : std::string());
    }
    return library;
}

// Sets `pointer` to the function `name` of `library`; false with "OWNER has no NAME" in `error`.
template <typename Pointer>
bool FindFunction(void* library, const char* owner, const char* name, Pointer& pointer, std::string& error)
{
    pointer = reinterpret_cast<Pointer>(::dlsym(library, name));
    if (!pointer)
        error = std::string(owner) + " has no " + name;
    return pointer != nullptr;
}

} // namespace engine
