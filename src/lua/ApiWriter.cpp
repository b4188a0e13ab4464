#include "lua/ApiWriter.h"

#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace lua
{

using engine::reflect::ClassInfo;
using engine::reflect::ClassKind;
using engine::reflect::FieldInfo;
using engine::reflect::MethodInfo;
using engine::reflect::TypeDesc;
using engine::reflect::TypeKind;

namespace
{

int FloatCount(TypeKind kind)
{
    return engine::reflect::KindOf(kind).floats;
}

// Component names of the float records as scripts see them, in their order in memory.
const char* const* FloatNames(TypeKind kind)
{
    return engine::reflect::KindOf(kind).components;
}

// The annotation type of one Lua value of `type` (vectors as one table, as fields see them).
std::string LuaType(const TypeDesc& type)
{
    const engine::reflect::KindInfo& kind = engine::reflect::KindOf(type.kind);
    if (*kind.scriptType)
        return kind.scriptType;
    if (kind.floats > 0)
    {
        std::string s = "{";
        for (int i = 0; i < kind.floats; ++i)
            s += std::string(i ? ", " : "") + kind.components[i] + ": number";
        return s + "}";
    }
    switch (type.kind)
    {
    case TypeKind::Enum:
        if (type.enumInfo && type.enumInfo->owner && !type.enumInfo->name.empty())
            return type.enumInfo->owner->name + "." + type.enumInfo->name;
        return "integer";
    case TypeKind::List:
        return LuaType(*type.element) + "[]";
    case TypeKind::Object:
        return (type.cls && type.cls->registered ? type.cls->name : "userdata") + "?";
    case TypeKind::Record:
        return type.cls && type.cls->registered ? type.cls->name : "table";
    default:
        return "any";
    }
}

// A method's Lua parameters and results: vectors spread over numbers, out-parameters as results.
struct Signature
{
    std::vector<std::pair<std::string, std::string>> params; // name, type ("..." for the rest)
    std::vector<std::pair<std::string, std::string>> results;
};

void Spread(const TypeDesc& type, const std::string& name,
            std::vector<std::pair<std::string, std::string>>& out)
{
    const int n = FloatCount(type.kind);
    if (n == 0)
    {
        out.emplace_back(name, LuaType(type));
        return;
    }
    const char* const* names = FloatNames(type.kind);
    for (int i = 0; i < n; ++i)
        out.emplace_back(name + "_" + names[i], "number");
}

Signature SignatureOf(const MethodInfo& m)
{
    Signature s;
    int in = 0, out = 0;
    if (m.result->kind != TypeKind::Void)
        Spread(*m.result, "result", s.results);
    for (const auto& p : m.params)
    {
        if (p.out)
        {
            ++out;
            Spread(*p.type, p.name.empty() ? "out" + std::to_string(out) : p.name, s.results);
        }
        else if (p.type->kind == TypeKind::Args)
            s.params.emplace_back("...", "any");
        else if (p.type->kind == TypeKind::Caller)
            continue;
        else
        {
            ++in;
            Spread(*p.type, p.name.empty() ? "arg" + std::to_string(in) : p.name, s.params);
        }
    }
    return s;
}

std::string ParamList(const Signature& s)
{
    std::string list;
    for (const auto& [n, t] : s.params)
        list += (list.empty() ? "" : ", ") + n;
    return list;
}

std::string FunType(const ClassInfo& cls, const MethodInfo& m)
{
    const Signature s = SignatureOf(m);
    std::string t = "fun(";
    bool first = true;
    if (!m.isStatic)
    {
        t += "self: " + cls.name;
        first = false;
    }
    for (const auto& [n, ty] : s.params)
    {
        t += (first ? "" : ", ") + (n == "..." ? std::string("...: any") : n + ": " + ty);
        first = false;
    }
    t += ")";
    if (!s.results.empty())
    {
        t += ": ";
        for (size_t i = 0; i < s.results.size(); ++i)
            t += (i ? ", " : "") + s.results[i].second;
    }
    return t;
}

void WriteDoc(std::ostream& out, const std::string& doc)
{
    std::istringstream lines(doc);
    std::string line;
    while (std::getline(lines, line))
        out << "---" << line << "\n";
}

void WriteClass(std::ostream& out, const ClassInfo& cls)
{
    out << "\n";
    if (!cls.doc.empty())
        WriteDoc(out, cls.doc);
    out << "---@class " << cls.name;
    if (cls.base && cls.base->registered)
        out << " : " << cls.base->name;
    out << "\n";
    for (const auto& f : cls.fields)
    {
        if (!f->ScriptReadable() && !f->ScriptWritable())
            continue;
        out << "---@field " << f->name << " " << LuaType(*f->type);
        if (!f->ScriptWritable())
            out << " read-only";
        else if (!f->ScriptReadable())
            out << " write-only";
        if (f->isStatic)
            out << " (static)";
        out << "\n";
    }
    for (const auto* e : cls.enums)
        out << "---@field " << e->name << " " << cls.name << "." << e->name << "\n";
    out << cls.name << " = {}\n";

    for (const auto* e : cls.enums)
    {
        out << "\n---@enum " << cls.name << "." << e->name << "\n" << cls.name << "." << e->name << " = {\n";
        for (const auto& [n, v] : e->values)
            out << "    " << n << " = " << v << ",\n";
        out << "}\n";
    }
    for (const auto& k : cls.constants)
    {
        out << "\n" << cls.name << "." << k.name << " = ";
        std::visit(
            [&](const auto& v)
            {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>)
                    out << (v ? "true" : "false");
                else if constexpr (std::is_same_v<V, std::string>)
                {
                    out << '"';
                    for (char c : v)
                        out << (c == '"' || c == '\\' ? "\\" : "")
                            << (c == '\n' ? std::string("n") : std::string(1, c));
                    out << '"';
                }
                else
                    out << v;
            },
            k.value);
        out << "\n";
    }

    // Overloads share one stub; the others become ---@overload lines on it.
    std::map<std::pair<bool, std::string>, std::vector<const MethodInfo*>> byName;
    std::vector<std::pair<bool, std::string>> order;
    for (const auto& m : cls.methods)
    {
        auto key = std::make_pair(m->isStatic, m->name);
        if (byName.find(key) == byName.end())
            order.push_back(key);
        byName[key].push_back(m.get());
    }
    for (const auto& key : order)
    {
        const auto& overloads = byName[key];
        const MethodInfo& m = *overloads[0];
        const Signature s = SignatureOf(m);
        out << "\n";
        if (!m.doc.empty())
            WriteDoc(out, m.doc);
        for (const auto& [n, t] : s.params)
            out << "---@param " << n << " " << t << "\n";
        for (const auto& [n, t] : s.results)
            out << "---@return " << t << " " << n << "\n";
        for (size_t i = 1; i < overloads.size(); ++i)
            out << "---@overload " << FunType(cls, *overloads[i]) << "\n";
        out << "function " << cls.name << (m.isStatic ? "." : ":") << m.name << "(" << ParamList(s)
            << ") end\n";
    }
}

// What the host calls in the scripts and the modules it opens into every interpreter: not in the
// registry, so written out here.
const char* const SCRIPT_SIDE = R"(
-- ---- What the host calls ----

---The entry script "Main": the host runs it and calls `Main.main()` once the content is ready.
---@class Main
Main = {}
function Main.main() end

---Called once per frame after the components' Update, when the global exists.
---@param delta number the frame's scaled time
---@param unscaledDelta number the frame's real time
function Update(delta, unscaledDelta) end

---Called once per frame after the animations, when the global exists.
function LateUpdate() end

---Called once per fixed step (0.02 s), when the global exists.
---@param fixedDelta number
function FixedUpdate(fixedDelta) end

---The table a `LuaBehaviour` is bound to (`OnInit`, `Util.AddLuaScript`): the host sets `transform`
---and `gameObject`, and calls the functions the table has. The named events receive their
---arguments as one sequence table.
---@class LuaBehaviourTable
---@field transform Transform
---@field gameObject SceneObject
---@field Awake fun(self: LuaBehaviourTable, args: any[])?
---@field Start fun(self: LuaBehaviourTable, args: any[])?
---@field OnEnable fun(self: LuaBehaviourTable, args: any[])?
---@field OnDisable fun(self: LuaBehaviourTable, args: any[])?
---@field OnDestroy fun(self: LuaBehaviourTable, args: any[])?
---@field OnClick fun(self: LuaBehaviourTable, args: any[])?
---@field Update fun(self: LuaBehaviourTable)?
---@field FixedUpdate fun(self: LuaBehaviourTable)?
---@field LateUpdate fun(self: LuaBehaviourTable)?
---@field OnTriggerEnter fun(self: LuaBehaviourTable, other: Collider)?
---@field OnTriggerExit fun(self: LuaBehaviourTable, other: Collider)?
---@field OnApplicationFocus fun(self: LuaBehaviourTable, focused: boolean)?
---@field OnOccurCollider fun(self: LuaBehaviourTable, occur: Object, source: Object)?

-- ---- Modules opened into every interpreter ----

---JSON (lua-cjson); also as "cjson.safe", whose functions answer nil and a message instead of raising.
---@class cjson
---@field null lightuserdata
cjson = {}
---@param value any
---@return string
function cjson.encode(value) end
---@param text string
---@return any
function cjson.decode(text) end

---Parsing expression grammars (LPeg).
---@class lpeg
lpeg = {}
---@param value any
---@return userdata
function lpeg.P(value) end
---@param subject string
---@return any
function lpeg.match(pattern, subject, init) end

---Protocol buffers.
---@class pb
pb = {}
---@param schema string binary FileDescriptorSet
---@return boolean
function pb.load(schema) end
---@param type string
---@param value table
---@return string
function pb.encode(type, value) end
---@param type string
---@param bytes string
---@return table
function pb.decode(type, bytes) end

---Bit operations on 32-bit numbers (LuaJIT's).
---@class bit
bit = {}
---@return integer
function bit.band(...) end
---@return integer
function bit.bor(...) end
---@return integer
function bit.bxor(...) end
---@return integer
function bit.bnot(x) end
---@return integer
function bit.lshift(x, n) end
---@return integer
function bit.rshift(x, n) end
---@return integer
function bit.arshift(x, n) end
---@return integer
function bit.tobit(x) end

---The socket core of LuaSocket, as `require("socket.core")`.
---@class socket.core
---@field _VERSION string
local socket_core = {}
---@return number
function socket_core.gettime() end
---@return userdata?, string?
function socket_core.tcp() end
---@param seconds number
function socket_core.sleep(seconds) end
)";

} // namespace

std::string ApiText()
{
    std::vector<const ClassInfo*> classes = engine::reflect::AllClasses();
    std::sort(classes.begin(), classes.end(),
              [](const ClassInfo* a, const ClassInfo* b) { return a->name < b->name; });
    std::ostringstream out;
    out << "---@meta\n"
           "-- The host's script API, written by `tessary api` from the type registry. Do not edit.\n"
           "-- Vectors cross calls as separate numbers (x, y, z); fields hold them as tables {x=, y=, z=}.\n"
           "-- Out-parameters are extra results after the return value.\n";
    for (const ClassInfo* cls : classes)
        WriteClass(out, *cls);
    out << SCRIPT_SIDE;
    return out.str();
}

void WriteApi(const std::string& outDir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec)
        throw engine::Error("cannot create the API folder {}: {}", outDir, ec.message());
    const fs::path target = fs::path(outDir) / "tessary.lua";
    const fs::path temp = fs::path(outDir) / "tessary.lua.tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            throw engine::Error("cannot write {}", temp.string());
        file << ApiText();
        if (!file.flush())
            throw engine::Error("cannot write {}", temp.string());
    }
    fs::rename(temp, target, ec);
    if (ec)
        throw engine::Error("cannot write {}: {}", target.string(), ec.message());
}

} // namespace lua
