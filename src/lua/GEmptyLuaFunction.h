// The shared do-nothing script function, the default of every callback: reference -1, no
// interpreter, calls do nothing and return nothing.
#pragma once

#include "lua/Function.h"

namespace lua
{

class GEmptyLuaFunction : public Function
{
public:
    constexpr GEmptyLuaFunction() : Function(EmptyInstanceTag{}) {}
    static const GEmptyLuaFunction Instance;
};

} // namespace lua
