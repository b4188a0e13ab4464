/*
 * Keeps the process-wide tables of registered classes and answers lookups by name, by C++ type and
 * up the chain of base classes. Static initialisers fill the tables through AddClass, which stores
 * pointers to records that live elsewhere, so fields and methods added later in the same
 * registration chain show up without another call. The number functions convert between raw memory
 * and int64_t or double as a TypeDesc directs, handing over to each other when the stored kind
 * belongs to the other side. Failed lookups return null, false or an empty list.
 */
#include "engine/reflect/Registry.h"

#include "engine/core/Log.h"

#include <cstring>
#include <map>
#include <typeindex>
#include <unordered_map>

namespace engine::reflect
{

namespace
{
struct Tables
{
    std::vector<const ClassInfo*> all;
    // The transparent comparator lets FindClass search with a string_view without building a
    // std::string.
    std::map<std::string, const ClassInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, const ClassInfo*> byType;
};

// The tables are built on first use, because registrations run from static initialisers whose
// order across source files is not fixed; a plain global might not exist yet.
Tables& GetTables()
{
    static Tables tables;
    return tables;
}
} // namespace

namespace detail
{
// Needs name and type already set. Both checks come before any insertion, so a refused class
// enters none of the three tables and they stay in step.
void AddClass(ClassInfo& info)
{
    Tables& t = GetTables();
    if (info.registered)
    {
        LogRegistrationError("class registered twice: " + info.name);
        return;
    }
    auto it = t.byName.find(info.name);
    if (it != t.byName.end())
    {
        LogRegistrationError("two classes registered under one name: " + info.name);
        return;
    }
    info.registered = true;
    t.all.push_back(&info);
    t.byName.emplace(info.name, &info);
    t.byType.emplace(std::type_index(*info.type), &info);
}

void LogRegistrationError(const std::string& text)
{
    engine::Log::Error("reflect: " + text);
}
} // namespace detail

const ClassInfo* FindClass(std::string_view name)
{
    const Tables& t = GetTables();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const ClassInfo* FindClassByType(const std::type_info& type)
{
    const Tables& t = GetTables();
    auto it = t.byType.find(std::type_index(type));
    return it == t.byType.end() ? nullptr : it->second;
}

const std::vector<const ClassInfo*>& AllClasses()
{
    return GetTables().all;
}

const char* TypeKindName(TypeKind kind)
{
    return KindOf(kind).name;
}

int64_t ReadInt(const TypeDesc& type, const void* value)
{
    switch (type.kind)
    {
    case TypeKind::Bool:
        return *static_cast<const bool*>(value) ? 1 : 0;
    case TypeKind::Float:
        // Drops the fraction toward zero: 2.9 reads as 2 and -2.9 as -2.
        return int64_t(ReadFloat(type, value));
    default:
        break;
    }
    switch (type.intSize)
    {
    case 1:
        return type.isSigned ? int64_t(*static_cast<const int8_t*>(value))
                             : int64_t(*static_cast<const uint8_t*>(value));
    case 2:
        return type.isSigned ? int64_t(*static_cast<const int16_t*>(value))
                             : int64_t(*static_cast<const uint16_t*>(value));
    case 4:
        return type.isSigned ? int64_t(*static_cast<const int32_t*>(value))
                             : int64_t(*static_cast<const uint32_t*>(value));
    case 8:
        // Unsigned 64-bit values keep their bits here, so those above the int64_t maximum come
        // back negative; ReadFloat undoes this.
        return *static_cast<const int64_t*>(value);
    default:
        return 0;
    }
}

void WriteInt(const TypeDesc& type, void* value, int64_t number)
{
    switch (type.kind)
    {
    case TypeKind::Bool:
        *static_cast<bool*>(value) = number != 0;
        return;
    case TypeKind::Float:
        WriteFloat(type, value, double(number));
        return;
    default:
        break;
    }
    // Unsigned stores serve signed types too, since only the low bits matter: -1 in one byte is
    // 0xFF, read back as -1 if signed or 255 if not. Values too wide wrap, so 300 becomes 44.
    switch (type.intSize)
    {
    case 1:
        *static_cast<uint8_t*>(value) = uint8_t(number);
        break;
    case 2:
        *static_cast<uint16_t*>(value) = uint16_t(number);
        break;
    case 4:
        *static_cast<uint32_t*>(value) = uint32_t(number);
        break;
    case 8:
        *static_cast<int64_t*>(value) = number;
        break;
    default:
        break;
    }
}

double ReadFloat(const TypeDesc& type, const void* value)
{
    if (type.kind == TypeKind::Float)
        return type.size == sizeof(float) ? double(*static_cast<const float*>(value))
                                          : *static_cast<const double*>(value);
    if (type.kind == TypeKind::Int || type.kind == TypeKind::Enum || type.kind == TypeKind::Bool)
    {
        int64_t i = ReadInt(type, value);
        // Without the cast back to unsigned, a uint64_t with every bit set would give -1.0 instead
        // of about 1.8e19.
        if (type.kind != TypeKind::Bool && !type.isSigned && type.intSize == 8)
            return double(uint64_t(i));
        return double(i);
    }
    return 0.0;
}

void WriteFloat(const TypeDesc& type, void* value, double number)
{
    if (type.kind == TypeKind::Float)
    {
        if (type.size == sizeof(float))
            *static_cast<float*>(value) = float(number);
        else
            *static_cast<double*>(value) = number;
        return;
    }
    WriteInt(type, value, int64_t(number));
}

size_t MethodInfo::InCount() const
{
    size_t n = 0;
    for (const ParamInfo& p : params)
        n += p.out ? 0 : 1;
    return n;
}

size_t MethodInfo::OutCount() const
{
    return params.size() - InCount();
}

const std::string* EnumInfo::NameOf(int64_t value) const
{
    // If two names share a value, the one listed first wins.
    for (const auto& [n, v] : values)
        if (v == value)
            return &n;
    return nullptr;
}

bool EnumInfo::ValueOf(std::string_view valueName, int64_t& out) const
{
    for (const auto& [n, v] : values)
        if (n == valueName)
        {
            out = v;
            return true;
        }
    return false;
}

// A class counts as its own kind; a null `other` gives false.
bool ClassInfo::IsA(const ClassInfo* other) const
{
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == other)
            return true;
    return false;
}

const FieldInfo* ClassInfo::FindField(std::string_view fieldName) const
{
    // Searches from the derived class upward, so its field hides a base field of the same name.
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& f : c->fields)
            if (f->name == fieldName)
                return f.get();
    return nullptr;
}

const MethodInfo* ClassInfo::FindMethod(std::string_view methodName) const
{
    for (const ClassInfo* c = this; c; c = c->base)
        for (const auto& m : c->methods)
            if (m->name == methodName)
                return m.get();
    return nullptr;
}

std::vector<const MethodInfo*> ClassInfo::FindOverloads(std::string_view methodName) const
{
    std::vector<const MethodInfo*> found;
    // Stops at the nearest class that has the name, so overloads in a base are hidden, as in C++,
    // not merged.
    for (const ClassInfo* c = this; c && found.empty(); c = c->base)
        for (const auto& m : c->methods)
            if (m->name == methodName)
                found.push_back(m.get());
    return found;
}

const EnumInfo* ClassInfo::FindEnum(std::string_view enumName) const
{
    for (const ClassInfo* c = this; c; c = c->base)
        for (const EnumInfo* e : c->enums)
            if (e->name == enumName)
                return e;
    return nullptr;
}

const ConstantInfo* ClassInfo::FindConstant(std::string_view constantName) const
{
    for (const ClassInfo* c = this; c; c = c->base)
        for (const ConstantInfo& k : c->constants)
            if (k.name == constantName)
                return &k;
    return nullptr;
}

// Casts one base at a time, since a base subobject may sit at a different address. For C deriving
// from B deriving from A, reaching A applies C's toBase, then B's. Returns null if `target` is not
// on the chain.
void* ClassInfo::Adjust(void* self, const ClassInfo* target) const
{
    const ClassInfo* c = this;
    while (c && c != target)
    {
        if (!c->toBase)
            return nullptr;
        // Must run before `c` moves up, because this cast expects a pointer to the current class.
        self = c->toBase(self);
        c = c->base;
    }
    return c ? self : nullptr;
}

std::string& LeafErrorText()
{
    thread_local std::string text;
    return text;
}

namespace detail
{
std::string& LeafTextSlot(size_t index)
{
    thread_local std::string slots[LEAF_TEXT_SLOTS];
    // Indices wrap round, so index LEAF_TEXT_SLOTS reuses slot 0 and overwrites its text; each
    // thread has its own slots.
    return slots[index % LEAF_TEXT_SLOTS];
}
} // namespace detail

} // namespace engine::reflect
