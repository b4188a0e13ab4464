// Writes the whole script API as Lua annotation stubs (---@class, ---@field, ---@param,
// ---@return) from the type registry, so an editor completes and checks every call.
#pragma once

#include <string>

namespace lua
{

// The stub text of every registered class.
std::string ApiText();
// Writes ApiText() to `outDir`/tessary.lua (creating the folder); throws engine::Error on failure.
void WriteApi(const std::string& outDir);

} // namespace lua
