-- The characters: every one is a role (the shared walking shell) with its model as the child
-- "View". The hero carries a sword on its hand and has a wingman drone; monsters have HP bars and
-- ask for an arrow at the screen edge while no camera sees them.
local Log = require "game.Log"
local Res = require "game.Res"

local Units = {}

Units.KINDS = {
    Slime = { model = "SlimeModel", hp = 90, speed = 2.2, reach = 1.4, attack = { 4, 8 }, height = 1.5, coins = 2 },
    Golem = { model = "GolemModel", hp = 260, speed = 1.4, reach = 2.0, attack = { 9, 14 }, height = 3.0, coins = 4 },
}

-- A dark disc on the ground under the view, smaller as the view rises.
local function Shadow(assets, object, size)
    if assets.Shadow then
        object:AddComponent(KvShadow):SetShadow(Scene.Instantiate(assets.Shadow), size)
    end
end

function Units.NewRole(assets, model, name, x, z, shadow)
    local object = Scene.Instantiate(assets.RoleBase)
    object.name = name
    local role = object:GetComponent(GRole)
    role:InitRole(Scene.Instantiate(assets[model]), 1, true)
    role:InitCharCtrl(0.4, 1.8)
    role:SetPosition(x, 0, z)
    Shadow(assets, object, shadow or 1.2)
    return role
end

function Units.NewHero(assets, hero, x, z)
    local role = Units.NewRole(assets, "HeroModel", "Hero", x, z)
    local sword = Scene.Instantiate(assets.Sword):GetComponent(GWeapon)
    sword:AddParentRoot(role:FindChild("View/Hand"))
    sword:ChangeToRoot(0)
    local drone = Scene.Instantiate(assets.Drone):GetComponent(GWingman)
    drone:Init()
    drone:SetPosition(x - 1, 2, z - 1)
    drone:Follow(role)
    -- The drone's shadow: its view flies, so the shadow shrinks on the ground below it.
    Shadow(assets, drone.sceneObject, 0.9)
    -- A spirit that circles the hero's head.
    local spirit = Res.Spawn(assets.Spirit)
    spirit = spirit and spirit:GetComponent(GStayBeside)
    return {
        role = role, sword = sword, drone = drone, spirit = spirit, name = hero.name,
        attack = hero.attack, hp = 400, maxHp = 400, speed = 4.5, reach = 1.9,
    }
end

function Units.NewMonster(assets, kindName, index, x, z)
    local kind = Units.KINDS[kindName]
    local name = kindName .. " " .. index
    local role = Units.NewRole(assets, kind.model, name, x, z, kindName == "Golem" and 2 or 1.3)
    role:ShowPointer()
    local bar = Scene.Instantiate(assets.HpBar):GetComponent(GHpBar)
    bar:SetHp(kind.hp, kind.hp)
    return {
        role = role, bar = bar, name = name, kind = kindName, hp = kind.hp, maxHp = kind.hp,
        speed = kind.speed, reach = kind.reach, attackRange = kind.attack, height = kind.height,
        coins = kind.coins, nextAttack = 1.0,
    }
end

-- Walks `unit` along its found path towards (x, z), asking for a new path every `every` seconds.
-- A search that never answers (the goal is off the mesh or cut off) is noticed after a second:
-- `onNoPath` decides what the unit does then; without one it heads straight for the goal.
function Units.Chase(unit, x, z, every, onNoPath)
    local now = Time.time
    if unit.searchAt == nil or now >= unit.searchAt then
        unit.searchAt = now + (every or 0.5)
        if unit.pathAsked == nil then
            unit.pathAsked = now
        end
        unit.role.onPathComplete = function()
            unit.pathAsked = nil
            unit.walking = true
            unit.straight = false
        end
        unit.role:SearchPath(x, 0, z)
    end
    if unit.pathAsked and now - unit.pathAsked > 1.0 then
        unit.pathAsked = nil
        unit.walking = false
        if onNoPath then
            onNoPath()
            return
        end
        if not unit.noPathSaid then
            Log.Warn(unit.name .. " found no path; it heads straight for its goal")
            unit.noPathSaid = true
        end
        unit.straight = true
    end
    if unit.walking then
        local vx, vy, vz = unit.role:MovePath(unit.speed)
        if vx == 0 and vz == 0 then
            unit.walking = false
        end
    elseif unit.straight then
        local ux, _, uz = unit.role:GetPosition()
        local dx, dz = x - ux, z - uz
        local d = math.sqrt(dx * dx + dz * dz)
        if d > 0.05 then
            unit.role:LookDir(dx, dz)
            unit.role:CharSimpleMove(dx / d * unit.speed, dz / d * unit.speed)
        end
    end
end

function Units.Stop(unit)
    unit.walking = false
    unit.straight = false
    unit.role:CharSimpleMove(0, 0)
end

function Units.Distance(a, b)
    local ax, _, az = a.role:GetPosition()
    local bx, _, bz = b.role:GetPosition()
    return math.sqrt((ax - bx) ^ 2 + (az - bz) ^ 2)
end

-- Disposing twice is harmless, but touching a role after its object went is an error: callers
-- mark the unit dead and stop using it.
function Units.Dispose(unit)
    unit.dead = true
    if unit.bar then
        unit.bar:Dispose()
    end
    unit.role:Dispose()
end

return Units
