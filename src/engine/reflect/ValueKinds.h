// The one description of every value kind the registry carries: its name in messages, the floats
// it is made of and the names of those components, the type scripts see and what their errors say
// was wanted, how it crosses a typed call, whether files hold it and how they spell it. Scene files,
// the binding, the API writer and the generated calls all read this table, so a new value kind is
// one line here and one case where its bytes are actually handled. A kind made of floats keeps
// them in memory in the order of its components (TypeDesc.h checks it), so every consumer moves its
// floats without knowing the type.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::reflect
{

enum class TypeKind : uint8_t
{
    Void,
    Bool,
    Int,        // any integer type; see TypeDesc::size and isSigned
    Float,      // float or double; see TypeDesc::size
    String,     // std::string
    StringView, // std::string_view (arguments only: views the caller's text for the call)
    CString,    // const char* (results, and arguments for the call)
    Bytes,      // std::vector<uint8_t>
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Rect,
    Enum,     // registered (see enumInfo) or not (plain numbers)
    List,     // std::vector<T>; see element
    Object,   // T* or Handle<T> for T derived from engine::Object; see cls and isHandle
    Record,   // a registered plain class passed by value; see cls
    Curve,    // keyframed float curve, through CurveData (the animation module supplies the trait)
    Table,    // a script table (the binding supplies the trait)
    Function, // a script function (the binding supplies the trait)
    Args,     // trailing argument list (the binding supplies the trait)
    ClassRef, // const ClassInfo*: a class as a value (type arguments)
    Caller,   // the calling interpreter (the binding supplies the trait); takes no argument
};

// How a value crosses a typed call (see CallSlot): a number, a boolean, up to four floats, a view
// of the caller's text (arguments only), the calling interpreter, or a constructed value of its
// type that the caller owns.
enum class SlotForm : uint8_t
{
    None,
    Number,
    Bool,
    Floats,
    Text,
    Caller,
    Value,
};

// How scene files spell a kind made of floats: an array of its components (of Euler degrees for
// rotations), where allowed also an object of its component names, and which of the two the writer
// uses.
struct FileForm
{
    const char* spelling = "";  // what a file must give, in messages ("a rectangle [x, y, width, height]")
    const char* noun = nullptr; // in "unknown <noun> member" messages; null when there is no object form
    uint8_t shortest = 0;       // fewest array entries, the rest keep `fill`; 0: exactly all of them
    float fill = 0;
    bool euler = false;         // the array holds Euler degrees x, y, z (rotations)
    const char* zero = nullptr; // the error when every component of the object form is zero
    bool writeMembers = false;  // written as the object of its components rather than an array
};

struct KindInfo
{
    TypeKind kind;
    const char* name;          // in messages
    const char* scriptType;    // the annotation type of one script value ("" when it depends on the type)
    const char* expected;      // what a script error says was wanted ("" when it depends on the type)
    uint8_t floats = 0;        // vectors, rotations, colours, rectangles: their float components
    const char* components[4]; // the names of those components, in memory order
    SlotForm in;               // as an argument
    SlotForm out;              // as a result or out-parameter
    bool zeroDefault = false;  // all-zero bytes are the value a default-constructed one holds
    bool inFiles = true;       // scene and template files can hold it
    FileForm file = {};        // kinds of floats: their spelling in files
};

inline constexpr KindInfo KINDS[] = {
    {.kind = TypeKind::Void,
     .name = "void",
     .scriptType = "nil",
     .expected = "any",
     .in = SlotForm::None,
     .out = SlotForm::None,
     .inFiles = false},
    {.kind = TypeKind::Bool,
     .name = "boolean",
     .scriptType = "boolean",
     .expected = "boolean",
     .in = SlotForm::Bool,
     .out = SlotForm::Bool,
     .zeroDefault = true},
    {.kind = TypeKind::Int,
     .name = "integer",
     .scriptType = "integer",
     .expected = "integer",
     .in = SlotForm::Number,
     .out = SlotForm::Number,
     .zeroDefault = true},
    {.kind = TypeKind::Float,
     .name = "number",
     .scriptType = "number",
     .expected = "number",
     .in = SlotForm::Number,
     .out = SlotForm::Number,
     .zeroDefault = true},
    {.kind = TypeKind::String,
     .name = "string",
     .scriptType = "string",
     .expected = "string",
     .in = SlotForm::Text,
     .out = SlotForm::Value},
    {.kind = TypeKind::StringView,
     .name = "string",
     .scriptType = "string",
     .expected = "string",
     .in = SlotForm::Text,
     .out = SlotForm::Value,
     .zeroDefault = true,
     .inFiles = false},
    {.kind = TypeKind::CString,
     .name = "string",
     .scriptType = "string",
     .expected = "string",
     .in = SlotForm::Text,
     .out = SlotForm::Value,
     .zeroDefault = true,
     .inFiles = false},
    {.kind = TypeKind::Bytes,
     .name = "bytes",
     .scriptType = "string",
     .expected = "string",
     .in = SlotForm::Value,
     .out = SlotForm::Value},
    {.kind = TypeKind::Vector2,
     .name = "Vector2",
     .scriptType = "",
     .expected = "Vector2",
     .floats = 2,
     .components = {"x", "y"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .zeroDefault = true,
     .file = {.spelling = "an array of 2 numbers"}},
    {.kind = TypeKind::Vector3,
     .name = "Vector3",
     .scriptType = "",
     .expected = "Vector3",
     .floats = 3,
     .components = {"x", "y", "z"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .zeroDefault = true,
     .file = {.spelling = "an array of 3 numbers"}},
    {.kind = TypeKind::Vector4,
     .name = "Vector4",
     .scriptType = "",
     .expected = "Vector4",
     .floats = 4,
     .components = {"x", "y", "z", "w"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .zeroDefault = true,
     .file = {.spelling = "an array of 4 numbers"}},
    {.kind = TypeKind::Quaternion,
     .name = "Quaternion",
     .scriptType = "",
     .expected = "Quaternion",
     .floats = 4,
     .components = {"x", "y", "z", "w"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .file = {.spelling = "Euler degrees [x, y, z] or {\"x\", \"y\", \"z\", \"w\"}",
              .noun = "quaternion",
              .euler = true,
              .zero = "a rotation quaternion cannot be zero",
              .writeMembers = true}},
    {.kind = TypeKind::Color,
     .name = "Color",
     .scriptType = "",
     .expected = "Color",
     .floats = 4,
     .components = {"r", "g", "b", "a"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .file = {.spelling = "a colour [r, g, b] or [r, g, b, a]", .shortest = 3, .fill = 1.0f}},
    {.kind = TypeKind::Rect,
     .name = "Rect",
     .scriptType = "",
     .expected = "Rect",
     .floats = 4,
     .components = {"x", "y", "width", "height"},
     .in = SlotForm::Floats,
     .out = SlotForm::Floats,
     .zeroDefault = true,
     .file = {.spelling = "a rectangle [x, y, width, height]", .noun = "rectangle"}},
    {.kind = TypeKind::Enum,
     .name = "enum",
     .scriptType = "",
     .expected = "number",
     .in = SlotForm::Number,
     .out = SlotForm::Number,
     .zeroDefault = true},
    {.kind = TypeKind::List,
     .name = "list",
     .scriptType = "",
     .expected = "",
     .in = SlotForm::Value,
     .out = SlotForm::Value},
    {.kind = TypeKind::Object,
     .name = "object",
     .scriptType = "",
     .expected = "",
     .in = SlotForm::Value,
     .out = SlotForm::Value,
     .zeroDefault = true},
    {.kind = TypeKind::Record,
     .name = "record",
     .scriptType = "",
     .expected = "",
     .in = SlotForm::Value,
     .out = SlotForm::Value},
    {.kind = TypeKind::Curve,
     .name = "curve",
     .scriptType =
         "{keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: "
         "integer, postWrapMode: integer}",
     .expected = "curve table",
     .in = SlotForm::Value,
     .out = SlotForm::Value},
    {.kind = TypeKind::Table,
     .name = "table",
     .scriptType = "table",
     .expected = "table",
     .in = SlotForm::Value,
     .out = SlotForm::Value,
     .inFiles = false},
    {.kind = TypeKind::Function,
     .name = "function",
     .scriptType = "function",
     .expected = "function",
     .in = SlotForm::Value,
     .out = SlotForm::Value,
     .inFiles = false},
    {.kind = TypeKind::Args,
     .name = "arguments",
     .scriptType = "any",
     .expected = "any",
     .in = SlotForm::Value,
     .out = SlotForm::Value,
     .inFiles = false},
    {.kind = TypeKind::ClassRef,
     .name = "class",
     .scriptType = "table",
     .expected = "class table",
     .in = SlotForm::Value,
     .out = SlotForm::Value,
     .zeroDefault = true},
    {.kind = TypeKind::Caller,
     .name = "interpreter",
     .scriptType = "nil",
     .expected = "any",
     .in = SlotForm::Caller,
     .out = SlotForm::None,
     .zeroDefault = true},
};

constexpr const KindInfo& KindOf(TypeKind kind)
{
    return KINDS[size_t(kind)];
}

// The table is indexed by kind: each line must sit at its kind's position.
constexpr bool KindsInOrder()
{
    for (size_t i = 0; i < sizeof(KINDS) / sizeof(KINDS[0]); ++i)
        if (size_t(KINDS[i].kind) != i)
            return false;
    return true;
}
static_assert(KindsInOrder(), "KINDS lists the kinds in TypeKind order");
static_assert(sizeof(KINDS) / sizeof(KINDS[0]) == size_t(TypeKind::Caller) + 1, "every kind has a line");

} // namespace engine::reflect
