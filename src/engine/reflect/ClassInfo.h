// What the registry knows of one class: base, factory, fields and properties, methods with their
// overloads, enums and constants. Read by scene files, the script binding and the API writer.
#pragma once

#include "engine/reflect/TypeDesc.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

namespace engine::reflect
{

// Who sees a field: scene and template files, scripts reading, scripts writing.
enum class Access : uint8_t
{
    None = 0,
    Scene = 1,
    ScriptRead = 2,
    ScriptWrite = 4,
    Script = ScriptRead | ScriptWrite,
    All = Scene | ScriptRead | ScriptWrite,
};
constexpr Access operator|(Access a, Access b)
{
    return Access(uint8_t(a) | uint8_t(b));
}
constexpr Access operator&(Access a, Access b)
{
    return Access(uint8_t(a) & uint8_t(b));
}
constexpr bool Has(Access set, Access bit)
{
    return (uint8_t(set) & uint8_t(bit)) == uint8_t(bit);
}

// Leaf: the method takes and returns only numbers, booleans and strings and never calls back into scripts,
// so the binding may call it through the FFI fast path.
enum class Call : uint8_t
{
    Normal,
    Leaf,
};

enum class ClassKind : uint8_t
{
    Object, // derived from engine::Object: held through weak handles
    Record, // plain value type, copied across
    Static, // only static members
};

// Member and function pointers of any shape, kept as bytes for the generated accessors to read back.
struct PointerStorage
{
    alignas(std::max_align_t) unsigned char bytes[48] = {};

    template <typename P> void Store(const P& p, size_t offset = 0)
    {
        static_assert(std::is_trivially_copyable_v<P>);
        static_assert(sizeof(P) <= 24, "pointer too large for the registry");
        std::memcpy(bytes + offset, &p, sizeof(P));
    }
    template <typename P> P Load(size_t offset = 0) const
    {
        P p;
        std::memcpy(&p, bytes + offset, sizeof(P));
        return p;
    }
};

// A field, a property (getter and optional setter) or their static forms.
// `self` is a pointer to the owning class (see ClassInfo::Self); null for statics.
// Get copies the current value into `out`, a constructed value of `type`; Set copies `in` into the field.
struct FieldInfo
{
    std::string name;
    const TypeDesc* type = nullptr;
    const ClassInfo* owner = nullptr;
    Access access = Access::All;
    bool isStatic = false;
    bool isProperty = false;
    // A yes-or-no question about the object's end ("is it disposed?"): once the object is gone it
    // answers true instead of being an error to ask.
    bool trueWhenGone = false;
    std::string doc;
    // For a whole-number field: the largest value scene data may give it. Larger ones are refused
    // while the file is checked, before anything is built (the setter may refuse them too).
    int64_t sceneMax = INT64_MAX;

    void (*get)(const FieldInfo& field, void* self, void* out) = nullptr;
    void (*set)(const FieldInfo& field, void* self, const void* in) = nullptr; // null when read-only
    PointerStorage storage;

    void Get(void* self, void* out) const { get(*this, self, out); }
    void Set(void* self, const void* in) const { set(*this, self, in); }
    bool CanSet() const { return set != nullptr; }
    bool InScene() const { return Has(access, Access::Scene); }
    bool ScriptReadable() const { return Has(access, Access::ScriptRead); }
    bool ScriptWritable() const { return set != nullptr && Has(access, Access::ScriptWrite); }
};

struct ParamInfo
{
    const TypeDesc* type = nullptr;
    bool out = false;               // non-const reference: an extra result after the return value
    SlotForm form = SlotForm::None; // how it crosses the typed call
    std::string name;               // as the registration names it (empty: unnamed)
};

// One argument or result of a typed call (MethodInfo::typedCall). Numbers travel as doubles, vectors,
// rotations, colours and rectangles as their floats, argument texts as a view of the caller's
// bytes, and every other kind as a pointer to a constructed value of its type that the caller owns;
// an out-parameter's slot is written back when the call returns.
union CallSlot
{
    double number;
    bool boolean;
    float floats[4];
    struct
    {
        const char* data;
        size_t size;
    } text;
    void* value;
};

// What a reference to an object held outside C++ carries: a weak handle (the object table's slot and
// generation) and the object's class. The binding allocates it; leaf thunks read it directly.
struct ObjectPayload
{
    uint32_t magic;
    uint32_t index;
    uint32_t generation;
    const ClassInfo* cls;
};
constexpr uint32_t OBJECT_MAGIC = 0x54657373; // "Tess"

// The C-compatible fast path of a leaf method: a generated thunk that resolves the receiver itself
// and reports failure as a status, so that an FFI call never raises through C++.
enum class LeafStatus : int32_t
{
    Ok = 0,
    Destroyed = 1, // the receiver's object is gone
    WrongSelf = 2, // the receiver is not an object of the method's class
    Exception = 3, // the method threw; the text is in LeafErrorText()
};
// Numbers of a leaf signature slot: what one script value maps to.
enum class LeafScalar : uint8_t
{
    Int32,
    Int64,
    UInt32,
    UInt64,
    Float,
    Double,
    Bool,
    String, // argument: const char* + size_t; result: const char* + its length
};
struct LeafInfo
{
    void* thunk = nullptr;           // the generated function, cast by the binding's FFI declaration
    std::vector<LeafScalar> args;    // flattened arguments after the receiver (vectors become floats)
    std::vector<LeafScalar> results; // flattened results (return value, then out-parameters)
};

struct MethodInfo
{
    std::string name;
    const ClassInfo* owner = nullptr;
    bool isStatic = false;
    Call call = Call::Normal;
    std::string doc;
    const TypeDesc* result = nullptr; // TypeOf<void>() for none
    std::vector<ParamInfo> params;

    // Calls with `args[i]` pointing at a constructed value of params[i].type (an out-parameter's
    // value is written back there) and `result` at a constructed value of the result type (ignored
    // for void). `self` is a pointer to the owning class; null for statics. May throw.
    void (*invoke)(const MethodInfo& method, void* self, void* const* args, void* result) = nullptr;
    PointerStorage storage;

    // The typed call: `self` is the receiver (null for statics), slots[0] the result (unused for
    // void), slots[1 + i] parameter i. No allocation beyond what the argument types themselves
    // make; may throw. Null for instance methods of records and static classes, which callers reach
    // through `invoke`.
    void (*typedCall)(const MethodInfo& method, engine::Object* self, CallSlot* slots) = nullptr;
    SlotForm resultForm = SlotForm::None;
    // Values the result and the out-parameters spread to when each float is one value.
    int flatResults = 0;

    // Set when the method is a leaf and every parameter and result fits the fast path.
    LeafInfo leaf;
    bool HasLeaf() const { return leaf.thunk != nullptr; }

    size_t InCount() const;  // parameters that take a script argument
    size_t OutCount() const; // out-parameters
};

struct EnumInfo
{
    std::string name; // as registered (empty when never registered)
    const ClassInfo* owner = nullptr;
    const TypeDesc* type = nullptr;
    std::vector<std::pair<std::string, int64_t>> values;

    const std::string* NameOf(int64_t value) const;
    bool ValueOf(std::string_view valueName, int64_t& out) const;
};

struct ConstantInfo
{
    std::string name;
    std::variant<int64_t, double, std::string, bool> value;
};

struct ClassInfo
{
    std::string name;
    ClassKind kind = ClassKind::Static;
    const ClassInfo* base = nullptr;
    std::string doc;
    bool registered = false;
    const std::type_info* type = nullptr;
    bool isAbstract = false;

    // Bits of the frame steps the class overrides (filled by the scene layer's ClassExtra).
    uint32_t stepMask = 0;
    // Makes a new object of the class; null when abstract or not default-constructible.
    engine::Object* (*create)() = nullptr;

    // Object classes: the object as a pointer to this class, and back.
    void* (*fromObject)(engine::Object* object) = nullptr;
    engine::Object* (*toObject)(void* self) = nullptr;
    // Any class with a base: a pointer to this class as a pointer to the base.
    void* (*toBase)(void* self) = nullptr;
    // Records: the value type itself (construct, copy, size).
    const TypeDesc* valueType = nullptr;

    std::vector<std::unique_ptr<FieldInfo>> fields;   // fields, properties and their static forms
    std::vector<std::unique_ptr<MethodInfo>> methods; // overloads share a name, in registration order
    std::vector<const EnumInfo*> enums;
    std::vector<ConstantInfo> constants;

    // True when this class is `other` or derives from it.
    bool IsA(const ClassInfo* other) const;
    // Search this class, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    // Every overload of the name declared by the nearest class (from this one up) that has it.
    std::vector<const MethodInfo*> FindOverloads(std::string_view methodName) const;
    const EnumInfo* FindEnum(std::string_view enumName) const;
    const ConstantInfo* FindConstant(std::string_view constantName) const;

    // `self` (a pointer to this class) as a pointer to `target`, one of its bases (or itself).
    void* Adjust(void* self, const ClassInfo* target) const;
    // An object of this class (checked by the caller) as a pointer to the class owning `member`.
    void* Self(engine::Object* object) const { return fromObject ? fromObject(object) : nullptr; }
};

} // namespace engine::reflect
