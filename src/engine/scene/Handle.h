// Weak reference to an engine object: answers null once the object is destroyed, never dangles.
#pragma once

#include "engine/scene/Object.h"

#include <cstdint>
#include <functional>
#include <type_traits>

namespace engine
{

template <typename T> class Handle
{
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const T* object)
    {
        if (object)
        {
            const Object* base = object;
            m_Index = base->HandleSlot();
            m_Generation = base->HandleGeneration();
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
    Handle(const Handle<U>& other) : m_Index(other.RawIndex()), m_Generation(other.RawGeneration())
    {
    }

    T* Get() const
    {
        if (m_Generation == 0)
            return nullptr;
        return static_cast<T*>(ObjectTable::Resolve(m_Index, m_Generation));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // True when the handle was never set (as opposed to set and now dead).
    bool IsEmpty() const { return m_Generation == 0; }
    void Reset() { m_Index = 0, m_Generation = 0; }

    // Casts down; answers an empty handle when the object is not a U.
    template <typename U> Handle<U> As() const { return Handle<U>(dynamic_cast<U*>(Get())); }

    uint32_t RawIndex() const { return m_Index; }
    uint32_t RawGeneration() const { return m_Generation; }
    static Handle FromRaw(uint32_t index, uint32_t generation)
    {
        Handle h;
        h.m_Index = index;
        h.m_Generation = generation;
        return h;
    }

    bool operator==(const Handle& o) const { return m_Index == o.m_Index && m_Generation == o.m_Generation; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    uint32_t m_Index = 0;
    uint32_t m_Generation = 0;
};

} // namespace engine

template <typename T> struct std::hash<engine::Handle<T>>
{
    size_t operator()(const engine::Handle<T>& h) const noexcept
    {
        return std::hash<uint64_t>()((uint64_t(h.RawIndex()) << 32) | h.RawGeneration());
    }
};
