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
        else if (!p.scriptType.empty())
        {
            ++in;
            s.params.emplace_back(p.name.empty() ? "arg" + std::to_string(in) : p.name, p.scriptType);
        }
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
        out << "---@field " << f->name << " " << (f->scriptType.empty() ? LuaType(*f->type) : f->scriptType);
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

-- ---- LuaJIT's bit operations, a global of every interpreter ----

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

)";

// The native modules every interpreter opens, each a file of its own so that an editor gives the
// table `require` returns its type: `local cjson = require "cjson"`.
struct ModuleStub
{
    const char* file;
    const char* text;
};
const ModuleStub MODULES[] = {
    {"cjson.lua", R"(---@meta cjson
---JSON (lua-cjson): `local cjson = require "cjson"`. Errors raise; "cjson.safe" answers nil and a
---message instead.
---@class cjson
---@field null lightuserdata the JSON null
local cjson = {}
---@param value any
---@return string
function cjson.encode(value) end
---@param text string
---@return any
function cjson.decode(text) end
---@param on boolean?
---@return boolean
function cjson.encode_keep_buffer(on) end
---@param depth integer?
---@return integer
function cjson.encode_max_depth(depth) end
---@param depth integer?
---@return integer
function cjson.decode_max_depth(depth) end
---@param precision integer?
---@return integer
function cjson.encode_number_precision(precision) end
---@param convert boolean|"on"|"off"?
---@param ratio integer?
---@param safe integer?
function cjson.encode_sparse_array(convert, ratio, safe) end
---@param on boolean?
function cjson.encode_invalid_numbers(on) end
---@param on boolean?
function cjson.decode_invalid_numbers(on) end
---@return cjson
function cjson.new() end
return cjson
)"},
    {"cjson/safe.lua", R"(---@meta cjson.safe
---JSON (lua-cjson) whose encode and decode answer nil and a message instead of raising:
---`local json = require "cjson.safe"`.
---@class cjson.safe : cjson
local safe = {}
---@param value any
---@return string?, string?
function safe.encode(value) end
---@param text string
---@return any, string?
function safe.decode(text) end
return safe
)"},
    {"lpeg.lua", R"(---@meta lpeg
---Parsing expression grammars (LPeg): `local lpeg = require "lpeg"`. Patterns combine with
---operators: `#p` (and-predicate), `-p` (not), `p1 + p2` (ordered choice), `p1 - p2` (p1 if not
---p2), `p1 * p2` (sequence), `p ^ n` (at least n, or at most -n, repetitions), `p / x` (capture:
---a string, a number, a table or a function of the captures).
---@class lpeg.Pattern
---@operator add(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator sub(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator mul(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator pow(integer): lpeg.Pattern
---@operator div(string|number|table|function): lpeg.Pattern
---@operator unm: lpeg.Pattern
---@operator len: lpeg.Pattern
local Pattern = {}
---@param subject string
---@param init integer?
---@return any ...
function Pattern:match(subject, init, ...) end

---@alias lpeg.PatternLike lpeg.Pattern|string|integer|boolean|table|function

---@class lpeg
local lpeg = {}
---The captures of `pattern` matched against `subject` from `init`, or the position after the match,
---or nil.
---@param pattern lpeg.PatternLike
---@param subject string
---@param init integer?
---@return any ...
function lpeg.match(pattern, subject, init, ...) end
---"pattern" when `value` is a pattern, else nil.
---@param value any
---@return "pattern"?
function lpeg.type(value) end
---@return string
function lpeg.version() end
---@param max integer
function lpeg.setmaxstack(max) end
---Patterns of the character classes (alnum, alpha, cntrl, digit, graph, lower, print, punct, space,
---upper, xdigit) of the current locale, into `t` when given.
---@param t table?
---@return table<string, lpeg.Pattern>
function lpeg.locale(t) end
---A string matches itself, n >= 0 that many characters, -n fewer than n, a boolean always or
---never, a table is a grammar, a function a match-time check.
---@param value lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.P(value) end
---Matches `pattern` behind the current position (fixed length, no captures).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.B(pattern) end
---Any character in one of the ranges ("az", "AZ").
---@param ... string
---@return lpeg.Pattern
function lpeg.R(...) end
---Any character of `set`.
---@param set string
---@return lpeg.Pattern
function lpeg.S(set) end
---The grammar rule `v` (in a grammar table).
---@param v string|integer
---@return lpeg.Pattern
function lpeg.V(v) end
---Captures the matched substring (and the captures of `pattern`).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.C(pattern) end
---Captures the n-th extra argument given to match.
---@param n integer
---@return lpeg.Pattern
function lpeg.Carg(n) end
---Captures the values of the last group capture named `name`.
---@param name any
---@return lpeg.Pattern
function lpeg.Cb(name) end
---Captures the given values, matching the empty string.
---@param ... any
---@return lpeg.Pattern
function lpeg.Cc(...) end
---Folds the captures of `pattern` with `f`.
---@param pattern lpeg.PatternLike
---@param f fun(acc: any, ...: any): any
---@return lpeg.Pattern
function lpeg.Cf(pattern, f) end
---Groups the captures of `pattern` (named when `name` is given).
---@param pattern lpeg.PatternLike
---@param name any?
---@return lpeg.Pattern
function lpeg.Cg(pattern, name) end
---Captures the current position.
---@return lpeg.Pattern
function lpeg.Cp() end
---Captures the matched substring with every capture of `pattern` replaced by its value.
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.Cs(pattern) end
---Captures a table of the captures of `pattern` (named groups as keys).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.Ct(pattern) end
---Calls `f(subject, position, captures...)` at match time; its first result decides the match.
---@param pattern lpeg.PatternLike
---@param f fun(subject: string, position: integer, ...: any): (boolean|integer), any ...
---@return lpeg.Pattern
function lpeg.Cmt(pattern, f) end
return lpeg
)"},
    {"pb.lua", R"(---@meta pb
---Protocol buffers (ours, on libprotobuf's descriptors): `local pb = require "pb"` (docs/scripting.md).
---Failures answer nil and a message.
---@class pb
local pb = {}
---Loads a binary FileDescriptorSet.
---@param schema string
---@return boolean?, string?
function pb.load(schema) end
---@param type string full or short message name
---@param value table
---@return string?, string?
function pb.encode(type, value) end
---@param type string
---@param bytes string
---@return table?, string?
function pb.decode(type, bytes) end
---The full name, the short name and the kind ("message", "map", "enum") of a loaded type.
---@param name string
---@return string?, string?, string?
function pb.type(name) end
---@param type string
---@param name string|integer
---@return integer|string|nil
function pb.enum(type, name) end
return pb
)"},
    {"socket/core.lua", R"(---@meta socket.core
---The core of LuaSocket: `local socket = require "socket.core"`. Only loopback (127.0.0.1) is for
---tests; the game's own connection goes through the host's socket layer.
---@class socket.core
---@field _VERSION string
local core = {}
---Seconds since the epoch, with a fraction.
---@return number
function core.gettime() end
---@param seconds number
function core.sleep(seconds) end
---A new TCP master object, or nil and a message.
---@return userdata?, string?
function core.tcp() end
---A new UDP object, or nil and a message.
---@return userdata?, string?
function core.udp() end
---A connected TCP client, or nil and a message.
---@param address string
---@param port integer
---@return userdata?, string?
function core.connect(address, port) end
---The sockets of `recvt` ready to read and of `sendt` ready to write, within `timeout` seconds.
---@param recvt userdata[]?
---@param sendt userdata[]?
---@param timeout number?
---@return userdata[], userdata[], string?
function core.select(recvt, sendt, timeout) end
---Its arguments from the (d + 1)-th on.
---@param d integer
---@return any ...
function core.skip(d, ...) end
---A function that raises its second argument when its first is nil, after calling `finalizer`.
---@param finalizer function?
---@return function
function core.newtry(finalizer) end
---`f` made to answer nil and the message instead of raising what a newtry raised.
---@param f function
---@return function
function core.protect(f) end
return core
)"},
};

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

namespace
{
// Whole or not at all: a temporary file beside the target, then a rename.
void WriteWhole(const std::filesystem::path& target, const std::string& text)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw engine::Error("cannot create the API folder {}: {}", target.parent_path().string(),
                            ec.message());
    const fs::path temp = target.string() + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            throw engine::Error("cannot write {}", temp.string());
        file << text;
        if (!file.flush())
            throw engine::Error("cannot write {}", temp.string());
    }
    fs::rename(temp, target, ec);
    if (ec)
        throw engine::Error("cannot write {}: {}", target.string(), ec.message());
}
} // namespace

std::vector<std::pair<std::string, std::string>> ApiFiles()
{
    std::vector<std::pair<std::string, std::string>> files{{"tessary.lua", ApiText()}};
    for (const ModuleStub& m : MODULES)
        files.emplace_back(m.file, m.text);
    return files;
}

void WriteApi(const std::string& outDir)
{
    for (const auto& [file, text] : ApiFiles())
        WriteWhole(std::filesystem::path(outDir) / file, text);
}

} // namespace lua
