#include "app/Player.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    // Without TZ the C library checks the zone file for every local-time conversion (archives convert
    // one per entry); naming the same file once keeps local time as it is and saves those checks.
    setenv("TZ", ":/etc/localtime", 0);
    return Tessary::RunPlayerCommandLine(argc, argv);
}
