-- The demo's entry: the host calls Main.main once the content is unpacked and the bundle manifest
-- is there. Everything else lives in the game.* modules; this file only starts the flow.
local Flow = require "game.Flow"

Main = {}

function Main.main()
    Flow.Start()
end

-- The cutscene player speaks to the game through this global (its messages and talk lines).
function sendMsg(msg, param)
    Flow.OnCutsceneMessage(msg, param)
end
