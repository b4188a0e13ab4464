// Keeps the console quiet while the file helper tests run; the tests read the log through captures.
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace
{

class QuietLog : public ::testing::Environment
{
public:
    void SetUp() override { engine::Log::SetConsoleEnabled(false); }
    void TearDown() override { engine::Log::SetConsoleEnabled(true); }
};

const auto* const QUIET = ::testing::AddGlobalTestEnvironment(new QuietLog);

} // namespace
