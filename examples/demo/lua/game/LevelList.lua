-- The level list on the title screen: a recycling scroll list in a clipped view, a handful of rows
-- reused for every level as the list scrolls. A tap on a row chooses its level.
local Ui = require "game.Ui"

local LevelList = {}

local ROW_W, ROW_H, GAP = 280, 60, 8
local NORMAL = { 0.2, 0.22, 0.3, 1 }
local CHOSEN = { 0.85, 0.6, 0.15, 1 }

function LevelList.Build(root, levels, onChoose)
    -- The list wants the view's pivot at its top-left corner.
    local view, viewRect = Ui.Element("Levels", root, 330, 250, 300, 420)
    viewRect.pivot = { 0, 1 }
    local back = view:AddComponent(Image)
    back.color = { 0.05, 0.05, 0.12, 0.6 }
    view:AddComponent(RectangleMask)
    local content, contentRect = Ui.Element("Content", view, 0, 0, 300, 0)
    contentRect.anchorMin = { 0, 1 }
    contentRect.anchorMax = { 0, 1 }
    contentRect.pivot = { 0, 1 }
    local template = Ui.Element("Row", view, 0, 0, ROW_W, ROW_H)
    local templateImage = template:AddComponent(Image)
    templateImage.color = NORMAL
    -- A button, not an event listener: a listener takes the drags too, and the list would never
    -- hear them.
    template:AddComponent(Button)
    local screen = Util.AddLuaScript(view, {})
    Ui.Label("Name", template, "", 0, 0, ROW_W - 10, ROW_H - 4, 24)

    local chosen = 1
    local shown = {} -- row object -> the level number it shows now
    local list = view:AddComponent(KvScrollRect)
    list.content = contentRect
    list.viewport = viewRect
    list.horizontal = false
    list.vertical = true
    list.itemTemplate = template
    list.itemNumber = 1
    list.itemSpace = { x = 0, y = GAP }
    list.padding = { x = 10, y = 10 }
    list.totalCount = #levels
    list.centerOnChild = false
    -- A wheel notch moves the list by one row.
    list.scrollSensitivity = ROW_H + GAP
    list.createCallback = function(row)
        screen:AddClick(row, function(go)
            local n = shown[go]
            if n and n ~= chosen then
                chosen = n
                list:RefreshList()
                onChoose(levels[n])
            end
        end)
    end
    list.changeCallback = function(row, n)
        shown[row] = n
        row.transform:Find("Name").sceneObject:GetComponent(Text).text = levels[n].id .. ". " .. levels[n].name
        row:GetComponent(Image).color = n == chosen and CHOSEN or NORMAL
    end
    list:RefreshList()
    onChoose(levels[chosen])
    return list
end

return LevelList
