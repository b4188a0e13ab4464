/*
 * Holds sprites by handle and finds them by name with a linear scan, so lookup cost grows with the
 * list. Handles whose sprite is gone stay in the list and are skipped.
 */
#include "ui/UISpriteConfig.h"

#include "engine/reflect/Registry.h"

namespace game
{

UISpriteConfig::UISpriteConfig()
{
    SetName("UISpriteConfig");
}

engine::Sprite* UISpriteConfig::GetSprite(const std::string& name) const
{
    for (const auto& h : m_spriteList)
        if (engine::Sprite* s = h.Get(); s && s->GetName() == name)
            return s;
    return nullptr;
}

void UISpriteConfig::AddSprite(engine::Sprite* sprite)
{
    // Compares the sprite itself, not its name: two sprites sharing a name can both be listed, and
    // GetSprite returns the earlier.
    for (const auto& h : m_spriteList)
        if (h.Get() == sprite)
            return;
    m_spriteList.emplace_back(sprite);
}

} // namespace game

TESSARY_REFLECT(UISpriteConfig)
{
    using namespace engine::reflect;
    using game::UISpriteConfig;
    Register<UISpriteConfig>("UISpriteConfig")
        .Base<engine::Component>()
        .Field("m_spriteList", &UISpriteConfig::m_spriteList)
        .Method("GetSprite", &UISpriteConfig::GetSprite, {"name"})
        .Method("AddSprite", &UISpriteConfig::AddSprite, {"sprite"})
        .Method("Count", &UISpriteConfig::Count);
}
