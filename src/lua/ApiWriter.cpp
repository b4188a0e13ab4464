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
    switch (kind)
    {
    case TypeKind::Vector2:
        return 2;
    case TypeKind::Vector3:
        return 3;
    case TypeKind::Vector4:
    case TypeKind::Quaternion:
    case TypeKind::Color:
    case TypeKind::Rect:
        return 4;
    default:
        return 0;
    }
}

const char* const* FloatNames(TypeKind kind)
{
    static const char* const XYZW[] = {"x", "y", "z", "w"};
    static const char* const RGBA[] = {"r", "g", "b", "a"};
    static const char* const RECT[] = {"x", "y", "width", "height"};
    return kind == TypeKind::Color ? RGBA : kind == TypeKind::Rect ? RECT : XYZW;
}

// The annotation type of one Lua value of `type` (vectors as one table, as fields see them).
std::string LuaType(const TypeDesc& type)
{
    switch (type.kind)
    {
    case TypeKind::Void:
        return "nil";
    case TypeKind::Bool:
        return "boolean";
    case TypeKind::Int:
        return "integer";
    case TypeKind::Float:
        return "number";
    case TypeKind::String:
    case TypeKind::StringView:
    case TypeKind::CString:
    case TypeKind::Bytes:
        return "string";
    case TypeKind::Vector2:
    case TypeKind::Vector3:
    case TypeKind::Vector4:
    case TypeKind::Quaternion:
    case TypeKind::Color:
    case TypeKind::Rect:
    {
        std::string s = "{";
        const char* const* names = FloatNames(type.kind);
        for (int i = 0; i < FloatCount(type.kind); ++i)
            s += std::string(i ? ", " : "") + names[i] + ": number";
        return s + "}";
    }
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
    case TypeKind::Curve:
        return "{keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: "
               "integer, postWrapMode: integer}";
    case TypeKind::Table:
        return "table";
    case TypeKind::Function:
        return "function";
    case TypeKind::Args:
        return "any";
    case TypeKind::ClassRef:
        return "table";
    case TypeKind::State:
        return "nil";
    }
    return "any";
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
            Spread(*p.type, "out" + std::to_string(++out), s.results);
        else if (p.type->kind == TypeKind::Args)
            s.params.emplace_back("...", "any");
        else if (p.type->kind == TypeKind::State)
            continue;
        else
            Spread(*p.type, "arg" + std::to_string(++in), s.params);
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
