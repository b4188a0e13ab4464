local Crowd = {}

local ROLES = 100
local SCRIPTED = 2000
local NUMBERS_A_FRAME = 20 -- with numbers on screen for about 0.8 s, some 500 at once
local EFFECTS = 50
local HALF = 18 -- the arena is 36 m square

local roles = {}
local panel
local effects = {}
local nextEffect = 1
local started = false

local function RandomPoint()
    return Util.Random(-HALF, HALF) * 1.0, 0, Util.Random(-HALF, HALF) * 1.0
end

local function MakeRole(obj)
    local role = obj:GetComponent(GRole)
    role:InitRole(obj.transform:Find("View").sceneObject, 1, true)
    role:InitCharCtrl(0.4, 1.4)
    role:SearchPath(RandomPoint())
    return { obj = obj, role = role, cooldown = Util.Random(0.2, 2.0) }
end

function Crowd.Start(panelTemplate, effectTemplate)
    local template = SceneObject.Find("Monster")
    for i = 1, ROLES do
        local obj = i == 1 and template or Scene.Instantiate(template)
        obj.transform:SetPosition(RandomPoint())
        roles[i] = MakeRole(obj)
    end
    -- Scripted objects that bob in place, each with its own update.
    for i = 1, SCRIPTED do
        local obj = SceneObject.New("Bob" .. i)
        local gb = obj:AddComponent(GBehaviour)
        local x, z = Util.Random(-HALF, HALF) * 1.0, Util.Random(-HALF, HALF) * 1.0
        local phase = i * 0.37
        local t = obj.transform
        gb.onUpdate = function()
            t:SetPosition(x, 1 + math.sin(Time.time * 2 + phase) * 0.5, z)
        end
    end
    local canvas = SceneObject.Find("Canvas")
    panel = Scene.Instantiate(panelTemplate, canvas.transform):GetComponent(GDamageTextPanel)
    for i = 1, EFFECTS do
        local effect = Scene.Instantiate(effectTemplate):GetComponent(GEffect)
        effect:SetLifeTime(0.8)
        effects[i] = effect
    end
    started = true
    Util.Log("crowd: started")
end

function Crowd.Update(delta)
    if not started then
        return
    end
    for i = 1, #roles do
        local r = roles[i]
        r.role:MovePath(3)
        r.cooldown = r.cooldown - delta
        if r.cooldown <= 0 or r.role:IsCloseTo() then
            r.cooldown = 2
            r.role:SearchPath(RandomPoint())
        end
    end
    for _ = 1, NUMBERS_A_FRAME do
        local x, y, z = roles[Util.Random(1, ROLES + 1)].role:GetPosition()
        panel:Play(Util.Random(0, 2), x, y + 2, z, Util.Random(10, 999), 0)
    end
    -- Two effects start a frame, so about 50 are playing at any time.
    for _ = 1, 2 do
        local effect = effects[nextEffect]
        nextEffect = nextEffect % EFFECTS + 1
        local x, y, z = roles[Util.Random(1, ROLES + 1)].role:GetPosition()
        effect:SetPosition(x, y + 1, z)
        effect:Play()
    end
end

return Crowd
