/*
 * Appends driver and rectangle pairs without merging duplicates; a query then combines the bits of
 * every matching entry.
 */
#include "engine/ui/DrivenRectRecord.h"

#include "engine/ui/RectTransform.h"

namespace engine
{

void DrivenRectRecord::Add(const Object* driver, RectTransform* rect, DrivenRectProperties properties)
{
    if (!driver || !rect)
        return;
    m_Entries.push_back(
        Entry{Handle<Object>(driver), Handle<RectTransform>(rect), static_cast<uint32_t>(properties)});
}

uint32_t DrivenRectRecord::DrivenOn(const RectTransform* rect) const
{
    uint32_t mask = 0;
    // An entry whose driver no longer resolves is skipped, so its properties count as released
    // even before Clear runs.
    for (const Entry& e : m_Entries)
        if (e.driver && e.rect.Get() == rect)
            mask |= e.properties;
    return mask;
}

} // namespace engine
