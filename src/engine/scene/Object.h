// Base of every engine object (scene objects, components, assets): an instance id, a name, and a slot
// in the handle table so that weak handles can tell when the object is gone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class Object
{
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_InstanceId; }
    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }

    // Handle slot: index and generation in the process-wide handle table.
    uint32_t HandleSlot() const { return m_Slot; }
    uint32_t HandleGeneration() const;

    // Looks up a live object by instance id (nullptr when destroyed or unknown).
    static Object* FindByInstanceID(int id);

protected:
    std::string m_Name;

private:
    int m_InstanceId;
    uint32_t m_Slot;
};

// The process-wide table behind weak handles. A slot holds the object pointer and a generation that
// changes when the object dies, so a stale handle never sees a later object in the same slot.
class ObjectTable
{
public:
    struct Slot
    {
        Object* object = nullptr;
        uint32_t generation = 1;
    };

    static uint32_t Acquire(Object* object);
    static void Release(uint32_t index);
    static Object* Resolve(uint32_t index, uint32_t generation)
    {
        // Straight from the mirrored bounds: the hot path of every handle and every fast script call.
        if (index >= s_Count)
            return nullptr;
        const Slot& slot = s_Slots[index];
        return slot.generation == generation ? slot.object : nullptr;
    }
    static uint32_t Generation(uint32_t index) { return s_Slots[index].generation; }
    static size_t LiveCount();

private:
    static std::vector<Slot>& Slots();
    // The table's storage and size, updated whenever it grows. Constant-initialised, so they read
    // as an empty table before any static constructor ran.
    static inline constinit Slot* s_Slots = nullptr;
    static inline constinit uint32_t s_Count = 0;
};

} // namespace engine
