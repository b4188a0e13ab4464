#include "engine/scene/Object.h"

#include <algorithm>
#include <unordered_map>

namespace engine
{
namespace
{
// The tables are never freed: objects held by other statics (built-in assets, caches) are destroyed
// during static destruction, in an order nothing controls, and must still find them.
std::vector<uint32_t>& FreeSlots()
{
    static auto* free = new std::vector<uint32_t>();
    return *free;
}

std::unordered_map<int, Object*>& ById()
{
    static auto* map = new std::unordered_map<int, Object*>();
    return *map;
}

int g_NextInstanceId = 1;
size_t g_Live = 0;
} // namespace

std::vector<ObjectTable::Slot>& ObjectTable::Slots()
{
    static auto* slots = new std::vector<Slot>();
    return *slots;
}

uint32_t ObjectTable::Acquire(Object* object)
{
    std::vector<Slot>& slots = Slots();
    std::vector<uint32_t>& free = FreeSlots();
    if (!free.empty())
    {
        uint32_t index = free.back();
        free.pop_back();
        slots[index].object = object;
        ++g_Live;
        return index;
    }
    // The free list has room for every slot, so that Release, which runs in destructors, never
    // allocates. Both grow before anything changes: a failed allocation leaves the table as it was.
    if (free.capacity() < slots.size() + 1)
        free.reserve(std::max<size_t>(64, 2 * (slots.size() + 1)));
    slots.push_back(Slot{object, 1});
    s_Slots = slots.data();
    s_Count = static_cast<uint32_t>(slots.size());
    ++g_Live;
    return s_Count - 1;
}

void ObjectTable::Release(uint32_t index)
{
    Slot& slot = Slots()[index];
    slot.object = nullptr;
    // Generation 0 is never valid, so a default handle never resolves.
    if (++slot.generation == 0)
        slot.generation = 1;
    FreeSlots().push_back(index);
    --g_Live;
}

size_t ObjectTable::LiveCount()
{
    return g_Live;
}

Object::Object() : m_InstanceId(g_NextInstanceId++), m_Slot(ObjectTable::Acquire(this))
{
    // A constructor that throws runs no destructor: give the slot back, or it would keep pointing
    // at freed memory.
    try
    {
        ById()[m_InstanceId] = this;
    }
    catch (...)
    {
        ObjectTable::Release(m_Slot);
        throw;
    }
}

Object::Object(std::string name) : Object()
{
    m_Name = std::move(name);
}

Object::~Object()
{
    ById().erase(m_InstanceId);
    ObjectTable::Release(m_Slot);
}

uint32_t Object::HandleGeneration() const
{
    return ObjectTable::Generation(m_Slot);
}

Object* Object::FindByInstanceID(int id)
{
    auto it = ById().find(id);
    return it == ById().end() ? nullptr : it->second;
}

} // namespace engine
