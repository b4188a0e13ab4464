/*
 * Chooses a sprite from the time since the scene loaded and puts it on the object's image. Start
 * looks the image up, and each Update asks FrameAt for an index worked out from the clock alone,
 * so no frame counter is kept and a missed update causes no drift.
 */
#include "ui/KvSpriteSheet.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

#include <cmath>

namespace game
{

KvSpriteSheet::KvSpriteSheet()
{
    SetName("KvSpriteSheet");
}

int KvSpriteSheet::FrameAt(double seconds) const
{
    const auto count = static_cast<long long>(sprites.size());
    // An empty list has to leave here, since the remainder below would divide by zero. NaN passes
    // the first comparison and is caught by the finite test.
    if (FPS <= 0.0f || count == 0 || !std::isfinite(FPS))
        return -1;
    const double frames = static_cast<double>(startFrame) + seconds * static_cast<double>(FPS);
    // The bound lies just under 2^53, so the cast to long long cannot overflow.
    if (!std::isfinite(frames) || std::abs(frames) > 9.0e15)
        return -1;
    // Truncated toward zero, then into the list (a negative start counts back from the end).
    long long frame = static_cast<long long>(frames) % count;
    // With 4 sprites and startFrame -1, the remainder at 0 seconds is -1, which becomes 3, the
    // last sprite.
    if (frame < 0)
        frame += count;
    return static_cast<int>(frame);
}

void KvSpriteSheet::Start()
{
    m_image = engine::Handle<engine::Image>(GetSceneObject()->GetComponent<engine::Image>());
}

void KvSpriteSheet::Update()
{
    engine::Image* image = m_image.Get();
    if (!image)
        return;
    const int frame = FrameAt(GetWorld()->TimeSinceSceneLoad());
    // With no valid frame the image keeps the sprite it has.
    if (frame < 0)
        return;
    engine::Sprite* sprite = sprites[static_cast<size_t>(frame)].Get();
    if (image->GetSprite() != sprite)
        image->SetSprite(sprite);
}

} // namespace game

TESSARY_REFLECT(KvSpriteSheet)
{
    using namespace engine::reflect;
    using game::KvSpriteSheet;
    Register<KvSpriteSheet>("KvSpriteSheet")
        .Base<engine::Component>()
        .Field("sprites", &KvSpriteSheet::sprites, Access::Scene)
        .Field("FPS", &KvSpriteSheet::FPS, Access::Scene)
        .Field("startFrame", &KvSpriteSheet::startFrame, Access::Scene);
}
