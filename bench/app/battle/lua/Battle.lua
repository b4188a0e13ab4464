local Battle = {}

local MONSTER_SPEED = 2.5
local HERO_SPEED = 3.5
local HIT_RANGE = 1.6

local hero
local monsters = {}
local hits = 0

local function RandomPoint()
    return Util.Random(-13.0, 13.0), 0, Util.Random(-13.0, 13.0)
end

local function MakeRole(obj)
    local role = obj:GetComponent(GRole)
    role:InitRole(obj.transform:Find("View").sceneObject, 1, true)
    role:InitCharCtrl(0.4, 1.4)
    return {obj = obj, role = role, hp = 100, cooldown = Util.Random(0.2, 1.0)}
end

local function Chase(m)
    local x, y, z = hero.obj.transform:GetPosition()
    m.role:SearchPath(x, y, z)
end

local function Wander()
    hero.role:SearchPath(RandomPoint())
end

function Battle.Start(count)
    hero = MakeRole(SceneObject.Find("Hero"))
    Wander()
    local template = SceneObject.Find("Monster")
    for i = 1, count do
        local obj = i == 1 and template or Scene.Instantiate(template)
        obj.name = "Monster" .. i
        obj.transform:SetPosition(RandomPoint())
        local m = MakeRole(obj)
        -- A found path is a new plan: the monster roars (a count a real game would show).
        m.role.onPathComplete = function() m.plans = (m.plans or 0) + 1 end
        monsters[i] = m
        Chase(m)
    end
end

local function Distance2(a, b)
    local ax, _, az = a.transform:GetPosition()
    local bx, _, bz = b.transform:GetPosition()
    return (ax - bx) * (ax - bx) + (az - bz) * (az - bz)
end

function Battle.Update(delta)
    hero.role:MovePath(HERO_SPEED)
    if hero.role:IsCloseTo() then
        Wander()
    end
    for i = 1, #monsters do
        local m = monsters[i]
        m.role:MovePath(MONSTER_SPEED)
        m.cooldown = m.cooldown - delta
        if m.cooldown <= 0 then
            m.cooldown = 1.0
            -- Every second a monster looks for the hero again, and hits when it is close.
            Chase(m)
            if Distance2(m.obj, hero.obj) < HIT_RANGE * HIT_RANGE then
                hits = hits + 1
                hero.hp = hero.hp - Util.Random(1, 4)
                m.hp = m.hp - Util.Random(10, 30)
                if m.hp <= 0 then
                    m.hp = 100
                    m.obj.transform:SetPosition(RandomPoint())
                end
                if hero.hp <= 0 then
                    hero.hp = 100
                end
            end
        end
    end
end

function Battle.Hits()
    return hits
end

return Battle
