#include "app/Player.h"
#include "engine/core/StartupTimes.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The window's library opens a D-Bus connection that libdbus keeps for the life of the process
// without a pointer the leak check can follow; only that library's allocations are exempt.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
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
