---@meta cjson
---JSON (lua-cjson): `local cjson = require "cjson"`. Errors raise; "cjson.safe" answers nil and a
---message instead.
---@class cjson
---@field null lightuserdata the JSON null
local cjson = {}
---@param value any
---@return string
function cjson.encode(value) end
---@param text string
---@return any
function cjson.decode(text) end
---@param on boolean?
---@return boolean
function cjson.encode_keep_buffer(on) end
---@param depth integer?
---@return integer
function cjson.encode_max_depth(depth) end
---@param depth integer?
---@return integer
function cjson.decode_max_depth(depth) end
---@param precision integer?
---@return integer
function cjson.encode_number_precision(precision) end
---@param convert boolean|"on"|"off"?
---@param ratio integer?
---@param safe integer?
function cjson.encode_sparse_array(convert, ratio, safe) end
---@param on boolean?
function cjson.encode_invalid_numbers(on) end
---@param on boolean?
function cjson.decode_invalid_numbers(on) end
---@return cjson
function cjson.new() end
return cjson
