// The engine UI fixture (an overlay canvas over a 1280 x 720 screen, the scripted feed) with a Lua
// interpreter bound to every registered class, for widgets whose callbacks are scripts.
#pragma once

#include "engine/ui/UiFixture.h"
#include "support/LuaFixture.h"

#include <string>
#include <vector>

namespace game::testing
{

class UiWidgetFixture : public engine::testing::UiFixture
{
protected:
    // The Lua sequence `name` as strings.
    std::vector<std::string> Strings(const std::string& name)
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(lua.Number("#" + name));
        for (int i = 1; i <= n; ++i)
            out.push_back(lua.String(name + "[" + std::to_string(i) + "]"));
        return out;
    }

    tessary::test::LuaFixture lua;
};

} // namespace game::testing
