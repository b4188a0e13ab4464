// A panel that closes like a door: playing forward shrinks its object to nothing and hides it at
// the end; PlayReverse shows it first and grows it back to the size it was created with.
#pragma once

#include "engine/anim/Tween.h"

namespace game
{

class GTweenDoor : public engine::Tween
{
public:
    // Shows the object, then plays in reverse (the object grows back).
    void PlayReverse();
    // At the end of a run: hides the object when it has shrunk to nothing.
    void OnFinishTween();

    const engine::Vector3& CurValue() const { return m_CurValue; }

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    engine::Vector3 m_From{1.0f};
    engine::Vector3 m_To{0.0f};
    engine::Vector3 m_CurValue{1.0f};
};

} // namespace game
