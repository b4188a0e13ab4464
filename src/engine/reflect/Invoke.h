// Generated callers of registered functions: the type-erased invoker every binding path uses, and
// the C-compatible leaf thunk of the FFI fast path. Instantiated where a class registers itself.
#pragma once

#include "engine/reflect/ClassInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace engine
{
class ObjectTable;
}

namespace engine::reflect
{

template <typename F> struct FnTraits;

template <typename C, typename R, typename... A> struct FnTraits<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Value = std::remove_cvref_t<R>;
    using ArgsTuple = std::tuple<A...>;
    static constexpr size_t ARITY = sizeof...(A);
    static constexpr bool IS_MEMBER = true;
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)>
{
};
template <typename R, typename... A> struct FnTraits<R (*)(A...)>
{
    using Class = void;
    using Result = R;
    using Value = std::remove_cvref_t<R>;
    using ArgsTuple = std::tuple<A...>;
    static constexpr size_t ARITY = sizeof...(A);
    static constexpr bool IS_MEMBER = false;
};
template <typename R, typename... A> struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)>
{
};

// The text of the last exception a leaf thunk caught on this thread.
std::string& LeafErrorText();

namespace detail
{
// Named through a template so that only thunks of object classes, whose files see the object
// table, ever use it; reflect itself stays below the scene layer.
template <typename T> struct ObjectTableOf
{
    using type = engine::ObjectTable;
};
} // namespace detail

// What generated Lua C functions need of the interpreter, installed by the binding, so that
// reflect compiles and links without Lua. Error functions push a message; the caller raises it
// once every C++ temporary is gone.
struct LuaApi
{
    // The interpreter's own functions and constants, called directly.
    int (*type)(lua_State* L, int index);
    int (*isnumber)(lua_State* L, int index);
    double (*tonumber)(lua_State* L, int index);
    int (*toboolean)(lua_State* L, int index);
    void* (*touserdata)(lua_State* L, int index);
    size_t (*objlen)(lua_State* L, int index);
    void (*pushnumber)(lua_State* L, double value);
    void (*pushboolean)(lua_State* L, int value);
    int (*error)(lua_State* L);
    int (*checkstack)(lua_State* L, int extra);
    int noneType, nilType, booleanType, numberType, userdataType;
    int upvalue1; // the pseudo-index of upvalue 1
    // Every other kind, through the binding's general conversions.
    bool (*read)(lua_State* L, int index, const TypeDesc& type, void* out);
    int (*push)(lua_State* L, const TypeDesc& type, const void* value);
    // Error messages (pushed, not raised).
    void (*selfError)(lua_State* L, const MethodInfo& method, LeafStatus status);
    void (*argError)(lua_State* L, const MethodInfo& method, int index, int first, const TypeDesc& type);
    void (*callError)(lua_State* L, const MethodInfo& method, const char* what);
};
namespace detail
{
inline const LuaApi* luaApi = nullptr;
}
inline void SetLuaApi(const LuaApi* api)
{
    detail::luaApi = api;
}

namespace detail
{

template <typename A>
constexpr bool IS_OUT = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

template <typename A> decltype(auto) ArgAt(void* p)
{
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_lvalue_reference_v<A>)
        return static_cast<A>(*static_cast<V*>(p));
    else
        return std::move(*static_cast<V*>(p));
}

template <typename T, typename F, size_t... I>
void InvokeImpl(const MethodInfo& m, void* self, void* const* args, void* result, std::index_sequence<I...>)
{
    using FT = FnTraits<F>;
    using Tuple = typename FT::ArgsTuple;
    F f = m.storage.Load<F>();
    (void)self;
    (void)args;
    if constexpr (FT::IS_MEMBER)
    {
        auto* obj = static_cast<typename FT::Class*>(static_cast<T*>(self));
        if constexpr (std::is_void_v<typename FT::Result>)
            (obj->*f)(ArgAt<std::tuple_element_t<I, Tuple>>(args[I])...);
        else
            *static_cast<typename FT::Value*>(result) =
                (obj->*f)(ArgAt<std::tuple_element_t<I, Tuple>>(args[I])...);
    }
    else
    {
        if constexpr (std::is_void_v<typename FT::Result>)
            f(ArgAt<std::tuple_element_t<I, Tuple>>(args[I])...);
        else
            *static_cast<typename FT::Value*>(result) = f(ArgAt<std::tuple_element_t<I, Tuple>>(args[I])...);
    }
}

template <typename T, typename F>
void Invoke(const MethodInfo& m, void* self, void* const* args, void* result)
{
    InvokeImpl<T, F>(m, self, args, result, std::make_index_sequence<FnTraits<F>::ARITY>());
}

template <typename A> ParamInfo MakeParam()
{
    using V = std::remove_cvref_t<A>;
    static_assert(!std::is_rvalue_reference_v<A> || !std::is_const_v<std::remove_reference_t<A>>);
    return ParamInfo{TypeOf<V>(), IS_OUT<A>};
}

template <typename T, typename F, size_t... I> void DescribeParams(MethodInfo& m, std::index_sequence<I...>)
{
    using Tuple = typename FnTraits<F>::ArgsTuple;
    m.params = {MakeParam<std::tuple_element_t<I, Tuple>>()...};
}

template <typename T, typename F> void DescribeLuaFunction(MethodInfo& m);

template <typename T, typename F> void DescribeMethod(MethodInfo& m)
{
    using FT = FnTraits<F>;
    static_assert(FT::ARITY <= 16, "at most 16 parameters");
    m.result = TypeOf<std::conditional_t<std::is_void_v<typename FT::Result>, void, typename FT::Value>>();
    DescribeParams<T, F>(m, std::make_index_sequence<FT::ARITY>());
    m.invoke = &Invoke<T, F>;
    DescribeLuaFunction<T, F>(m);
}

// One argument's storage. Each sits on its own 16 bytes so that the compiler never reads two
// out-values the callee has just written one by one in a single wider load (a store-forwarding stall).
template <typename V> struct alignas(16) Slot
{
    V v{};
};

// ---- generated Lua C functions ----

template <typename V>
constexpr bool IS_NUMBER = (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>;

template <typename V, bool = std::is_enum_v<V>> struct IntegerOf
{
    using type = V;
};
template <typename V> struct IntegerOf<V, true>
{
    using type = std::underlying_type_t<V>;
};

// A Lua number as V; out-of-range and NaN values saturate instead of being undefined.
template <typename V> V NumberTo(double d)
{
    if constexpr (std::is_floating_point_v<V>)
        return static_cast<V>(d);
    else
    {
        using U = typename IntegerOf<V>::type;
        if (!(d == d))
            return static_cast<V>(U(0));
        constexpr double LO = double(std::numeric_limits<U>::lowest());
        constexpr double HI = double(std::numeric_limits<U>::max());
        if (d <= LO)
            return static_cast<V>(std::numeric_limits<U>::lowest());
        if (d >= HI)
            return static_cast<V>(std::numeric_limits<U>::max());
        return static_cast<V>(static_cast<U>(d));
    }
}

template <typename V> constexpr int FloatWidth()
{
    if constexpr (std::is_same_v<V, engine::Vector2>)
        return 2;
    else if constexpr (std::is_same_v<V, engine::Vector3>)
        return 3;
    else if constexpr (std::is_same_v<V, engine::Vector4> || std::is_same_v<V, engine::Quaternion> ||
                       std::is_same_v<V, engine::Color> || std::is_same_v<V, engine::Rect>)
        return 4;
    else
        return 0;
}

template <typename V> V FromFloats(const float* f)
{
    if constexpr (std::is_same_v<V, engine::Quaternion>)
        return engine::Quaternion(f[3], f[0], f[1], f[2]);
    else if constexpr (std::is_same_v<V, engine::Vector2>)
        return V(f[0], f[1]);
    else if constexpr (std::is_same_v<V, engine::Vector3>)
        return V(f[0], f[1], f[2]);
    else
        return V(f[0], f[1], f[2], f[3]);
}

template <typename V> void ToFloats(const V& v, float* f)
{
    if constexpr (std::is_same_v<V, engine::Quaternion> || std::is_same_v<V, engine::Vector4>)
        f[0] = v.x, f[1] = v.y, f[2] = v.z, f[3] = v.w;
    else if constexpr (std::is_same_v<V, engine::Vector2>)
        f[0] = v.x, f[1] = v.y;
    else if constexpr (std::is_same_v<V, engine::Vector3>)
        f[0] = v.x, f[1] = v.y, f[2] = v.z;
    else if constexpr (std::is_same_v<V, engine::Color>)
        f[0] = v.r, f[1] = v.g, f[2] = v.b, f[3] = v.a;
    else
        f[0] = v.x, f[1] = v.y, f[2] = v.width, f[3] = v.height;
}

template <typename V>
[[gnu::always_inline]] inline bool ReadArg(lua_State* L, const LuaApi& api, const MethodInfo& m, V& out,
                                           int& li, int first)
{
    if constexpr (std::is_same_v<V, lua_State*>)
        out = L;
    else if constexpr (IS_NUMBER<V>)
    {
        // Numbers and numeric texts, as Lua's own functions take them; only a 0 needs a second look.
        const double d = api.tonumber(L, li);
        if (d == 0 && !api.isnumber(L, li))
        {
            api.argError(L, m, li, first, *TypeOf<V>());
            return false;
        }
        out = NumberTo<V>(d);
        ++li;
    }
    else if constexpr (std::is_same_v<V, bool>)
    {
        // A missing boolean reads as false: registered functions lose their C++ default arguments,
        // and a trailing flag is what scripts leave out.
        const int t = api.type(L, li);
        if (t != api.booleanType && t != api.nilType && t != api.noneType)
        {
            api.argError(L, m, li, first, *TypeOf<V>());
            return false;
        }
        out = api.toboolean(L, li) != 0;
        ++li;
    }
    else if constexpr (FloatWidth<V>() > 0)
    {
        float f[4] = {};
        for (int k = 0; k < FloatWidth<V>(); ++k)
        {
            const double d = api.tonumber(L, li);
            if (d == 0 && !api.isnumber(L, li))
            {
                api.argError(L, m, li, first, *TypeOf<float>());
                return false;
            }
            f[k] = float(d);
            ++li;
        }
        out = FromFloats<V>(f);
    }
    else
    {
        if (!api.read(L, li, *TypeOf<V>(), &out))
        {
            api.argError(L, m, li, first, *TypeOf<V>());
            return false;
        }
        ++li;
    }
    return true;
}

template <typename V> [[gnu::always_inline]] inline int PushOne(lua_State* L, const LuaApi& api, const V& v)
{
    if constexpr (IS_NUMBER<V>)
    {
        api.pushnumber(L, double(v));
        return 1;
    }
    else if constexpr (std::is_same_v<V, bool>)
    {
        api.pushboolean(L, v ? 1 : 0);
        return 1;
    }
    else if constexpr (FloatWidth<V>() > 0)
    {
        float f[4];
        ToFloats(v, f);
        for (int k = 0; k < FloatWidth<V>(); ++k)
            api.pushnumber(L, f[k]);
        return FloatWidth<V>();
    }
    else
        return api.push(L, *TypeOf<V>(), &v);
}

template <typename V> constexpr int ResultWidth()
{
    if constexpr (std::is_void_v<V>)
        return 0;
    else if constexpr (FloatWidth<V>() > 0)
        return FloatWidth<V>();
    else
        return 1;
}

template <typename T, typename F, typename Tuple> struct LuaFn;

template <typename T, typename F, typename... P> struct LuaFn<T, F, std::tuple<P...>>
{
    using FT = FnTraits<F>;
    using Values = std::tuple<Slot<std::remove_cvref_t<P>>...>;

    template <size_t... I> static int Impl(lua_State* L, const LuaApi& api, std::index_sequence<I...>)
    {
        const MethodInfo& m = *static_cast<const MethodInfo*>(api.touserdata(L, api.upvalue1));
        void* self = nullptr;
        int first = 1;
        if constexpr (FT::IS_MEMBER)
        {
            const ObjectPayload* p = nullptr;
            if (api.type(L, 1) == api.userdataType && api.objlen(L, 1) == sizeof(ObjectPayload))
                p = static_cast<const ObjectPayload*>(api.touserdata(L, 1));
            if (!p || p->magic != OBJECT_MAGIC)
            {
                api.selfError(L, m, LeafStatus::WrongSelf);
                return -1;
            }
            engine::Object* object = ObjectTableOf<T>::type::Resolve(p->index, p->generation);
            if (!object)
            {
                api.selfError(L, m, LeafStatus::Destroyed);
                return -1;
            }
            if (p->cls != m.owner && (!p->cls || !p->cls->IsA(m.owner)))
            {
                api.selfError(L, m, LeafStatus::WrongSelf);
                return -1;
            }
            self = static_cast<T*>(object);
            first = 2;
        }
        Values values{};
        int li = first;
        const bool ok = ([&] {
            using PI = std::tuple_element_t<I, std::tuple<P...>>;
            if constexpr (IS_OUT<PI>)
                return true;
            else
                return ReadArg(L, api, m, std::get<I>(values).v, li, first);
        }() && ...);
        if (!ok)
            return -1;
        (void)li;
        F f = m.storage.Load<F>();
        auto invoke = [&]() -> decltype(auto)
        {
            if constexpr (FT::IS_MEMBER)
                return (static_cast<typename FT::Class*>(static_cast<T*>(self))->*f)(
                    static_cast<std::conditional_t<std::is_rvalue_reference_v<P> || !std::is_reference_v<P>,
                                                   std::remove_cvref_t<P>&&, P>>(std::get<I>(values).v)...);
            else
                return f(
                    static_cast<std::conditional_t<std::is_rvalue_reference_v<P> || !std::is_reference_v<P>,
                                                   std::remove_cvref_t<P>&&, P>>(std::get<I>(values).v)...);
        };
        // A C function may push 20 values without asking; many out-vectors need more room.
        constexpr int MOST = ResultWidth<typename FT::Value>() +
                             (0 + ... + (IS_OUT<P> ? ResultWidth<std::remove_cvref_t<P>>() : 0));
        if constexpr (MOST > 20)
            api.checkstack(L, MOST);
        int pushed = 0;
        try
        {
            if constexpr (std::is_void_v<typename FT::Result>)
                invoke();
            else
            {
                const typename FT::Value result = invoke();
                pushed += PushOne(L, api, result);
            }
        }
        catch (const std::exception& e)
        {
            api.callError(L, m, e.what());
            return -1;
        }
        catch (...)
        {
            api.callError(L, m, "unknown C++ exception");
            return -1;
        }
        (
            [&]
            {
                if constexpr (IS_OUT<std::tuple_element_t<I, std::tuple<P...>>>)
                    pushed += PushOne(L, api, std::get<I>(values).v);
            }(),
            ...);
        return pushed;
    }

    static int Run(lua_State* L)
    {
        const LuaApi& api = *luaApi;
        const int n = Impl(L, api, std::index_sequence_for<P...>());
        return n < 0 ? api.error(L) : n;
    }
};

template <typename T, typename F> void DescribeLuaFunction(MethodInfo& m)
{
    using FT = FnTraits<F>;
    if constexpr (!FT::IS_MEMBER || std::is_base_of_v<engine::Object, T>)
        m.luaFunction = &LuaFn<T, F, typename FT::ArgsTuple>::Run;
}

// ---- the leaf fast path ----

template <typename... Ts> struct TypeList
{
};
template <typename A, typename B> struct Concat;
template <typename... A, typename... B> struct Concat<TypeList<A...>, TypeList<B...>>
{
    using type = TypeList<A..., B...>;
};

template <typename V> constexpr LeafScalar ScalarOf()
{
    if constexpr (std::is_same_v<V, bool>)
        return LeafScalar::Bool;
    else if constexpr (std::is_same_v<V, float>)
        return LeafScalar::Float;
    else if constexpr (std::is_same_v<V, double>)
        return LeafScalar::Double;
    else if constexpr (std::is_same_v<V, int32_t>)
        return LeafScalar::Int32;
    else if constexpr (std::is_same_v<V, uint32_t>)
        return LeafScalar::UInt32;
    else if constexpr (std::is_same_v<V, int64_t>)
        return LeafScalar::Int64;
    else if constexpr (std::is_same_v<V, uint64_t>)
        return LeafScalar::UInt64;
    else
        return LeafScalar::String;
}

// How one value maps to C scalars: Flat is the list of C parameter types, Build makes the value
// from the thunk's arguments starting at index O, Put writes it as results starting at slot 0.
template <typename V, typename = void> struct LeafMap
{
    static constexpr bool OK = false;
    using Flat = TypeList<>;
    static constexpr size_t RESULTS = 0;
};

template <typename V> struct LeafMap<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V>>>
{
    template <typename X, typename = void> struct CType
    {
        using type = X;
    };
    template <typename X> struct CType<X, std::enable_if_t<std::is_enum_v<X>>>
    {
        using type = std::underlying_type_t<X>;
    };
    using U = typename CType<V>::type;
    // Narrow integers travel as 32-bit ones; wide ones keep their width.
    using C = std::conditional_t<
        std::is_same_v<U, bool> || std::is_floating_point_v<U>, U,
        std::conditional_t<(sizeof(U) <= 4), std::conditional_t<std::is_signed_v<U>, int32_t, uint32_t>,
                           std::conditional_t<std::is_signed_v<U>, int64_t, uint64_t>>>;
    static constexpr bool OK = true;
    using Flat = TypeList<C>;
    static constexpr size_t RESULTS = 1;
    template <size_t O, typename Tup> static V Build(const Tup& t) { return static_cast<V>(std::get<O>(t)); }
    static void Put(const V& v, double* out, const char**) { out[0] = double(static_cast<C>(v)); }
    static void Scalars(std::vector<LeafScalar>& s) { s.push_back(ScalarOf<C>()); }
};

template <typename V, size_t N> struct LeafFloats
{
    static constexpr bool OK = true;
    static constexpr size_t RESULTS = N;
    static void Scalars(std::vector<LeafScalar>& s)
    {
        for (size_t i = 0; i < N; ++i)
            s.push_back(LeafScalar::Float);
    }
};
template <> struct LeafMap<engine::Vector2> : LeafFloats<engine::Vector2, 2>
{
    using Flat = TypeList<float, float>;
    template <size_t O, typename Tup> static engine::Vector2 Build(const Tup& t)
    {
        return {std::get<O>(t), std::get<O + 1>(t)};
    }
    static void Put(const engine::Vector2& v, double* out, const char**) { out[0] = v.x, out[1] = v.y; }
};
template <> struct LeafMap<engine::Vector3> : LeafFloats<engine::Vector3, 3>
{
    using Flat = TypeList<float, float, float>;
    template <size_t O, typename Tup> static engine::Vector3 Build(const Tup& t)
    {
        return {std::get<O>(t), std::get<O + 1>(t), std::get<O + 2>(t)};
    }
    static void Put(const engine::Vector3& v, double* out, const char**)
    {
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
    }
};
template <> struct LeafMap<engine::Vector4> : LeafFloats<engine::Vector4, 4>
{
    using Flat = TypeList<float, float, float, float>;
    template <size_t O, typename Tup> static engine::Vector4 Build(const Tup& t)
    {
        return {std::get<O>(t), std::get<O + 1>(t), std::get<O + 2>(t), std::get<O + 3>(t)};
    }
    static void Put(const engine::Vector4& v, double* out, const char**)
    {
        out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
    }
};
// Scripts see a rotation as x, y, z, w.
template <> struct LeafMap<engine::Quaternion> : LeafFloats<engine::Quaternion, 4>
{
    using Flat = TypeList<float, float, float, float>;
    template <size_t O, typename Tup> static engine::Quaternion Build(const Tup& t)
    {
        return engine::Quaternion(std::get<O + 3>(t), std::get<O>(t), std::get<O + 1>(t), std::get<O + 2>(t));
    }
    static void Put(const engine::Quaternion& v, double* out, const char**)
    {
        out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = v.w;
    }
};
template <> struct LeafMap<engine::Color> : LeafFloats<engine::Color, 4>
{
    using Flat = TypeList<float, float, float, float>;
    template <size_t O, typename Tup> static engine::Color Build(const Tup& t)
    {
        return {std::get<O>(t), std::get<O + 1>(t), std::get<O + 2>(t), std::get<O + 3>(t)};
    }
    static void Put(const engine::Color& v, double* out, const char**)
    {
        out[0] = v.r, out[1] = v.g, out[2] = v.b, out[3] = v.a;
    }
};
template <> struct LeafMap<engine::Rect> : LeafFloats<engine::Rect, 4>
{
    using Flat = TypeList<float, float, float, float>;
    template <size_t O, typename Tup> static engine::Rect Build(const Tup& t)
    {
        return {std::get<O>(t), std::get<O + 1>(t), std::get<O + 2>(t), std::get<O + 3>(t)};
    }
    static void Put(const engine::Rect& v, double* out, const char**)
    {
        out[0] = v.x, out[1] = v.y, out[2] = v.width, out[3] = v.height;
    }
};

// Texts results outlive the thunk in a per-thread buffer until the next leaf call reads them.
std::string& LeafTextSlot(size_t index);
constexpr size_t LEAF_TEXT_SLOTS = 4;

template <typename V>
struct LeafMap<V, std::enable_if_t<std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                                   std::is_same_v<V, const char*>>>
{
    static constexpr bool OK = true;
    using Flat = TypeList<const char*, size_t>;
    static constexpr size_t RESULTS = 1;
    template <size_t O, typename Tup> static V Build(const Tup& t)
    {
        if constexpr (std::is_same_v<V, const char*>)
            return std::get<O>(t);
        else
            return V(std::get<O>(t), std::get<O + 1>(t));
    }
    static void Scalars(std::vector<LeafScalar>& s) { s.push_back(LeafScalar::String); }
};

template <typename... P> struct LeafParams
{
    using Flat = TypeList<>;
};
template <typename P, typename... Rest> struct LeafParams<P, Rest...>
{
    using Own = std::conditional_t<IS_OUT<P>, TypeList<>, typename LeafMap<std::remove_cvref_t<P>>::Flat>;
    using Flat = typename Concat<Own, typename LeafParams<Rest...>::Flat>::type;
};

template <typename L> struct ListSize;
template <typename... X> struct ListSize<TypeList<X...>>
{
    static constexpr size_t VALUE = sizeof...(X);
};

template <typename P> constexpr size_t FlatCount()
{
    if constexpr (IS_OUT<P>)
        return 0;
    else
        return ListSize<typename LeafMap<std::remove_cvref_t<P>>::Flat>::VALUE;
}
template <typename P> constexpr size_t ResultCount()
{
    return IS_OUT<P> ? LeafMap<std::remove_cvref_t<P>>::RESULTS : 0;
}

template <typename... P> struct Offsets
{
    static constexpr size_t N = sizeof...(P);
    static constexpr std::array<size_t, N + 1> In()
    {
        std::array<size_t, N + 1> a{};
        size_t counts[N + 1] = {FlatCount<P>()..., 0};
        for (size_t i = 0; i < N; ++i)
            a[i + 1] = a[i] + counts[i];
        return a;
    }
    static constexpr std::array<size_t, N + 1> Out(size_t first)
    {
        std::array<size_t, N + 1> a{};
        size_t counts[N + 1] = {ResultCount<P>()..., 0};
        a[0] = first;
        for (size_t i = 0; i < N; ++i)
            a[i + 1] = a[i] + counts[i];
        return a;
    }
};

template <typename V> void PutResult(const V& v, double* out, const char** sout, size_t slot)
{
    using M = LeafMap<V>;
    if constexpr (std::is_same_v<V, const char*>)
    {
        sout[slot] = v ? v : "";
        out[slot] = double(std::char_traits<char>::length(sout[slot]));
    }
    else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>)
    {
        std::string& keep = LeafTextSlot(slot % LEAF_TEXT_SLOTS);
        keep.assign(v.data(), v.size());
        sout[slot] = keep.c_str();
        out[slot] = double(keep.size());
    }
    else
    {
        M::Put(v, out + slot, sout + slot);
    }
}

template <typename T, typename F, typename Params, typename Flat> struct LeafThunk;

template <typename T, typename F, typename... P, typename... Flat>
struct LeafThunk<T, F, TypeList<P...>, TypeList<Flat...>>
{
    using FT = FnTraits<F>;
    using Values = std::tuple<Slot<std::remove_cvref_t<P>>...>;
    static constexpr auto IN = Offsets<P...>::In();
    static constexpr size_t RET =
        std::is_void_v<typename FT::Result> ? 0 : LeafMap<typename FT::Value>::RESULTS;
    static constexpr auto OUT = Offsets<P...>::Out(RET);

    template <size_t I, typename Tup> static std::tuple_element_t<I, Values> Make(const Tup& t)
    {
        using PI = std::tuple_element_t<I, std::tuple<P...>>;
        using V = std::remove_cvref_t<PI>;
        if constexpr (IS_OUT<PI>)
            return {V{}};
        else
            return {LeafMap<V>::template Build<IN[I]>(t)};
    }

    template <size_t... I>
    static void Call(const MethodInfo* m, void* self, std::tuple<Flat...>& flat, double* out,
                     const char** sout, std::index_sequence<I...>)
    {
        Values values{Make<I>(flat)...};
        F f = m->storage.Load<F>();
        (void)self;
        auto invoke = [&]() -> decltype(auto)
        {
            if constexpr (FT::IS_MEMBER)
                return (static_cast<typename FT::Class*>(static_cast<T*>(self))->*f)(
                    static_cast<std::tuple_element_t<I, std::tuple<P...>>>(std::get<I>(values).v)...);
            else
                return f(static_cast<std::tuple_element_t<I, std::tuple<P...>>>(std::get<I>(values).v)...);
        };
        if constexpr (std::is_void_v<typename FT::Result>)
            invoke();
        else
            PutResult<typename FT::Value>(invoke(), out, sout, 0);
        (
            [&]
            {
                if constexpr (IS_OUT<std::tuple_element_t<I, std::tuple<P...>>>)
                    PutResult(std::get<I>(values).v, out, sout, OUT[I]);
            }(),
            ...);
    }

    static int32_t Run(const MethodInfo* m, void* payload, Flat... flat, double* out,
                       const char** sout) noexcept
    {
        try
        {
            void* self = nullptr;
            if constexpr (FT::IS_MEMBER)
            {
                static_assert(std::is_base_of_v<engine::Object, T>,
                              "Call::Leaf instance methods belong to object classes");
                const auto* p = static_cast<const ObjectPayload*>(payload);
                if (!p || p->magic != OBJECT_MAGIC)
                    return int32_t(LeafStatus::WrongSelf);
                engine::Object* object = ObjectTableOf<T>::type::Resolve(p->index, p->generation);
                if (!object)
                    return int32_t(LeafStatus::Destroyed);
                if (p->cls != m->owner && (!p->cls || !p->cls->IsA(m->owner)))
                    return int32_t(LeafStatus::WrongSelf);
                self = static_cast<T*>(object);
            }
            (void)payload;
            std::tuple<Flat...> args{flat...};
            Call(m, self, args, out, sout, std::index_sequence_for<P...>());
            return int32_t(LeafStatus::Ok);
        }
        catch (const std::exception& e)
        {
            LeafErrorText() = e.what();
        }
        catch (...)
        {
            LeafErrorText() = "unknown exception";
        }
        return int32_t(LeafStatus::Exception);
    }
};

template <typename Tuple> struct LeafOf;
template <typename... P> struct LeafOf<std::tuple<P...>>
{
    static constexpr bool OK = (LeafMap<std::remove_cvref_t<P>>::OK && ...);
    using Params = TypeList<P...>;
    using Flat = typename LeafParams<P...>::Flat;
    static void Scalars(std::vector<LeafScalar>& args, std::vector<LeafScalar>& outs)
    {
        (
            [&]
            {
                if constexpr (IS_OUT<P>)
                    LeafMap<std::remove_cvref_t<P>>::Scalars(outs);
                else
                    LeafMap<std::remove_cvref_t<P>>::Scalars(args);
            }(),
            ...);
    }
};

template <typename T, typename F> void DescribeLeaf(MethodInfo& m)
{
    using FT = FnTraits<F>;
    using L = LeafOf<typename FT::ArgsTuple>;
    constexpr bool RESULT_OK = std::is_void_v<typename FT::Result> || LeafMap<typename FT::Value>::OK;
    static_assert(L::OK && RESULT_OK, "Call::Leaf: a leaf method takes and returns only numbers, booleans, "
                                      "enums, strings and vectors");
    if constexpr (L::OK && RESULT_OK)
    {
        using Thunk = LeafThunk<T, F, typename L::Params, typename L::Flat>;
        std::vector<LeafScalar> outs;
        if constexpr (!std::is_void_v<typename FT::Result>)
            LeafMap<typename FT::Value>::Scalars(m.leaf.results);
        L::Scalars(m.leaf.args, outs);
        m.leaf.results.insert(m.leaf.results.end(), outs.begin(), outs.end());
        m.leaf.thunk = reinterpret_cast<void*>(&Thunk::Run);
    }
}

} // namespace detail
} // namespace engine::reflect
