-- The heroes on the title screen as a cover flow: the portraits on a curved row, the one in the
-- middle largest and chosen. A drag moves the row; it comes to rest with a hero in the middle.
local Ui = require "game.Ui"

local HeroFlow = {}

local CENTRE = 0.5

local function Curve(points)
    local keys = {}
    for i, p in ipairs(points) do
        keys[i] = { time = p[1], value = p[2], inTangent = p[3] or 0, outTangent = p[3] or 0 }
    end
    return { keys = keys }
end

function HeroFlow.Build(root, sprites, heroes, onChoose)
    local row, rect = Ui.Element("Heroes", root, -60, 40, 760, 300)
    -- The row's own (invisible) graphic catches the drags between the cards.
    local back = row:AddComponent(Image)
    back.color = { 0, 0, 0, 0 }
    local flow = row:AddComponent(UI_Control_ScrollFlow)
    flow.Rect = rect
    flow.Width = 1250
    flow.MaxScale = 1
    flow.PositionCurve = Curve({ { 0, -0.5, 1 }, { 1, 0.5, 1 } })
    flow.ScaleCurve = Curve({ { 0, 0.45 }, { 0.5, 1 }, { 1, 0.45 } })
    flow.ApaCurve = Curve({ { 0.1, 0.35 }, { 0.5, 1 }, { 0.9, 0.35 } })
    for i, hero in ipairs(heroes) do
        local image, card = Ui.Picture("Hero" .. i, row, sprites[hero.portrait], 0, 0, 220, 220)
        image.raycastTarget = false
        -- The cover flow writes a card's place into a label on its first child; the name is not it.
        Ui.Element("Place", card, 0, 0, 0, 0)
        local name = Ui.Label("Name", card, hero.name, 0, -132, 220, 40, 30)
        local item = card:AddComponent(UI_Control_ScrollFlow_Item)
        item.img = image
        item.txtList = { name }
        item:setIndex(i)
    end
    local chosen
    -- Called while the row moves and when it comes to rest: the card nearest the middle is the
    -- choice, said once each time it changes.
    flow.luaFunc = function()
        local best, bestD
        for _, item in ipairs(flow.Items) do
            local d = math.abs(item.v - CENTRE)
            if bestD == nil or d < bestD then
                best, bestD = item, d
            end
        end
        local index = best and best:getIndex()
        if index and index ~= chosen then
            chosen = index
            onChoose(heroes[index])
        end
    end
    flow:Refresh()
    flow.luaFunc()
    return flow
end

return HeroFlow
