---@meta cjson.safe
---JSON (lua-cjson) whose encode and decode answer nil and a message instead of raising:
---`local json = require "cjson.safe"`.
---@class cjson.safe : cjson
local safe = {}
---@param value any
---@return string?, string?
function safe.encode(value) end
---@param text string
---@return any, string?
function safe.decode(text) end
return safe
