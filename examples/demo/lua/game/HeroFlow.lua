-- The heroes on the title screen: their portraits in a row, the chosen one larger and lit.
local Ui = require "game.Ui"

local HeroFlow = {}

function HeroFlow.Build(root, sprites, heroes, onChoose)
    local row = Ui.Element("Heroes", root, 0, 40, 760, 300)
    local screen = Util.AddLuaScript(row, {})
    local cards = {}
    local function Select(index)
        for i, card in ipairs(cards) do
            local size = i == index and 240 or 170
            card.rect.sizeDelta = { size, size }
            card.image.color = i == index and { 1, 1, 1, 1 } or { 0.6, 0.6, 0.7, 1 }
        end
        onChoose(heroes[index])
    end
    for i, hero in ipairs(heroes) do
        local image, o = Ui.Picture("Hero" .. i, row, sprites[hero.portrait], (i - 2) * 250, 0, 170, 170)
        image.raycastTarget = true
        o:AddComponent(Button)
        Ui.Label("Name", o, hero.name, 0, -110, 200, 36, 26)
        cards[i] = { image = image, rect = o:GetComponent(RectTransform) }
        screen:AddClick(o, function() Select(i) end)
    end
    Select(1)
end

return HeroFlow
