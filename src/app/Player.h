// The `tessary` command: parses the command line and runs one of its commands.
#pragma once

namespace Tessary
{
int RunPlayerCommandLine(int argc, char** argv);
}
