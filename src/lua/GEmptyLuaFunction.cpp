/*
 * Defines the one shared empty function, constant-initialised so other static initialisers can
 * already use it.
 */
#include "lua/GEmptyLuaFunction.h"

namespace lua
{

constinit const GEmptyLuaFunction GEmptyLuaFunction::Instance;

} // namespace lua
