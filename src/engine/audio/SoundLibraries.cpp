/*
 * Opens OpenAL and libsndfile at run time and fills the function pointers through which the sound
 * code calls them. Both loaders work alike: the first call does the lookup under a once flag, a
 * function-local static keeps the outcome, and later calls are answered from it. The pointers are
 * null until then, so a caller needs a true answer before it calls through them.
 */
#include "engine/audio/SoundLibraries.h"

#include "engine/core/Log.h"

#include "engine/core/DynamicLibrary.h"

#include <mutex>

namespace engine
{

namespace
{

struct Loaded
{
    std::once_flag once;
    bool ok = false;
    std::string failure;
};

bool Answer(Loaded& loaded, std::string& error)
{
    // On success the caller's string is left as it was, so the return value tells the outcome, not
    // an empty error.
    if (!loaded.ok)
        error = loaded.failure;
    return loaded.ok;
}

} // namespace

bool LoadOpenAl(std::string& error)
{
    static Loaded loaded;
    // Threads that arrive during the first call wait here until the pointers are filled.
    std::call_once(loaded.once,
                   []
                   {
                       // The library stays loaded for the life of the process: its backends keep
                       // threads of their own.
                       constexpr const char* NAME = "libopenal.so.1";
                       void* library = OpenLibrary(NAME, loaded.failure);
                       loaded.ok = library != nullptr;
// The && chain ends the lookups at the first missing name, so later names cannot overwrite its
// reason.
#define TESSARY_FIND(name) loaded.ok = loaded.ok && FindFunction(library, NAME, #name, name, loaded.failure);
                       TESSARY_OPENAL_FUNCTIONS(TESSARY_FIND)
#undef TESSARY_FIND
                       if (!loaded.ok)
                           Log::Error("Sound: {}; the run goes on silently", loaded.failure);
                   });
    return Answer(loaded, error);
}

bool LoadSndfile(std::string& error)
{
    static Loaded loaded;
    std::call_once(loaded.once,
                   []
                   {
                       constexpr const char* NAME = "libsndfile.so.1";
                       void* library = OpenLibrary(NAME, loaded.failure);
                       loaded.ok = library != nullptr;
#define TESSARY_FIND(name) loaded.ok = loaded.ok && FindFunction(library, NAME, #name, name, loaded.failure);
                       TESSARY_SNDFILE_FUNCTIONS(TESSARY_FIND)
#undef TESSARY_FIND
                       if (!loaded.ok)
                           Log::Error("Sound: {}; sounds cannot be decoded", loaded.failure);
                   });
    return Answer(loaded, error);
}

} // namespace engine
