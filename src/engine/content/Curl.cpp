/*
 * Resolves libcurl's functions at run time into the pointers declared in the header, then
 * initializes the library. All the work happens in one call_once, whose outcome is kept in two
 * statics and handed to later callers.
 */
#include "engine/content/Curl.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::curl
{

bool Load(std::string& error)
{
    static std::once_flag once;
    static bool loaded = false;
    static std::string failure;
    // Threads that arrive during the first attempt wait for it to finish. A `return` inside the
    // lambda counts as completion, so a failure is not retried.
    std::call_once(once,
                   []
                   {
                       constexpr const char* LIBRARY = "libcurl.so.4";
                       void* library = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
                       if (!library)
                       {
                           const char* why = ::dlerror();
                           failure = std::string("cannot load ") + LIBRARY +
                                     (why ? std::string(": ") + why : std::string());
                           return;
                       }
// Expands once per listed function. Its `return` leaves the lambda with `loaded` still false;
// pointers found before the missing one stay set, so callers must go by Load's result and not by a
// pointer.
#define TESSARY_CURL_FIND(name)                                                                              \
    name = reinterpret_cast<decltype(name)>(::dlsym(library, #name));                                        \
    if (!name)                                                                                               \
    {                                                                                                        \
        failure = std::string(LIBRARY) + " has no " #name;                                                   \
        return;                                                                                              \
    }
                       TESSARY_CURL_FUNCTIONS(TESSARY_CURL_FIND)
#undef TESSARY_CURL_FIND
                       if (const CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
                       {
                           failure = std::string("the HTTP client does not start: ") + curl_easy_strerror(rc);
                           return;
                       }
                       loaded = true;
                   });
    if (!loaded)
        error = failure;
    return loaded;
}

} // namespace engine::curl
