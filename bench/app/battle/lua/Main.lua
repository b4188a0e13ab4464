-- A battle for the frame benchmark: the hero roams, monsters chase it along found paths and hit it.
local Battle = require "Battle"

Main = {}

function Main.main()
    Battle.Start(30)
end

function Update(delta)
    Battle.Update(delta)
end
