---@meta pb
---Protocol buffers (ours, on libprotobuf's descriptors): `local pb = require "pb"` (docs/scripting.md).
---Failures answer nil and a message.
---@class pb
local pb = {}
---Loads a binary FileDescriptorSet.
---@param schema string
---@return boolean?, string?
function pb.load(schema) end
---@param type string full or short message name
---@param value table
---@return string?, string?
function pb.encode(type, value) end
---@param type string
---@param bytes string
---@return table?, string?
function pb.decode(type, bytes) end
---The full name, the short name and the kind ("message", "map", "enum") of a loaded type.
---@param name string
---@return string?, string?, string?
function pb.type(name) end
---@param type string
---@param name string|integer
---@return integer|string|nil
function pb.enum(type, name) end
return pb
