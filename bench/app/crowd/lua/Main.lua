-- A battle at the scale a busy fight reaches, for the frame benchmark: 100 roles walking found
-- paths, 2,000 scripted objects moved every frame, about 500 damage numbers on screen and 50
-- effects playing. The templates come from the demo's bundles, which the benchmark copies in.
local Crowd = require "Crowd"

Main = {}

function Main.main()
    local manager = SceneObject.Find("GameManager"):GetComponent(ResourceManager)
    manager:Initialize("PublishAssets", function()
        manager:LoadAsset("battle.quenta3d", { "CrowdPanel" }, Template, function(panels)
            manager:LoadAsset("units.quenta3d", { "HitSpark" }, Template, function(effects)
                Crowd.Start(panels[1], effects[1])
            end)
        end)
    end)
end

function Update(delta)
    Crowd.Update(delta)
end
