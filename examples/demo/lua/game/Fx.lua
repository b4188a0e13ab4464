-- What a hit looks like: the number over the target, the combo count, the target's flash, a spark,
-- a camera shake on critical hits and a radial blur with a white flash on a strong one.
local Log = require "game.Log"
local Sound = require "game.Sound"
local Options = require "game.Options"

local Fx = {}

local NORMAL, CRITICAL = 0, 1
Fx.NORMAL, Fx.CRITICAL = NORMAL, CRITICAL

local COLOR = Shader.PropertyId("_Color")
local COMBO_GAP = 2.0

function Fx.Init(battle)
    Fx.battle = battle
    Fx.combo = 0
    Fx.bestCombo = 0
    Fx.lastHit = -100
end

local function Spark(template, x, y, z, life)
    local object = template and Scene.Instantiate(template)
    local effect = object and object:GetComponent(GEffect)
    if effect == nil then
        return
    end
    effect:SetPosition(x, y, z)
    effect:SetEuler(-90, 0, 0)
    effect.onFinish = function() effect:Dispose() end
    effect:SetLifeTime(life)
    effect:Play()
end

-- A hit of `damage` on `unit` (a monster or the hero); `kind` is NORMAL or CRITICAL.
function Fx.Hit(unit, damage, kind, strong)
    local b = Fx.battle
    local x, y, z = unit.role:GetPosition()
    local top = y + (unit.height or 2.2)
    if Options.numbers and b.panel then
        b.panel:Play(kind, x, top, z, damage, (Util.Random(0, 21) - 10) * 0.1)
    end
    -- Where the number shows on screen, for whoever reads the log against the pictures.
    local camera = GCamera.battleCamera
    local sx, sy = 0, 0
    if camera then
        sx, sy = camera:WorldToScreenPoint(x, top, z)
    end
    Log.Info(string.format("hit %s %d%s at frame %d on screen %.0f, %.0f", unit.name, damage,
        strong and " strong" or (kind == CRITICAL and " critical" or ""), Time.frame, sx, sy))
    Sound.Hit(x, y + 1, z, strong or kind == CRITICAL)
    unit.role:ChangeMaterialColor(COLOR, 1, 0.35, 0.35, 1)
    Timer.Delay(0.12, function()
        if not unit.dead then
            unit.role:ChangeMaterialColor(COLOR, 1, 1, 1, 1)
        end
    end)
    Spark(b.assets.HitSpark, x, y + 1, z, 0.5)
    if unit ~= b.hero then
        if Time.time - Fx.lastHit > COMBO_GAP then
            Fx.combo = 0
        end
        Fx.lastHit = Time.time
        Fx.combo = Fx.combo + 1
        Fx.bestCombo = math.max(Fx.bestCombo, Fx.combo)
        if b.panel then
            b.panel:Combo(Fx.combo, Fx.combo >= 6 and 1 or 0)
        end
    end
    if b.camera and Options.shake then
        if strong then
            b.camera:StartBlur(x, y + 1, z)
            b.camera:Shake(0.35, -0.85)
        elseif kind == CRITICAL then
            b.camera:Shake(0.18, -0.8)
        end
    end
end

function Fx.Burst(x, y, z)
    Spark(Fx.battle.assets.KillBurst, x, y + 0.8, z, 0.8)
end

return Fx
