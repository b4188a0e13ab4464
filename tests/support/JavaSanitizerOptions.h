// Included by exactly one source of each test program that starts a Java VM. The VM takes SIGSEGV
// for its own null checks and safepoints, so under the sanitizers the program leaves that signal to
// it; and the VM's allocations, which live until the process ends, are not reported as leaks. Only
// the VM's library is exempt: leaks in our own code are still found.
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
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libjvm.so\n";
}
#endif
