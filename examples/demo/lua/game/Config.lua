-- The game's tables (levels, heroes, talk lines) ship as JSON data files, unpacked into the data
-- folder; a missing or broken file falls back to what the game can still play with.
local cjson = require "cjson.safe"
local Log = require "game.Log"

local Config = {}

local function Read(name, fallback)
    local path = AppConst.PatchDataPath .. "config/" .. name
    local text = Tools.ExistsFile(path) and Tools.ReadAllText(path) or nil
    local value = text and cjson.decode(text)
    if type(value) ~= "table" then
        Log.Warn("config " .. name .. " is missing or not JSON; using the built-in defaults")
        return fallback
    end
    return value
end

function Config.Load()
    local game = Read("levels.json", {
        levels = { { id = 1, name = "Training Yard", slimes = 2, golems = 0 } },
        heroes = { { name = "Knight", portrait = "HeroKnight", attack = 38 } },
    })
    Config.levels = game.levels
    Config.heroes = game.heroes
    Config.talk = Read("talk.json", {})
end

function Config.Talk(key)
    return Config.talk[key] or key
end

return Config
