// The type registry: each class declares itself once, next to its code, and scene files, the Lua
// binding and the API writer all read that one declaration.
//
//   TESSARY_REFLECT(GRole)
//   {
//       using namespace engine::reflect;
//       Register<GRole>("GRole").Base<GAnimBehaviour>().Field("speed", &GRole::speed)
//           .Property("isMoving", &GRole::IsMoving).Method("InitRole", &GRole::InitRole);
//   }
//
// Reading a field without knowing its C++ type (scene files):
//   const FieldInfo* f = cls->FindField("speed");
//   Value v(f->type);                          // a temporary of the field's type
//   f->Get(f->owner->Self(object), v.Ptr());   // object: an engine::Object* that IsA(cls)
//   ... switch on v.Type()->kind ...; f->Set(f->owner->Self(object), v.Ptr());
// For records, `self` is a pointer to the record value adjusted with ClassInfo::Adjust.
#pragma once

#include "engine/reflect/ClassInfo.h"
#include "engine/reflect/Invoke.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine::reflect
{

// Extra facts a higher layer records for its classes (the scene layer: component step masks).
template <class T, class = void> struct ClassExtra
{
    static void Apply(ClassInfo&) {}
};

namespace detail
{
template <typename T> struct ClassSlot
{
    static ClassInfo& Get()
    {
        static ClassInfo info;
        return info;
    }
};
template <typename E> struct EnumSlot
{
    static EnumInfo& Get()
    {
        static EnumInfo info;
        return info;
    }
};

// Adds the class to the by-name and by-type lookups (called once per Register<T>).
void AddClass(ClassInfo& info);
void LogRegistrationError(const std::string& text);
} // namespace detail

// The class record of T; stable whether or not T's registration has run yet.
template <typename T> const ClassInfo* ClassOf()
{
    return &detail::ClassSlot<std::remove_cv_t<T>>::Get();
}
template <typename E> const EnumInfo* EnumOf()
{
    return &detail::EnumSlot<E>::Get();
}

const ClassInfo* FindClass(std::string_view name);
// The registered class of exactly this C++ type (e.g. typeid(*object)); null when not registered.
const ClassInfo* FindClassByType(const std::type_info& type);
// Every registered class, in registration order.
const std::vector<const ClassInfo*>& AllClasses();
// The registered class of what `object` really is (null when that exact class is not registered).
// A template so that it compiles only where the object's type is complete.
template <typename O> const ClassInfo* DynamicClassOf(const O* object)
{
    return object ? FindClassByType(typeid(*object)) : nullptr;
}

template <typename T> class Registrar
{
public:
    explicit Registrar(const char* name) : m_Info(detail::ClassSlot<T>::Get())
    {
        m_Info.name = name;
        m_Info.type = &typeid(T);
        m_Info.isAbstract = std::is_abstract_v<T>;
        if constexpr (std::is_base_of_v<engine::Object, T>)
        {
            m_Info.kind = ClassKind::Object;
            m_Info.fromObject = [](engine::Object* object) -> void* { return static_cast<T*>(object); };
            m_Info.toObject = [](void* self) -> engine::Object* { return static_cast<T*>(self); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                m_Info.create = []() -> engine::Object* { return new T(); };
        }
        else if constexpr (std::is_empty_v<T> || !std::is_default_constructible_v<T> ||
                           !std::is_copy_assignable_v<T>)
        {
            m_Info.kind = ClassKind::Static;
        }
        else
        {
            m_Info.kind = ClassKind::Record;
            m_Info.valueType = TypeOf<T>();
        }
        detail::AddClass(m_Info);
        ClassExtra<T>::Apply(m_Info);
    }

    template <typename B> Registrar& Base()
    {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                      "Base<B>: B must be a base of the class");
        m_Info.base = ClassOf<B>();
        m_Info.toBase = [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); };
        return *this;
    }

    Registrar& Doc(const char* text)
    {
        m_Info.doc = text;
        return *this;
    }

    // The field registered last takes no more than `most` from scene data (whole numbers only).
    Registrar& SceneMax(int64_t most)
    {
        m_Info.fields.back()->sceneMax = most;
        return *this;
    }

    // The bool field or property registered last asks whether the object has ended, so it reads
    // true once the object is gone rather than raising.
    Registrar& TrueWhenGone()
    {
        FieldInfo& f = *m_Info.fields.back();
        if (f.type->kind != TypeKind::Bool || f.isStatic)
            throw std::logic_error(m_Info.name + "." + f.name + ": TrueWhenGone needs an instance bool");
        f.trueWhenGone = true;
        return *this;
    }

    // A data member, read and written in place.
    template <typename C, typename F>
    Registrar& Field(const char* name, F C::*member, Access access = Access::All)
    {
        static_assert(std::is_base_of_v<C, T>, "Field: the member must belong to the class or a base");
        FieldInfo& f = AddField(name, TypeOf<std::remove_cv_t<F>>(), access);
        f.storage.Store(member);
        f.get = [](const FieldInfo& field, void* self, void* out)
        {
            auto m = field.storage.Load<F C::*>();
            *static_cast<std::remove_cv_t<F>*>(out) = static_cast<C*>(static_cast<T*>(self))->*m;
        };
        if constexpr (!std::is_const_v<F>)
            f.set = [](const FieldInfo& field, void* self, const void* in)
            {
                auto m = field.storage.Load<F C::*>();
                static_cast<C*>(static_cast<T*>(self))->*m = *static_cast<const F*>(in);
            };
        return *this;
    }

    // A getter (read-only) or a getter and a setter. Default: scripts read (and write, with a setter).
    template <typename G> Registrar& Property(const char* name, G getter, Access access = Access::ScriptRead)
    {
        AddProperty<G, std::nullptr_t>(name, getter, nullptr, access);
        return *this;
    }
    template <typename G, typename S>
    Registrar& Property(const char* name, G getter, S setter, Access access = Access::Script)
    {
        AddProperty<G, S>(name, getter, setter, access);
        return *this;
    }

    template <typename F> Registrar& Method(const char* name, F function, Call call = Call::Normal)
    {
        static_assert(std::is_member_function_pointer_v<F>,
                      "Method takes a member function; use StaticMethod");
        static_assert(std::is_base_of_v<typename FnTraits<F>::Class, T>,
                      "Method: the member must belong to the class or a base");
        AddMethod(name, function, call, false);
        return *this;
    }
    template <typename F> Registrar& StaticMethod(const char* name, F function, Call call = Call::Normal)
    {
        static_assert(!std::is_member_function_pointer_v<F>, "StaticMethod takes a plain function");
        AddMethod(name, function, call, true);
        return *this;
    }
    // The same with the parameters' names, as scripts and the API stubs show them:
    //   .Method("InitRole", &GRole::InitRole, {"path", "speed"})
    template <typename F>
    Registrar& Method(const char* name, F function, std::initializer_list<const char*> params,
                      Call call = Call::Normal)
    {
        Method(name, function, call);
        NameParams(params);
        return *this;
    }
    template <typename F>
    Registrar& StaticMethod(const char* name, F function, std::initializer_list<const char*> params,
                            Call call = Call::Normal)
    {
        StaticMethod(name, function, call);
        NameParams(params);
        return *this;
    }

    // A static data member, read and written in place.
    template <typename F>
    Registrar& StaticField(const char* name, F* variable, Access access = Access::Script)
    {
        FieldInfo& f = AddField(name, TypeOf<std::remove_cv_t<F>>(), access);
        f.isStatic = true;
        f.storage.Store(variable);
        f.get = [](const FieldInfo& field, void*, void* out)
        { *static_cast<std::remove_cv_t<F>*>(out) = *field.storage.Load<F*>(); };
        if constexpr (!std::is_const_v<F>)
            f.set = [](const FieldInfo& field, void*, const void* in)
            { *field.storage.Load<F*>() = *static_cast<const F*>(in); };
        return *this;
    }

    template <typename G>
    Registrar& StaticProperty(const char* name, G getter, Access access = Access::ScriptRead)
    {
        AddStaticProperty<G, std::nullptr_t>(name, getter, nullptr, access);
        return *this;
    }
    template <typename G, typename S>
    Registrar& StaticProperty(const char* name, G getter, S setter, Access access = Access::Script)
    {
        AddStaticProperty<G, S>(name, getter, setter, access);
        return *this;
    }

    template <typename E>
    Registrar& Enum(const char* name, std::initializer_list<std::pair<const char*, E>> values)
    {
        static_assert(std::is_enum_v<E>);
        EnumInfo& e = detail::EnumSlot<E>::Get();
        e.name = name;
        e.owner = &m_Info;
        e.type = TypeOf<E>();
        e.values.clear();
        for (const auto& [valueName, value] : values)
            e.values.emplace_back(valueName, int64_t(std::underlying_type_t<E>(value)));
        m_Info.enums.push_back(&e);
        return *this;
    }

    template <typename V> Registrar& Constant(const char* name, V value)
    {
        ConstantInfo c;
        c.name = name;
        if constexpr (std::is_same_v<V, bool>)
            c.value = value;
        else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
            c.value = int64_t(value);
        else if constexpr (std::is_floating_point_v<V>)
            c.value = double(value);
        else
            c.value = std::string(value);
        m_Info.constants.push_back(std::move(c));
        return *this;
    }

private:
    // Names the parameters of the method registered last; a list of the wrong length names none.
    void NameParams(std::initializer_list<const char*> params)
    {
        MethodInfo& m = *m_Info.methods.back();
        if (params.size() != m.params.size())
        {
            detail::LogRegistrationError(m_Info.name + "." + m.name + ": " + std::to_string(params.size()) +
                                         " parameter names for " + std::to_string(m.params.size()) +
                                         " parameters");
            return;
        }
        size_t i = 0;
        for (const char* paramName : params)
            m.params[i++].name = paramName;
    }

    FieldInfo& AddField(const char* name, const TypeDesc* type, Access access)
    {
        auto f = std::make_unique<FieldInfo>();
        f->name = name;
        f->type = type;
        f->owner = &m_Info;
        f->access = access;
        FieldInfo& ref = *f;
        m_Info.fields.push_back(std::move(f));
        UpdateKind();
        return ref;
    }

    // A class without an object base that gains instance members holds values: a record.
    void UpdateKind()
    {
        if constexpr (!std::is_base_of_v<engine::Object, T> && std::is_default_constructible_v<T> &&
                      std::is_copy_assignable_v<T>)
        {
            if (m_Info.kind == ClassKind::Static && !m_Info.fields.empty() && !m_Info.fields.back()->isStatic)
            {
                m_Info.kind = ClassKind::Record;
                m_Info.valueType = TypeOf<T>();
            }
        }
    }

    template <typename G, typename S> void AddProperty(const char* name, G getter, S setter, Access access)
    {
        static_assert(std::is_member_function_pointer_v<G>,
                      "Property takes member functions; use StaticProperty");
        using GT = FnTraits<G>;
        using V = typename GT::Value;
        static_assert(GT::ARITY == 0, "a property getter takes no arguments");
        FieldInfo& f = AddField(name, TypeOf<V>(), access);
        f.isProperty = true;
        f.storage.Store(getter);
        f.get = [](const FieldInfo& field, void* self, void* out)
        {
            auto g = field.storage.Load<G>();
            using C = typename GT::Class;
            *static_cast<V*>(out) = (static_cast<C*>(static_cast<T*>(self))->*g)();
        };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
        {
            using ST = FnTraits<S>;
            static_assert(ST::ARITY == 1, "a property setter takes one argument");
            f.storage.Store(setter, 24);
            f.set = [](const FieldInfo& field, void* self, const void* in)
            {
                auto s = field.storage.Load<S>(24);
                using C = typename ST::Class;
                (static_cast<C*>(static_cast<T*>(self))->*s)(*static_cast<const V*>(in));
            };
        }
        (void)setter;
    }

    template <typename G, typename S>
    void AddStaticProperty(const char* name, G getter, S setter, Access access)
    {
        using GT = FnTraits<G>;
        using V = typename GT::Value;
        static_assert(!std::is_member_function_pointer_v<G> && GT::ARITY == 0,
                      "a static getter is a plain function without arguments");
        FieldInfo& f = AddField(name, TypeOf<V>(), access);
        f.isStatic = true;
        f.isProperty = true;
        f.storage.Store(getter);
        f.get = [](const FieldInfo& field, void*, void* out)
        { *static_cast<V*>(out) = field.storage.Load<G>()(); };
        if constexpr (!std::is_same_v<S, std::nullptr_t>)
        {
            static_assert(FnTraits<S>::ARITY == 1, "a static setter takes one argument");
            f.storage.Store(setter, 24);
            f.set = [](const FieldInfo& field, void*, const void* in)
            { field.storage.Load<S>(24)(*static_cast<const V*>(in)); };
        }
        (void)setter;
    }

    template <typename F> void AddMethod(const char* name, F function, Call call, bool isStatic)
    {
        auto m = std::make_unique<MethodInfo>();
        m->name = name;
        m->owner = &m_Info;
        m->isStatic = isStatic;
        m->call = call;
        detail::DescribeMethod<T, F>(*m);
        m->storage.Store(function);
        // Only a method whose types fit the fast path gets a thunk; the check runs for every method,
        // so registering one that takes bytes or objects must not instantiate the thunk.
        using FT = FnTraits<F>;
        // Instance leaves need an object receiver; records and static classes keep the general path.
        constexpr bool LEAF_OK =
            detail::LeafOf<typename FT::ArgsTuple>::OK &&
            (std::is_void_v<typename FT::Result> || detail::LeafMap<typename FT::Value>::OK) &&
            (!FT::IS_MEMBER || std::is_base_of_v<engine::Object, T>);
        if constexpr (LEAF_OK)
        {
            if (call == Call::Leaf)
                detail::DescribeLeaf<T, F>(*m);
        }
        else if (call == Call::Leaf)
            detail::LogRegistrationError(
                std::string("Call::Leaf: ") + name +
                " takes or returns more than numbers, booleans, enums, strings and vectors");
        m_Info.methods.push_back(std::move(m));
    }

    ClassInfo& m_Info;
};

template <typename T> Registrar<T> Register(const char* name)
{
    return Registrar<T>(name);
}

} // namespace engine::reflect

#define TESSARY_REFLECT_CONCAT2(a, b) a##b
#define TESSARY_REFLECT_CONCAT(a, b) TESSARY_REFLECT_CONCAT2(a, b)
#define TESSARY_REFLECT_IMPL(Id)                                                                             \
    static void TESSARY_REFLECT_CONCAT(TessaryReflect_, Id)();                                               \
    [[maybe_unused]] static const bool TESSARY_REFLECT_CONCAT(tessaryReflected_, Id) =                       \
        (TESSARY_REFLECT_CONCAT(TessaryReflect_, Id)(), true);                                               \
    static void TESSARY_REFLECT_CONCAT(TessaryReflect_, Id)()
// Runs the block once from a static initialiser. The argument names the class for the reader.
#define TESSARY_REFLECT(Class) TESSARY_REFLECT_IMPL(__COUNTER__)
