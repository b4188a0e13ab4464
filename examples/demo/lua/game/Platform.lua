-- What only a phone has: the login through the native SDK layer and the news page in the web
-- panel. Elsewhere both are skipped with a line in the log.
local Log = require "game.Log"

local Platform = {}

local PLAYER = "demo-player"
local NEWS_SECONDS = 2
local LOGIN_SECONDS = 3

local web

-- Calls done(text) once with what the title shows: who is signed in, or that the player is a
-- guest (no SDK here, a refusal, or no answer within LOGIN_SECONDS).
function Platform.Login(done)
    local function Answer(text)
        if not Platform.answered then
            Platform.answered = true
            done(text)
        end
    end
    if App.platform ~= "android" then
        Log.Info("login: no native SDK on " .. App.platform .. "; playing as guest")
        Answer("Playing as guest")
        return
    end
    local bridge = SceneObject.New("NativeBridge")
    bridge:AddComponent(KvNativeBridge)
    KvNativeBridge.Init(function(text)
        local user, token = string.match(text, "^login%-ok:([^:]+):(.+)$")
        if user then
            -- The token is the player's secret: it goes to the game server, never into the log.
            Platform.token = token
            Log.Info("login: signed in as " .. user)
            Answer("Signed in as " .. user)
        else
            Log.Warn("login: the SDK answered " .. text)
            Answer("Playing as guest")
        end
    end)
    KvNativeBridge.SendToSdk("login:" .. PLAYER)
    Timer.Delay(LOGIN_SECONDS, function()
        if not Platform.answered then
            Log.Warn("login: no answer from the SDK within " .. LOGIN_SECONDS .. " s; playing as guest")
            Answer("Playing as guest")
        end
    end)
end

-- The arena's sponsor board shows the picture the ad server gave last time, kept in the ad picture
-- cache; without one it shows the picture shipped in the bundle and keeps that in the cache.
local AD_URL = "https://ads.example.com/arena/board.png"

function Platform.AdBoard(arena, shipped)
    local board = arena and arena.transform:Find("AdBoard")
    local renderer = board and board.sceneObject:GetComponent(MeshRenderer)
    if renderer == nil then
        return
    end
    local picture = NativeAdvHelper.GetTextureFromLocal(AD_URL)
    if picture then
        Log.Info("ad: the board's picture from the cache")
    elseif shipped then
        picture = shipped
        NativeAdvHelper.SaveTextureToLocal(AD_URL, shipped)
        Log.Info("ad: the shipped board picture, now in the cache")
    end
    if picture then
        renderer.material.mainTexture = picture
    end
end

-- The news page ships in the data folder; it opens over the title for a moment. A page that does
-- not load (missing, unreadable) leaves the panel hidden, and the title goes on without it.
function Platform.OpenNews()
    if App.platform ~= "android" then
        return
    end
    local url = "file://" .. AppConst.PatchDataPath .. "news/index.html"
    local object = SceneObject.New("WebPanel")
    object:AddComponent(WebView)
    web = { panel = object:AddComponent(WebPanel), view = object:GetComponent(WebView), object = object }
    web.panel:OpenWeb(url)
    Timer.Delay(0.5, function()
        if web == nil then
            return
        end
        if web.view:IsShown() then
            Log.Info("news: " .. web.view:Title())
        else
            Log.Warn("news: the page did not load; the title goes on without it")
        end
    end)
    Timer.Delay(NEWS_SECONDS, Platform.CloseNews)
end

function Platform.CloseNews()
    if web == nil then
        return
    end
    web.panel:CloseWeb()
    Scene.Destroy(web.object)
    web = nil
end

return Platform
