// A list of sprites that screens look up by name (icons, frames, badges), filled in the scene data.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <string>
#include <vector>

namespace game
{

class UISpriteConfig : public engine::Component
{
public:
    UISpriteConfig();

    std::vector<engine::Handle<engine::Sprite>> m_spriteList;

    // The first sprite, in list order, named exactly `name`; none when there is no such sprite.
    engine::Sprite* GetSprite(const std::string& name) const;
    // Appends unless already listed.
    void AddSprite(engine::Sprite* sprite);
    int Count() const { return static_cast<int>(m_spriteList.size()); }
};

} // namespace game
