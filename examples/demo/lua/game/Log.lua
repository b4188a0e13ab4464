-- One prefix for every line the demo writes, so a test or a reader can pick the game's own lines
-- out of the host's.
local Log = {}

function Log.Info(text)
    Util.Log("demo: " .. text)
end

function Log.Warn(text)
    Util.LogWarning("demo: " .. text)
end

return Log
