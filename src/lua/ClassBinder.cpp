/*
 * Binds the registered C++ classes into a Lua state: each becomes a global class table, and those
 * of kind Object also get an instance metatable. BindAll fills the registry slots the rest reads,
 * then BindClass collects a class's members with those of its bases and gives each method name one
 * function: a generated FFI wrapper, a C function with a prepared CallPlan, or the overload
 * dispatcher. Fields go through getters and setters held by the metatables. The C call and field
 * functions push an error as text and return -1, and a thin outer function raises it once the C++
 * temporaries are gone.
 */
#include "lua/ClassBinder.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/Object.h"
#include "lua/Convert.h"
#include "lua/Function.h"
#include "lua/StateCore.h"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lua
{

using engine::reflect::CallSlot;
using engine::reflect::ClassInfo;
using engine::reflect::ClassKind;
using engine::reflect::FieldInfo;
using engine::reflect::LeafScalar;
using engine::reflect::LeafStatus;
using engine::reflect::MethodInfo;
using engine::reflect::SlotForm;
using engine::reflect::TypeDesc;
using engine::reflect::TypeKind;

namespace
{

// The overloads of one name as seen from one bound class; lives in a userdata upvalue of the
// method's C function and points into the registry, which outlives every interpreter.
struct OverloadSet
{
    const ClassInfo* cls; // the class whose table or metatable holds the function
    const char* name;
    bool isStatic;
    int count;
    // The first of `count` pointers: PushMethod allocates the userdata with room for the others
    // behind the struct, so the array is indexed past its declared length.
    const MethodInfo* methods[1];
};

// Sizes the per-call arrays of arguments, slots and plan entries; those that also hold the result
// add one. A bound method must not have more parameters than this.
constexpr size_t MAX_PARAMS = 16;
// Registry key of the FFI module's table. BindAll stores nil there when the module can't be
// loaded, which is why PushMethod tests for a table before it builds a wrapper.
const char* const FFI_KEY = "tessary.ffi";
// Source of a leaf wrapper maker -> the maker (see PushLeafMaker).
const char* const LEAF_MAKERS_KEY = "tessary.leafMakers";

// Error text is pushed, then raised by the outer function once every C++ object is gone.
int PushError(lua_State* L, const std::string& text)
{
    // Level 1 is the function that called the running C function, so the text starts with the
    // script's own position. The -1 can't be mistaken for a result count, which is 0 or more.
    luaL_where(L, 1);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    return -1;
}

std::string Op(const OverloadSet* set)
{
    // Names the class the function was bound for, not the one that declares the method, so an
    // inherited method is reported under the name the script used.
    return set->cls->name + "." + set->name;
}

// Temporaries of the parameters and the result, in a stack arena (heap only for very large ones).
class Frame
{
public:
    // Destroys what Make recorded. Zero-filled values are not recorded and get no destroy call, so
    // a type may claim zeroDefault only if dropping it needs no cleanup.
    ~Frame()
    {
        for (size_t i = 0; i < m_Count; ++i)
        {
            m_Types[i]->destroy(m_Ptrs[i]);
            if (m_Heap[i])
                ::operator delete(m_Ptrs[i], std::align_val_t(m_Types[i]->align));
        }
    }
    // Returns storage holding a default value of `type`, valid until the Frame ends; null for
    // void, which is what a method without a result passes on to invoke.
    void* Make(const TypeDesc* type)
    {
        if (type->kind == TypeKind::Void)
            return nullptr;
        // Rounds the next free offset up to the type's alignment, a power of two: with 5 bytes
        // used and an alignment of 8, (5 + 7) & ~7 gives 8.
        size_t at = (m_Used + type->align - 1) & ~size_t(type->align - 1);
        // For such a type all-zero bytes are the default value, so clearing the arena replaces the
        // constructor call and the bookkeeping.
        if (type->zeroDefault && at + type->size <= sizeof(m_Arena))
        {
            m_Used = at + type->size;
            std::memset(m_Arena + at, 0, type->size);
            return m_Arena + at;
        }
        void* p;
        bool heap = false;
        if (at + type->size <= sizeof(m_Arena) && type->align <= alignof(std::max_align_t))
        {
            p = m_Arena + at;
            m_Used = at + type->size;
        }
        else
        {
            // Memory from the aligned form of new must go back through the aligned form of delete
            // with the same alignment; m_Heap tells the destructor which values need that.
            p = ::operator new(type->size, std::align_val_t(type->align));
            heap = true;
        }
        // The value is recorded only after its construction succeeded, so the destructor doesn't
        // destroy one that never came to life.
        type->construct(p);
        m_Types[m_Count] = type;
        m_Ptrs[m_Count] = p;
        m_Heap[m_Count] = heap;
        ++m_Count;
        return p;
    }

private:
    alignas(std::max_align_t) unsigned char m_Arena[768];
    size_t m_Used = 0;
    size_t m_Count = 0;
    // One entry for each parameter and one for the result.
    const TypeDesc* m_Types[MAX_PARAMS + 1];
    void* m_Ptrs[MAX_PARAMS + 1];
    bool m_Heap[MAX_PARAMS + 1];
};

// Adds up how many Lua arguments the in parameters take; out parameters come back as results and
// count nothing. Parameters of widths 3 and 1 give 4. With an Args parameter the sum is a minimum
// instead of an exact count.
int FixedWidth(const MethodInfo* m, bool& variadic)
{
    int w = 0;
    variadic = false;
    for (const auto& p : m->params)
    {
        if (p.out)
            continue;
        if (p.type->kind == TypeKind::Args)
            variadic = true;
        w += Width(*p.type, Shape::Flat);
    }
    return w;
}

// Picks the overload in two steps: the argument count must match, then each argument is rated by
// Fit and the highest sum wins. Fits of 2 and 1 score 1 + 2 + 1 = 4 and beat two fits of 1, which
// score 3. Returns null and fills `error` when nothing matches.
const MethodInfo* Choose(lua_State* L, const OverloadSet* set, int first, int nargs, std::string& error)
{
    const MethodInfo* best = nullptr;
    int bestScore = -1;
    bool countMatched = false;
    for (int i = 0; i < set->count; ++i)
    {
        const MethodInfo* m = set->methods[i];
        bool variadic = false;
        const int width = FixedWidth(m, variadic);
        if (variadic ? nargs < width : nargs != width)
            continue;
        countMatched = true;
        // Starts at 1 so that an overload without in parameters still scores above 0, the mark of
        // a rejected one.
        int score = 1;
        int li = first;
        for (const auto& p : m->params)
        {
            if (p.out)
                continue;
            const int fit = Fit(L, li, *p.type, Shape::Flat);
            if (fit == 0)
            {
                score = 0;
                break;
            }
            score += fit;
            li += Width(*p.type, Shape::Flat);
        }
        // The strict comparison keeps the earlier overload on a tie, so the order in which methods
        // were registered decides between equal fits.
        if (score > bestScore && score > 0)
        {
            best = m;
            bestScore = score;
        }
    }
    if (!best)
    {
        // Tells a wrong count from wrong types: the types are listed only if at least one overload
        // took this number of arguments.
        std::string got;
        for (int i = 0; i < nargs; ++i)
            got += std::string(i ? ", " : "") + luaL_typename(L, first + i);
        error = countMatched ? Op(set) + ": no overload takes (" + got + ")"
                             : Op(set) + ": no overload takes " + std::to_string(nargs) + " argument" +
                                   (nargs == 1 ? "" : "s");
    }
    return best;
}

// The general call: resolves self, picks the overload, converts the arguments into a Frame,
// invokes, then pushes the result and the out parameters. Returns the number of values pushed, or
// -1 with the error text on the stack.
int DispatchImpl(lua_State* L, const OverloadSet* set)
{
    const int top = lua_gettop(L);
    int first = 1;
    engine::Object* object = nullptr;
    const ClassInfo* selfClass = nullptr;
    if (!set->isStatic)
    {
        ObjectPayload* payload = ToPayload(L, 1);
        if (!payload)
            return PushError(L, Op(set) + ": expected a " + set->cls->name + " as self (call it with ':')");
        object = Resolve(payload);
        if (!object)
            return PushError(L, Op(set) + ": the object was destroyed");
        selfClass = payload->cls;
        first = 2;
    }
    // Self is not counted: a method called with three stack values has first = 2 and so 3 - 2 + 1
    // = 2 arguments.
    const int nargs = top - first + 1;

    // A lone overload skips Choose, so its argument count is not compared first: a missing
    // argument is left to the reads below, and surplus ones are ignored.
    const MethodInfo* m = set->methods[0];
    if (set->count > 1)
    {
        std::string error;
        m = Choose(L, set, first, nargs, error);
        if (!m)
            return PushError(L, error);
    }
    void* self = nullptr;
    if (object)
    {
        // Must come before fromObject: the conversion to the owner's C++ type is valid only for an
        // object whose class is the owner or derives from it.
        if (!selfClass || !selfClass->IsA(m->owner))
            return PushError(L, Op(set) + ": expected a " + m->owner->name + " as self");
        self = m->owner->fromObject(object);
    }

    Frame frame;
    void* args[MAX_PARAMS];
    int li = first;
    for (size_t i = 0; i < m->params.size(); ++i)
    {
        const auto& p = m->params[i];
        // Out parameters get storage too, since the method writes into it, but they take no Lua
        // argument and so leave `li` where it is.
        args[i] = frame.Make(p.type);
        if (p.out)
            continue;
        // Numbers, the common case, read directly.
        if (p.type->kind == TypeKind::Float && lua_isnumber(L, li))
        {
            engine::reflect::WriteFloat(*p.type, args[i], lua_tonumber(L, li));
            ++li;
            continue;
        }
        std::string expected;
        const int width = Width(*p.type, Shape::Flat);
        // A value spread over several numbers is checked one by one, so that the message names the
        // exact argument. With first = 2, li = 3 and k = 1 the failing one is argument #3.
        for (int k = 0; width > 1 && k < width; ++k)
            if (!lua_isnumber(L, li + k))
                return PushError(L, Op(set) + ": argument #" + std::to_string(li + k - first + 1) +
                                        ": expected number (" + engine::reflect::TypeKindName(p.type->kind) +
                                        " as " + std::to_string(width) + " numbers), got " +
                                        (li + k > top ? "no value" : luaL_typename(L, li + k)));
        if (!ReadValue(L, li, *p.type, args[i], Shape::Flat, expected))
            return PushError(L, Op(set) + ": argument #" + std::to_string(li - first + 1) + ": expected " +
                                    expected + ", got " + (li > top ? "no value" : luaL_typename(L, li)));
        li += Width(*p.type, Shape::Flat);
    }
    void* result = frame.Make(m->result);
    // Reserves four stack slots for each parameter and for the result before anything is pushed; a
    // method with three parameters asks for 16.
    lua_checkstack(L, 4 * int(m->params.size() + 1));
    try
    {
        m->invoke(*m, self, args, result);
    }
    catch (const std::exception& e)
    {
        // A C++ exception must not travel through the interpreter's C frames, so it becomes error
        // text here and a Lua error in Dispatch.
        return PushError(L, Op(set) + ": " + e.what());
    }
    catch (...)
    {
        return PushError(L, Op(set) + ": unknown C++ exception");
    }
    // Scripts receive the return value first, then the out parameters in the order of their
    // declaration.
    int pushed = m->result->kind == TypeKind::Void ? 0 : PushValue(L, *m->result, result, Shape::Flat);
    for (size_t i = 0; i < m->params.size(); ++i)
        if (m->params[i].out)
            pushed += PushValue(L, *m->params[i].type, args[i], Shape::Flat);
    return pushed;
}

int Dispatch(lua_State* L)
{
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = DispatchImpl(L, set);
    // lua_error does not return and may jump over destructors, so the C++ objects live in
    // DispatchImpl, which has already returned, and this function holds only plain values.
    if (n < 0)
        return lua_error(L);
    return n;
}

// ---- one method called through its typed call ----

std::string OpOf(lua_State* L, const MethodInfo& m)
{
    // Prefers the class of the actual receiver to the declaring one, so an error on a derived
    // object names the derived class. Without a usable receiver the owner's name stands.
    const ClassInfo* receiver = m.owner;
    if (!m.isStatic)
        if (ObjectPayload* p = ToPayload(L, 1); p && p->cls)
            receiver = p->cls;
    return receiver->name + "." + m.name;
}

// Pushes one of three texts: the object is gone, it is an object of another class, or argument 1
// is no object of ours at all. The last usually comes from calling with '.' instead of ':', hence
// its hint.
[[gnu::cold, gnu::noinline]] int SelfError(lua_State* L, const MethodInfo& m, bool destroyed)
{
    if (destroyed)
        return PushError(L, OpOf(L, m) + ": the object was destroyed");
    if (ToPayload(L, 1))
        return PushError(L, OpOf(L, m) + ": expected a " + m.owner->name + " as self");
    return PushError(L, m.owner->name + "." + m.name + ": expected a " + m.owner->name +
                            " as self (call it with ':')");
}

// `first` is 2 for instance methods and 1 for statics, so self is left out of the count: stack
// index 3 of an instance call is reported as argument #2. An index past the top reads as "no
// value".
[[gnu::cold, gnu::noinline]] int ArgError(lua_State* L, const MethodInfo& m, int index, int first,
                                          const TypeDesc& type)
{
    const bool none = index > lua_gettop(L);
    return PushError(L, OpOf(L, m) + ": argument #" + std::to_string(index - first + 1) + ": expected " +
                            Expected(type) + ", got " + (none ? "no value" : luaL_typename(L, index)));
}

// A Lua number where the slot takes one: numbers and numeric texts, as Lua's own functions take
// them; only a 0 needs a second look.
[[gnu::always_inline]] inline bool ReadNumber(lua_State* L, int index, double& out)
{
    // lua_tonumber gives 0 both for a real zero and for a value it can't convert. Any other result
    // proves the conversion, so the type check runs only for 0.
    out = lua_tonumber(L, index);
    return out != 0 || lua_isnumber(L, index);
}

// What the C function of one method reads per call, laid out at bind time next to the function
// (a userdata upvalue) so that a call touches one small block instead of the registry's records.
struct CallPlan
{
    // The plan lies in a userdata without a __gc, so its members must be plain data that needs no
    // destructor; its pointers lead into the registry.
    const MethodInfo* method;
    void (*call)(const MethodInfo&, engine::Object*, CallSlot*);
    const ClassInfo* owner; // null for statics
    bool frame;             // some value lives in a Frame
    uint8_t count;
    struct Param
    {
        SlotForm form;
        uint8_t width; // floats of a Floats form
        // Set for a parameter that is returned to the script; it uses up no Lua argument.
        bool out;
    } params[MAX_PARAMS];
    SlotForm resultForm;
    uint8_t resultWidth;
};

// A method of numbers, booleans, vectors and argument texts alone needs no Frame.
struct NoFrame
{
    // Lets CallOneImpl compile without a Frame. Nothing calls it at run time: this variant is
    // chosen only when no parameter and no result has the Value form.
    void* Make(const TypeDesc*) { return nullptr; }
};

// Pushes a slot that holds its value directly and returns how many Lua values that made: a Floats
// slot of width 3 gives three numbers and returns 3. The None form pushes nothing, and Value slots
// must go through PushValue instead.
[[gnu::always_inline]] inline int PushPlain(lua_State* L, SlotForm form, int width, const CallSlot& slot)
{
    if (form == SlotForm::Number)
    {
        lua_pushnumber(L, slot.number);
        return 1;
    }
    if (form == SlotForm::Floats)
    {
        for (int k = 0; k < width; ++k)
            lua_pushnumber(L, slot.floats[k]);
        return width;
    }
    if (form == SlotForm::Bool)
    {
        lua_pushboolean(L, slot.boolean);
        return 1;
    }
    return 0;
}

// The general typed call, driven by the plan. Slot 0 is the result and slot i + 1 is parameter i;
// plain values sit in the slots, others in `Temporaries` with the slot pointing to them. Returns
// the number of values pushed, or -1 with the error text on the stack.
template <typename Temporaries> int CallOneImpl(lua_State* L, const CallPlan& plan)
{
    const MethodInfo& m = *plan.method;
    engine::Object* self = nullptr;
    int first = 1;
    if (plan.owner)
    {
        // Our userdata have exactly this size and start with the mark (see ToPayload).
        const ObjectPayload* p = nullptr;
        // The size is compared before the mark is read because a userdata of another library may
        // be smaller than our payload.
        if (lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) == sizeof(ObjectPayload))
            p = static_cast<const ObjectPayload*>(lua_touserdata(L, 1));
        if (!p || p->magic != engine::reflect::OBJECT_MAGIC)
            return SelfError(L, m, false);
        // Looks the object up by index and generation rather than by a kept pointer, so a script
        // holding a destroyed object gets null here and an error instead of a stale address.
        self = engine::ObjectTable::Resolve(p->index, p->generation);
        if (!self)
            return SelfError(L, m, true);
        // Comparing the pointers settles the common case, an object of exactly the owner's class;
        // the walk through IsA is left for derived ones. A payload without a class is refused.
        if (p->cls != plan.owner && (!p->cls || !p->cls->IsA(plan.owner)))
            return SelfError(L, m, false);
        first = 2;
    }
    Temporaries frame;
    CallSlot slots[MAX_PARAMS + 1];
    int li = first;
    for (size_t i = 0; i < plan.count; ++i)
    {
        const CallPlan::Param& p = plan.params[i];
        CallSlot& s = slots[i + 1];
        if (p.out)
        {
            // Plain out values are written into the slot itself; only a Value needs storage made
            // beforehand.
            if (p.form == SlotForm::Value)
                s.value = frame.Make(m.params[i].type);
            continue;
        }
        switch (p.form)
        {
        case SlotForm::Number:
            if (!ReadNumber(L, li, s.number))
                return ArgError(L, m, li, first, *m.params[i].type);
            ++li;
            break;
        case SlotForm::Bool:
        {
            // A missing boolean reads as false: registered functions lose their C++ default
            // arguments, and a trailing flag is what scripts leave out.
            const int t = lua_type(L, li);
            if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE)
                return ArgError(L, m, li, first, *m.params[i].type);
            s.boolean = lua_toboolean(L, li) != 0;
            ++li;
            break;
        }
        case SlotForm::Floats:
            for (int k = 0; k < p.width; ++k, ++li)
            {
                // `li` moves with each component, so a bad one is reported under its own argument
                // number and as a float, not as the whole vector.
                double d;
                if (!ReadNumber(L, li, d))
                    return ArgError(L, m, li, first, *engine::reflect::TypeOf<float>());
                s.floats[k] = float(d);
            }
            break;
        case SlotForm::Text:
        {
            const int t = lua_type(L, li);
            if (t != LUA_TSTRING && t != LUA_TNUMBER)
                return ArgError(L, m, li, first, *m.params[i].type);
            // The slot borrows Lua's own text. For a number, lua_tolstring turns the stack value
            // itself into a string. Either way the pointer holds only while that value stays on
            // the stack, so the arguments are not popped before the call is over.
            s.text.data = lua_tolstring(L, li, &s.text.size);
            ++li;
            break;
        }
        case SlotForm::Caller:
            // The method receives the calling interpreter. No Lua argument belongs to it, so `li`
            // stays put and the next parameter reads the same index.
            s.value = L;
            break;
        case SlotForm::Value:
        {
            s.value = frame.Make(m.params[i].type);
            std::string expected;
            if (!ReadValue(L, li, *m.params[i].type, s.value, Shape::Flat, expected))
                return ArgError(L, m, li, first, *m.params[i].type);
            ++li;
            break;
        }
        case SlotForm::None:
            break;
        }
    }
    // Made after the arguments were read, so a call that fails on an argument doesn't construct a
    // result.
    if (plan.resultForm == SlotForm::Value)
        slots[0].value = frame.Make(m.result);
    // A C function may push 20 values without asking; many out-vectors need more room.
    if (m.flatResults > 20)
        lua_checkstack(L, m.flatResults);
    try
    {
        plan.call(m, self, slots);
    }
    catch (const std::exception& e)
    {
        return PushError(L, OpOf(L, m) + ": " + e.what());
    }
    catch (...)
    {
        return PushError(L, OpOf(L, m) + ": unknown C++ exception");
    }
    // Same order as in DispatchImpl: the result, then the out parameters as declared.
    int pushed = plan.resultForm == SlotForm::Value
                     ? PushValue(L, *m.result, slots[0].value, Shape::Flat)
                     : PushPlain(L, plan.resultForm, plan.resultWidth, slots[0]);
    for (size_t i = 0; i < plan.count; ++i)
    {
        const CallPlan::Param& p = plan.params[i];
        if (p.out)
            pushed += p.form == SlotForm::Value
                          ? PushValue(L, *m.params[i].type, slots[i + 1].value, Shape::Flat)
                          : PushPlain(L, p.form, p.width, slots[i + 1]);
    }
    return pushed;
}

// upvalue 1: the CallPlan (userdata).
template <typename Temporaries> int CallOne(lua_State* L)
{
    // The error is raised here because CallOneImpl, with its Frame and strings, has returned by
    // then.
    const auto* plan = static_cast<const CallPlan*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = CallOneImpl<Temporaries>(L, *plan);
    return n < 0 ? lua_error(L) : n;
}

// ---- the common shapes, each with a call loop of its own ----
//
// Most of the per-frame surface is setters and getters of numbers, methods without arguments and
// methods taking one object. Their C functions know the shape at compile time, so a call reads and
// pushes without looking at the plan's parameters; the plan still gives the method and its result.

// The receiver of an instance call; null after pushing the error.
[[gnu::always_inline]] inline engine::Object* ResolveSelf(lua_State* L, const CallPlan& plan)
{
    // Our userdata have exactly this size and start with the mark (see ToPayload).
    const ObjectPayload* p = nullptr;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) == sizeof(ObjectPayload))
        p = static_cast<const ObjectPayload*>(lua_touserdata(L, 1));
    if (!p || p->magic != engine::reflect::OBJECT_MAGIC)
    {
        SelfError(L, *plan.method, false);
        return nullptr;
    }
    // A destroyed object is reported before its class is looked at, the same order as in
    // CallOneImpl, so both loops give the same message for the same mistake.
    engine::Object* self = engine::ObjectTable::Resolve(p->index, p->generation);
    if (!self)
    {
        SelfError(L, *plan.method, true);
        return nullptr;
    }
    if (p->cls != plan.owner && (!p->cls || !p->cls->IsA(plan.owner)))
    {
        SelfError(L, *plan.method, false);
        return nullptr;
    }
    return self;
}

// Rethrows the exception being handled to find its type, so it may be called only from inside a
// catch block. Kept out of line so that the shaped loops hold no text-building code.
[[gnu::cold, gnu::noinline]] int CallError(lua_State* L, const MethodInfo& m)
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        return PushError(L, OpOf(L, m) + ": " + e.what());
    }
    catch (...)
    {
        return PushError(L, OpOf(L, m) + ": unknown C++ exception");
    }
}

// IN number arguments, then OUT number out-parameters; the result a plain value or none.
template <bool SELF, int IN, int OUT> int NumbersImpl(lua_State* L, const CallPlan& plan)
{
    engine::Object* self = nullptr;
    if constexpr (SELF)
        if (!(self = ResolveSelf(L, plan)))
            return -1;
    // With SELF, IN = 2 and OUT = 1, the Lua arguments 2 and 3 fill slots 1 and 2, the method
    // writes slot 3, and slot 0 takes the result.
    constexpr int FIRST = SELF ? 2 : 1;
    CallSlot slots[1 + IN + OUT];
    // Indexing the parameters with k is right because ChooseCall accepts this shape only when the
    // in parameters come before the out ones.
    for (int k = 0; k < IN; ++k)
        if (!ReadNumber(L, FIRST + k, slots[1 + k].number))
            return ArgError(L, *plan.method, FIRST + k, FIRST, *plan.method->params[size_t(k)].type);
    try
    {
        plan.call(*plan.method, self, slots);
    }
    catch (...)
    {
        return CallError(L, *plan.method);
    }
    const int pushed = PushPlain(L, plan.resultForm, plan.resultWidth, slots[0]);
    for (int k = 0; k < OUT; ++k)
        lua_pushnumber(L, slots[1 + IN + k].number);
    return pushed + OUT;
}

template <bool SELF, int IN, int OUT> int Numbers(lua_State* L)
{
    const auto* plan = static_cast<const CallPlan*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = NumbersImpl<SELF, IN, OUT>(L, *plan);
    return n < 0 ? lua_error(L) : n;
}

// The most in parameters, and the most out parameters, that get a loop of their own. Raising it
// grows the table quadratically: 4 means 5 * 5 = 25 functions for statics and as many for instance
// methods.
constexpr int MOST_NUMBERS = 4;

template <bool SELF, int... IN_OUT> constexpr auto NumberCalls(std::integer_sequence<int, IN_OUT...>)
{
    // Each index encodes one shape, IN * 5 + OUT: index 11 gives IN = 11 / 5 = 2 and OUT = 11 % 5
    // = 1. ChooseCall computes the same index, so the two formulas must change together.
    return std::array<lua_CFunction, sizeof...(IN_OUT)>{
        &Numbers<SELF, IN_OUT / (MOST_NUMBERS + 1), IN_OUT % (MOST_NUMBERS + 1)>...};
}
// [SELF][IN * (MOST_NUMBERS + 1) + OUT]
constexpr std::array<lua_CFunction, (MOST_NUMBERS + 1) * (MOST_NUMBERS + 1)> NUMBER_CALLS[2] = {
    NumberCalls<false>(std::make_integer_sequence<int, (MOST_NUMBERS + 1) * (MOST_NUMBERS + 1)>()),
    NumberCalls<true>(std::make_integer_sequence<int, (MOST_NUMBERS + 1) * (MOST_NUMBERS + 1)>())};

// One object argument (a pointer or a handle, so its value lives in a Frame); the result plain.
int OneObjectImpl(lua_State* L, const CallPlan& plan)
{
    const MethodInfo& m = *plan.method;
    engine::Object* self = ResolveSelf(L, plan);
    // ResolveSelf has already pushed the message; -1 passes it on to OneObject, which raises it.
    if (!self)
        return -1;
    Frame frame;
    CallSlot slots[2];
    const TypeDesc& type = *m.params[0].type;
    // The slot points to a temporary in the Frame, which lives until this function returns and so
    // outlasts the call.
    slots[1].value = frame.Make(&type);
    std::string expected;
    if (!ReadValue(L, 2, type, slots[1].value, Shape::Flat, expected))
        return ArgError(L, m, 2, 2, type);
    try
    {
        plan.call(m, self, slots);
    }
    catch (...)
    {
        return CallError(L, m);
    }
    return PushPlain(L, plan.resultForm, plan.resultWidth, slots[0]);
}

int OneObject(lua_State* L)
{
    const auto* plan = static_cast<const CallPlan*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int n = OneObjectImpl(L, *plan);
    return n < 0 ? lua_error(L) : n;
}

bool PlainResult(SlotForm form)
{
    // The forms PushPlain can handle. A shaped loop makes no storage for a Value result, so such
    // methods must stay with CallOne.
    return form == SlotForm::None || form == SlotForm::Number || form == SlotForm::Bool ||
           form == SlotForm::Floats;
}

// The call loop for the plan's shape: one of the shaped loops above, or the general one.
lua_CFunction ChooseCall(const CallPlan& plan)
{
    // More than 20 results need the lua_checkstack that CallOne makes and the shaped loops leave
    // out.
    if (!PlainResult(plan.resultForm) || plan.method->flatResults > 20)
        return plan.frame ? &CallOne<Frame> : &CallOne<NoFrame>;
    const MethodInfo& m = *plan.method;
    const bool self = plan.owner != nullptr;
    if (self && plan.count == 1 && !plan.params[0].out && m.params[0].type->kind == TypeKind::Object)
        return &OneObject;
    int in = 0, out = 0;
    for (size_t i = 0; i < plan.count; ++i)
    {
        const CallPlan::Param& p = plan.params[i];
        // Accepts numbers only, and no in parameter after an out one: (in, in, out) passes, while
        // (in, out, in) takes the general loop, since NumbersImpl expects the in slots side by
        // side.
        if (p.form != SlotForm::Number || (p.out ? false : out > 0))
            return plan.frame ? &CallOne<Frame> : &CallOne<NoFrame>;
        ++(p.out ? out : in);
    }
    // Also keeps the table index below in range.
    if (in > MOST_NUMBERS || out > MOST_NUMBERS)
        return plan.frame ? &CallOne<Frame> : &CallOne<NoFrame>;
    return NUMBER_CALLS[self ? 1 : 0][size_t(in * (MOST_NUMBERS + 1) + out)];
}

// Pushes the C function of one method with its plan.
void PushCallOne(lua_State* L, const MethodInfo& m)
{
    // The userdata becomes the closure's upvalue 1, which keeps the plan alive as long as the
    // function. No Lua reference to it remains elsewhere.
    auto* plan = static_cast<CallPlan*>(lua_newuserdata(L, sizeof(CallPlan)));
    *plan = CallPlan{};
    plan->method = &m;
    plan->call = m.typedCall;
    plan->owner = m.isStatic ? nullptr : m.owner;
    plan->count = uint8_t(m.params.size());
    // One Value, whether as result or parameter, is enough to need a Frame; the loop below adds
    // the parameters' part.
    plan->frame = m.resultForm == SlotForm::Value;
    for (size_t i = 0; i < m.params.size(); ++i)
    {
        const auto& p = m.params[i];
        plan->params[i] = {p.form, engine::reflect::KindOf(p.type->kind).floats, p.out};
        plan->frame = plan->frame || p.form == SlotForm::Value;
    }
    plan->resultForm = m.resultForm;
    plan->resultWidth = engine::reflect::KindOf(m.result->kind).floats;
    lua_pushcclosure(L, ChooseCall(*plan), 1);
}

// ---- fields and properties ----

// upvalues: 1 class (light), 2 field table name -> light FieldInfo
int InstanceGetImpl(lua_State* L)
{
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    // lua_rawget replaces the key with what it finds, so a copy is looked up and the original
    // stays at index 2.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // A name that is no field, or one scripts may not read, gives nil instead of an error, as a
    // missing key of a plain table does.
    if (!field || !field->ScriptReadable())
    {
        lua_pushnil(L);
        return 1;
    }
    ObjectPayload* payload = ToPayload(L, 1);
    engine::Object* object = payload ? Resolve(payload) : nullptr;
    if (!object)
    {
        // For a field marked this way, a destroyed object answers true instead of raising an
        // error. It still takes a real payload: any other value falls through to the message
        // below.
        if (field->trueWhenGone && payload)
        {
            lua_pushboolean(L, 1);
            return 1;
        }
        return PushError(L, cls->name + "." + field->name + ": the object was destroyed");
    }
    engine::reflect::Value v(field->type);
    try
    {
        field->Get(field->owner->Self(object), v.Ptr());
    }
    catch (const std::exception& e)
    {
        return PushError(L, cls->name + "." + field->name + ": " + e.what());
    }
    // The Packed shape is used because an index operation yields a single value, where method
    // results may spread over several.
    return PushValue(L, *field->type, v.Ptr(), Shape::Packed) > 0 ? 1 : 0;
}

int InstanceGet(lua_State* L)
{
    const int n = InstanceGetImpl(L);
    return n < 0 ? lua_error(L) : n;
}

// The common end of instance and static assignment; `object` is null for a static. The value is
// converted into a temporary first, so a value of the wrong type leaves the field untouched.
int SetImpl(lua_State* L, const ClassInfo* cls, const FieldInfo* field, engine::Object* object,
            int valueIndex)
{
    engine::reflect::Value v(field->type);
    std::string expected;
    if (!ReadValue(L, valueIndex, *field->type, v.Ptr(), Shape::Packed, expected))
        return PushError(L, cls->name + "." + field->name + ": expected " + expected + ", got " +
                                luaL_typename(L, valueIndex));
    try
    {
        field->Set(object ? field->owner->Self(object) : nullptr, v.Ptr());
    }
    catch (const std::exception& e)
    {
        return PushError(L, cls->name + "." + field->name + ": " + e.what());
    }
    return 0;
}

int InstanceSetImpl(lua_State* L)
{
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const char* key = lua_tostring(L, 2);
    // Unlike a read, assigning to an unknown name is an error, so a misspelt field can't vanish
    // silently. A key that is neither text nor number shows as '?'.
    if (!field)
        return PushError(L, cls->name + ": no field '" + (key ? key : "?") + "' to set");
    if (!field->ScriptWritable())
        return PushError(L, cls->name + "." + field->name + " is read-only");
    ObjectPayload* payload = ToPayload(L, 1);
    engine::Object* object = payload ? Resolve(payload) : nullptr;
    if (!object)
        return PushError(L, cls->name + "." + field->name + ": the object was destroyed");
    return SetImpl(L, cls, field, object, 3);
}

int InstanceSet(lua_State* L)
{
    return InstanceSetImpl(L) < 0 ? lua_error(L) : 0;
}

// Class tables: statics read and written as fields, constants and enums read from a table of
// their own (upvalue 3) so that no assignment reaches them; other keys are the script's own.
int StaticGetImpl(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!field)
    {
        // Not a static field: look among constants and enums, where an unknown name ends as nil.
        // Static methods don't come this way, since they lie in the class table itself and Lua
        // calls __index only for keys missing there.
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(3));
        return 1;
    }
    if (!field->ScriptReadable())
    {
        lua_pushnil(L);
        return 1;
    }
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    engine::reflect::Value v(field->type);
    try
    {
        field->Get(nullptr, v.Ptr());
    }
    catch (const std::exception& e)
    {
        return PushError(L, cls->name + "." + field->name + ": " + e.what());
    }
    return PushValue(L, *field->type, v.Ptr(), Shape::Packed) > 0 ? 1 : 0;
}

int StaticGet(lua_State* L)
{
    const int n = StaticGetImpl(L);
    return n < 0 ? lua_error(L) : n;
}

int StaticSetImpl(lua_State* L)
{
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    const auto* field = static_cast<const FieldInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!field)
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, lua_upvalueindex(3));
        // Writes to constants are refused by name here, because the constants live outside the
        // class table and a plain store would hide them.
        const bool constant = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (constant)
        {
            const char* key = lua_tostring(L, 2);
            return PushError(L, cls->name + "." + (key ? key : "?") + " is a constant");
        }
        // Stores the script's own key directly in the class table. The raw form is needed, as an
        // ordinary assignment would call this __newindex again. It consumes the key and value at
        // the top, so the pops above must have restored the stack.
        lua_rawset(L, 1);
        return 0;
    }
    if (!field->ScriptWritable())
        return PushError(L, cls->name + "." + field->name + " is read-only");
    return SetImpl(L, cls, field, nullptr, 3);
}

int StaticSet(lua_State* L)
{
    return StaticSetImpl(L) < 0 ? lua_error(L) : 0;
}

int ObjectEq(lua_State* L)
{
    ObjectPayload* a = ToPayload(L, 1);
    ObjectPayload* b = ToPayload(L, 2);
    // Compares identity, not userdata addresses, and doesn't ask whether the object still exists:
    // two references to the same destroyed object stay equal, while a new object in the same slot
    // has another generation.
    lua_pushboolean(L, a && b && a->index == b->index && a->generation == b->generation);
    return 1;
}

int ObjectToString(lua_State* L)
{
    ObjectPayload* p = ToPayload(L, 1);
    // Works for destroyed objects as well, so that printing a stale reference doesn't raise an
    // error; the class name comes from the payload.
    engine::Object* o = p ? Resolve(p) : nullptr;
    const char* cls = p && p->cls ? p->cls->name.c_str() : "Object";
    if (o)
        lua_pushfstring(L, "%s: %s (%d)", cls, o->GetName().c_str(), o->GetInstanceID());
    else
        lua_pushfstring(L, "%s: destroyed", cls);
    return 1;
}

int ClassToString(lua_State* L)
{
    const ClassInfo* cls = ToClass(L, 1);
    lua_pushfstring(L, "class %s", cls ? cls->name.c_str() : "?");
    return 1;
}

// Reports a failed leaf call (status from the thunk, or a bad argument found by the wrapper).
// upvalues: 1 class name, 2 method name
int LeafFail(lua_State* L)
{
    // For -1, the wrapper's argument check, arguments 2 to 4 are the position, the expected type
    // and the offending value. The other statuses need no further arguments.
    const int status = int(lua_tointeger(L, 1));
    std::string op =
        std::string(lua_tostring(L, lua_upvalueindex(1))) + "." + lua_tostring(L, lua_upvalueindex(2));
    std::string text;
    switch (status)
    {
    case -1:
        text = op + ": argument #" + std::to_string(lua_tointeger(L, 2)) + ": expected " +
               lua_tostring(L, 3) + ", got " + luaL_typename(L, 4);
        break;
    case int(LeafStatus::Destroyed):
        text = op + ": the object was destroyed";
        break;
    case int(LeafStatus::WrongSelf):
        text = op + ": expected a " + lua_tostring(L, lua_upvalueindex(1)) + " as self (call it with ':')";
        break;
    default:
        text = op + ": " + engine::reflect::LeafErrorText();
        break;
    }
    // Level 2, where PushError uses 1: the generated wrapper stands between this function and the
    // script, and the script's line is the one to show.
    luaL_where(L, 2);
    lua_pushlstring(L, text.data(), text.size());
    lua_concat(L, 2);
    return lua_error(L);
}

const char* CTypeOf(LeafScalar s)
{
    switch (s)
    {
    case LeafScalar::Int32:
        return "int32_t";
    case LeafScalar::Int64:
        return "int64_t";
    case LeafScalar::UInt32:
        return "uint32_t";
    case LeafScalar::UInt64:
        return "uint64_t";
    case LeafScalar::Float:
        return "float";
    case LeafScalar::Double:
        return "double";
    case LeafScalar::Bool:
        return "bool";
    case LeafScalar::String:
        // A text becomes two C parameters, pointer and length; LeafSource passes the string and
        // its `#` to match.
        return "const char*, size_t";
    }
    return "double";
}

const char* LuaTypeOf(LeafScalar s)
{
    switch (s)
    {
    case LeafScalar::Bool:
        return "boolean";
    case LeafScalar::String:
        return "string";
    default:
        // The 64-bit integers count as plain numbers as well, so a 64-bit cdata value passed by a
        // script fails the wrapper's type check.
        return "number";
    }
}

// The Lua source of the FFI wrapper maker of one leaf method's shape (its argument and result
// kinds, static or not). Its chunk receives ffi and returns a maker; the maker takes
// (thunk, method, fail) and returns the function scripts call. Methods of one shape share the
// chunk, the parsed C types and the maker, so a state compiles each shape once, not each method.
std::string LeafSource(const MethodInfo& m)
{
    // Builds the thunk's C type. For a float and a boolean argument it reads int32_t (*)(const
    // void*, void*, float, bool, double*, const char**): method, self, the arguments, then the two
    // result buffers.
    std::string sig = "int32_t (*)(const void*, void*";
    for (LeafScalar s : m.leaf.args)
        sig += std::string(", ") + CTypeOf(s);
    sig += ", double*, const char**)";
    // Gives the result buffers at least one element, even for a method that returns nothing. They
    // are made once per method, not per call.
    const size_t nres = std::max<size_t>(m.leaf.results.size(), 1);

    std::string params;
    std::string checks;
    std::string call;
    for (size_t i = 0; i < m.leaf.args.size(); ++i)
    {
        // Appended rather than "a" + to_string(...): GCC 12 at -O3 sees a false overlap in the latter.
        std::string a = "a";
        a += std::to_string(i + 1);
        params += ", " + a;
        // Texts take numbers too, as Lua's own functions do.
        if (m.leaf.args[i] == LeafScalar::String)
            checks += "  if type(" + a + ") == \"number\" then " + a + " = tostring(" + a + ") end\n";
        // A missing boolean reads as false, as in CallOneImpl, so a method behaves the same
        // whether or not the FFI is there.
        if (m.leaf.args[i] == LeafScalar::Bool)
            checks += "  if " + a + " == nil then " + a + " = false end\n";
        // Numeric text is converted before the type test. When tonumber fails, `or` keeps the
        // original text, so the test below rejects it and reports what the script really passed.
        if (std::string(LuaTypeOf(m.leaf.args[i])) == "number")
            checks +=
                "  if type(" + a + ") == \"string\" then " + a + " = tonumber(" + a + ") or " + a + " end\n";
        checks += "  if type(" + a + ") ~= \"" + LuaTypeOf(m.leaf.args[i]) + "\" then fail(-1, " +
                  std::to_string(i + 1) + ", \"" + LuaTypeOf(m.leaf.args[i]) + "\", " + a + ") end\n";
        call += ", " + a;
        if (m.leaf.args[i] == LeafScalar::String)
            call += ", #" + a;
    }
    std::string results;
    for (size_t i = 0; i < m.leaf.results.size(); ++i)
    {
        const std::string slot = std::to_string(i);
        if (i)
            results += ", ";
        // A text result is split over both buffers, its pointer in sout and its length in out at
        // the same index. ffi.string copies it into a Lua string, so embedded zeros survive.
        // Booleans travel as doubles and are compared with 0.
        if (m.leaf.results[i] == LeafScalar::String)
            results += "ffi_string(sout[" + slot + "], out[" + slot + "])";
        else if (m.leaf.results[i] == LeafScalar::Bool)
            results += "out[" + slot + "] ~= 0";
        else
            results += "out[" + slot + "]";
    }
    // Pointers travel as cdata: the JIT does not compile light userdata into pointer arguments.
    std::string src = "local ffi = ...\n"
                      "local ffi_string = ffi.string\n"
                      "local pointer = ffi.typeof(\"const void*\")\n"
                      "local none = ffi.cast(\"void*\", 0)\n"
                      "local thunkType = ffi.typeof(\"" +
                      sig +
                      "\")\n"
                      "local outType = ffi.typeof(\"double[" +
                      std::to_string(nres) +
                      "]\")\n"
                      "local soutType = ffi.typeof(\"const char*[" +
                      std::to_string(nres) +
                      "]\")\n"
                      "return function(thunk, lightMethod, fail)\n"
                      "local method = ffi.cast(pointer, lightMethod)\n"
                      "local fn = ffi.cast(thunkType, thunk)\n"
                      "local out = outType()\n"
                      "local sout = soutType()\n";
    // `params` starts with ", ", which fits after `self`; a static has no self, so the first two
    // characters are cut. (x, y) thus comes from ", x, y".
    if (m.isStatic)
        src += "return function(" + (params.empty() ? std::string() : params.substr(2)) + ")\n" + checks +
               "  local st = fn(method, none" + call + ", out, sout)\n";
    else
        src += "return function(self" + params +
               ")\n"
               "  if type(self) ~= \"userdata\" then fail(2) end\n" +
               checks + "  local st = fn(method, self" + call + ", out, sout)\n";
    src += "  if st ~= 0 then fail(st) end\n";
    if (!results.empty())
        src += "  return " + results + "\n";
    // The first `end` closes the function scripts call, the second the maker around it.
    src += "end\nend\n";
    return src;
}

// Leaves the wrapper maker of `source` on the stack (made and kept in the registry on first use);
// false with the error message on the stack instead.
bool PushLeafMaker(lua_State* L, const std::string& source)
{
    lua_getfield(L, LUA_REGISTRYINDEX, LEAF_MAKERS_KEY);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, LEAF_MAKERS_KEY);
    }
    // The source text itself is the cache key, so two methods share a maker exactly when their
    // generated code is identical.
    lua_pushlstring(L, source.data(), source.size());
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1))
    {
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    // The prefix marks the binding's own chunks, which tracebacks leave out.
    const std::string chunk = std::string("=") + GENERATED_CHUNK_PREFIX + "leaf";
    if (luaL_loadbuffer(L, source.data(), source.size(), chunk.c_str()) != 0)
    {
        // The message lies above the makers table; removing the table beneath leaves just the
        // message, as the caller expects.
        lua_remove(L, -2);
        return false;
    }
    // The module table is passed as the chunk's only argument, so the generated code needs no
    // global `ffi`.
    lua_getfield(L, LUA_REGISTRYINDEX, FFI_KEY);
    if (lua_pcall(L, 1, 1, 0) != 0)
    {
        lua_remove(L, -2);
        return false;
    }
    lua_pushlstring(L, source.data(), source.size());
    lua_pushvalue(L, -2);
    // The stack is makers, maker, source, maker here, so -4 is the cache table; the first maker
    // stays behind as the return value.
    lua_rawset(L, -4); // makers[source] = maker
    lua_remove(L, -2);
    return true;
}

// Pushes the function scripts call for `set`: the FFI wrapper when the set is one leaf method and
// the FFI is there, the Lua C function otherwise.
void PushMethod(lua_State* L, const ClassInfo* cls, const std::string& name,
                const std::vector<const MethodInfo*>& methods, bool isStatic, bool fastPath)
{
    // An overloaded name can't take this path, since a wrapper is generated for one fixed list of
    // argument types.
    if (fastPath && methods.size() == 1 && methods[0]->HasLeaf())
    {
        lua_getfield(L, LUA_REGISTRYINDEX, FFI_KEY);
        const bool ffi = lua_istable(L, -1);
        lua_pop(L, 1);
        if (ffi)
        {
            if (PushLeafMaker(L, LeafSource(*methods[0])))
            {
                lua_pushlightuserdata(L, methods[0]->leaf.thunk);
                lua_pushlightuserdata(L, const_cast<MethodInfo*>(methods[0]));
                lua_pushstring(L, cls->name.c_str());
                lua_pushstring(L, name.c_str());
                lua_pushcclosure(L, LeafFail, 2);
                if (lua_pcall(L, 3, 1, 0) == 0)
                    return;
            }
            // Reached when loading the chunk or running the maker failed; both leave a message on
            // top. After the pop the method is bound through a C function, so it works all the
            // same.
            engine::Log::Error("lua: fast path of {}.{} failed: {}", cls->name, name, lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }
    if (methods.size() == 1 && methods[0]->typedCall)
    {
        PushCallOne(L, *methods[0]);
        return;
    }
    // The struct already contains one pointer, so three overloads add room for two more.
    const size_t bytes = sizeof(OverloadSet) + sizeof(const MethodInfo*) * (methods.size() - 1);
    auto* set = static_cast<OverloadSet*>(lua_newuserdata(L, bytes));
    set->cls = cls;
    // Points to the name inside the registry's record, not to the `name` parameter: that one is a
    // key of BindClass's local Members and is gone when the binding ends, while the set is read on
    // later calls.
    set->name = methods[0]->name.c_str();
    set->isStatic = isStatic;
    set->count = int(methods.size());
    for (size_t i = 0; i < methods.size(); ++i)
        set->methods[i] = methods[i];
    lua_pushcclosure(L, Dispatch, 1);
}

// Every member name visible from `cls`, the nearest declaration winning.
struct Members
{
    std::map<std::string, std::vector<const MethodInfo*>> instanceMethods, staticMethods;
    std::map<std::string, const FieldInfo*> instanceFields, staticFields;
};

// Walks from the class up to its root. emplace doesn't replace an existing entry, so the
// declaration nearest to `cls` stays.
Members Collect(const ClassInfo* cls)
{
    Members out;
    for (const ClassInfo* c = cls; c; c = c->base)
    {
        // Overloads are grouped per class before merging, so a derived class that declares a name
        // hides all base overloads of it, as in C++: two in the base and one in the derived class
        // leave scripts with one.
        std::map<std::string, std::vector<const MethodInfo*>> ownInstance, ownStatic;
        for (const auto& m : c->methods)
            (m->isStatic ? ownStatic : ownInstance)[m->name].push_back(m.get());
        for (auto& [n, v] : ownInstance)
            out.instanceMethods.emplace(n, v);
        for (auto& [n, v] : ownStatic)
            out.staticMethods.emplace(n, v);
        for (const auto& f : c->fields)
            if (f->ScriptReadable() || f->ScriptWritable())
                (f->isStatic ? out.staticFields : out.instanceFields).emplace(f->name, f.get());
    }
    return out;
}

// Leaves one table on the stack that maps names to their FieldInfo; getters and setters share it
// as an upvalue and find a field with a single raw lookup.
void PushFieldTable(lua_State* L, const std::map<std::string, const FieldInfo*>& fields)
{
    lua_createtable(L, 0, int(fields.size()));
    for (const auto& [n, f] : fields)
    {
        lua_pushlightuserdata(L, const_cast<FieldInfo*>(f));
        lua_setfield(L, -2, n.c_str());
    }
}

// Method lookup stays inside Lua and only a miss calls the C getter. A method therefore wins over
// a field of the same name.
const char* const INDEX_SOURCE = "local methods, get = ...\n"
                                 "return function(self, k)\n"
                                 "  local m = methods[k]\n"
                                 "  if m ~= nil then return m end\n"
                                 "  return get(self, k)\n"
                                 "end\n";

// Expects the class tables and, above them, the metatables on top of the stack, and leaves the
// stack as it found it.
void BindClass(lua_State* L, const ClassInfo* cls, const BindOptions& options)
{
    const Members members = Collect(cls);
    const int classTables = lua_gettop(L) - 1;
    const int metatables = lua_gettop(L);

    // The class table, and beside it the table of its constants and enums.
    lua_newtable(L);
    const int table = lua_gettop(L);
    lua_newtable(L);
    const int constants = lua_gettop(L);
    for (const auto& [n, methods] : members.staticMethods)
    {
        PushMethod(L, cls, n, methods, true, options.fastPath);
        lua_setfield(L, table, n.c_str());
    }
    for (const ClassInfo* c = cls; c; c = c->base)
    {
        for (const auto* e : c->enums)
        {
            // An entry already there came from a class nearer to `cls`, so the base's enum of that
            // name is skipped; the constants below follow the same rule.
            lua_getfield(L, constants, e->name.c_str());
            if (!lua_isnil(L, -1))
            {
                lua_pop(L, 1);
                continue;
            }
            lua_pop(L, 1);
            lua_createtable(L, 0, int(e->values.size()));
            for (const auto& [vn, v] : e->values)
            {
                lua_pushnumber(L, double(v));
                lua_setfield(L, -2, vn.c_str());
            }
            lua_setfield(L, constants, e->name.c_str());
        }
        for (const auto& k : c->constants)
        {
            lua_getfield(L, constants, k.name.c_str());
            const bool taken = !lua_isnil(L, -1);
            lua_pop(L, 1);
            if (taken)
                continue;
            std::visit(
                [&](const auto& v)
                {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, bool>)
                        lua_pushboolean(L, v);
                    else if constexpr (std::is_same_v<V, std::string>)
                        lua_pushlstring(L, v.data(), v.size());
                    else
                        lua_pushnumber(L, double(v));
                },
                k.value);
            lua_setfield(L, constants, k.name.c_str());
        }
    }
    lua_newtable(L); // class metatable
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    // The class pointer kept in the metatable ties the script's table back to its ClassInfo.
    lua_setfield(L, -2, "__class");
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    PushFieldTable(L, members.staticFields);
    lua_pushvalue(L, constants);
    // Duplicates class, fields and constants for the second closure. Each push shifts the stack by
    // one, so the same -3 fetches the next of the three. StaticGet takes the copies, and
    // StaticSet, created after it, the originals.
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_pushcclosure(L, StaticGet, 3);
    // Under the closure lie the three originals, which puts the metatable at -5; once StaticSet
    // has consumed them it is at -2.
    lua_setfield(L, -5, "__index");
    lua_pushcclosure(L, StaticSet, 3);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, ClassToString);
    lua_setfield(L, -2, "__tostring");
    // Attached only after the static methods were stored: lua_setfield honours __newindex, so with
    // the metatable in place they would have gone through StaticSet.
    lua_setmetatable(L, table);
    // From here on the two closures alone hold the constants table, which is how it stays out of
    // reach of assignments.
    lua_remove(L, constants);

    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushvalue(L, table);
    lua_rawset(L, classTables);
    lua_pushvalue(L, table);
    lua_setglobal(L, cls->name.c_str());

    // Classes of other kinds have just their class table and no instance metatable.
    if (cls->kind == ClassKind::Object)
    {
        lua_newtable(L); // instance metatable
        const int mt = lua_gettop(L);
        lua_pushlightuserdata(L, const_cast<void*>(MetatableMark()));
        // The mark at index 1 labels the table as one of the binding's own; the plain metatable in
        // BindAll carries it as well.
        lua_rawseti(L, mt, 1);
        lua_newtable(L); // methods
        const int methodsTable = lua_gettop(L);
        for (const auto& [n, methods] : members.instanceMethods)
        {
            PushMethod(L, cls, n, methods, false, options.fastPath);
            lua_setfield(L, methodsTable, n.c_str());
        }
        luaL_loadbuffer(L, INDEX_SOURCE, std::strlen(INDEX_SOURCE), "=tessary:index");
        lua_pushvalue(L, methodsTable);
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
        PushFieldTable(L, members.instanceFields);
        const int fieldTable = lua_gettop(L);
        // Class and field table are copied for InstanceSet, and InstanceGet then consumes the
        // originals. That leaves the chunk, the methods table and the getter, exactly what the
        // lua_call below needs to produce __index.
        lua_pushvalue(L, -2);
        lua_pushvalue(L, fieldTable);
        lua_pushcclosure(L, InstanceSet, 2);
        lua_setfield(L, mt, "__newindex");
        lua_pushcclosure(L, InstanceGet, 2);
        lua_call(L, 2, 1);
        lua_setfield(L, mt, "__index");
        lua_pop(L, 1); // methods
        lua_pushcfunction(L, ObjectEq);
        lua_setfield(L, mt, "__eq");
        lua_pushcfunction(L, ObjectToString);
        lua_setfield(L, mt, "__tostring");
        lua_pushstring(L, cls->name.c_str());
        lua_setfield(L, mt, "__name");
        lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
        // Puts the key below the metatable, the order lua_rawset wants, so that metatables[class]
        // = metatable.
        lua_insert(L, -2);
        lua_rawset(L, metatables);
    }
    lua_settop(L, metatables);
}

// A record type nobody registered crosses as an empty table; say so once per member at start.
bool Unregistered(const TypeDesc* type)
{
    // Looks through lists of any nesting, so a list of lists of an unregistered record is found
    // too.
    while (type && type->kind == TypeKind::List)
        type = type->element;
    return type && type->kind == TypeKind::Record && !(type->cls && type->cls->registered);
}

void WarnUnregistered(const ClassInfo* cls)
{
    // Looks at the class's own members only; those of a base are reported when the base itself
    // comes round, so nothing is warned about twice.
    for (const auto& f : cls->fields)
        if ((f->ScriptReadable() || f->ScriptWritable()) && Unregistered(f->type))
            engine::Log::Warning("lua: {}.{} has a record type that is not registered; scripts see it empty",
                                 cls->name, f->name);
    for (const auto& m : cls->methods)
    {
        bool bad = Unregistered(m->result);
        for (const auto& p : m->params)
            bad = bad || Unregistered(p.type);
        if (bad)
            engine::Log::Warning(
                "lua: {}.{} takes or gives a record type that is not registered; scripts see it empty",
                cls->name, m->name);
    }
}

} // namespace

// Order matters: the FFI entry and the registry tables must be in place before the first
// BindClass, which reads them. The standard `require` must already be open for the FFI to be
// found.
void ClassBinder::BindAll(lua_State* L, const BindOptions& options)
{

    lua_getglobal(L, "require");
    lua_pushliteral(L, "ffi");
    // A protected call, so a state without the FFI still gets bound. Either way one value is
    // popped, an error message or something that isn't a table, and nil takes its place.
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1))
    {
        engine::Log::Warning("lua: no FFI module; leaf methods take the C function path");
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, FFI_KEY);

    lua_newtable(L); // object cache, weak values
    lua_newtable(L);
    lua_pushliteral(L, "v");
    // With weak values the cache alone doesn't keep a userdata alive, so one that scripts have
    // dropped can be collected.
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_setfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE_KEY);

    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, CLASS_TABLES_KEY);
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, METATABLES_KEY);

    lua_getfield(L, LUA_REGISTRYINDEX, CLASS_TABLES_KEY);
    lua_getfield(L, LUA_REGISTRYINDEX, METATABLES_KEY);
    // The plain metatable of objects whose class was never registered.
    lua_pushlightuserdata(L, nullptr);
    // Stored under the null class pointer. It has no __index, so such objects can be compared and
    // printed, but reading a field from them is a Lua error.
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<void*>(MetatableMark()));
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, ObjectEq);
    lua_setfield(L, -2, "__eq");
    lua_pushcfunction(L, ObjectToString);
    lua_setfield(L, -2, "__tostring");
    lua_rawset(L, -3);

    // The initializer of a static local runs once per process, so binding a second interpreter
    // doesn't repeat the warnings.
    static const bool warned = []
    {
        for (const ClassInfo* cls : engine::reflect::AllClasses())
            WarnUnregistered(cls);
        return true;
    }();
    (void)warned;
    for (const ClassInfo* cls : engine::reflect::AllClasses())
        BindClass(L, cls, options);
    lua_pop(L, 2);

    // The callbacks' default, for scripts that compare with it or put it back.
    lua_createtable(L, 0, 1);
    Function::PushEmpty(L);
    lua_setfield(L, -2, "Instance");
    lua_setglobal(L, "GEmptyLuaFunction");
}

} // namespace lua
