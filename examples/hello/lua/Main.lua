-- The smallest application: the host calls Main.main once the content is in the data folder.
local Greeting = require "Greeting"

Main = {}

function Main.main()
    Util.Log(Greeting.Text())
    Util.Log("hello: data folder " .. AppConst.DataPath)
    Util.Log("hello: patch data folder " .. AppConst.PatchDataPath)
    local config = Util.GetFileText(AppConst.PatchDataPath .. "config/hello.txt")
    Util.Log("hello: config md5 " .. Util.md5(config))
    Tools.SendMessageCommand(NotiConst.LOADING_END, "")
    if App and App.Quit then
        App.Quit()
    end
end
