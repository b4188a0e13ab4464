// The record of which rectangle properties a component drives (sets every layout), so that other
// code and tools know not to edit them by hand. Clearing releases them all.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>
#include <vector>

namespace engine
{

class Object;
class RectTransform;

enum class DrivenRectProperties : uint32_t
{
    None = 0,
    AnchoredPositionX = 1u << 1,
    AnchoredPositionY = 1u << 2,
    AnchorMinX = 1u << 3,
    AnchorMinY = 1u << 4,
    AnchorMaxX = 1u << 5,
    AnchorMaxY = 1u << 6,
    SizeDeltaX = 1u << 7,
    SizeDeltaY = 1u << 8,
    PivotX = 1u << 9,
    PivotY = 1u << 10,
    All = 0x7FEu
};

class DrivenRectRecord
{
public:
    struct Entry
    {
        Handle<Object> driver;
        Handle<RectTransform> rect;
        uint32_t properties = 0;
    };

    void Add(const Object* driver, RectTransform* rect, DrivenRectProperties properties);
    void Clear() { m_Entries.clear(); }
    const std::vector<Entry>& Entries() const { return m_Entries; }
    // The properties of `rect` some live driver in this record drives.
    uint32_t DrivenOn(const RectTransform* rect) const;

private:
    std::vector<Entry> m_Entries;
};

} // namespace engine
