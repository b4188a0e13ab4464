-- The battle: the hero and the monsters walk found paths over the arena, the hero's sword and its
-- wingman hit what they reach, kills drop coins that fly to the hero, and the last kill gets a
-- slow close-up before the result.
local Log = require "game.Log"
local Sound = require "game.Sound"
local Ui = require "game.Ui"
local Res = require "game.Res"
local Fx = require "game.Fx"
local Units = require "game.Units"

local Battle = {}

-- Where the monsters wait: two in front, one behind the wall, one far out on the right flank
-- (off screen at first, so its arrow shows on the right edge).
local SPAWNS = {
    Slime = { { 3.5, 1 }, { -5.5, -1 }, { 13, -9 }, { 9, 9 }, { -10, 8 }, { -12, -4 }, { 6, -11 }, { 0, 12 } },
    Golem = { { -2, 9 }, { 9, 4 }, { -9, 11 }, { 11, 11 } },
}
local AGGRO = 8.5
local LAIR = { 0, 40 } -- past the arena's edge: no path reaches it
local HERO_START = { 0, -7 }

local function Alive(b)
    local n = 0
    for _, m in ipairs(b.monsters) do
        if not m.dead then
            n = n + 1
        end
    end
    return n
end

local function Nearest(b)
    local best, bestD
    for _, m in ipairs(b.monsters) do
        if not m.dead then
            local d = Units.Distance(b.hero, m)
            if bestD == nil or d < bestD then
                best, bestD = m, d
            end
        end
    end
    return best
end

local function BuildHud(b)
    local canvas = Ui.Canvas()
    b.hud = Ui.Fill("BattleHud", canvas)
    local screen = Util.AddLuaScript(b.hud, {})
    local panel = Res.Spawn(b.assets.DamagePanel, b.hud.transform)
    b.panel = panel and panel:GetComponent(GDamageTextPanel)
    b.pointers = Res.Spawn(b.assets.PointerPanel, b.hud.transform)
    b.coinLabel = Ui.Label("Coins", b.hud, "Coins 0", 130, -40, 240, 44, 30, { 1, 0.85, 0.3, 1 }, 0, 1)
    b.hpLabel = Ui.Label("HeroHp", b.hud, "", 130, -84, 240, 40, 26, { 0.7, 1, 0.7, 1 }, 0, 1)
    b.skill = Ui.Button("Skill", b.hud, screen, "SKILL", 480, -250, 220, 90, function()
        if not b.skillReady and not b.over then
            b.skillReady = true
            Log.Info("skill armed")
            Sound.Skill()
        end
    end, { 0.6, 0.2, 0.5, 1 })
end

local function UpdateLabels(b)
    b.coinLabel.text = "Coins " .. b.coins
    b.hpLabel.text = "HP " .. math.max(0, b.hero.hp) .. " / " .. b.hero.maxHp
end

local function Finish(b, victory)
    if b.finished then
        return
    end
    b.finished = true
    Battle.Teardown(b)
    if victory then
        Sound.Victory()
    end
    local result = {
        victory = victory, coins = b.coins, combo = Fx.bestCombo, time = Time.time - b.started,
        hero = b.hero.name, level = b.level.name,
    }
    Log.Info(string.format("battle result %s coins=%d combo=%d", victory and "victory" or "defeat",
        result.coins, result.combo))
    b.done(result)
end

local function LastKill(b, m, x, y, z)
    b.over = true
    Log.Info("last kill " .. m.name .. "; close-up")
    -- The numbers and arrows belong to the battle camera's view, not the close-up's.
    b.pointers:SetActive(false)
    b.panel:Hide()
    b.skill:SetActive(false)
    local object = SceneObject.New("CloseupCamera")
    local camera = object:AddComponent(Camera)
    camera.depth = 5
    camera.fieldOfView = 40
    camera.backgroundColor = { 0.32, 0.42, 0.55, 1 }
    b.closeupCamera = object
    local closeup = object:AddComponent(Closeup)
    closeup.focusTarget = { x, y + 0.8, z }
    -- Seen from the hero's side rather than from behind it, so the hero does not fill the view.
    local _, yaw = b.hero.role:GetEuler()
    Time.scale = 0.4
    closeup:Begin("last_kill", yaw + 90, 1)
    b.closeup = closeup
    if not closeup.isPlaying then
        Log.Warn("no close-up named last_kill; straight to the result")
    end
end

local function Kill(b, m)
    m.dead = true
    local x, y, z = m.role:GetPosition()
    Log.Info("killed " .. m.name)
    Fx.Burst(x, y, z)
    for i = 1, m.coins do
        local coin = Res.Spawn(b.assets.Coin)
        local item = coin and coin:GetComponent(GItem)
        if item then
            item:SetPosition(x + (Util.Random(0, 11) - 5) * 0.1, 0.6, z + (Util.Random(0, 11) - 5) * 0.1)
            b.items[item] = true
            item:Init(function()
                b.items[item] = nil
                b.coins = b.coins + 1
                Sound.Coin()
                UpdateLabels(b)
                item:Dispose()
            end)
            item:StartFly(b.hero.role)
        end
    end
    Units.Dispose(m)
    if Alive(b) == 0 then
        LastKill(b, m, x, y, z)
    end
end

local function Damage(b, m, amount, kind, strong)
    if m.dead then
        return
    end
    m.hp = m.hp - amount
    m.awake = true
    m.bar:SetHp(math.max(0, m.hp), m.maxHp)
    Fx.Hit(m, amount, kind, strong)
    if m.hp <= 0 then
        Kill(b, m)
    end
end

local function Swing(b, target)
    local hero = b.hero
    local amount = hero.attack + Util.Random(-6, 7)
    local kind = Util.Random(0, 100) < 18 and Fx.CRITICAL or Fx.NORMAL
    local strong = b.skillReady
    if strong then
        b.skillReady = false
        amount = amount * 4
        kind = Fx.CRITICAL
    elseif kind == Fx.CRITICAL then
        amount = amount * 2
    end
    hero.sword.transform:SetLocalEulerAngles(-75, 0, 0)
    Timer.Delay(0.15, function()
        hero.sword.transform:SetLocalEulerAngles(0, 0, 0)
    end)
    Damage(b, target, amount, kind, strong)
end

local function HeroStep(b)
    local hero = b.hero
    local hx, hy, hz = hero.role:GetPosition()
    b.camera:SetFocus(hx, hy, hz)
    if hero.spirit then
        hero.spirit:SetHeroPos(hx, hy, hz)
    end
    if b.over then
        Units.Stop(hero)
        if b.closeup and not b.closeup.isPlaying then
            b.closeup = nil
            Time.scale = 1
            Timer.Delay(0.4, function() Finish(b, true) end)
        elseif b.closeup == nil and not b.finishing then
            b.finishing = true
            Time.scale = 1
            Timer.Delay(0.4, function() Finish(b, true) end)
        end
        return
    end
    -- The target may have gone since the last frame (the wingman's kill, a disposed role).
    if b.target and b.target.dead then
        Log.Info("target " .. b.target.name .. " is gone; the hero looks for another")
        b.target = nil
    end
    b.target = b.target or Nearest(b)
    local target = b.target
    if target == nil then
        return
    end
    local tx, _, tz = target.role:GetPosition()
    if Units.Distance(hero, target) > hero.reach then
        Units.Chase(hero, tx, tz, 0.4)
    else
        Units.Stop(hero)
        hero.role:LookDir(tx - hx, tz - hz)
        if Time.time >= b.nextSwing then
            b.nextSwing = Time.time + 0.45
            Swing(b, target)
        end
    end
end

local function MonsterStep(b, m)
    if m.dead or b.over then
        return
    end
    local x, y, z = m.role:GetPosition()
    m.bar:SetWorldPos(x, y + m.height + 0.3, z)
    local d = Units.Distance(b.hero, m)
    if m.guarding then
        -- A golem first heads for its lair; when no path gets there it holds its ground.
        Units.Chase(m, LAIR[1], LAIR[2], 2, function()
            Log.Info(m.name .. " cannot reach its lair; it guards the wall")
            m.guarding = false
            Units.Stop(m)
        end)
        if d > AGGRO then
            return
        end
        m.guarding = false
    end
    if not m.awake then
        if d > AGGRO then
            return
        end
        m.awake = true
    end
    local hx, _, hz = b.hero.role:GetPosition()
    if d > m.reach then
        Units.Chase(m, hx, hz, 0.5)
    else
        Units.Stop(m)
        m.role:LookDir(hx - x, hz - z)
        m.nextAttack = m.nextAttack - Time.delta
        if m.nextAttack <= 0 then
            m.nextAttack = 1.2
            local amount = Util.Random(m.attackRange[1], m.attackRange[2] + 1)
            b.hero.hp = b.hero.hp - amount
            Fx.Hit(b.hero, amount, Fx.NORMAL, false)
            UpdateLabels(b)
            if b.hero.hp <= 0 then
                b.over = true
                Finish(b, false)
            end
        end
    end
end

-- The drone's bolt: a bullet flying from the drone to the target in a quarter of a second; it
-- hits only if the target is still there when it arrives.
local function Fire(b, target)
    local object = Res.Spawn(b.assets.Bolt)
    local bolt = object and object:GetComponent(GBullet)
    if bolt == nil then
        return
    end
    local sx, sy, sz = b.hero.drone:GetPosition()
    bolt:SetPosition(sx, sy, sz)
    bolt:ResetRotation()
    b.bolts[bolt] = true
    local t = 0
    bolt.onUpdate = function()
        t = t + Time.delta * 4
        if target.dead or b.over then
            b.bolts[bolt] = nil
            bolt:Dispose()
            return
        end
        local tx, ty, tz = target.role:GetPosition()
        ty = ty + target.height * 0.5
        if t >= 1 then
            b.bolts[bolt] = nil
            bolt:Dispose()
            Damage(b, target, Util.Random(8, 13), Fx.NORMAL, false)
        else
            bolt:SetPosition(sx + (tx - sx) * t, sy + (ty - sy) * t, sz + (tz - sz) * t)
        end
    end
end

local function DroneStep(b)
    if b.over or Time.time < b.nextZap then
        return
    end
    local target = b.target
    if target and not target.dead and Units.Distance(b.hero, target) < 6 then
        b.nextZap = Time.time + 1.5
        Fire(b, target)
    end
end

-- Everything the battle made goes: scripted objects through Dispose, the rest destroyed.
function Battle.Teardown(b)
    for _, m in ipairs(b.monsters) do
        if not m.dead then
            Units.Dispose(m)
        end
    end
    -- Coins still in the air are counted as picked up: the player earned them.
    for item in pairs(b.items) do
        b.coins = b.coins + 1
        item:Dispose()
    end
    b.items = {}
    for bolt in pairs(b.bolts) do
        bolt:Dispose()
    end
    b.bolts = {}
    if b.hero.spirit then
        b.hero.spirit:Dispose()
    end
    b.hero.drone:Dispose()
    b.hero.sword:Dispose()
    b.hero.role:Dispose()
    b.camera:Dispose()
    b.panel:Dispose()
    b.pointers:GetComponent(GMPointer):Dispose()
    Scene.Destroy(b.hud)
    Scene.Destroy(b.arena)
    if b.decor then
        Scene.Destroy(b.decor)
    end
    if b.closeupCamera then
        Scene.Destroy(b.closeupCamera)
    end
end

function Battle.Start(assets, arena, choice, done)
    local b = {
        assets = assets, monsters = {}, items = {}, bolts = {}, coins = 0, started = Time.time, done = done,
        level = choice.level, nextSwing = 0, nextZap = 0,
    }
    Fx.Init(b)
    b.arena = arena
    Res.LoadTemplates("decor", { "Rocks" }, function(t)
        if t.Rocks then
            b.decor = Scene.Instantiate(t.Rocks)
        end
    end, 2, function()
        Log.Warn("no decor bundle; the arena stays bare")
    end)

    b.hero = Units.NewHero(assets, choice.hero, HERO_START[1], HERO_START[2])
    b.hero.height = 2.2
    local rig = Scene.Instantiate(assets.CameraRig)
    -- The camera looks at the hero from the side the rig is on: south of the arena, facing north.
    rig.transform:SetPosition(HERO_START[1], 9, HERO_START[2] - 10)
    b.camera = rig:GetComponent(GCamera)
    b.camera.distance = 10
    b.camera.height = 9
    b.camera.t = 0.12
    b.camera:SetFocus(HERO_START[1], 0, HERO_START[2])
    b.camera:GotoDestination()
    b.camera:Float()
    BuildHud(b)

    local counts = { Slime = math.min(choice.level.slimes, #SPAWNS.Slime), Golem = math.min(choice.level.golems, #SPAWNS.Golem) }
    for _, kind in ipairs({ "Slime", "Golem" }) do
        for i = 1, counts[kind] do
            local spot = SPAWNS[kind][i]
            local m = Units.NewMonster(assets, kind, i, spot[1], spot[2])
            m.guarding = kind == "Golem"
            m.role.onUpdate = function() MonsterStep(b, m) end
            table.insert(b.monsters, m)
        end
    end
    Log.Info("battle " .. choice.level.name .. ": " .. #b.monsters .. " monsters at frame " .. Time.frame)
    b.hero.role.onUpdate = function()
        HeroStep(b)
        DroneStep(b)
    end
    UpdateLabels(b)
end

return Battle
