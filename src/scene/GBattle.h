// Battle-wide state shared by the scene objects: the pause flag that holds self-ending effects.
#pragma once

namespace game
{

class GBattle
{
public:
    static inline bool pause = false;
    // Kept for the scripts' start-up sequence; there is nothing to prepare.
    static void Init() {}
};

} // namespace game
