-- The intro cutscene: the herald walks in while the camera swings round, two talk lines, a horn,
-- a moment of slow motion and the banner going up. The cutscene's messages arrive through the
-- global sendMsg (Main.lua) and come here.
local Log = require "game.Log"
local Config = require "game.Config"
local Ui = require "game.Ui"
local Sound = require "game.Sound"

local Intro = {}

local state

function Intro.Play(template, done)
    local object = template and Scene.Instantiate(template)
    local cutscene = object and object:GetComponent(Cutscene)
    if cutscene == nil then
        Log.Warn("no intro cutscene; straight to the battle")
        done()
        return
    end
    local box, boxObject = Ui.Panel("TalkBox", Ui.Canvas(), 0, 70, 900, 90, { 0.05, 0.05, 0.1, 0.75 }, 0.5, 0)
    local line = Ui.Label("Line", boxObject, "", 0, 0, 860, 80, 30, { 1, 0.95, 0.8, 1 })
    boxObject:SetActive(false)
    state = { object = object, box = boxObject, line = line, done = done }
    cutscene:Reset()
    cutscene:Play()
end

function Intro.OnMessage(msg, param)
    if state == nil then
        return
    end
    if msg == "CUTSCENE_TALK" then
        local text = Config.Talk(param)
        state.box:SetActive(true)
        state.line.text = text
        Log.Info("talk " .. text)
    elseif msg == "CUTSCENE_SOUND" then
        -- The cue names its sound; the line is for whoever reads the log against the capture.
        Log.Info("sound " .. tostring(param) .. " at frame " .. Time.frame)
        Sound.Cue(param)
    elseif msg == "CUTSCENE_END" then
        local s = state
        state = nil
        Scene.Destroy(s.object)
        Scene.Destroy(s.box)
        s.done()
    end
end

return Intro
