// Writes the whole script API as Lua annotation stubs (---@class, ---@field, ---@param,
// ---@return) from the type registry, so an editor completes and checks every call.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lua
{

// The stub text of every registered class.
std::string ApiText();
// Every file of the stubs, (path relative to the stubs' folder, text): "tessary.lua", then one file
// per native module, as `require` returns it ("cjson.lua", "cjson/safe.lua", "lpeg.lua", "pb.lua",
// "socket/core.lua").
std::vector<std::pair<std::string, std::string>> ApiFiles();
// Writes ApiFiles() below `outDir` (creating folders), each whole or not at all; throws
// engine::Error on failure.
void WriteApi(const std::string& outDir);

} // namespace lua
