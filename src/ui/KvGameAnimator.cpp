/*
 * Looks up the tween on its own object at each call and restarts it in the asked direction; an
 * object without one gets a warning and nothing else.
 */
#include "ui/KvGameAnimator.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game
{

KvGameAnimator::KvGameAnimator()
{
    SetName("KvGameAnimator");
}

void KvGameAnimator::PlayTween(bool forward)
{
    auto* tween = GetSceneObject()->GetComponent<engine::Tween>();
    if (!tween)
    {
        engine::Log::Warning("can't find tweener in :" + GetSceneObject()->GetName());
        return;
    }
    // The reset comes before Play, so a repeated call does not continue from where the last run
    // stopped.
    tween->ResetToBeginning();
    tween->Play(forward);
}

} // namespace game

TESSARY_REFLECT(KvGameAnimator)
{
    using namespace engine::reflect;
    using game::KvGameAnimator;
    Register<KvGameAnimator>("KvGameAnimator")
        .Base<engine::Component>()
        .Method("PlayTween", &KvGameAnimator::PlayTween, {"forward"});
}
