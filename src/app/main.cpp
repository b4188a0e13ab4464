#include "app/Player.h"
#include "engine/core/StartupTimes.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The player writes its own crash reports on SIGSEGV, SIGBUS and SIGFPE (app/CrashReport). On
// android the player starts a Java VM, which takes SIGSEGV for its own null checks and
// safepoints, so the program leaves that signal to it. Exempt from leak reports: what the VM and
// the JDK's native methods keep until the process ends (and the loader's records of the libraries
// it opens), what the software GL driver keeps for its threads when a VM runs beside it, and the
// D-Bus connection the window's library keeps for the life of the process without a pointer the
// check can follow. Leaks in our own code are still found.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=1";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libjvm.so\nleak:Java_java_\nleak:_dlerror_run\nleak:_dl_exception_create_"
           "format\n"
           "leak:add_to_global_resize\nleak:swrast_dri.so\n";
}
#endif

int main(int argc, char** argv)
{
    engine::StartupTimes::MainEntered();
    // Without TZ the C library checks the zone file for every local-time conversion (archives convert
    // one per entry); naming the same file once keeps local time as it is and saves those checks.
    setenv("TZ", ":/etc/localtime", 0);
    return Tessary::RunPlayerCommandLine(argc, argv);
}
