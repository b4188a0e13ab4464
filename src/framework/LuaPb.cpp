/*
 * Gives scripts a pb module that converts between Lua tables and protobuf wire bytes, using
 * message types loaded at run time instead of generated classes. Loading builds descriptors into a
 * pool; encode and decode look a type up there, make a dynamic message from it and walk its fields
 * by reflection, recursing into nested messages. The functions of one opened module share a single
 * PbState, passed as their first upvalue, so types must be loaded before use and options stay in
 * force between calls. Bad data comes back as nil and a message, while a wrong argument type
 * raises a Lua error.
 */
#include "framework/LuaPb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include "engine/core/Log.h"

#include <lua.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace gp = google::protobuf;

// Nesting deeper than this is refused both ways: a cyclic table would otherwise recurse for ever.
constexpr int MAX_DEPTH = 100;

// The types and options of one opened module. The factory and its prototypes point into the pool,
// so member order matters: the pool is built first and, as members are destroyed in reverse, freed
// after the factory.
struct PbState
{
    std::unique_ptr<gp::DescriptorPool> pool = std::make_unique<gp::DescriptorPool>();
    std::unique_ptr<gp::DynamicMessageFactory> factory =
        std::make_unique<gp::DynamicMessageFactory>(pool.get());
    // Chooses whether PushEnum gives a value's name or its number. Encoding takes either form
    // whatever this says.
    bool enumAsName = true;
    // When set, 64-bit integers are pushed as decimal strings whatever their size; when clear,
    // just those beyond 2^53 are.
    bool int64AsString = false;
    // The files loaded, in order: the pool cannot list them itself.
    std::vector<std::string> files;

    // Forgets the loaded types but keeps both options. The factory goes before the pool it points
    // into, then both are made anew, so a file name loaded earlier can be built again with other
    // contents.
    void Clear()
    {
        files.clear();
        factory.reset();
        pool = std::make_unique<gp::DescriptorPool>();
        factory = std::make_unique<gp::DynamicMessageFactory>(pool.get());
    }
};

// Carries a conversion failure out of the recursive Encode and Decode as a C++ exception, so the
// objects on the way are destroyed. PbEncode and PbDecode catch it and turn it into nil plus text;
// it must not travel on into the interpreter.
struct PbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Works just in closures that were given the state userdata as upvalue 1, as luaopen_pb and
// PbFields do. PbGc has no upvalue and reads its argument instead.
PbState& StateOf(lua_State* L)
{
    return *static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Pushes the pair nil, message and returns the result count, so a caller must return this value at
// once. Anything left lower on the stack is not part of the results.
int Fail(lua_State* L, const std::string& message)
{
    lua_pushnil(L);
    lua_pushlstring(L, message.data(), message.size());
    return 2;
}

// Drops one leading dot, since the pool stores names without it: ".game.Login" and "game.Login"
// both look up "game.Login". An argument that is no string or number raises a Lua error.
std::string TypeName(lua_State* L, int index)
{
    size_t len = 0;
    const char* s = luaL_checklstring(L, index, &len);
    std::string name(s, len);
    if (!name.empty() && name[0] == '.')
        name.erase(0, 1);
    return name;
}

// Null when no loaded file defines the message; callers report that as a type that is not loaded.
const gp::Descriptor* FindMessage(PbState& st, const std::string& name)
{
    return st.pool->FindMessageTypeByName(name);
}

// Receives the pool's complaints while a file is built, in place of the library's log.
class Collector : public gp::DescriptorPool::ErrorCollector
{
public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override
    {
        // Keeps the first error and ignores the rest, which are often consequences of it.
        if (text.empty())
            text = filename + ": " + element + ": " + message;
    }
    std::string text;
};

// Builds each file of a serialized FileDescriptorSet into the pool; an empty result means success.
// A file's imports must already be in the pool or stand earlier in the set. When one file fails,
// those built before it stay loaded.
std::string LoadSet(PbState& st, const std::string& bytes)
{
    gp::FileDescriptorSet set;
    if (!set.ParseFromString(bytes))
        return "pb.load: not a FileDescriptorSet";
    for (const gp::FileDescriptorProto& file : set.file())
    {
        // A file is known by its name alone, so loading a changed definition under the same name
        // has no effect until pb.clear.
        if (st.pool->FindFileByName(file.name()))
            continue;
        Collector errors;
        if (!st.pool->BuildFileCollectingErrors(file, &errors))
            return "pb.load: " + (errors.text.empty() ? file.name() : errors.text);
        // Recorded after a successful build, so PbTypes lists no file that failed.
        st.files.push_back(file.name());
    }
    return {};
}

// ---- Lua table -> message ----

const char* LuaTypeName(lua_State* L, int index)
{
    return lua_typename(L, lua_type(L, index));
}

// Throws instead of returning, so callers go on knowing the value has the right type.
[[noreturn]] void Expect(lua_State* L, int index, const gp::FieldDescriptor* f, const char* what)
{
    throw PbError("field '" + f->full_name() + "' expects " + what + ", got " + LuaTypeName(L, index));
}

// Tests the exact type: the string "5" is refused here, although Lua itself would convert it.
double CheckNumber(lua_State* L, int index, const gp::FieldDescriptor* f)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        Expect(L, index, f, "number");
    return lua_tonumber(L, index);
}

template <typename I> I CheckInteger(lua_State* L, int index, const gp::FieldDescriptor* f)
{
    if (lua_type(L, index) == LUA_TSTRING && sizeof(I) == 8)
    {
        const char* s = lua_tostring(L, index);
        char* end = nullptr;
        errno = 0;
        I value;
        if constexpr (std::is_signed_v<I>)
            value = I(std::strtoll(s, &end, 10));
        else
            value = I(*s == '-' ? (errno = ERANGE, 0) : std::strtoull(s, &end, 10));
        // Refuses a value out of range (errno), text with no digits (end == s) and trailing
        // characters, as in "12a". For an unsigned field a leading minus sets errno by hand,
        // because strtoull would accept "-1" and wrap it to 2^64 - 1.
        if (errno != 0 || end == s || (end && *end != '\0'))
            throw PbError("field '" + f->full_name() + "' expects an integer, got \"" + std::string(s) +
                          "\"");
        return value;
    }
    const double d = CheckNumber(L, index, f);
    // The upper bound is exclusive: 2^63 and 2^64 themselves do not fit.
    const double lo = double(std::numeric_limits<I>::min());
    // digits leaves out the sign bit, so this is 2^31 for int32_t and 2^32 for uint32_t: a uint32
    // field takes 4294967295 and refuses 4294967296.
    const double hi = std::ldexp(1.0, std::numeric_limits<I>::digits);
    // The first test refuses fractions and also NaN, which is unequal to itself; infinities fail
    // the range tests. The cast below is therefore defined for what gets past.
    if (std::floor(d) != d || d < lo || d >= hi)
        throw PbError("field '" + f->full_name() + "' expects an integer in range, got " + std::to_string(d));
    return I(d);
}

// Declared early because SetValue and Encode call each other for nested messages.
void Encode(lua_State* L, int index, gp::Message& message, int depth);

// Takes an enum value by name or by number. An unknown name is refused whatever the syntax.
int EnumNumber(lua_State* L, int index, const gp::FieldDescriptor* f)
{
    const gp::EnumDescriptor* e = f->enum_type();
    if (lua_type(L, index) == LUA_TSTRING)
    {
        const gp::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, index));
        if (!v)
            throw PbError("field '" + f->full_name() + "': no value " + lua_tostring(L, index) + " in enum " +
                          e->full_name());
        return v->number();
    }
    const int n = CheckInteger<int32_t>(L, index, f);
    // Proto2 enums are closed, so an unlisted number is an error; proto3 enums are open, and there
    // the number passes through as it is.
    if (e->file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO2 && !e->FindValueByNumber(n))
        throw PbError("field '" + f->full_name() + "': no value " + std::to_string(n) + " in enum " +
                      e->full_name());
    return n;
}

// Sets (or, for a repeated field, adds) the value at `index`.
void SetValue(lua_State* L, int index, gp::Message& m, const gp::FieldDescriptor* f, int depth)
{
    // Reflection has separate Add and Set calls, and using the wrong one for a field's label is a
    // fatal error in the library; each case picks by rep.
    const gp::Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    switch (f->cpp_type())
    {
    case gp::FieldDescriptor::CPPTYPE_INT32:
    {
        const auto v = CheckInteger<int32_t>(L, index, f);
        rep ? r->AddInt32(&m, f, v) : r->SetInt32(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_INT64:
    {
        const auto v = CheckInteger<int64_t>(L, index, f);
        rep ? r->AddInt64(&m, f, v) : r->SetInt64(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_UINT32:
    {
        const auto v = CheckInteger<uint32_t>(L, index, f);
        rep ? r->AddUInt32(&m, f, v) : r->SetUInt32(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_UINT64:
    {
        const auto v = CheckInteger<uint64_t>(L, index, f);
        rep ? r->AddUInt64(&m, f, v) : r->SetUInt64(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
    {
        const double v = CheckNumber(L, index, f);
        rep ? r->AddDouble(&m, f, v) : r->SetDouble(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
    {
        const float v = float(CheckNumber(L, index, f));
        rep ? r->AddFloat(&m, f, v) : r->SetFloat(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_BOOL:
    {
        // Checks the type first, because lua_toboolean would turn a number or string, even 0, into
        // true.
        if (lua_type(L, index) != LUA_TBOOLEAN)
            Expect(L, index, f, "boolean");
        const bool v = lua_toboolean(L, index) != 0;
        rep ? r->AddBool(&m, f, v) : r->SetBool(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_ENUM:
    {
        const int v = EnumNumber(L, index, f);
        rep ? r->AddEnumValue(&m, f, v) : r->SetEnumValue(&m, f, v);
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_STRING:
    {
        // A number is taken as its text, so 12 is stored as "12". That conversion changes the
        // stack slot in place, which is harmless as the slot holds a copy of the table's value.
        if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
            Expect(L, index, f, "string");
        size_t len = 0;
        const char* s = lua_tolstring(L, index, &len);
        std::string v(s, len);
        rep ? r->AddString(&m, f, std::move(v)) : r->SetString(&m, f, std::move(v));
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
    {
        if (lua_type(L, index) != LUA_TTABLE)
            Expect(L, index, f, "table");
        // Creates the nested message before it is filled, so an empty table still marks the field
        // as present.
        gp::Message* sub = rep ? r->AddMessage(&m, f) : r->MutableMessage(&m, f);
        Encode(L, index, *sub, depth + 1);
        break;
    }
    }
}

// Fills the message from the table at index, walking the type's declared fields and not the
// table's keys: a key that names no field is ignored, and a nil field stays unset. If a table
// gives several members of one oneof, the one declared last wins. The outer message has depth 0,
// and 100 is the deepest level accepted.
void Encode(lua_State* L, int index, gp::Message& message, int depth)
{
    if (depth > MAX_DEPTH)
        throw PbError("message nesting deeper than " + std::to_string(MAX_DEPTH));
    luaL_checkstack(L, 8, "pb.encode");
    // Makes a relative index absolute, since each push below would shift what it refers to.
    if (index < 0)
        index = lua_gettop(L) + index + 1;
    const gp::Descriptor* d = message.GetDescriptor();
    const gp::Reflection* r = message.GetReflection();
    for (int i = 0; i < d->field_count(); ++i)
    {
        const gp::FieldDescriptor* f = d->field(i);
        lua_getfield(L, index, f->name().c_str());
        const int value = lua_gettop(L);
        if (lua_isnil(L, value))
        {
            lua_pop(L, 1);
            continue;
        }
        // Must come before the repeated case, because protobuf treats a map as a repeated field of
        // entry messages and is_repeated() is true for it too.
        if (f->is_map())
        {
            if (!lua_istable(L, value))
                Expect(L, value, f, "table");
            const gp::FieldDescriptor* kf = f->message_type()->map_key();
            const gp::FieldDescriptor* vf = f->message_type()->map_value();
            // Each entry is a small message whose key and value are single fields. The original
            // key has to stay on the stack for lua_next, so each round pops the key copy and the
            // value but not the key. The entry counts as a level, so a message held in a map lies
            // two levels below its owner.
            lua_pushnil(L);
            while (lua_next(L, value) != 0)
            {
                gp::Message* entry = r->AddMessage(&message, f);
                // A number key stays a number for integer keys; lua_tolstring would change it in place.
                lua_pushvalue(L, -2);
                SetValue(L, lua_gettop(L), *entry, kf, depth + 1);
                lua_pop(L, 1);
                SetValue(L, lua_gettop(L), *entry, vf, depth + 1);
                lua_pop(L, 1);
            }
        }
        else if (f->is_repeated())
        {
            if (!lua_istable(L, value))
                Expect(L, value, f, "table (sequence)");
            // Takes elements 1 to n in order; non-sequence keys are skipped. A nil hole within
            // that length reaches SetValue and fails as a wrong type.
            const size_t n = lua_objlen(L, value);
            for (size_t k = 1; k <= n; ++k)
            {
                lua_rawgeti(L, value, int(k));
                SetValue(L, lua_gettop(L), message, f, depth);
                lua_pop(L, 1);
            }
        }
        else
            SetValue(L, value, message, f, depth);
        // Drops the field's value, so the stack is the same height at the start of each round.
        lua_settop(L, value - 1);
    }
}

// ---- message -> Lua table ----

// Beyond 2^53 a Lua number no longer holds every integer: such a value comes as its decimal string
// even in number mode, so nothing received is silently changed and encoding it gives the same bytes
// (as a number, 2^64 - 1 would round to 2^64, which no 64-bit field takes).
constexpr uint64_t EXACT_NUMBER_LIMIT = uint64_t(1) << 53;

// Both ends are inclusive: 9007199254740992 (2^53) is pushed as a number, 9007199254740993 as a
// string. CheckInteger reads either form back.
void PushInt64(lua_State* L, const PbState& st, int64_t v)
{
    const bool exact = v >= -int64_t(EXACT_NUMBER_LIMIT) && v <= int64_t(EXACT_NUMBER_LIMIT);
    if (st.int64AsString || !exact)
        lua_pushstring(L, std::to_string(v).c_str());
    else
        lua_pushnumber(L, lua_Number(v));
}
// The same limit without a lower bound, as the value cannot be negative.
void PushUInt64(lua_State* L, const PbState& st, uint64_t v)
{
    if (st.int64AsString || v > EXACT_NUMBER_LIMIT)
        lua_pushstring(L, std::to_string(v).c_str());
    else
        lua_pushnumber(L, lua_Number(v));
}

// Falls back to the number when the value has no name in the enum, which an open proto3 enum
// allows, so a received value is not lost.
void PushEnum(lua_State* L, const PbState& st, const gp::EnumDescriptor* e, int n)
{
    const gp::EnumValueDescriptor* v = st.enumAsName ? e->FindValueByNumber(n) : nullptr;
    if (v)
        lua_pushstring(L, v->name().c_str());
    else
        lua_pushinteger(L, n);
}

// Declared early because PushValue and Decode call each other for nested messages.
void Decode(lua_State* L, const PbState& st, const gp::Message& message, int depth);

// Pushes the value of field `f` (element `i` when repeated, else the single value).
void PushValue(lua_State* L, const PbState& st, const gp::Message& m, const gp::FieldDescriptor* f, int i,
               int depth)
{
    const gp::Reflection* r = m.GetReflection();
    const bool rep = f->is_repeated();
    switch (f->cpp_type())
    {
    case gp::FieldDescriptor::CPPTYPE_INT32:
        lua_pushinteger(L, rep ? r->GetRepeatedInt32(m, f, i) : r->GetInt32(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
        // Pushed as a number and not as lua_Integer, which may be 32 bits wide and signed and
        // could not hold 4294967295.
        lua_pushnumber(L, rep ? r->GetRepeatedUInt32(m, f, i) : r->GetUInt32(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
        PushInt64(L, st, rep ? r->GetRepeatedInt64(m, f, i) : r->GetInt64(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
        PushUInt64(L, st, rep ? r->GetRepeatedUInt64(m, f, i) : r->GetUInt64(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(L, rep ? r->GetRepeatedDouble(m, f, i) : r->GetDouble(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
        lua_pushnumber(L, rep ? r->GetRepeatedFloat(m, f, i) : r->GetFloat(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(L, rep ? r->GetRepeatedBool(m, f, i) : r->GetBool(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
        PushEnum(L, st, f->enum_type(), rep ? r->GetRepeatedEnumValue(m, f, i) : r->GetEnumValue(m, f));
        break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
    {
        // The library may build the string here when it has no stored one to refer to, so scratch
        // must outlive s; Lua copies the bytes in the push.
        std::string scratch;
        const std::string& s =
            rep ? r->GetRepeatedStringReference(m, f, i, &scratch) : r->GetStringReference(m, f, &scratch);
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case gp::FieldDescriptor::CPPTYPE_MESSAGE:
        Decode(L, st, rep ? r->GetRepeatedMessage(m, f, i) : r->GetMessage(m, f), depth + 1);
        break;
    }
}

// Pushes one new table holding the message's fields. It works with the table's absolute index, as
// values are pushed above it. Depth is counted as in Encode, map entries included.
void Decode(lua_State* L, const PbState& st, const gp::Message& message, int depth)
{
    if (depth > MAX_DEPTH)
        throw PbError("message nesting deeper than " + std::to_string(MAX_DEPTH));
    luaL_checkstack(L, 8, "pb.decode");
    const gp::Reflection* r = message.GetReflection();
    std::vector<const gp::FieldDescriptor*> fields;
    // Lists just the fields that are present, so unset fields and empty repeated ones are missing
    // from the table; a proto3 number without explicit presence is missing when it is zero.
    // Scripts get such values from pb.defaults.
    r->ListFields(message, &fields);
    lua_createtable(L, 0, int(fields.size()));
    const int table = lua_gettop(L);
    for (const gp::FieldDescriptor* f : fields)
    {
        // Tested before is_repeated(), which also holds for maps.
        if (f->is_map())
        {
            lua_newtable(L);
            const gp::FieldDescriptor* kf = f->message_type()->map_key();
            const gp::FieldDescriptor* vf = f->message_type()->map_value();
            const int n = r->FieldSize(message, f);
            for (int i = 0; i < n; ++i)
            {
                const gp::Message& entry = r->GetRepeatedMessage(message, f, i);
                // Key first, then value, the order lua_rawset needs. A 64-bit key follows the
                // int64 option too, so it can arrive as a string.
                PushValue(L, st, entry, kf, 0, depth + 1);
                PushValue(L, st, entry, vf, 0, depth + 1);
                lua_rawset(L, -3);
            }
        }
        else if (f->is_repeated())
        {
            const int n = r->FieldSize(message, f);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i)
            {
                // Reflection counts elements from 0 and Lua sequences from 1.
                PushValue(L, st, message, f, i, depth);
                lua_rawseti(L, -2, i + 1);
            }
        }
        else
            PushValue(L, st, message, f, 0, depth);
        lua_setfield(L, table, f->name().c_str());
    }
}

// A map is also repeated, so it is named first. A proto3 single field is not required and
// therefore reads "optional".
const char* LabelName(const gp::FieldDescriptor* f)
{
    if (f->is_map())
        return "map";
    if (f->is_repeated())
        return f->is_packed() ? "packed" : "repeated";
    return f->is_required() ? "required" : "optional";
}

// Message and enum types come back as full names with a leading dot, the form pb.type gives and
// TypeName accepts; scalars give the plain protobuf name, such as "int32".
std::string FieldTypeName(const gp::FieldDescriptor* f)
{
    if (f->type() == gp::FieldDescriptor::TYPE_MESSAGE || f->type() == gp::FieldDescriptor::TYPE_GROUP)
        return "." + f->message_type()->full_name();
    if (f->type() == gp::FieldDescriptor::TYPE_ENUM)
        return "." + f->enum_type()->full_name();
    return f->type_name();
}

// Pushes the default of a scalar field (nil for messages and repeated fields).
void PushDefault(lua_State* L, const PbState& st, const gp::FieldDescriptor* f)
{
    // These fields have no scalar default; callers rely on one value being pushed in every case,
    // so nil stands in.
    if (f->is_repeated() || f->cpp_type() == gp::FieldDescriptor::CPPTYPE_MESSAGE)
    {
        lua_pushnil(L);
        return;
    }
    switch (f->cpp_type())
    {
    case gp::FieldDescriptor::CPPTYPE_INT32:
        lua_pushinteger(L, f->default_value_int32());
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT32:
        lua_pushnumber(L, f->default_value_uint32());
        break;
    case gp::FieldDescriptor::CPPTYPE_INT64:
        PushInt64(L, st, f->default_value_int64());
        break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
        PushUInt64(L, st, f->default_value_uint64());
        break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE:
        lua_pushnumber(L, f->default_value_double());
        break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT:
        lua_pushnumber(L, f->default_value_float());
        break;
    case gp::FieldDescriptor::CPPTYPE_BOOL:
        lua_pushboolean(L, f->default_value_bool());
        break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
        PushEnum(L, st, f->enum_type(), f->default_value_enum()->number());
        break;
    case gp::FieldDescriptor::CPPTYPE_STRING:
        lua_pushlstring(L, f->default_value_string().data(), f->default_value_string().size());
        break;
    default:
        lua_pushnil(L);
        break;
    }
}

int PushFieldInfo(lua_State* L, const PbState& st, const gp::FieldDescriptor* f)
{
    lua_pushstring(L, f->name().c_str());
    lua_pushinteger(L, f->number());
    lua_pushstring(L, FieldTypeName(f).c_str());
    PushDefault(L, st, f);
    lua_pushstring(L, LabelName(f));
    return 5;
}

// ---- the module functions ----

int PbLoad(lua_State* L)
{
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    const std::string error = LoadSet(StateOf(L), std::string(s, len));
    if (!error.empty())
        return Fail(L, error);
    lua_pushboolean(L, 1);
    return 1;
}

// Does what pb.load does with a file's contents, opened as binary so that line-end conversion
// cannot alter the bytes. Gives true, or nil and a message.
int PbLoadFile(lua_State* L)
{
    const char* path = luaL_checkstring(L, 1);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(L, std::string("pb.loadfile: cannot open ") + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string error = LoadSet(StateOf(L), bytes.str());
    if (!error.empty())
        return Fail(L, error);
    lua_pushboolean(L, 1);
    return 1;
}

int PbClear(lua_State* L)
{
    StateOf(L).Clear();
    return 0;
}

// Returns the wire bytes as a Lua string, or nil and a message. The dynamic message lives for this
// call alone.
int PbEncode(lua_State* L)
{
    PbState& st = StateOf(L);
    const std::string name = TypeName(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const gp::Descriptor* d = FindMessage(st, name);
    if (!d)
        return Fail(L, "pb.encode: type '" + name + "' is not loaded");
    std::unique_ptr<gp::Message> m(st.factory->GetPrototype(d)->New());
    std::string out;
    try
    {
        Encode(L, 2, *m, 0);
        // Required proto2 fields are checked here so that the message can name the missing ones;
        // the partial serializing below then need not check again.
        if (!m->IsInitialized())
            return Fail(L, "pb.encode: " + name +
                               " is missing required fields: " + m->InitializationErrorString());
        m->SerializePartialToString(&out);
    }
    catch (const PbError& e)
    {
        return Fail(L, std::string("pb.encode: ") + e.what());
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Parses the bytes into a dynamic message, then copies that into a table. Gives nil and a message
// when the type is unknown, the bytes are malformed or a required field is missing.
int PbDecode(lua_State* L)
{
    PbState& st = StateOf(L);
    const std::string name = TypeName(L, 1);
    size_t len = 0;
    // A nil or absent second argument counts as zero bytes, which is a valid encoding of a message
    // with no fields set.
    const char* data = lua_isnoneornil(L, 2) ? "" : luaL_checklstring(L, 2, &len);
    const gp::Descriptor* d = FindMessage(st, name);
    if (!d)
        return Fail(L, "pb.decode: type '" + name + "' is not loaded");
    std::unique_ptr<gp::Message> m(st.factory->GetPrototype(d)->New());
    // The length is tested first because the parser takes an int. Parsing partially leaves missing
    // required fields to the next test, so they get their own error and not that of broken wire
    // data.
    if (len > size_t(std::numeric_limits<int>::max()) || !m->ParsePartialFromArray(data, int(len)))
        return Fail(L, "pb.decode: invalid wire data for " + name);
    if (!m->IsInitialized())
        return Fail(L,
                    "pb.decode: " + name + " is missing required fields: " + m->InitializationErrorString());
    try
    {
        Decode(L, st, *m, 0);
    }
    catch (const PbError& e)
    {
        // A table Decode left half built stays below the nil and message and is not returned.
        return Fail(L, std::string("pb.decode: ") + e.what());
    }
    return 1;
}

// Gives full name, short name and kind, looking for a message first and then for an enum. An
// unknown name gives a single nil, with no message.
int PbType(lua_State* L)
{
    PbState& st = StateOf(L);
    const std::string name = TypeName(L, 1);
    if (const gp::Descriptor* d = st.pool->FindMessageTypeByName(name))
    {
        lua_pushstring(L, ("." + d->full_name()).c_str());
        lua_pushstring(L, d->name().c_str());
        // For each map field protobuf makes a hidden entry message; this option tells it from a
        // declared one.
        lua_pushstring(L, d->options().map_entry() ? "map" : "message");
        return 3;
    }
    if (const gp::EnumDescriptor* e = st.pool->FindEnumTypeByName(name))
    {
        lua_pushstring(L, ("." + e->full_name()).c_str());
        lua_pushstring(L, e->name().c_str());
        lua_pushstring(L, "enum");
        return 3;
    }
    lua_pushnil(L);
    return 1;
}

// pb.types(): a sequence of the full names (with the leading dot) of every loaded message and enum.
void CollectTypes(lua_State* L, const gp::Descriptor* d, int& n)
{
    // Expects the result table on top of the stack. The counter is passed by reference, so
    // numbering runs on through nested types and from file to file without gaps.
    lua_pushstring(L, ("." + d->full_name()).c_str());
    lua_rawseti(L, -2, ++n);
    for (int i = 0; i < d->enum_type_count(); ++i)
    {
        lua_pushstring(L, ("." + d->enum_type(i)->full_name()).c_str());
        lua_rawseti(L, -2, ++n);
    }
    for (int i = 0; i < d->nested_type_count(); ++i)
        CollectTypes(L, d->nested_type(i), n);
}

// Goes through the files in load order, and in each lists its top-level enums before its messages
// with their nested types.
int PbTypes(lua_State* L)
{
    PbState& st = StateOf(L);
    lua_newtable(L);
    int n = 0;
    std::vector<const gp::FileDescriptor*> files;
    for (const std::string& name : st.files)
        if (const gp::FileDescriptor* f = st.pool->FindFileByName(name))
            files.push_back(f);
    for (const gp::FileDescriptor* f : files)
    {
        for (int i = 0; i < f->enum_type_count(); ++i)
        {
            lua_pushstring(L, ("." + f->enum_type(i)->full_name()).c_str());
            lua_rawseti(L, -2, ++n);
        }
        for (int i = 0; i < f->message_type_count(); ++i)
            CollectTypes(L, f->message_type(i), n);
    }
    return 1;
}

// An unloaded type gives nil and a message, but a field the type lacks gives nil alone.
int PbField(lua_State* L)
{
    PbState& st = StateOf(L);
    const gp::Descriptor* d = FindMessage(st, TypeName(L, 1));
    if (!d)
        return Fail(L, "pb.field: type '" + TypeName(L, 1) + "' is not loaded");
    // Tests the exact type, so 1 looks for field number 1 while "1" looks for a field of that
    // name.
    const gp::FieldDescriptor* f = lua_type(L, 2) == LUA_TNUMBER
                                       ? d->FindFieldByNumber(int(lua_tointeger(L, 2)))
                                       : d->FindFieldByName(luaL_checkstring(L, 2));
    if (!f)
    {
        lua_pushnil(L);
        return 1;
    }
    return PushFieldInfo(L, st, f);
}

// One step of the pb.fields loop. The position lives in upvalue 3 and not in the arguments the for
// loop passes, so each call of pb.fields has its own.
int PbFieldsNext(lua_State* L)
{
    PbState& st = StateOf(L);
    const auto* d = static_cast<const gp::Descriptor*>(lua_touserdata(L, lua_upvalueindex(2)));
    const int i = int(lua_tointeger(L, lua_upvalueindex(3)));
    // Returning nothing makes the first loop variable nil, which ends a generic for.
    if (i >= d->field_count())
        return 0;
    lua_pushinteger(L, i + 1);
    lua_replace(L, lua_upvalueindex(3));
    return PushFieldInfo(L, st, d->field(i));
}

// pb.fields(type): an iterator of name, number, type, default, label for each field in order.
int PbFields(lua_State* L)
{
    PbState& st = StateOf(L);
    const gp::Descriptor* d = FindMessage(st, TypeName(L, 1));
    if (!d)
        return Fail(L, "pb.fields: type '" + TypeName(L, 1) + "' is not loaded");
    // The state goes first because StateOf reads upvalue 1; holding it also keeps the userdata
    // from being collected while the iterator is in use.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushlightuserdata(L, const_cast<gp::Descriptor*>(d));
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, PbFieldsNext, 3);
    return 1;
}

// pb.enum(type, name) answers the number, pb.enum(type, number) the name.
int PbEnum(lua_State* L)
{
    PbState& st = StateOf(L);
    const std::string name = TypeName(L, 1);
    const gp::EnumDescriptor* e = st.pool->FindEnumTypeByName(name);
    if (!e)
        return Fail(L, "pb.enum: type '" + name + "' is not loaded");
    // An unknown number or name gives no result at all, while an unloaded enum gives nil and a
    // message.
    if (lua_type(L, 2) == LUA_TNUMBER)
    {
        const gp::EnumValueDescriptor* v = e->FindValueByNumber(int(lua_tointeger(L, 2)));
        if (!v)
            return 0;
        lua_pushstring(L, v->name().c_str());
        return 1;
    }
    const gp::EnumValueDescriptor* v = e->FindValueByName(luaL_checkstring(L, 2));
    if (!v)
        return 0;
    lua_pushinteger(L, v->number());
    return 1;
}

// Builds a fresh table of scalar defaults for the type, each in the form the current options give
// it. Message, repeated and map fields have no entry.
int PbDefaults(lua_State* L)
{
    PbState& st = StateOf(L);
    const gp::Descriptor* d = FindMessage(st, TypeName(L, 1));
    if (!d)
        return Fail(L, "pb.defaults: type '" + TypeName(L, 1) + "' is not loaded");
    lua_newtable(L);
    for (int i = 0; i < d->field_count(); ++i)
    {
        const gp::FieldDescriptor* f = d->field(i);
        PushDefault(L, st, f);
        // The nil has to be popped by hand; lua_setfield pops the value in the other branch, so
        // the table is on top again either way.
        if (lua_isnil(L, -1))
            lua_pop(L, 1);
        else
            lua_setfield(L, -2, f->name().c_str());
    }
    return 1;
}

// Changes how later calls push enums and 64-bit integers; tables already decoded stay as they are.
// An unknown option raises an error where the lookups return nil.
int PbOption(lua_State* L)
{
    PbState& st = StateOf(L);
    const std::string option = luaL_checkstring(L, 1);
    if (option == "enum_as_name")
        st.enumAsName = true;
    else if (option == "enum_as_value")
        st.enumAsName = false;
    else if (option == "int64_as_number")
        st.int64AsString = false;
    else if (option == "int64_as_string")
        st.int64AsString = true;
    else
        return luaL_error(L, "pb.option: unknown option '%s'", option.c_str());
    return 0;
}

// Runs the destructor and nothing more, because the interpreter owns the memory block and frees it
// itself.
int PbGc(lua_State* L)
{
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

} // namespace

// The protobuf library's own notices (for example invalid UTF-8 in a proto2 string) go to the
// engine log instead of stderr.
static void ForwardProtobufLog(gp::LogLevel level, const char* file, int line, const std::string& message)
{
    // Lower levels are dropped. Errors are passed on as engine warnings.
    if (level >= gp::LOGLEVEL_ERROR)
        engine::Log::Warning("pb: {} ({}:{})", message, file, line);
}

// Opens the module: makes the state userdata, then a table of closures that each carry it. Opening
// it again makes a second module with its own types and options.
extern "C" int luaopen_pb(lua_State* L)
{
    // The library's handler is global to the process, so a static sets it once however many
    // interpreters open the module.
    static const bool HANDLER_SET = (gp::SetLogHandler(&ForwardProtobufLog), true);
    (void)HANDLER_SET;
    void* memory = lua_newuserdata(L, sizeof(PbState));
    // Constructs the state before the metatable is attached, so the finalizer cannot run on raw
    // memory.
    new (memory) PbState();
    lua_newtable(L);
    lua_pushcfunction(L, PbGc);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    const int state = lua_gettop(L);

    static const luaL_Reg FUNCTIONS[] = {
        {"clear", PbClear},       {"encode", PbEncode}, {"decode", PbDecode}, {"type", PbType},
        {"types", PbTypes},       {"field", PbField},   {"fields", PbFields}, {"enum", PbEnum},
        {"defaults", PbDefaults}, {"option", PbOption}, {nullptr, nullptr},
    };
    lua_newtable(L);
    for (const luaL_Reg* r = FUNCTIONS; r->name; ++r)
    {
        // Each closure gets a reference to the same userdata, which is how a type loaded by one
        // function is seen by the others.
        lua_pushvalue(L, state);
        lua_pushcclosure(L, r->func, 1);
        lua_setfield(L, -2, r->name);
    }
    lua_pushvalue(L, state);
    lua_pushcclosure(L, PbLoad, 1);
    lua_setfield(L, -2, "load");
    lua_pushvalue(L, state);
    lua_pushcclosure(L, PbLoadFile, 1);
    lua_setfield(L, -2, "loadfile");
    // Leaves the module table as the one result; the closures' upvalues now keep the state alive.
    lua_remove(L, state);
    return 1;
}
