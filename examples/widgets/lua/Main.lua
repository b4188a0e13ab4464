-- A shop screen: a three-per-line list of 1000 offers in a clipped viewport, and a cover flow of
-- seven hero cards below it.
Main = {}

local function ui(name, parent, x, y, w, h)
    local go = SceneObject.New(name)
    if parent then go.transform:SetParent(parent.transform, false) end
    local rt = go:AddComponent(RectTransform)
    rt.sizeDelta = {x = w, y = h}
    rt.anchoredPosition = {x = x, y = y}
    return go, rt
end

local function image(go, r, g, b, a)
    local img = go:AddComponent(Image)
    img.color = {r = r, g = g, b = b, a = a or 1}
    return img
end

local function label(parent, text, size)
    local go = ui("Label", parent, 0, 0, 90, 40)
    local t = go:AddComponent(Text)
    t.fontSize = size or 24
    t.alignment = Text.TextAnchor.MiddleCenter
    t.text = text
    return t
end

function Main.main()
    local canvas = SceneObject.New("Canvas")
    canvas:AddComponent(Canvas)
    canvas:AddComponent(RectTransform)

    -- The list: pivots at the top-left, as the list wants them.
    local view, vr = ui("Viewport", canvas, -300, 330, 600, 320)
    vr.pivot = {x = 0, y = 1}
    image(view, 0.12, 0.12, 0.16)
    view:AddComponent(RectangleMask)
    local content, cr = ui("Content", view, 0, 0, 600, 0)
    cr.anchorMin = {x = 0, y = 1}
    cr.anchorMax = {x = 0, y = 1}
    cr.pivot = {x = 0, y = 1}
    local cell = ui("Offer", view, 0, 0, 180, 90)
    image(cell, 0.9, 0.5, 0.2)
    label(cell, "?", 28)

    local list = view:AddComponent(KvScrollRect)
    list.content = cr
    list.viewport = vr
    list.itemTemplate = cell
    list.itemNumber = 3
    list.itemSpace = {x = 10, y = 10}
    list.totalCount = 1000
    list.centerOnChild = false
    list.changeCallback = function(go, n)
        go.transform:Find("Label").sceneObject:GetComponent(Text).text = tostring(n)
        local img = go:GetComponent(Image)
        local shade = (n % 2 == 0) and 0.5 or 0.8
        img.color = {r = 0.9, g = shade, b = 0.2, a = 1}
    end
    list.onCenter = function(n) Main.centred = n end
    list:RefreshList()
    Main.list = list

    -- The cover flow.
    local row, rr = ui("Row", canvas, 0, -200, 1000, 220)
    image(row, 0.05, 0.05, 0.1)
    row:AddComponent(RectangleMask) -- cards sliding past the row's ends are cut there
    local flow = row:AddComponent(UI_Control_ScrollFlow)
    flow.Rect = rr
    flow.Width = 1400
    flow.MaxScale = 1
    flow.PositionCurve = {keys = {{time = 0, value = -0.5, inTangent = 1, outTangent = 1},
                                  {time = 1, value = 0.5, inTangent = 1, outTangent = 1}}}
    flow.ScaleCurve = {keys = {{time = 0, value = 0.4}, {time = 0.5, value = 1}, {time = 1, value = 0.4}}}
    flow.ApaCurve = {keys = {{time = 0.1, value = 0.2}, {time = 0.5, value = 1}, {time = 0.9, value = 0.2}}}
    local colours = {{0.9, 0.2, 0.2}, {0.2, 0.8, 0.3}, {0.2, 0.4, 0.9}, {0.9, 0.8, 0.2},
                     {0.7, 0.3, 0.8}, {0.2, 0.8, 0.8}, {0.9, 0.5, 0.6}}
    for i = 1, 7 do
        local card = ui("Card" .. i, row, 0, 0, 140, 200)
        label(card, "", 30)
        local c = colours[i]
        local item = card:AddComponent(UI_Control_ScrollFlow_Item)
        item.img = image(card, c[1], c[2], c[3])
        item:setIndex(i)
    end
    flow.luaFunc = function(card)
        if card then Util.Log("cover flow: refill card " .. card:getIndex()) end
    end
    flow:Refresh()
    Main.flow = flow
end

function Update()
    if Time.frame == 80 then Main.flow:ToNext() end
    if Time.frame == 100 then Util.Log("list centred entry " .. tostring(Main.centred)) end
end
