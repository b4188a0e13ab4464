// Feeds arbitrary bytes to pb.decode for every message of a loaded descriptor set (nested, repeated,
// maps, enums, every scalar kind, proto2 and proto3), and re-encodes what decodes.
#include "engine/core/Log.h"
#include "framework/LuaPb.h"

#include <google/protobuf/descriptor.pb.h>

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

namespace gp = google::protobuf;

// Type names are needed for enum, message and group fields. They are passed with a leading dot,
// which marks them as fully qualified, so no scope search is involved.
void AddField(gp::DescriptorProto* m, const char* name, int number, gp::FieldDescriptorProto::Type type,
              gp::FieldDescriptorProto::Label label = gp::FieldDescriptorProto::LABEL_OPTIONAL,
              const char* typeName = nullptr)
{
    gp::FieldDescriptorProto* f = m->add_field();
    f->set_name(name);
    f->set_number(number);
    f->set_type(type);
    f->set_label(label);
    if (typeName)
        f->set_type_name(typeName);
}

// Builds the schema in memory and returns it serialized, the binary form that pb.load is given in
// State().
std::string DescriptorSet()
{
    using F = gp::FieldDescriptorProto;
    gp::FileDescriptorSet set;
    gp::FileDescriptorProto* file = set.add_file();
    file->set_name("fuzz.proto");
    file->set_package("fuzz");
    file->set_syntax("proto3");
    gp::EnumDescriptorProto* kind = file->add_enum_type();
    kind->set_name("Kind");
    // Numbering starts at 0 because a proto3 enum must have zero as its first value.
    for (int i = 0; i < 3; ++i)
    {
        auto* v = kind->add_value();
        v->set_name("K" + std::to_string(i));
        v->set_number(i);
    }
    gp::DescriptorProto* msg = file->add_message_type();
    msg->set_name("Msg");
    const F::Type scalars[] = {F::TYPE_INT32,    F::TYPE_INT64,    F::TYPE_UINT32,  F::TYPE_UINT64,
                               F::TYPE_SINT32,   F::TYPE_SINT64,   F::TYPE_FIXED32, F::TYPE_FIXED64,
                               F::TYPE_SFIXED32, F::TYPE_SFIXED64, F::TYPE_FLOAT,   F::TYPE_DOUBLE,
                               F::TYPE_BOOL,     F::TYPE_STRING,   F::TYPE_BYTES};
    // Runs on through all the fields so that numbers and names stay unique: the 15 scalar types
    // take 1 to 30 in pairs (s1 and r2 for int32, s29 and r30 for bytes), then kind is 31 and
    // attrs 35.
    int number = 1;
    for (F::Type t : scalars)
    {
        AddField(msg, ("s" + std::to_string(number)).c_str(), number, t);
        ++number;
        AddField(msg, ("r" + std::to_string(number)).c_str(), number, t, F::LABEL_REPEATED);
        ++number;
    }
    AddField(msg, "kind", number++, F::TYPE_ENUM, F::LABEL_OPTIONAL, ".fuzz.Kind");
    AddField(msg, "kinds", number++, F::TYPE_ENUM, F::LABEL_REPEATED, ".fuzz.Kind");
    // The message refers to itself, so the input decides how deep the nesting goes.
    AddField(msg, "child", number++, F::TYPE_MESSAGE, F::LABEL_OPTIONAL, ".fuzz.Msg");
    AddField(msg, "children", number++, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Msg");
    // A map in descriptor form is a repeated field of a nested entry message that has the
    // map_entry option, with the key as field 1 and the value as field 2.
    gp::DescriptorProto* entry = msg->add_nested_type();
    entry->set_name("AttrsEntry");
    entry->mutable_options()->set_map_entry(true);
    AddField(entry, "key", 1, F::TYPE_STRING);
    AddField(entry, "value", 2, F::TYPE_MESSAGE, F::LABEL_OPTIONAL, ".fuzz.Msg");
    AddField(msg, "attrs", number++, F::TYPE_MESSAGE, F::LABEL_REPEATED, ".fuzz.Msg.AttrsEntry");

    gp::FileDescriptorProto* legacy = set.add_file();
    legacy->set_name("legacy.proto");
    legacy->set_package("legacy");
    legacy->set_syntax("proto2");
    gp::DescriptorProto* old = legacy->add_message_type();
    old->set_name("Old");
    AddField(old, "id", 1, F::TYPE_INT32, F::LABEL_REQUIRED);
    AddField(old, "tag", 2, F::TYPE_STRING);
    // Groups are delimited by start and end tags instead of a length, and proto3 has none, hence
    // the proto2 file.
    AddField(old, "child", 3, F::TYPE_GROUP, F::LABEL_OPTIONAL, ".legacy.Old");
    return set.SerializeAsString();
}

// The state is built on the first call and shared by all later inputs, so the schema is loaded
// once.
lua_State* State()
{
    static lua_State* L = []
    {
        engine::Log::SetConsoleEnabled(false);
        // The Lua heap on the ordinary allocator, so the leak checker sees what Lua holds: with the
        // interpreter's own allocator everything the module keeps would look leaked.
        lua_State* s = lua_newstate(
            [](void*, void* block, size_t, size_t size) -> void*
            {
                // Lua asks for a free by passing size 0 and expects null back; realloc with size 0
                // would not promise that.
                if (size == 0)
                {
                    std::free(block);
                    return nullptr;
                }
                return std::realloc(block, size);
            },
            nullptr);
        // Some LuaJIT builds refuse a custom allocator and answer null.
        if (!s)
            s = luaL_newstate();
        luaL_openlibs(s);
        lua_pushcfunction(s, luaopen_pb);
        lua_call(s, 0, 1);
        lua_setglobal(s, "pb");
        const std::string set = DescriptorSet();
        lua_getglobal(s, "pb");
        lua_getfield(s, -1, "load");
        lua_pushlstring(s, set.data(), set.size());
        lua_call(s, 1, 2);
        // Of the two results, -2 is the first. Without a loaded schema the decodes would exercise
        // nothing, so setup stops here.
        if (!lua_toboolean(s, -2))
            abort();
        lua_settop(s, 0);
        // Compiled once and kept as a global function taking the input as its argument. A decode
        // that returns nil is a normal refusal.
        luaL_loadstring(s, R"(
            local data = ...
            for _, t in ipairs({"fuzz.Msg", "legacy.Old"}) do
                local v = pb.decode(t, data)
                if v then assert(pb.encode(t, v)) end
            end
        )");
        lua_setglobal(s, "check");
        // Closing the state at exit frees what the module holds, so what is still reported is a real
        // leak.
        std::atexit([] { lua_close(State()); });
        return s;
    }();
    return L;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = State();
    lua_getglobal(L, "check");
    // Passed with its length, so zero bytes inside the input survive.
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    // Errors raised by decode itself land here too. On success the call leaves the stack empty for
    // the next input.
    if (lua_pcall(L, 1, 0, 0) != 0)
    {
        // A decoded message that does not encode again is a fault of the module.
        fprintf(stderr, "%s\n", lua_tostring(L, -1));
        abort();
    }
    // Advances collection a little per input, so garbage is reclaimed along the way without the
    // cost of a full cycle.
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
