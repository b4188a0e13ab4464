// Type-erased description of every value type the registry can carry (fields, arguments, results):
// its kind, size, how to make and drop a temporary of it, and the kind-specific accessors.
#pragma once

#include "engine/core/Math.h"
#include "engine/reflect/ValueKinds.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine
{
class Object;
template <typename T> class Handle;
} // namespace engine

namespace engine::reflect
{

struct ClassInfo;
struct EnumInfo;

const char* TypeKindName(TypeKind kind);

// A curve as data, so that scene files and scripts can read and write a curve without knowing its
// class. Wrap modes are the curve class's own numbers.
struct CurveKey
{
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const CurveKey&) const = default;
};
struct CurveData
{
    std::vector<CurveKey> keys;
    int preWrapMode = 0;
    int postWrapMode = 0;
};

struct TypeDesc
{
    TypeKind kind = TypeKind::Void;
    uint16_t size = 0; // sizeof the C++ type (0 for void)
    uint16_t align = 1;
    bool isSigned = false; // Int, Enum: signedness of the (underlying) integer
    uint8_t intSize = 0;   // Int, Enum: bytes of the (underlying) integer

    // Zero bytes are the default value and nothing needs destroying (numbers, vectors, references),
    // so a caller may skip construct and destroy and clear the storage instead.
    bool zeroDefault = false;

    // Every non-void type: make a default value in raw storage, drop it, copy-assign one to another.
    void (*construct)(void* at) = nullptr;
    void (*destroy)(void* at) = nullptr;
    void (*copy)(void* dst, const void* src) = nullptr;

    // List: element description and element access on a std::vector of it.
    const TypeDesc* element = nullptr;
    size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, size_t size) = nullptr;
    void* (*listAt)(void* list, size_t index) = nullptr;

    // Object and Record: the class (stable before and after its registration runs).
    const ClassInfo* cls = nullptr;
    // Object: Handle<T> (weak, true) or T* (false). Get answers null for a dead handle; Set takes an
    // object the caller has checked to be a `cls` (or null).
    bool isHandle = false;
    engine::Object* (*objectGet)(const void* value) = nullptr;
    void (*objectSet)(void* value, engine::Object* object) = nullptr;

    // Enum: the registered names, if any (values are empty when the enum was never registered).
    const EnumInfo* enumInfo = nullptr;

    // Curve.
    void (*curveGet)(const void* value, CurveData& out) = nullptr;
    void (*curveSet)(void* value, const CurveData& in) = nullptr;

    // C++ spelling for messages, e.g. "float", "std::vector<int>".
    const char* cppName = "";
};

// Reading and writing numbers of any width through a description (Int, Enum, Float, Bool).
int64_t ReadInt(const TypeDesc& type, const void* value);
void WriteInt(const TypeDesc& type, void* value, int64_t number);
double ReadFloat(const TypeDesc& type, const void* value);
void WriteFloat(const TypeDesc& type, void* value, double number);

// ---------------------------------------------------------------------------------------------
// TypeTraits<T>: how a C++ type maps to a kind. Higher layers specialise it for their own types:
//   template <> struct engine::reflect::TypeTraits<engine::KeyframeCurve> {
//       static constexpr TypeKind kind = TypeKind::Curve;
//       static void ToData(const engine::KeyframeCurve&, CurveData&);
//       static void FromData(const CurveData&, engine::KeyframeCurve&);
//   };
// Any other class type that is default-constructible and copyable is a Record (it must be registered
// with Register<T> for its fields to be known).

template <typename T, typename = void> struct TypeTraits
{
    static constexpr bool IS_RECORD =
        std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>;
    static constexpr TypeKind kind = TypeKind::Record;
    static constexpr bool supported = IS_RECORD;
};

template <> struct TypeTraits<void>
{
    static constexpr TypeKind kind = TypeKind::Void;
};
template <> struct TypeTraits<bool>
{
    static constexpr TypeKind kind = TypeKind::Bool;
};
template <typename T>
struct TypeTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
{
    static constexpr TypeKind kind = TypeKind::Int;
};
template <typename T> struct TypeTraits<T, std::enable_if_t<std::is_floating_point_v<T>>>
{
    static constexpr TypeKind kind = TypeKind::Float;
};
template <typename T> struct TypeTraits<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr TypeKind kind = TypeKind::Enum;
};
template <> struct TypeTraits<std::string>
{
    static constexpr TypeKind kind = TypeKind::String;
};
template <> struct TypeTraits<std::string_view>
{
    static constexpr TypeKind kind = TypeKind::StringView;
};
template <> struct TypeTraits<const char*>
{
    static constexpr TypeKind kind = TypeKind::CString;
};
template <> struct TypeTraits<std::vector<uint8_t>>
{
    static constexpr TypeKind kind = TypeKind::Bytes;
};
template <> struct TypeTraits<engine::Vector2>
{
    static constexpr TypeKind kind = TypeKind::Vector2;
};
template <> struct TypeTraits<engine::Vector3>
{
    static constexpr TypeKind kind = TypeKind::Vector3;
};
template <> struct TypeTraits<engine::Vector4>
{
    static constexpr TypeKind kind = TypeKind::Vector4;
};
template <> struct TypeTraits<engine::Quaternion>
{
    static constexpr TypeKind kind = TypeKind::Quaternion;
};
template <> struct TypeTraits<engine::Color>
{
    static constexpr TypeKind kind = TypeKind::Color;
};
template <> struct TypeTraits<engine::Rect>
{
    static constexpr TypeKind kind = TypeKind::Rect;
};
// The kinds made of floats are those floats in the order of their components and nothing else, so
// that files, scripts and the generated calls copy them without knowing the type.
template <typename V> constexpr bool JustItsFloats()
{
    return std::is_standard_layout_v<V> && sizeof(V) == sizeof(float) * KindOf(TypeTraits<V>::kind).floats;
}
static_assert(JustItsFloats<engine::Vector2>() && offsetof(engine::Vector2, y) == 4);
static_assert(JustItsFloats<engine::Vector3>() && offsetof(engine::Vector3, z) == 8);
static_assert(JustItsFloats<engine::Vector4>() && offsetof(engine::Vector4, w) == 12);
static_assert(JustItsFloats<engine::Quaternion>() && offsetof(engine::Quaternion, x) == 0 &&
              offsetof(engine::Quaternion, w) == 12);
static_assert(JustItsFloats<engine::Color>() && offsetof(engine::Color, r) == 0 &&
              offsetof(engine::Color, a) == 12);
static_assert(JustItsFloats<engine::Rect>() && offsetof(engine::Rect, x) == 0 &&
              offsetof(engine::Rect, height) == 12);

template <typename T> struct TypeTraits<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>>
{
    static_assert(!std::is_same_v<T, bool>,
                  "std::vector<bool> has no element references; use std::vector<uint8_t> or int");
    static constexpr TypeKind kind = TypeKind::List;
};
template <typename T> struct TypeTraits<T*, std::enable_if_t<!std::is_same_v<std::remove_cv_t<T>, char>>>
{
    static constexpr TypeKind kind = TypeKind::Object;
};
template <typename T> struct TypeTraits<engine::Handle<T>>
{
    static constexpr TypeKind kind = TypeKind::Object;
};
template <> struct TypeTraits<const ClassInfo*>
{
    static constexpr TypeKind kind = TypeKind::ClassRef;
};

template <typename T> const ClassInfo* ClassOf();
template <typename E> const EnumInfo* EnumOf();

namespace detail
{
template <typename T> struct ObjectPointee;
template <typename T> struct ObjectPointee<T*>
{
    using type = std::remove_cv_t<T>;
};
template <typename T> struct ObjectPointee<engine::Handle<T>>
{
    using type = T;
};

template <typename T> constexpr const char* CppName()
{
    if constexpr (std::is_same_v<T, void>)
        return "void";
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_integral_v<T>)
        return std::is_signed_v<T> ? "integer" : "unsigned integer";
    else if constexpr (std::is_same_v<T, std::string>)
        return "std::string";
    else if constexpr (std::is_same_v<T, std::string_view>)
        return "std::string_view";
    else if constexpr (std::is_same_v<T, const char*>)
        return "const char*";
    else
        return "";
}

template <typename T> TypeDesc MakeDesc();
} // namespace detail

// The one description of T (a function-local static, so usable from any static initialiser).
template <typename T> const TypeDesc* TypeOf()
{
    static const TypeDesc desc = detail::MakeDesc<T>();
    return &desc;
}

namespace detail
{
template <typename T> TypeDesc MakeDesc()
{
    using Traits = TypeTraits<T>;
    TypeDesc d;
    d.kind = Traits::kind;
    d.cppName = CppName<T>();
    if constexpr (!std::is_void_v<T>)
    {
        if constexpr (Traits::kind == TypeKind::Record)
            static_assert(Traits::supported,
                          "this type cannot cross the registry: not a known kind, and not a "
                          "default-constructible, copyable record");
        d.size = sizeof(T);
        d.align = alignof(T);
        d.construct = [](void* at) { new (at) T(); };
        d.destroy = [](void* at) { static_cast<T*>(at)->~T(); };
        d.copy = [](void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); };
    }
    if constexpr (!std::is_void_v<T>)
    {
        d.zeroDefault = std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T> &&
                        KindOf(Traits::kind).zeroDefault;
    }
    if constexpr (Traits::kind == TypeKind::Int)
    {
        d.isSigned = std::is_signed_v<T>;
        d.intSize = sizeof(T);
    }
    else if constexpr (Traits::kind == TypeKind::Enum)
    {
        using U = std::underlying_type_t<T>;
        d.isSigned = std::is_signed_v<U>;
        d.intSize = sizeof(U);
        d.enumInfo = EnumOf<T>();
    }
    else if constexpr (Traits::kind == TypeKind::List)
    {
        using E = typename T::value_type;
        d.element = TypeOf<E>();
        d.listSize = [](const void* list) { return static_cast<const T*>(list)->size(); };
        d.listResize = [](void* list, size_t n) { static_cast<T*>(list)->resize(n); };
        d.listAt = [](void* list, size_t i) -> void* { return &(*static_cast<T*>(list))[i]; };
    }
    else if constexpr (Traits::kind == TypeKind::Object)
    {
        using P = typename ObjectPointee<T>::type;
        static_assert(std::is_base_of_v<engine::Object, P>,
                      "pointers and handles cross the registry only for "
                      "classes derived from engine::Object");
        d.cls = ClassOf<P>();
        d.isHandle = !std::is_pointer_v<T>;
        d.objectGet = [](const void* value) -> engine::Object*
        {
            if constexpr (std::is_pointer_v<T>)
                return const_cast<P*>(*static_cast<const T*>(value));
            else
                return static_cast<const T*>(value)->Get();
        };
        d.objectSet = [](void* value, engine::Object* object)
        {
            P* typed = static_cast<P*>(object);
            *static_cast<T*>(value) = T(typed);
        };
    }
    else if constexpr (Traits::kind == TypeKind::Record)
    {
        d.cls = ClassOf<T>();
    }
    else if constexpr (Traits::kind == TypeKind::Curve)
    {
        d.curveGet = [](const void* value, CurveData& out)
        { Traits::ToData(*static_cast<const T*>(value), out); };
        d.curveSet = [](void* value, const CurveData& in) { Traits::FromData(in, *static_cast<T*>(value)); };
    }
    return d;
}
} // namespace detail

// A temporary value of a described type, for code that handles values without knowing their C++
// type (scene files, the binding). Small values live inline.
class Value
{
public:
    explicit Value(const TypeDesc* type) : m_Type(type)
    {
        if (type->size > sizeof(m_Inline) || type->align > alignof(std::max_align_t))
            m_Ptr = ::operator new(type->size, std::align_val_t(type->align));
        else
            m_Ptr = m_Inline;
        if (type->construct)
            type->construct(m_Ptr);
    }
    ~Value()
    {
        if (m_Type->destroy)
            m_Type->destroy(m_Ptr);
        if (m_Ptr != m_Inline)
            ::operator delete(m_Ptr, std::align_val_t(m_Type->align));
    }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;

    void* Ptr() { return m_Ptr; }
    const void* Ptr() const { return m_Ptr; }
    const TypeDesc* Type() const { return m_Type; }
    template <typename T> T& As() { return *static_cast<T*>(m_Ptr); }

private:
    const TypeDesc* m_Type;
    void* m_Ptr;
    alignas(std::max_align_t) unsigned char m_Inline[64];
};

} // namespace engine::reflect
