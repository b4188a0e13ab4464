// libcurl, opened when the first HTTP read or download needs it: the library and the dozens it
// brings (TLS, Kerberos, LDAP, SSH, IDN) cost every run that never goes on the network several
// milliseconds of loading. The pointers carry the library's own names; a file that calls libcurl
// brings them into its namespace with TESSARY_CURL_USING, where they hide the library's
// declarations. An entry point the code starts to use goes into the list below (until then the
// link fails on it).
#pragma once

#include <curl/curl.h>

#include <string>

#define TESSARY_CURL_FUNCTIONS(X)                                                                            \
    X(curl_easy_cleanup)                                                                                     \
    X(curl_easy_getinfo)                                                                                     \
    X(curl_easy_init)                                                                                        \
    X(curl_easy_reset)                                                                                       \
    X(curl_easy_setopt)                                                                                      \
    X(curl_easy_strerror)                                                                                    \
    X(curl_global_init)                                                                                      \
    X(curl_multi_add_handle)                                                                                 \
    X(curl_multi_cleanup)                                                                                    \
    X(curl_multi_info_read)                                                                                  \
    X(curl_multi_init)                                                                                       \
    X(curl_multi_perform)                                                                                    \
    X(curl_multi_poll)                                                                                       \
    X(curl_multi_remove_handle)                                                                              \
    X(curl_multi_wakeup)

namespace engine::curl
{

#define TESSARY_CURL_POINTER(name) inline decltype(&::name) name = nullptr;
TESSARY_CURL_FUNCTIONS(TESSARY_CURL_POINTER)
#undef TESSARY_CURL_POINTER

// Opens libcurl and starts it (once for the process; it stays loaded). False with the reason in
// `error` when the library or an entry point is missing or it does not start; later calls give the
// same answer. Any thread.
bool Load(std::string& error);

} // namespace engine::curl

#define TESSARY_CURL_USING_ONE(name) using ::engine::curl::name;
#define TESSARY_CURL_USING TESSARY_CURL_FUNCTIONS(TESSARY_CURL_USING_ONE)
