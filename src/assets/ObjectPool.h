// A pool of reusable plain objects: released objects wait on a stack and are handed out again, the
// most recently released first, with optional actions on each hand-out and release.
#pragma once

#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Tessary
{

template <typename T> class ObjectPool
{
public:
    using Action = std::function<void(T&)>;

    ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease))
    {
    }

    int32_t countAll() const { return m_CountAll; }
    int32_t countInactive() const { return int32_t(m_Stack.size()); }
    int32_t countActive() const { return m_CountAll - countInactive(); }

    // The pool does not make elements: an empty pool is the caller's error.
    T Get()
    {
        if (m_Stack.empty())
            throw engine::Error("ObjectPool.Get: the pool is empty");
        T element = std::move(m_Stack.back());
        m_Stack.pop_back();
        if (m_ActionOnGet)
            m_ActionOnGet(element);
        return element;
    }

    // A release right after the same element's release is logged and still kept, as callers expect.
    void Release(T element)
    {
        if (!m_Stack.empty() && m_Stack.back() == element)
            engine::Log::Error("Internal error. Trying to destroy object that is already released to pool.");
        if (m_ActionOnRelease)
            m_ActionOnRelease(element);
        m_Stack.push_back(std::move(element));
    }

private:
    std::vector<T> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int32_t m_CountAll = 0;
};

} // namespace Tessary
