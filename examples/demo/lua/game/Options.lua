-- The player's options, switched by toggles on the title screen and read by the battle.
local Options = {
    shake = true,   -- camera shakes and the blur on strong hits
    numbers = true, -- damage numbers over the monsters
}

return Options
