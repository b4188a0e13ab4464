/*
 * Resolves the text libraries' functions at run time, one library after another, inside a single
 * call_once. The outcome sits in function statics, which every call reads afterwards. The lists in
 * the header drive the lookups, so a name added there is resolved here too.
 */
#include "engine/text/TextLibraries.h"

#include "engine/core/Log.h"

#include "engine/core/DynamicLibrary.h"

#include <mutex>

namespace engine
{

bool LoadTextLibraries(std::string& error)
{
    // Concurrent first callers wait in call_once until the loading ends, so the two statics below
    // can be read after it without a lock.
    static std::once_flag once;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once,
                   []
                   {
                       // The libraries stay loaded for the life of the process: faces and the
                       // shaper's per-thread buffers outlive any one world.
                       bool ok = true;
// A failure clears ok, which skips the remaining lookups and libraries, so the reason kept is the
// first one. If HarfBuzz does not open, FriBidi and libunibreak are not tried, while the FreeType
// pointers stay filled.
#define TESSARY_LIBRARY(NAME, LIST)                                                                          \
    if (ok)                                                                                                  \
    {                                                                                                        \
        void* library = OpenLibrary(NAME, failure);                                                          \
        ok = library != nullptr;                                                                             \
        LIST(TESSARY_FIND)                                                                                   \
    }
// Needs library and libraryName in scope where it expands. The bare name means the pointer in
// namespace engine, and #name gives the symbol to look up.
#define TESSARY_FIND(name) ok = ok && FindFunction(library, libraryName, #name, name, failure);
                       {
                           const char* libraryName = "libfreetype.so.6";
                           TESSARY_LIBRARY(libraryName, TESSARY_FREETYPE_FUNCTIONS)
                       }
                       {
                           const char* libraryName = "libharfbuzz.so.0";
                           TESSARY_LIBRARY(libraryName, TESSARY_HARFBUZZ_FUNCTIONS)
                       }
                       {
                           const char* libraryName = "libfribidi.so.0";
                           TESSARY_LIBRARY(libraryName, TESSARY_FRIBIDI_FUNCTIONS)
                       }
                       {
                           const char* libraryName = "libunibreak.so.1";
                           TESSARY_LIBRARY(libraryName, TESSARY_UNIBREAK_FUNCTIONS)
                       }
#undef TESSARY_FIND
#undef TESSARY_LIBRARY
                       loaded = ok;
                       if (!ok)
                           Log::Error("Text: {}; text stays blank", failure);
                   });
    // On success the caller's string is left untouched.
    if (!loaded)
        error = failure;
    return loaded;
}

} // namespace engine
