---@meta socket.core
---The core of LuaSocket: `local socket = require "socket.core"`. Only loopback (127.0.0.1) is for
---tests; the game's own connection goes through the host's socket layer.
---@class socket.core
---@field _VERSION string
local core = {}
---Seconds since the epoch, with a fraction.
---@return number
function core.gettime() end
---@param seconds number
function core.sleep(seconds) end
---A new TCP master object, or nil and a message.
---@return userdata?, string?
function core.tcp() end
---A new UDP object, or nil and a message.
---@return userdata?, string?
function core.udp() end
---A connected TCP client, or nil and a message.
---@param address string
---@param port integer
---@return userdata?, string?
function core.connect(address, port) end
---The sockets of `recvt` ready to read and of `sendt` ready to write, within `timeout` seconds.
---@param recvt userdata[]?
---@param sendt userdata[]?
---@param timeout number?
---@return userdata[], userdata[], string?
function core.select(recvt, sendt, timeout) end
---Its arguments from the (d + 1)-th on.
---@param d integer
---@return any ...
function core.skip(d, ...) end
---A function that raises its second argument when its first is nil, after calling `finalizer`.
---@param finalizer function?
---@return function
function core.newtry(finalizer) end
---`f` made to answer nil and the message instead of raising what a newtry raised.
---@param f function
---@return function
function core.protect(f) end
return core
