-- The result screen over the arena: victory or defeat, coins, best combo, time; then the game ends.
local Ui = require "game.Ui"
local Log = require "game.Log"

local Result = {}

function Result.Show(result, done)
    local canvas = Ui.Canvas()
    local backdrop = Ui.Fill("ResultBack", canvas)
    local back = backdrop:AddComponent(Image)
    back.sprite = require("game.Flow").sprites.TitleBack
    back.raycastTarget = false
    local _, panel = Ui.Panel("Result", backdrop, 0, 0, 620, 400, { 0.05, 0.05, 0.12, 0.85 })
    local title = Ui.Label("Title", panel, result.victory and "VICTORY" or "DEFEAT", 0, 130, 600, 90, 68,
        result.victory and { 1, 0.85, 0.3, 1 } or { 1, 0.4, 0.35, 1 })
    title.fontName = "DemoTitle"
    Ui.Label("Level", panel, result.hero .. " in " .. result.level, 0, 50, 600, 40, 28)
    Ui.Label("Coins", panel, "Coins " .. result.coins, 0, -10, 600, 40, 30, { 1, 0.85, 0.3, 1 })
    Ui.Label("Combo", panel, "Best combo " .. result.combo, 0, -60, 600, 40, 30)
    Ui.Label("Time", panel, string.format("Time %.1f s", result.time), 0, -110, 600, 40, 30)
    Ui.Label("Account", panel, require("game.Flow").loginText or "", 0, -160, 600, 36, 22, { 0.8, 0.85, 1, 1 })
    -- The panel drops in from above and bounces into place.
    local director = panel:AddComponent(KvTweenDirector)
    director:Init(0, 460, 0, 0, 0, 0)
    director:AddNextPosition(0, 0, 0, 0, 0.5, function() Log.Info("result shown") end, 5)
    director:Play()
    Log.Info("result screen")
    Timer.Delay(2, done)
end

return Result
