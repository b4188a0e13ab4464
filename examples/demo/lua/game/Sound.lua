-- The game's sounds: effects on the battle's moments, the cutscene's cues and a music loop per
-- screen, cross-faded. The sounds are the "sounds" bundle (made by scripts/make-demo-sounds.sh); a
-- game without it plays on in silence.
local Log = require "game.Log"
local Res = require "game.Res"

local Sound = {}

local NAMES = { "hit", "critical", "coin", "skill", "victory", "horn_call", "title_loop", "battle_loop" }
local CROSS_FADE_SECONDS = 1.5

local manager
local ready = false

function Sound.Init(done)
    manager = SceneObject.Find("GameManager"):GetComponent(SoundManager)
    Res.Load("sounds", NAMES, SoundClip, function(clips)
        local count = 0
        for i = 1, #NAMES do
            if clips[i] then
                count = count + 1
            end
        end
        ready = manager ~= nil
        Log.Info("sounds loaded: " .. count .. " of " .. #NAMES)
        done()
    end, 5, function()
        Log.Warn("no sounds bundle; the game plays in silence")
        done()
    end)
end

-- A hit where it happened: a critical one cracks louder.
function Sound.Hit(x, y, z, critical)
    if ready then
        manager:PlayAt(critical and "critical" or "hit", x, y, z, critical and 1.0 or 0.8, 1)
    end
end

function Sound.Coin()
    if ready then
        manager:Play("coin", 0.6, 1)
    end
end

function Sound.Skill()
    if ready then
        manager:Play("skill", 0.9, 1)
    end
end

function Sound.Victory()
    if ready then
        manager:StopMusic(0.5)
        manager:Play("victory", 1, 1)
    end
end

-- A cutscene's "CUTSCENE_SOUND" cue names its sound.
function Sound.Cue(name)
    if ready and name then
        manager:Play(name, 1, 1)
    end
end

-- The screen's loop, cross-faded from the one before.
function Sound.Music(name)
    if ready then
        manager:PlayMusic(name, CROSS_FADE_SECONDS, 0.5)
    end
end

return Sound
