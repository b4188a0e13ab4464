// The one description of every value kind the registry carries: its name in messages, the floats
// it is made of, the names of those components, the type scripts see, and how it crosses a typed
// call. Scene files, the binding, the API writer and the generated calls all read this table, so
// a new value kind is one line here and one case where its bytes are actually handled.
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

struct KindInfo
{
    TypeKind kind;
    const char* name;          // in messages
    const char* scriptType;    // the annotation type of one script value ("" when it depends on the type)
    uint8_t floats;            // vectors, rotations, colours, rectangles: their float components
    const char* components[4]; // the names of those components, in memory order
    SlotForm in;               // as an argument
    SlotForm out;              // as a result or out-parameter
};

inline constexpr KindInfo KINDS[] = {
    {TypeKind::Void, "void", "nil", 0, {}, SlotForm::None, SlotForm::None},
    {TypeKind::Bool, "boolean", "boolean", 0, {}, SlotForm::Bool, SlotForm::Bool},
    {TypeKind::Int, "integer", "integer", 0, {}, SlotForm::Number, SlotForm::Number},
    {TypeKind::Float, "number", "number", 0, {}, SlotForm::Number, SlotForm::Number},
    {TypeKind::String, "string", "string", 0, {}, SlotForm::Text, SlotForm::Value},
    {TypeKind::StringView, "string", "string", 0, {}, SlotForm::Text, SlotForm::Value},
    {TypeKind::CString, "string", "string", 0, {}, SlotForm::Text, SlotForm::Value},
    {TypeKind::Bytes, "bytes", "string", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Vector2, "Vector2", "", 2, {"x", "y"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Vector3, "Vector3", "", 3, {"x", "y", "z"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Vector4, "Vector4", "", 4, {"x", "y", "z", "w"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Quaternion, "Quaternion", "", 4, {"x", "y", "z", "w"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Color, "Color", "", 4, {"r", "g", "b", "a"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Rect, "Rect", "", 4, {"x", "y", "width", "height"}, SlotForm::Floats, SlotForm::Floats},
    {TypeKind::Enum, "enum", "", 0, {}, SlotForm::Number, SlotForm::Number},
    {TypeKind::List, "list", "", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Object, "object", "", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Record, "record", "", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Curve,
     "curve",
     "{keys: {time: number, value: number, inTangent: number, outTangent: number}[], preWrapMode: "
     "integer, postWrapMode: integer}",
     0,
     {},
     SlotForm::Value,
     SlotForm::Value},
    {TypeKind::Table, "table", "table", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Function, "function", "function", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Args, "arguments", "any", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::ClassRef, "class", "table", 0, {}, SlotForm::Value, SlotForm::Value},
    {TypeKind::Caller, "interpreter", "nil", 0, {}, SlotForm::Caller, SlotForm::None},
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
