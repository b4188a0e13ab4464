-- The cutscene sample: main() plays the "Intro" cutscene of the first scene; the cutscene's
-- messages arrive at the global sendMsg, which logs them and ends the run with the cutscene.
Main = {}

function sendMsg(msg, param)
    if param then
        Util.Log("cutscene message " .. msg .. " " .. param)
    else
        Util.Log("cutscene message " .. msg)
    end
    if msg == "CUTSCENE_END" then
        App.Quit()
    end
end

function Main.main()
    local intro = SceneObject.Find("Intro"):GetComponent(Cutscene)
    intro:Reset()
    intro:Play()
end
