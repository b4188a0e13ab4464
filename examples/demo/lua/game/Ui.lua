-- Small builders for UI elements under the game's canvas: a rectangle, a label, a picture, a
-- button. Positions are canvas units from the anchor (the centre unless told otherwise).
local Ui = {}

local UI_LAYER = 5

function Ui.Canvas()
    return SceneObject.Find("Canvas")
end

function Ui.Element(name, parent, x, y, w, h, anchorX, anchorY)
    local o = SceneObject.New(name)
    o.layer = UI_LAYER
    o.transform:SetParent(parent.transform)
    local r = o:AddComponent(RectTransform)
    local ax, ay = anchorX or 0.5, anchorY or 0.5
    r.anchorMin = { ax, ay }
    r.anchorMax = { ax, ay }
    r.sizeDelta = { w, h }
    r.anchoredPosition = { x, y }
    return o, r
end

-- A rectangle that fills its parent.
function Ui.Fill(name, parent)
    local o, r = Ui.Element(name, parent, 0, 0, 0, 0)
    r.anchorMin = { 0, 0 }
    r.anchorMax = { 1, 1 }
    r.sizeDelta = { 0, 0 }
    return o, r
end

function Ui.Label(name, parent, text, x, y, w, h, size, color, anchorX, anchorY)
    local o = Ui.Element(name, parent, x, y, w, h, anchorX, anchorY)
    local t = o:AddComponent(Text)
    t.text = text
    t.fontSize = size or 28
    t.alignment = Text.TextAnchor.MiddleCenter
    t.color = color or { 1, 1, 1, 1 }
    t.raycastTarget = false
    return t, o
end

function Ui.Panel(name, parent, x, y, w, h, color, anchorX, anchorY)
    local o = Ui.Element(name, parent, x, y, w, h, anchorX, anchorY)
    local image = o:AddComponent(Image)
    image.color = color or { 0, 0, 0, 0.5 }
    image.raycastTarget = false
    return image, o
end

function Ui.Picture(name, parent, sprite, x, y, w, h, anchorX, anchorY)
    local image, o = Ui.Panel(name, parent, x, y, w, h, { 1, 1, 1, 1 }, anchorX, anchorY)
    image.sprite = sprite
    return image, o
end

-- A button with a label; `behaviour` is the screen's bound table, which hears the click.
function Ui.Button(name, parent, behaviour, text, x, y, w, h, onClick, color)
    local image, o = Ui.Panel(name, parent, x, y, w, h, color or { 0.2, 0.55, 0.3, 1 })
    image.raycastTarget = true
    o:AddComponent(Button)
    Ui.Label("Label", o, text, 0, 0, w, h, math.floor(h * 0.45))
    behaviour:AddClick(o, onClick)
    return o
end

return Ui
