/*
 * Moves values between the Lua stack and C++ memory, steered by a TypeDesc that names the kind and
 * supplies the accessors. PushValue and ReadValue branch on that kind and call themselves for list
 * elements and record fields, while Fit scores a Lua value without writing anything and Expected
 * words the mismatch. Engine objects travel as small userdata holding a slot and a generation, so
 * each use looks the object up again instead of keeping a pointer. PushObject and PushClassTable
 * read tables from the Lua registry with raw gets, so those tables must exist before the first
 * push.
 */
#include "lua/Convert.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/Object.h"
#include "lua/Args.h"
#include "lua/Function.h"
#include "lua/Table.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

namespace lua
{

using engine::reflect::ClassInfo;
using engine::reflect::FieldInfo;
using engine::reflect::TypeDesc;
using engine::reflect::TypeKind;
using engine::reflect::Value;

// The cache maps a number made from slot and generation to the userdata. The other two tables are
// keyed by the ClassInfo address as light userdata; in the metatable table the null address holds
// the plain object metatable.
const char* const OBJECT_CACHE_KEY = "tessary.objects";
const char* const METATABLES_KEY = "tessary.metatables";
const char* const CLASS_TABLES_KEY = "tessary.classes";

// The address marks our instance metatables (slot 1), so a foreign userdata is never misread.
static const char METATABLE_MARK = 0;
const void* MetatableMark()
{
    return &METATABLE_MARK;
}

// Looks in the cache first and builds a new userdata only on a miss. Each path must leave exactly
// one value on the stack, since PushValue reports one.
void PushObject(lua_State* L, engine::Object* object, const ClassInfo* staticClass)
{
    if (!object)
    {
        lua_pushnil(L);
        return;
    }
    const uint32_t index = object->HandleSlot();
    const uint32_t generation = object->HandleGeneration();
    // Packs slot and generation into one number: slot 3, generation 7 gives 3 * 4294967296 + 7 =
    // 12884901895. A reused slot with a new generation gets another key, so it does not find the
    // old object's userdata. Doubles hold integers exactly up to 2^53, so keys stay distinct while
    // the slot is below 2^21.
    const double key = double(index) * 4294967296.0 + double(generation);
    lua_getfield(L, LUA_REGISTRYINDEX, OBJECT_CACHE_KEY);
    lua_pushnumber(L, key);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1))
    {
        // Drops the cache table from under the userdata, so only the result remains.
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);

    // typeid on the dereferenced object yields its dynamic type, so a base pointer to a derived
    // object gets the derived class's metatable.
    const ClassInfo* cls = engine::reflect::FindClassByType(typeid(*object));
    if (!cls)
        cls = staticClass;
    auto* payload = static_cast<ObjectPayload*>(lua_newuserdata(L, sizeof(ObjectPayload)));
    *payload = ObjectPayload{OBJECT_MAGIC, index, generation, cls};
    lua_getfield(L, LUA_REGISTRYINDEX, METATABLES_KEY);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, -2);
    if (lua_isnil(L, -1))
    {
        // A class the binding never saw: the plain object metatable (equality, names, no members).
        lua_pop(L, 1);
        lua_pushlightuserdata(L, nullptr);
        lua_rawget(L, -2);
        // With no class in the payload, AcceptsObject lets this userdata pass only where a plain
        // engine::Object is wanted.
        payload->cls = nullptr;
    }
    lua_setmetatable(L, -3);
    lua_pop(L, 1);
    // The stack is now cache, userdata. Storing the userdata under the key is what makes the next
    // push of this object return the same one.
    lua_pushnumber(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

ObjectPayload* ToPayload(lua_State* L, int index)
{
    // Our userdata have exactly this size and start with the mark; checking both costs two calls
    // instead of a metatable lookup on every method call.
    // The type test comes first: lua_objlen turns a number into a string in place.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ObjectPayload))
        return nullptr;
    // The magic is read only after the size has matched, so the read stays inside the block. It
    // then tells our userdata from a foreign one that happens to have the same size.
    auto* payload = static_cast<ObjectPayload*>(lua_touserdata(L, index));
    return payload->magic == OBJECT_MAGIC ? payload : nullptr;
}

engine::Object* Resolve(const ObjectPayload* payload)
{
    return engine::ObjectTable::Resolve(payload->index, payload->generation);
}

// A class table is recognised by the __class entry in its metatable, which holds the ClassInfo
// pointer. An ordinary table with another metatable yields nil there, which lua_touserdata turns
// into null. The get is raw so that no metamethod runs.
const ClassInfo* ToClass(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index))
        return nullptr;
    lua_pushliteral(L, "__class");
    lua_rawget(L, -2);
    auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return cls;
}

// Pushes one value in either case: a class without an entry in the table comes out as nil, just
// like a null class.
static void PushClassTable(lua_State* L, const ClassInfo* cls)
{
    if (!cls)
    {
        lua_pushnil(L);
        return;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, CLASS_TABLES_KEY);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

// Zero means the kind is not a plain group of floats, which is how callers decide between the
// float path and their own switch.
static int FloatCount(TypeKind kind)
{
    return engine::reflect::KindOf(kind).floats;
}

// A kind of three floats takes 3 slots when Flat and 1 when Packed. Whoever walks an argument list
// must advance by this width, or the following arguments are read from the wrong slots.
int Width(const TypeDesc& type, Shape shape)
{
    if (type.kind == TypeKind::Args || type.kind == TypeKind::Caller)
        return 0;
    if (shape == Shape::Flat && FloatCount(type.kind) > 0)
        return FloatCount(type.kind);
    return 1;
}

// Walks from the class up through its bases. Base fields are written later, so when a base and a
// derived class share a field name, the table ends up with the base's value.
static void PushRecord(lua_State* L, const ClassInfo* cls, const void* value)
{
    lua_newtable(L);
    for (const ClassInfo* c = cls; c; c = c->base)
        for (const auto& f : c->fields)
        {
            if (f->isStatic || !f->ScriptReadable())
                continue;
            Value v(f->type);
            // The accessor expects the part of the object that belongs to the declaring class c,
            // so the pointer is adjusted from cls to c first.
            f->Get(cls->Adjust(const_cast<void*>(value), c), v.Ptr());
            PushValue(L, *f->type, v.Ptr(), Shape::Packed);
            lua_setfield(L, -2, f->name.c_str());
        }
}

// Builds the same layout that ReadCurve takes apart: a keys array of four-number tables, plus the
// two wrap modes. Renaming a field here needs the same change there.
static void PushCurve(lua_State* L, const TypeDesc& type, const void* value)
{
    engine::reflect::CurveData data;
    type.curveGet(value, data);
    lua_createtable(L, 0, 3);
    lua_createtable(L, int(data.keys.size()), 0);
    for (size_t i = 0; i < data.keys.size(); ++i)
    {
        const auto& k = data.keys[i];
        lua_createtable(L, 0, 4);
        lua_pushnumber(L, k.time);
        lua_setfield(L, -2, "time");
        lua_pushnumber(L, k.value);
        lua_setfield(L, -2, "value");
        lua_pushnumber(L, k.inTangent);
        lua_setfield(L, -2, "inTangent");
        lua_pushnumber(L, k.outTangent);
        lua_setfield(L, -2, "outTangent");
        lua_rawseti(L, -2, int(i + 1));
    }
    lua_setfield(L, -2, "keys");
    lua_pushnumber(L, data.preWrapMode);
    lua_setfield(L, -2, "preWrapMode");
    lua_pushnumber(L, data.postWrapMode);
    lua_setfield(L, -2, "postWrapMode");
}

// Vectors, rotations, colours and rectangles: their floats in the order of their components, as
// separate numbers or as one table of the component names.
static int PushFloats(lua_State* L, TypeKind kind, const void* value, Shape shape)
{
    const engine::reflect::KindInfo& k = engine::reflect::KindOf(kind);
    // Four floats is the most a kind may have; the copy relies on the components lying next to
    // each other in memory, in the order of the component names.
    float f[4];
    std::memcpy(f, value, sizeof(float) * k.floats);
    if (shape == Shape::Flat)
    {
        for (int i = 0; i < k.floats; ++i)
            lua_pushnumber(L, f[i]);
        return k.floats;
    }
    lua_createtable(L, 0, k.floats);
    for (int i = 0; i < k.floats; ++i)
    {
        lua_pushnumber(L, f[i]);
        lua_setfield(L, -2, k.components[i]);
    }
    return 1;
}

// The return value matters to callers that hand results back to Lua: Void and Caller give 0, a
// Flat vector its number of components, Args its own count, and the rest 1. Nested values are
// pushed Packed, so a vector inside a list or record is one table and fills one slot.
int PushValue(lua_State* L, const TypeDesc& type, const void* value, Shape shape)
{
    if (FloatCount(type.kind) > 0)
        return PushFloats(L, type.kind, value, shape);
    switch (type.kind)
    {
    case TypeKind::Void:
        return 0;
    case TypeKind::Bool:
        lua_pushboolean(L, *static_cast<const bool*>(value));
        return 1;
    case TypeKind::Int:
    case TypeKind::Enum:
    case TypeKind::Float:
        // Lua numbers are doubles, so integers beyond 2^53 can lose their lowest digits on the
        // way.
        lua_pushnumber(L, engine::reflect::ReadFloat(type, value));
        return 1;
    case TypeKind::String:
    {
        const auto& s = *static_cast<const std::string*>(value);
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    case TypeKind::StringView:
    {
        const auto& s = *static_cast<const std::string_view*>(value);
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    case TypeKind::CString:
    {
        const char* s = *static_cast<const char* const*>(value);
        // A null C string becomes nil, while an empty one stays an empty string.
        if (s)
            lua_pushstring(L, s);
        else
            lua_pushnil(L);
        return 1;
    }
    case TypeKind::Bytes:
    {
        const auto& b = *static_cast<const std::vector<uint8_t>*>(value);
        lua_pushlstring(L, reinterpret_cast<const char*>(b.data()), b.size());
        return 1;
    }
    case TypeKind::List:
    {
        const size_t n = type.listSize(value);
        lua_createtable(L, int(n), 0);
        for (size_t i = 0; i < n; ++i)
        {
            PushValue(L, *type.element, type.listAt(const_cast<void*>(value), i), Shape::Packed);
            lua_rawseti(L, -2, int(i + 1));
        }
        return 1;
    }
    case TypeKind::Object:
        PushObject(L, type.objectGet(value), type.cls);
        return 1;
    case TypeKind::Record:
        PushRecord(L, type.cls, value);
        return 1;
    case TypeKind::Curve:
        PushCurve(L, type, value);
        return 1;
    case TypeKind::Table:
        static_cast<const Table*>(value)->Push(L);
        return 1;
    case TypeKind::Function:
        // An empty function pushes nil itself, so there is one value either way.
        static_cast<const Function*>(value)->Push(L);
        return 1;
    case TypeKind::Args:
        return static_cast<const Args*>(value)->Push(L);
    case TypeKind::ClassRef:
        PushClassTable(L, *static_cast<const ClassInfo* const*>(value));
        return 1;
    case TypeKind::Caller:
        return 0;
    default:
        break;
    }
    // An unhandled kind still pushes a value, which keeps the count right for the caller.
    lua_pushnil(L);
    return 1;
}

// Vectors, rotations, colours and rectangles from separate numbers (Flat) or from one table of the
// component names or of the components in order (Packed).
static bool ReadFloats(lua_State* L, int index, TypeKind kind, void* out, Shape shape)
{
    const engine::reflect::KindInfo& k = engine::reflect::KindOf(kind);
    float f[4] = {};
    if (shape == Shape::Packed && lua_type(L, index) != LUA_TTABLE)
        return false;
    for (int i = 0; i < k.floats; ++i)
    {
        if (shape == Shape::Flat)
        {
            // lua_isnumber also accepts strings that read as numbers, so "2" works as a component.
            // A failure returns before the final copy, which leaves the output untouched.
            if (!lua_isnumber(L, index + i))
                return false;
            f[i] = float(lua_tonumber(L, index + i));
            continue;
        }
        // The name is tried first, then the position. With components x, y, z, {5, 6, 7} reads as
        // 5, 6, 7, and {x=9, 5, 6, 7} reads as 9, 6, 7. A component found neither way is nil and
        // fails the whole read.
        lua_getfield(L, index, k.components[i]);
        if (lua_isnil(L, -1))
        {
            lua_pop(L, 1);
            lua_rawgeti(L, index, i + 1);
        }
        const bool number = lua_isnumber(L, -1);
        f[i] = float(lua_tonumber(L, -1));
        lua_pop(L, 1);
        if (!number)
            return false;
    }
    std::memcpy(out, f, sizeof(float) * k.floats);
    return true;
}

// Nil, and fields absent from the table, leave the output's present values alone. Fields set
// before a failing one stay written, so after a false return the output may be half filled.
static bool ReadRecord(lua_State* L, int index, const ClassInfo* cls, void* out, std::string& expected)
{
    if (lua_isnil(L, index))
        return true;
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    for (const ClassInfo* c = cls; c; c = c->base)
        for (const auto& f : c->fields)
        {
            if (f->isStatic || !f->ScriptWritable())
                continue;
            lua_getfield(L, index, f->name.c_str());
            if (!lua_isnil(L, -1))
            {
                Value v(f->type);
                if (!ReadValue(L, lua_gettop(L), *f->type, v.Ptr(), Shape::Packed, expected))
                {
                    lua_pop(L, 1);
                    // Each record level puts its own part in front: a number wanted in field b of
                    // class A reads "A with b as number", and an enclosing record prepends its
                    // name and field to that.
                    expected = cls->name + " with " + f->name + " as " + expected;
                    return false;
                }
                f->Set(cls->Adjust(out, c), v.Ptr());
            }
            lua_pop(L, 1);
        }
    return true;
}

// lua_tonumber gives 0 for a missing or non-numeric field, so curve keys may leave out their
// tangents.
static float NumberField(lua_State* L, int index, const char* name)
{
    lua_getfield(L, index, name);
    const float f = float(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return f;
}

// A table without keys gives a curve with none, and entries of keys that are not tables are
// skipped, which moves later keys up.
static bool ReadCurve(lua_State* L, int index, const TypeDesc& type, void* out)
{
    if (lua_type(L, index) != LUA_TTABLE)
        return false;
    engine::reflect::CurveData data;
    lua_getfield(L, index, "keys");
    if (lua_type(L, -1) == LUA_TTABLE)
    {
        const int keys = lua_gettop(L);
        const size_t n = lua_objlen(L, keys);
        for (size_t i = 1; i <= n; ++i)
        {
            lua_rawgeti(L, keys, int(i));
            if (lua_type(L, -1) == LUA_TTABLE)
            {
                const int k = lua_gettop(L);
                data.keys.push_back({NumberField(L, k, "time"), NumberField(L, k, "value"),
                                     NumberField(L, k, "inTangent"), NumberField(L, k, "outTangent")});
            }
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    data.preWrapMode = int(NumberField(L, index, "preWrapMode"));
    data.postWrapMode = int(NumberField(L, index, "postWrapMode"));
    type.curveSet(out, data);
    return true;
}

// Any object passes for engine::Object, even one whose payload carries no class; any other wanted
// class needs a known class that derives from it.
static bool AcceptsObject(const ClassInfo* have, const ClassInfo* want)
{
    if (want == engine::reflect::ClassOf<engine::Object>())
        return true;
    return have && have->IsA(want);
}

// Truncates, then saturates at the type's range (NaN reads as 0).
static bool ReadInteger(lua_State* L, int index, const TypeDesc& type, void* out)
{
    if (!lua_isnumber(L, index))
        return false;
    const double d = lua_tonumber(L, index);
    const int bits = type.intSize * 8;
    // For a signed one-byte type the range is -128 to 127, so 300 gives 127 and -3.7 gives -3; for
    // an unsigned one, -5 gives 0. At eight bytes the subtracted 1 is lost to rounding, so the
    // upper bound is 2^63 or 2^64 itself, which the casts below must guard against.
    const double hi = type.isSigned ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
    const double lo = type.isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
    // NaN is tested first because it fails both range comparisons and would otherwise reach the
    // integer cast, whose result would be undefined.
    const double v = d != d ? 0.0 : d <= lo ? lo : d >= hi ? hi : std::trunc(d);
    if (!type.isSigned && type.intSize == 8)
        engine::reflect::WriteInt(
            type, out, int64_t(uint64_t(v >= 18446744073709549568.0 ? 18446744073709549568.0 : v)));
    else
        engine::reflect::WriteInt(type, out, v >= 9223372036854775807.0 ? INT64_MAX : int64_t(v));
    return true;
}

// Strings, views of the caller's text, C strings and byte arrays; numbers read as their text.
static bool ReadText(lua_State* L, int index, TypeKind kind, void* out)
{
    const int lt = lua_type(L, index);
    if (lt != LUA_TSTRING && lt != LUA_TNUMBER)
        return false;
    size_t len = 0;
    // Views and C strings point into Lua's own memory, so they hold only while Lua keeps that
    // string. A number is turned into a string in its stack slot, so the slot changes type here.
    // The length keeps embedded zero bytes, except for C strings, whose readers stop at the first
    // one.
    const char* s = lua_tolstring(L, index, &len);
    if (kind == TypeKind::String)
        static_cast<std::string*>(out)->assign(s, len);
    else if (kind == TypeKind::StringView)
        *static_cast<std::string_view*>(out) = std::string_view(s, len);
    else if (kind == TypeKind::CString)
        *static_cast<const char**>(out) = s;
    else
        static_cast<std::vector<uint8_t>*>(out)->assign(reinterpret_cast<const uint8_t*>(s),
                                                        reinterpret_cast<const uint8_t*>(s) + len);
    return true;
}

static bool ReadList(lua_State* L, int index, const TypeDesc& type, void* out, std::string& expected)
{
    const int lt = lua_type(L, index);
    if (lt == LUA_TNIL)
    {
        type.listResize(out, 0);
        return true;
    }
    if (lt != LUA_TTABLE)
        return false;
    // Makes the index absolute, so it still names the table with elements pushed above it: with
    // five values on the stack, -1 becomes 5 - 1 + 1 = 5.
    const int t = index < 0 ? lua_gettop(L) + index + 1 : index;
    const size_t n = lua_objlen(L, t);
    // Resized before reading, because each element is read straight into its slot. A failing
    // element leaves the list at full size, with the later elements unread.
    type.listResize(out, n);
    for (size_t i = 0; i < n; ++i)
    {
        lua_rawgeti(L, t, int(i + 1));
        const bool ok =
            ReadValue(L, lua_gettop(L), *type.element, type.listAt(out, i), Shape::Packed, expected);
        lua_pop(L, 1);
        if (!ok)
            return false;
    }
    return true;
}

// A destroyed object reads as none: the callee sees what a weak handle would show it.
static bool ReadObject(lua_State* L, int index, const TypeDesc& type, void* out)
{
    if (lua_type(L, index) == LUA_TNIL)
    {
        type.objectSet(out, nullptr);
        return true;
    }
    ObjectPayload* payload = ToPayload(L, index);
    // The class check uses the payload alone, so it works for a destroyed object too: a wrong
    // class is a mismatch, while a right class with a dead object succeeds with null.
    if (!payload || !AcceptsObject(payload->cls, type.cls))
        return false;
    type.objectSet(out, Resolve(payload));
    return true;
}

static bool ReadClassRef(lua_State* L, int index, const ClassInfo*& out)
{
    out = nullptr;
    return lua_type(L, index) == LUA_TNIL || (out = ToClass(L, index)) != nullptr;
}

// Dispatches on the kind and writes the expected text only on failure. Void, Args and Caller
// cannot fail.
bool ReadValue(lua_State* L, int index, const TypeDesc& type, void* out, Shape shape, std::string& expected)
{
    const int lt = lua_type(L, index);
    const int absolute = index < 0 ? lua_gettop(L) + index + 1 : index;
    bool ok = false;
    if (FloatCount(type.kind) > 0)
        ok = ReadFloats(L, index, type.kind, out, shape);
    else
        switch (type.kind)
        {
        case TypeKind::Void:
            return true;
        case TypeKind::Bool:
            // A missing boolean reads as false.
            ok = lt == LUA_TBOOLEAN || lt == LUA_TNIL || lt == LUA_TNONE;
            if (ok)
                *static_cast<bool*>(out) = lua_toboolean(L, index) != 0;
            break;
        case TypeKind::Int:
        case TypeKind::Enum:
            ok = ReadInteger(L, index, type, out);
            break;
        case TypeKind::Float:
            ok = lua_isnumber(L, index);
            if (ok)
                engine::reflect::WriteFloat(type, out, lua_tonumber(L, index));
            break;
        case TypeKind::String:
        case TypeKind::StringView:
        case TypeKind::CString:
        case TypeKind::Bytes:
            ok = ReadText(L, index, type.kind, out);
            break;
        case TypeKind::List:
            ok = ReadList(L, index, type, out, expected);
            break;
        case TypeKind::Object:
            ok = ReadObject(L, index, type, out);
            break;
        case TypeKind::Record:
            if (ReadRecord(L, absolute, type.cls, out, expected))
                return true;
            // A failing field has already left a more precise message; it is empty when the value
            // was no table at all, provided the caller passed it in empty.
            if (expected.empty())
                expected = Expected(type);
            return false;
        case TypeKind::Curve:
            ok = ReadCurve(L, absolute, type, out);
            break;
        case TypeKind::Table:
            ok = lt == LUA_TTABLE || lt == LUA_TNIL;
            if (ok)
                *static_cast<Table*>(out) = Table::FromStack(L, index);
            break;
        case TypeKind::Function:
            ok = lt == LUA_TFUNCTION || lt == LUA_TNIL;
            // FromStack returns the empty function for nil, so passing nil clears the output.
            if (ok)
                *static_cast<Function*>(out) = Function::FromStack(L, index);
            break;
        case TypeKind::Args:
            *static_cast<Args*>(out) = Args::FromStack(L, index);
            return true;
        // Takes no Lua value: the callee receives the interpreter itself, which is why Width
        // counts no slot for it.
        case TypeKind::Caller:
            *static_cast<lua_State**>(out) = L;
            return true;
        case TypeKind::ClassRef:
            ok = ReadClassRef(L, index, *static_cast<const ClassInfo**>(out));
            break;
        default:
            break;
        }
    // For a list this replaces the message of the failing element, so the error names the whole
    // list type.
    if (!ok)
        expected = Expected(type);
    return ok;
}

// Scores run from 3 for a natural match down to 1 for nil or a conversion, and 0 rules the type
// out. Nothing is converted here, so one argument can be tried against several overloads.
int Fit(lua_State* L, int index, const TypeDesc& type, Shape shape)
{
    const int lt = lua_type(L, index);
    if (const int n = FloatCount(type.kind); n > 0)
    {
        if (shape == Shape::Packed)
            return lt == LUA_TTABLE ? 2 : 0;
        // Stricter than ReadFloats: strings that read as numbers do not count when choosing an
        // overload.
        for (int i = 0; i < n; ++i)
            if (lua_type(L, index + i) != LUA_TNUMBER)
                return 0;
        return 3;
    }
    switch (type.kind)
    {
    case TypeKind::Bool:
        return lt == LUA_TBOOLEAN ? 3 : lt == LUA_TNIL ? 1 : 0;
    case TypeKind::Int:
    case TypeKind::Enum:
    {
        if (lt != LUA_TNUMBER)
            return lt == LUA_TSTRING && lua_isnumber(L, index) ? 1 : 0;
        const double d = lua_tonumber(L, index);
        // Together with the fixed 2 for Float this settles int against float overloads: 5 scores 3
        // against 2 and picks the integer, 5.5 scores 1 against 2 and picks the float.
        return d == std::floor(d) ? 3 : 1;
    }
    case TypeKind::Float:
        return lt == LUA_TNUMBER ? 2 : lt == LUA_TSTRING && lua_isnumber(L, index) ? 1 : 0;
    case TypeKind::String:
    case TypeKind::StringView:
    case TypeKind::CString:
    case TypeKind::Bytes:
        return lt == LUA_TSTRING ? 3 : lt == LUA_TNUMBER ? 1 : 0;
    case TypeKind::List:
    case TypeKind::Record:
    case TypeKind::Curve:
        return lt == LUA_TTABLE ? 2 : lt == LUA_TNIL ? 1 : 0;
    case TypeKind::Table:
        // A class table is also a Lua table, so it scores low here and a ClassRef overload,
        // scoring 3, wins.
        return lt == LUA_TTABLE ? (ToClass(L, index) ? 1 : 3) : lt == LUA_TNIL ? 1 : 0;
    case TypeKind::Function:
        return lt == LUA_TFUNCTION ? 3 : lt == LUA_TNIL ? 1 : 0;
    case TypeKind::Object:
    {
        if (lt == LUA_TNIL)
            return 1;
        ObjectPayload* payload = ToPayload(L, index);
        return payload && AcceptsObject(payload->cls, type.cls) ? 3 : 0;
    }
    case TypeKind::ClassRef:
        return ToClass(L, index) ? 3 : lt == LUA_TNIL ? 1 : 0;
    case TypeKind::Args:
    case TypeKind::Caller:
        // The lowest passing score, so an overload with a specific type that matches well is
        // preferred over a catch-all.
        return 1;
    default:
        return 0;
    }
}

// Lists nest, so a list of lists of numbers reads "list of list of number". A class that is null
// or not registered is called just "object".
std::string Expected(const TypeDesc& type)
{
    switch (type.kind)
    {
    case TypeKind::List:
        return "list of " + Expected(*type.element);
    case TypeKind::Object:
    case TypeKind::Record:
        return type.cls && type.cls->registered ? type.cls->name : "object";
    default:
        return engine::reflect::KindOf(type.kind).expected;
    }
}

} // namespace lua
