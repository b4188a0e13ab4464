-- The title screen: the heroes to choose from, the levels, the option toggles and the Play button
-- the guide points at on the first run. On android the player logs in through the native SDK and
-- the news page opens in the web panel.
local Log = require "game.Log"
local Ui = require "game.Ui"
local Config = require "game.Config"
local Options = require "game.Options"
local Flow = require "game.Flow"
local Guide = require "game.Guide"
local Platform = require "game.Platform"
local Sound = require "game.Sound"

local Title = {}

local function Toggle(screen, parent, name, text, y, isOn, onChange)
    local back, o = Ui.Panel(name, parent, 70, y, 44, 44, { 0.15, 0.15, 0.2, 1 }, 0, 0)
    back.raycastTarget = true
    local _, mark = Ui.Panel("Mark", o, 0, 0, 30, 30, { 0.95, 0.8, 0.2, 1 })
    local toggle = o:AddComponent(KvToggle)
    toggle.targetGraphic = back
    toggle.graphic = mark:GetComponent(RectTransform)
    toggle.isOn = isOn
    toggle:AddValueChangedListener(function(on)
        Log.Info("option " .. name .. " " .. (on and "on" or "off"))
        onChange(on)
    end)
    local label = Ui.Label("Label", o, text, 150, 0, 240, 44, 24, { 1, 1, 1, 1 })
    label.alignment = Text.TextAnchor.MiddleLeft
    return toggle
end

function Title.Show(onPlay)
    Sound.Music("title_loop")
    local canvas = Ui.Canvas()
    local root = Ui.Fill("Title", canvas)
    local back = root:AddComponent(Image)
    back.sprite = Flow.sprites.TitleBack
    back.raycastTarget = false
    local screen = Util.AddLuaScript(root, {})

    local title = Ui.Label("Name", root, "TESSARY ARENA", 0, -80, 900, 90, 64, { 1, 0.85, 0.3, 1 }, 0.5, 1)
    title.fontName = "DemoTitle"
    local status = Ui.Label("Status", root, "", 0, 30, 900, 36, 22, { 0.8, 0.85, 1, 1 }, 0.5, 0)

    local choice = { hero = Config.heroes[1], level = Config.levels[1] }
    require("game.HeroFlow").Build(root, Flow.sprites, Config.heroes, function(hero)
        choice.hero = hero
        Log.Info("hero " .. hero.name)
    end)
    require("game.LevelList").Build(root, Config.levels, function(level)
        choice.level = level
        Log.Info("level " .. level.id .. " " .. level.name)
    end)

    Toggle(screen, root, "Shake", "Screen shake", 140, Options.shake, function(on) Options.shake = on end)
    Toggle(screen, root, "Numbers", "Damage numbers", 80, Options.numbers, function(on) Options.numbers = on end)

    local played = false
    Ui.Button("Play", root, screen, "PLAY", 0, -250, 280, 90, function()
        if played then
            return
        end
        played = true
        Guide.Finish()
        Platform.CloseNews()
        Log.Info("play " .. choice.hero.name .. " in " .. choice.level.name)
        Scene.Destroy(root)
        onPlay(choice)
    end)

    status.text = Flow.loginText or "Signing in..."
    Platform.OpenNews()
    Guide.Begin("Canvas/Title/Play", Flow.sprites.GuideRing)
end

return Title
