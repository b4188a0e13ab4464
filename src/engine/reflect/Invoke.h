// Generated callers of registered functions, in no particular language: the invoker over
// constructed values, the typed call through argument and result slots, and the C-compatible leaf
// thunk (scalars in, numbers and texts out) of the fast path. Instantiated where a class registers.
#pragma once

#include "engine/reflect/ClassInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Splits a function pointer type into its class, result and parameters. The primary template stays
// undefined, so a callable of another shape, such as a lambda object or a ref-qualified method,
// stops the build.
template <typename F> struct FnTraits;

// ArgsTuple keeps the parameters exactly as declared, references and const included, because
// IS_OUT and the argument helpers decide by them. Value is the result without reference and const,
// the type that can be stored.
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
// Since C++17 noexcept is part of the function type, so these forms need a match of their own;
// they inherit everything from the plain form.
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)>
{
};
template <typename C, typename R, typename... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)>
{
};
// Static member functions have this type too, which is why IS_MEMBER, not the registered class,
// decides whether a receiver is used.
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

namespace detail
{

// `int&` and `std::string&` are outputs; `int`, `const std::string&` and `int&&` are inputs. The
// signature alone decides, so a method that merely reads through a non-const reference is still
// described as having an extra result.
template <typename A>
constexpr bool IS_OUT = std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>;

// A reference parameter binds to the caller's value itself, so what the method writes lands in
// args[i]. A by-value parameter is moved out of it, so the caller must not count on the content of
// that argument after the call.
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
    // The bytes are read back as the type they were stored with; F here must be the very type the
    // registration put into storage at offset 0.
    F f = m.storage.Load<F>();
    (void)self;
    (void)args;
    if constexpr (FT::IS_MEMBER)
    {
        // The void pointer must become a T* first, since that is what the caller passed. F may
        // belong to a base of T, and only the second cast, which knows both types, can shift the
        // pointer when that base does not sit at the start of T.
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
    // Only type and direction are known here; form keeps its default until DescribeCall fills it,
    // and the name stays empty.
    return ParamInfo{TypeOf<V>(), IS_OUT<A>};
}

template <typename T, typename F, size_t... I> void DescribeParams(MethodInfo& m, std::index_sequence<I...>)
{
    using Tuple = typename FnTraits<F>::ArgsTuple;
    m.params = {MakeParam<std::tuple_element_t<I, Tuple>>()...};
}

// Declared ahead because DescribeMethod calls it, while its definition needs the slot helpers
// further down.
template <typename T, typename F> void DescribeCall(MethodInfo& m);

template <typename T, typename F> void DescribeMethod(MethodInfo& m)
{
    using FT = FnTraits<F>;
    static_assert(FT::ARITY <= 16, "at most 16 parameters");
    m.result = TypeOf<std::conditional_t<std::is_void_v<typename FT::Result>, void, typename FT::Value>>();
    // Has to run before DescribeCall, which writes the form into m.params[I] and relies on the
    // vector already having one entry per parameter.
    DescribeParams<T, F>(m, std::make_index_sequence<FT::ARITY>());
    m.invoke = &Invoke<T, F>;
    DescribeCall<T, F>(m);
}

// One argument's storage. Each sits on its own 16 bytes so that the compiler never reads two
// out-values the callee has just written one by one in a single wider load (a store-forwarding stall).
template <typename V> struct alignas(16) Slot
{
    // Value-initialised, so a number used as an out-parameter starts at zero.
    V v{};
};

// ---- values as numbers and floats ----

template <typename V>
constexpr bool IS_NUMBER = (std::is_arithmetic_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>;

// std::underlying_type may only be applied to enums, so the choice is made by specialisation:
// other types pass through unchanged.
template <typename V, bool = std::is_enum_v<V>> struct IntegerOf
{
    using type = V;
};
template <typename V> struct IntegerOf<V, true>
{
    using type = std::underlying_type_t<V>;
};

// A number as V; out-of-range and NaN values saturate instead of being undefined.
template <typename V> V NumberTo(double d)
{
    if constexpr (std::is_floating_point_v<V>)
        return static_cast<V>(d);
    else
    {
        using U = typename IntegerOf<V>::type;
        // Only NaN differs from itself. It is caught first because both range tests below are
        // false for it, and converting NaN to an integer is undefined.
        if (!(d == d))
            return static_cast<V>(U(0));
        // For int32_t, 3e9 gives 2147483647 and -3e9 gives -2147483648; 2.9 is truncated to 2. For
        // int64_t the maximum rounds up to 2^63 as a double, so the test must be >=: 2^63 itself
        // would not fit the cast.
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
    // void is answered separately so that TypeTraits is not asked about it.
    if constexpr (std::is_void_v<V>)
        return 0;
    else
        return KindOf(TypeTraits<V>::kind).floats;
}

// A kind made of floats is those floats in the order of its components (see TypeDesc.h).
template <typename V> V FromFloats(const float* f)
{
    V v;
    // Copies the whole object, so V must consist of its floats and nothing else. Three floats take
    // 12 bytes; more than four would read past CallSlot::floats.
    std::memcpy(static_cast<void*>(&v), f, sizeof(V));
    return v;
}

template <typename V> void ToFloats(const V& v, float* f)
{
    std::memcpy(f, static_cast<const void*>(&v), sizeof(V));
}

// ---- typed calls through slots ----

// How one parameter or result crosses a typed call (see CallSlot).
template <typename A, bool IN> constexpr SlotForm FormOf()
{
    using V = std::remove_cvref_t<A>;
    // One kind may cross differently as an argument and as a result, so the direction picks the
    // form. void has none and must not reach TypeTraits.
    if constexpr (std::is_void_v<V>)
        return SlotForm::None;
    else
        return IN ? KindOf(TypeTraits<V>::kind).in : KindOf(TypeTraits<V>::kind).out;
}
template <typename A> constexpr SlotForm ParamForm()
{
    // An out-parameter uses the result form of its kind, since its slot is read by the caller
    // after the call.
    return FormOf<A, !IS_OUT<A>>();
}

// One argument of a typed call, held for the length of the call.
template <typename P, SlotForm FORM = ParamForm<P>()> struct Held
{
    using V = std::remove_cvref_t<P>;
    V v;
    explicit Held(const CallSlot& s) : v(Load(s)) {}
    static V Load(const CallSlot& s)
    {
        // Tested before the forms: an out-parameter ignores what its slot holds and starts from a
        // default value, so `int& count` begins at 0. Kinds of the Value form differ, as there the
        // method sees the caller's current value.
        if constexpr (IS_OUT<P>)
            return V{};
        else if constexpr (FORM == SlotForm::Number)
            return NumberTo<V>(s.number);
        else if constexpr (FORM == SlotForm::Bool)
            return s.boolean;
        else if constexpr (FORM == SlotForm::Floats)
            return FromFloats<V>(s.floats);
        else if constexpr (FORM == SlotForm::Text)
        {
            // The size is dropped for a plain pointer, so the caller's bytes must be
            // zero-terminated; a string or view built from pointer and size keeps embedded zeros.
            if constexpr (std::is_same_v<V, const char*>)
                return s.text.data;
            else
                return V(s.text.data, s.text.size);
        }
        else
            return static_cast<V>(s.value);
    }
    // A reference parameter is bound to the held value, which lets WriteBack pick up what the
    // method wrote. Other parameters are moved from it, as it is not read again.
    decltype(auto) Pass()
    {
        if constexpr (std::is_lvalue_reference_v<P>)
            return static_cast<P>(v);
        else
            return static_cast<V&&>(v);
    }
    void WriteBack(CallSlot& s) const
    {
        if constexpr (IS_OUT<P>)
            Store(s, v);
    }
    static void Store(CallSlot& s, const V& value)
    {
        // An enum goes through its underlying type, so an enumerator with value 2 is stored as
        // 2.0.
        if constexpr (FORM == SlotForm::Number)
            s.number = double(static_cast<typename IntegerOf<V>::type>(value));
        else if constexpr (FORM == SlotForm::Bool)
            s.boolean = value;
        else if constexpr (FORM == SlotForm::Floats)
            ToFloats(value, s.floats);
    }
};
// Every other kind lives in the caller's constructed value; the call uses it in place.
template <typename P> struct Held<P, SlotForm::Value>
{
    using V = std::remove_cvref_t<P>;
    // Owned by the caller and must be constructed before the call. A by-value parameter moves from
    // it; an out-parameter writes straight into it, which leaves WriteBack with nothing to do.
    V* p;
    explicit Held(const CallSlot& s) : p(static_cast<V*>(s.value)) {}
    decltype(auto) Pass()
    {
        if constexpr (std::is_lvalue_reference_v<P>)
            return static_cast<P>(*p);
        else
            return static_cast<V&&>(*p);
    }
    void WriteBack(CallSlot&) const {}
};

template <typename V> void StoreResult(CallSlot& s, V&& value)
{
    using R = std::remove_cvref_t<V>;
    // The form is passed on explicitly because the default argument of Held would pick the
    // argument form for a plain R, not the result form.
    constexpr SlotForm FORM = FormOf<R, false>();
    if constexpr (FORM == SlotForm::Value)
        *static_cast<R*>(s.value) = std::forward<V>(value);
    else
        Held<R, FORM>::Store(s, value);
}

template <typename T, typename F, typename Tuple> struct SlotCall;
// Unpacks the parameter tuple so that P can be expanded side by side with the indices.
template <typename T, typename F, typename... P> struct SlotCall<T, F, std::tuple<P...>>
{
    using FT = FnTraits<F>;

    template <size_t... I>
    static void Impl(const MethodInfo& m, engine::Object* self, CallSlot* slots, std::index_sequence<I...>)
    {
        // Slot 0 belongs to the result, so parameter 0 comes from slots[1]. The held values live
        // to the end of the function, so a reference or view the method returns into one of them
        // is still valid when the result is stored.
        std::tuple<Held<P>...> held{slots[I + 1]...};
        F f = m.storage.Load<F>();
        (void)self;
        // decltype(auto) keeps a returned reference a reference, so the value is copied once, into
        // its slot.
        auto invoke = [&]() -> decltype(auto)
        {
            if constexpr (FT::IS_MEMBER)
                return (static_cast<typename FT::Class*>(static_cast<T*>(self))->*f)(
                    std::get<I>(held).Pass()...);
            else
                return f(std::get<I>(held).Pass()...);
        };
        // Results are stored only after the method has returned: if it throws, slot 0 and the
        // slots of number, boolean and float out-parameters keep what the caller had there.
        // Out-parameters of the Value form may already have been changed in place.
        if constexpr (std::is_void_v<typename FT::Result>)
            invoke();
        else
            StoreResult(slots[0], invoke());
        (std::get<I>(held).WriteBack(slots[I + 1]), ...);
    }
    static void Run(const MethodInfo& m, engine::Object* self, CallSlot* slots)
    {
        Impl(m, self, slots, std::index_sequence_for<P...>());
    }
};

template <typename V> constexpr int FlatWidth()
{
    // A kind without floats counts as one value, a three-float vector as 3, and void as 0.
    if constexpr (std::is_void_v<V>)
        return 0;
    else
        return FloatWidth<V>() > 0 ? FloatWidth<V>() : 1;
}

template <typename T, typename F> void DescribeCall(MethodInfo& m)
{
    using FT = FnTraits<F>;
    // flatResults starts with the result and grows by each out-parameter: a bool result with one
    // three-float out-parameter gives 1 + 3 = 4. Input parameters add 0.
    m.resultForm = FormOf<typename FT::Value, false>();
    m.flatResults = FlatWidth<typename FT::Value>();
    [&]<size_t... I>(std::index_sequence<I...>)
    {
        using Tuple = typename FT::ArgsTuple;
        ((m.params[I].form = ParamForm<std::tuple_element_t<I, Tuple>>(),
          m.flatResults += IS_OUT<std::tuple_element_t<I, Tuple>>
                               ? FlatWidth<std::remove_cvref_t<std::tuple_element_t<I, Tuple>>>()
                               : 0),
         ...);
    }
    (std::make_index_sequence<FT::ARITY>());
    // Instance methods of records and static classes have no object to resolve; they keep invoke.
    if constexpr (!FT::IS_MEMBER || std::is_base_of_v<engine::Object, T>)
        m.typedCall = &SlotCall<T, F, typename FT::ArgsTuple>::Run;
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
    // The exact type tests suffice because LeafMap passes its normalised type C: a `long long` or
    // a 16-bit integer has already become one of the fixed-width types listed here.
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
    // Marks a type the fast path cannot carry. The empty members let the other templates still be
    // formed, so the build stops at the message in DescribeLeaf.
    static constexpr bool OK = false;
    using Flat = TypeList<>;
    static constexpr size_t RESULTS = 0;
};

template <typename V> struct LeafMap<V, std::enable_if_t<std::is_arithmetic_v<V> || std::is_enum_v<V>>>
{
    // Selected by specialisation because underlying_type must not be formed for a type that is not
    // an enum.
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
    // An enum over uint8_t has U = uint8_t and so C = uint32_t: one C argument, described as
    // UInt32.
    static constexpr bool OK = true;
    using Flat = TypeList<C>;
    static constexpr size_t RESULTS = 1;
    template <size_t O, typename Tup> static V Build(const Tup& t) { return static_cast<V>(std::get<O>(t)); }
    // Whatever scalar type is described, the result travels as a double, which holds integers
    // exactly up to 2^53 in magnitude.
    static void Put(const V& v, double* out, const char**) { out[0] = double(static_cast<C>(v)); }
    static void Scalars(std::vector<LeafScalar>& s) { s.push_back(ScalarOf<C>()); }
};

// Used only inside decltype, so it needs no body. Each index yields one float: indices 0, 1, 2
// give TypeList<float, float, float>.
template <size_t... I> TypeList<decltype((void)I, float())...> FloatsList(std::index_sequence<I...>);

// Vectors, rotations, colours and rectangles: one float per component, in the components' order.
template <typename V> struct LeafMap<V, std::enable_if_t<std::is_class_v<V> && (FloatWidth<V>() > 0)>>
{
    static constexpr size_t N = size_t(FloatWidth<V>());
    static constexpr bool OK = true;
    static constexpr size_t RESULTS = N;
    using Flat = decltype(FloatsList(std::make_index_sequence<N>()));
    template <size_t O, typename Tup, size_t... I> static V BuildImpl(const Tup& t, std::index_sequence<I...>)
    {
        // O is the position of the first component among all flattened arguments: with O = 2 and N
        // = 3 the value is built from arguments 2, 3 and 4.
        const float f[N] = {std::get<O + I>(t)...};
        return FromFloats<V>(f);
    }
    template <size_t O, typename Tup> static V Build(const Tup& t)
    {
        return BuildImpl<O>(t, std::make_index_sequence<N>());
    }
    static void Put(const V& v, double* out, const char**)
    {
        float f[N];
        ToFloats(v, f);
        for (size_t i = 0; i < N; ++i)
            out[i] = f[i];
    }
    static void Scalars(std::vector<LeafScalar>& s)
    {
        for (size_t i = 0; i < N; ++i)
            s.push_back(LeafScalar::Float);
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
    // A text takes two C arguments, pointer and size. A std::string copies the bytes, while a view
    // or plain pointer keeps referring to the caller's, which must stay valid during the call.
    // Writing texts as results is left to PutResult, so there is no Put here.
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
// Out-parameters add nothing to the C signature: (int, std::string&, const std::string&) flattens
// to int32_t, const char*, size_t.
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
    // Entry i is the index of the first flattened argument of parameter i. For an int, a
    // three-float vector and a bool the counts are 1, 3, 1 and the entries 0, 1, 4, with 5 as the
    // total. An out-parameter has count 0, so the next parameter begins at the same index.
    static constexpr std::array<size_t, N + 1> In()
    {
        std::array<size_t, N + 1> a{};
        // The extra zero keeps the array from having no elements when the method takes no
        // parameters.
        size_t counts[N + 1] = {FlatCount<P>()..., 0};
        for (size_t i = 0; i < N; ++i)
            a[i + 1] = a[i] + counts[i];
        return a;
    }
    // The same running sum over results, starting after the return value. With a float result and
    // the out-parameters `int&` and a three-float vector, first is 1 and the entries are 1, 2 and
    // the total 5.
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
        // A null pointer is reported as an empty text of length 0. The pointer is handed on
        // without a copy, so the text must outlive the call, as a literal does.
        sout[slot] = v ? v : "";
        out[slot] = double(std::char_traits<char>::length(sout[slot]));
    }
    else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>)
    {
        std::string& keep = LeafTextSlot(slot % LEAF_TEXT_SLOTS);
        // The copy is needed because the method's own string, or the argument a view points into,
        // is gone once the thunk returns. The length goes out as a number, so embedded zeros
        // survive.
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

// Both lists come from the same parameters: P as the method declares them, Flat as the C function
// receives them. IN and OUT are computed at compile time and tie the two together.
template <typename T, typename F, typename... P, typename... Flat>
struct LeafThunk<T, F, TypeList<P...>, TypeList<Flat...>>
{
    using FT = FnTraits<F>;
    using Values = std::tuple<Slot<std::remove_cvref_t<P>>...>;
    static constexpr auto IN = Offsets<P...>::In();
    // Number of result slots the return value takes, and thereby the slot of the first
    // out-parameter; a void method starts them at 0.
    static constexpr size_t RET =
        std::is_void_v<typename FT::Result> ? 0 : LeafMap<typename FT::Value>::RESULTS;
    static constexpr auto OUT = Offsets<P...>::Out(RET);

    template <size_t I, typename Tup> static std::tuple_element_t<I, Values> Make(const Tup& t)
    {
        using PI = std::tuple_element_t<I, std::tuple<P...>>;
        using V = std::remove_cvref_t<PI>;
        // An out-parameter has no C argument to build from, so it starts from a value-initialised
        // V.
        if constexpr (IS_OUT<PI>)
            return {V{}};
        else
            return {LeafMap<V>::template Build<IN[I]>(t)};
    }

    template <size_t... I>
    static void Call(const MethodInfo* m, void* self, std::tuple<Flat...>& flat, double* out,
                     const char** sout, std::index_sequence<I...>)
    {
        // Must stay alive until the results are written: out-parameters are read from here after
        // the call, and a returned view may point into one of these strings.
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
        // As in SlotCall, nothing is written to the result arrays if the method throws, because
        // the return value and the out-parameters are put after the call.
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

    // The C signature is the method, the receiver's payload, the flattened arguments, then the two
    // result arrays. For each text result slot, sout holds the pointer and out its length. Being
    // noexcept, the thunk turns an exception of the method into a status, and the arrays are
    // meaningful only with Ok.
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
                // The magic number is checked before any other field is used, so an object payload
                // can be told from other data the script may pass; null counts as a wrong receiver
                // too.
                const auto* p = static_cast<const ObjectPayload*>(payload);
                if (!p || p->magic != OBJECT_MAGIC)
                    return int32_t(LeafStatus::WrongSelf);
                // The handle is weak, so the object is looked up on each call. The generation is
                // passed with the index to tell the object meant from a later one in the same
                // table slot.
                engine::Object* object = ObjectTableOf<T>::type::Resolve(p->index, p->generation);
                if (!object)
                    return int32_t(LeafStatus::Destroyed);
                // The exact class is compared first, which spares the walk up the bases in IsA for
                // the plain case. This test has to precede the cast to T, which checks nothing at
                // run time.
                if (p->cls != m->owner && (!p->cls || !p->cls->IsA(m->owner)))
                    return int32_t(LeafStatus::WrongSelf);
                // Stored as a T*, because Call casts the void pointer back to exactly that type;
                // an Object* put here directly could be off by the base's offset.
                self = static_cast<T*>(object);
            }
            (void)payload;
            std::tuple<Flat...> args{flat...};
            Call(m, self, args, out, sout, std::index_sequence_for<P...>());
            return int32_t(LeafStatus::Ok);
        }
        catch (const std::exception& e)
        {
            // Kept per thread and replaced by the next exception a leaf thunk catches there, so
            // the caller should read it right after seeing the Exception status.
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
    // With no parameters the fold over && is true, so a method without arguments qualifies.
    static constexpr bool OK = (LeafMap<std::remove_cvref_t<P>>::OK && ...);
    using Params = TypeList<P...>;
    using Flat = typename LeafParams<P...>::Flat;
    // Sorts the parameters into the two lists while keeping their declared order within each, the
    // same order in which LeafParams and Offsets count them.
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
    // Keeps the thunk from being instantiated for an unsupported signature, which would bury the
    // message above under further errors.
    if constexpr (L::OK && RESULT_OK)
    {
        using Thunk = LeafThunk<T, F, typename L::Params, typename L::Flat>;
        // The return value must come first in results and the out-parameters after it, matching
        // RET and OUT in the thunk. Entries are appended, so a MethodInfo is to be described as a
        // leaf once.
        std::vector<LeafScalar> outs;
        if constexpr (!std::is_void_v<typename FT::Result>)
            LeafMap<typename FT::Value>::Scalars(m.leaf.results);
        L::Scalars(m.leaf.args, outs);
        m.leaf.results.insert(m.leaf.results.end(), outs.begin(), outs.end());
        // The pointer loses its type here; whoever calls it must declare the parameters Run has,
        // with the arguments in the order and widths listed in leaf.args and each String as a
        // pointer and a size.
        m.leaf.thunk = reinterpret_cast<void*>(&Thunk::Run);
    }
}

} // namespace detail
} // namespace engine::reflect
