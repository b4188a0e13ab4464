/*
 * Answers which reflected fields can be read from files or copied between live values. Collect
 * walks a class chain and applies a filter; SceneFieldsOf keeps its results in a locked cache,
 * while CopyableFieldsOf builds a fresh list per call. MayHoldObjects follows lists and records
 * down to decide whether a value needs its references looked at.
 */
#include "engine/serial/SceneFields.h"

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace engine::serial
{

using reflect::TypeKind;

bool KindInFiles(TypeKind kind)
{
    return reflect::KindOf(kind).inFiles;
}

namespace
{
template <typename Keep>
std::vector<const reflect::FieldInfo*> Collect(const reflect::ClassInfo* cls, Keep keep)
{
    std::vector<const reflect::ClassInfo*> chain;
    // The chain runs from the class up to its root and is then walked backwards, which puts base
    // fields first.
    for (const reflect::ClassInfo* c = cls; c; c = c->base)
        chain.push_back(c);
    std::vector<const reflect::FieldInfo*> result;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& f : (*it)->fields)
        {
            if (f->isStatic || !keep(*f))
                continue;
            bool replaced = false;
            for (auto& existing : result)
                if (existing->name == f->name)
                {
                    // A redeclared field takes the slot of the base one: base fields a, b and a
                    // derived a give derived a, then b.
                    existing = f.get();
                    replaced = true;
                }
            if (!replaced)
                result.push_back(f.get());
        }
    return result;
}
} // namespace

const std::vector<const reflect::FieldInfo*>& SceneFieldsOf(const reflect::ClassInfo* cls)
{
    // Registration is finished before any file is read, so the lists never change once made.
    static std::mutex mutex;
    static std::unordered_map<const reflect::ClassInfo*, std::vector<const reflect::FieldInfo*>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(cls);
    if (it == cache.end())
        it = cache
                 .emplace(cls, Collect(cls, [](const reflect::FieldInfo& f)
                                       { return f.InScene() && f.CanSet() && KindInFiles(f.type->kind); }))
                 .first;
    // The reference stays good after the lock is released: entries are not erased, and
    // unordered_map keeps its elements in place when it rehashes.
    return it->second;
}

std::vector<const reflect::FieldInfo*> CopyableFieldsOf(const reflect::ClassInfo* cls)
{
    return Collect(cls, [](const reflect::FieldInfo& f) { return f.CanSet() && f.get != nullptr; });
}

bool MayHoldObjects(const reflect::TypeDesc& type)
{
    switch (type.kind)
    {
    case TypeKind::Object:
        return true;
    case TypeKind::List:
        return type.element && MayHoldObjects(*type.element);
    case TypeKind::Record:
        if (type.cls)
            for (const reflect::FieldInfo* f : CopyableFieldsOf(type.cls))
                if (MayHoldObjects(*f->type))
                    return true;
        return false;
    default:
        return false;
    }
}

} // namespace engine::serial
