// Included by exactly one source of each test program that starts a Java VM. The VM takes SIGSEGV
// for its own null checks and safepoints, so under the sanitizers the program leaves that signal to
// it. The leak check at exit does not scan thread-local storage, whose pages in the VM's threads
// fault when read; and what the VM and the JDK's native methods keep until the process ends (and
// the loader's records and error texts of the libraries it opens on its own threads) is not reported,
// nor what the text shaper's glib keeps per thread, which without the thread-local scan looks
// unreferenced. Leaks in our own code are still found.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TESSARY_ASAN 1
#endif

#ifdef TESSARY_ASAN
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=1";
}
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\nleak:Java_java_\nleak:_dlerror_run\nleak:_dl_exception_create_format\nleak:add_"
           "to_global_resize\n"
           "leak:libglib-2.0.so\n";
}
#endif
