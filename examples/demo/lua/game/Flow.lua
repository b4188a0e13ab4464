-- The game's screens in order: loading (the bundles the demo needs, with progress on the host's
-- loading view), title, the guide's first tap, the intro cutscene, the battle, the result.
local Log = require "game.Log"
local Config = require "game.Config"
local Res = require "game.Res"
local Platform = require "game.Platform"
local Sound = require "game.Sound"

local Flow = {}

-- What every screen needs, filled while loading.
Flow.assets = {}

local LOADS = {
    { bundle = "stage", names = { "Arena" } },
    { bundle = "units", names = { "RoleBase", "HeroModel", "SlimeModel", "GolemModel", "Sword", "Drone", "Coin",
        "HitSpark", "KillBurst", "Shadow", "Bolt", "Spirit" } },
    { bundle = "battle", names = { "DamagePanel", "HpBar", "PointerPanel" } },
    { bundle = "camera", names = { "CameraRig" } },
    { bundle = "cutscene", names = { "Intro" } },
}

local cutsceneListener

local function Progress(step, total, text)
    Tools.SendMessageCommand(NotiConst.LOADING_PROGRESS, text)
    Tools.SendMessageCommand(NotiConst.UPDATE_PROGRESS, string.format("%.2f", step / total))
end

local function LoadNext(i, done)
    local load = LOADS[i]
    if load == nil then
        done()
        return
    end
    Progress(i - 1, #LOADS, "Loading " .. load.bundle .. "...")
    Res.LoadTemplates(load.bundle, load.names, function(templates)
        for name, template in pairs(templates) do
            Flow.assets[name] = template
        end
        LoadNext(i + 1, done)
    end, 5, function()
        -- Without one of these bundles there is no battle to play: say so on the loading view.
        Tools.SendMessageCommand(NotiConst.LOADING_PROGRESS, "The " .. load.bundle .. " bundle is missing")
        Log.Warn("cannot play without the " .. load.bundle .. " bundle")
    end)
end

-- The loading view stays up at least this long, so the player sees the game's name and the bar.
local LOADING_MIN_SECONDS = 1.5

function Flow.Start()
    Log.Info("started on " .. App.platform)
    Config.Load()
    local waiting = { bundles = true, time = true, sounds = true }
    local function Done(what)
        waiting[what] = nil
        if next(waiting) == nil then
            Progress(1, 1, "Ready")
            Tools.SendMessageCommand(NotiConst.LOADING_END, "")
            Log.Info("loaded")
            Flow.Title()
        end
    end
    -- The login runs while the bundles load; the title shows who is signed in.
    Platform.Login(function(text) Flow.loginText = text end)
    Timer.Delay(LOADING_MIN_SECONDS, function() Done("time") end)
    Res.Init(function()
        Sound.Init(function() Done("sounds") end)
        LoadNext(1, function()
            Res.Load("screens", { "HeroKnight", "HeroRanger", "HeroMage", "GuideRing", "TitleBack" }, Sprite,
                function(sprites)
                    Flow.sprites = {
                        HeroKnight = sprites[1], HeroRanger = sprites[2], HeroMage = sprites[3],
                        GuideRing = sprites[4], TitleBack = sprites[5],
                    }
                    Res.Load("stage", { "AdBoard" }, Texture, function(textures)
                        Flow.adTexture = textures[1]
                        Done("bundles")
                    end, 5, function() Done("bundles") end)
                end, 5, function()
                    Flow.sprites = {}
                    Done("bundles")
                end)
        end)
    end)
end

function Flow.Title()
    require("game.Title").Show(function(choice)
        Flow.choice = choice
        Flow.Intro()
    end)
end

function Flow.Intro()
    -- The intro plays in the arena the battle then uses.
    Flow.arena = Res.Spawn(Flow.assets.Arena)
    Platform.AdBoard(Flow.arena, Flow.adTexture)
    local Intro = require "game.Intro"
    cutsceneListener = Intro
    Intro.Play(Flow.assets.Intro, function()
        cutsceneListener = nil
        Flow.Battle()
    end)
end

function Flow.Battle()
    Sound.Music("battle_loop")
    require("game.Battle").Start(Flow.assets, Flow.arena, Flow.choice, function(result)
        Flow.Result(result)
    end)
end

function Flow.Result(result)
    require("game.Result").Show(result, function()
        Log.Info("the end")
        App.Quit()
    end)
end

function Flow.OnCutsceneMessage(msg, param)
    Log.Info("message " .. msg .. (param and (" " .. param) or ""))
    if cutsceneListener then
        cutsceneListener.OnMessage(msg, param)
    end
end

return Flow
