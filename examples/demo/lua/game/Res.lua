-- Bundle loading the way the game wants it: the resource manager's callbacks, with a deadline so a
-- bundle that never arrives (missing from the package, a bad download) is noticed and the game
-- plays on without it.
local Log = require "game.Log"

local Res = {}

local manager

function Res.Init(done)
    manager = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    manager:Initialize("PublishAssets", done)
end

-- Calls done(list) with the assets of `names` (nil where one is missing), or onMissing() when the
-- bundle has not come within `deadline` seconds.
function Res.Load(bundle, names, class, done, deadline, onMissing)
    local answered = false
    local timer
    manager:LoadAsset(bundle .. ".quenta3d", names, class, function(list)
        if answered then
            return
        end
        answered = true
        if timer then
            Timer.Cancel(timer)
        end
        done(list)
    end)
    timer = Timer.Delay(deadline or 5, function()
        if not answered then
            answered = true
            Log.Warn("the bundle " .. bundle .. " did not come within " .. (deadline or 5) .. " s")
            if onMissing then
                onMissing()
            end
        end
    end)
end

-- Templates by name into a table: templates.Hero, templates.Slime, ...
function Res.LoadTemplates(bundle, names, done, deadline, onMissing)
    Res.Load(bundle, names, Template, function(list)
        local byName = {}
        for i, name in ipairs(names) do
            if list[i] == nil then
                Log.Warn("the bundle " .. bundle .. " has no template " .. name)
            end
            byName[name] = list[i]
        end
        done(byName)
    end, deadline, onMissing)
end

function Res.Spawn(template, parent)
    if template == nil then
        return nil
    end
    return Scene.Instantiate(template, parent)
end

return Res
