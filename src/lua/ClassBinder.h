// Exposes every registered class to an interpreter: class tables with statics, enums and
// constants; instance metatables with methods (FFI fast path for leaves), fields and properties.
#pragma once

struct lua_State;

namespace lua
{

struct BindOptions
{
    // Call leaf methods through the FFI thunks (off: every call takes the Lua C function path).
    bool fastPath = true;
};

class ClassBinder
{
public:
    // Creates the binding's registry tables and a global table per registered class.
    static void BindAll(lua_State* L, const BindOptions& options);
};

} // namespace lua
