-- The first-run guide: a ring over the element the player should tap, placed through the guide
-- helper; when the player does nothing for a while the guide taps the element itself.
local Log = require "game.Log"
local Ui = require "game.Ui"

local Guide = {}

local AUTO_TAP_SECONDS = 8

local state

function Guide.Begin(path, ringSprite)
    local helper = KvGuideHelper.Instance
    if helper == nil or not helper:uiExists(path) then
        Log.Warn("guide: nothing to point at (" .. path .. ")")
        return
    end
    local canvas = Ui.Canvas()
    local ring, ringObject = Ui.Picture("GuideRing", canvas, ringSprite, 0, 0, 150, 150)
    -- The ring's place in the canvas, wherever the element sits in its own screen.
    local x, y = helper:getUiPosition(path, canvas:GetComponent(RectTransform))
    ringObject:GetComponent(RectTransform).anchoredPosition = { x, y }
    local hint = Ui.Label("GuideHint", canvas, "Tap PLAY to start", x, y + 95, 400, 40, 26, { 1, 0.95, 0.5, 1 })
    Log.Info(string.format("guide: tap %s at %.0f, %.0f", path, x, y))
    local pulse = 0
    local id = Timer.Repeat(0.1, function()
        pulse = pulse + 1
        local s = 150 + 18 * math.sin(pulse * 0.6)
        ringObject:GetComponent(RectTransform).sizeDelta = { s, s }
    end)
    local auto = Timer.Delay(AUTO_TAP_SECONDS, function()
        if state then
            Log.Info("guide: no tap for " .. AUTO_TAP_SECONDS .. " s; tapping " .. path)
            helper:tryClick(path)
        end
    end)
    state = { ring = ringObject, hint = hint, timers = { id, auto } }
end

function Guide.Finish()
    if state == nil then
        return
    end
    for _, id in ipairs(state.timers) do
        Timer.Cancel(id)
    end
    Scene.Destroy(state.ring)
    Scene.Destroy(state.hint.sceneObject or state.hint)
    state = nil
    Log.Info("guide: done")
end

return Guide
