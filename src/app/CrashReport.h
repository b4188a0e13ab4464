// What a fatal signal or an uncaught exception leaves behind: a report of the signal, the native
// stack (symbolized with addr2line from the binary's own line tables), the script frames when a
// script was running, the frame, seed and feed, the last 50 log lines and the version, written to
// standard error and to crash-<time>.txt in the data folder. The handler allocates nothing: its
// buffers are made when the report is installed. The process still ends by its signal.
#pragma once

#include <cstdint>
#include <string>

namespace Tessary
{

class CrashReport
{
public:
    // Once, at the start of a run.
    static void Install(const std::string& dataFolder, uint32_t seed, const std::string& feed);
    // Each frame, so the report can say where the game was.
    static void SetFrame(uint64_t frame);
    // The test switch (TESSARY_CRASH_TEST): "segv", "fpe", "abort", "exception" or "script"; the
    // player crashes that way at frame 5. Empty: no test.
    static std::string TestKind();
    static void CrashForTest(const std::string& kind);
};

} // namespace Tessary
