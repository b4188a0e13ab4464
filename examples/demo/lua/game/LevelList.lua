-- The level list on the title screen: one row a level, the chosen one highlighted.
local Ui = require "game.Ui"

local LevelList = {}

function LevelList.Build(root, levels, onChoose)
    local back, list = Ui.Panel("Levels", root, 480, 40, 300, 420, { 0.05, 0.05, 0.12, 0.6 })
    local screen = Util.AddLuaScript(list, {})
    local rows = {}
    local function Select(index)
        for i, row in ipairs(rows) do
            row.color = i == index and { 0.85, 0.6, 0.15, 1 } or { 0.2, 0.22, 0.3, 1 }
        end
        onChoose(levels[index])
    end
    for i = 1, math.min(#levels, 6) do
        local level = levels[i]
        local image, o = Ui.Panel("Level" .. i, list, 0, 175 - (i - 1) * 68, 280, 60, { 0.2, 0.22, 0.3, 1 })
        image.raycastTarget = true
        o:AddComponent(Button)
        Ui.Label("Name", o, level.id .. ". " .. level.name, 0, 0, 270, 56, 24)
        rows[i] = image
        screen:AddClick(o, function() Select(i) end)
    end
    Select(1)
end

return LevelList
