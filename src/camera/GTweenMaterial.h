// Tweens one material parameter of a renderer, a number or a colour, by name: the renderer's own
// material copy, or the material it shares with others when `sharedMateral` is set.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/render/Renderer.h"

#include <string>

namespace game
{

class GTweenMaterial : public engine::Tween
{
public:
    enum class ModifyStyle : int32_t
    {
        Number = 0,
        Color = 1,
        Vector2 = 2,
        Vector3 = 3,
    };

    engine::Handle<engine::Renderer> render;
    ModifyStyle modifyStyle = ModifyStyle::Number;
    float fromNumber = 0.0f;
    float toNumber = 0.0f;
    float valueNumber = 0.0f;
    engine::Color fromColor = engine::Color::White();
    engine::Color toColor = engine::Color::White();
    engine::Color valueColor = engine::Color::White();
    bool sharedMateral = false;

    const std::string& GetModifyName() const { return m_ModifyName; }
    // The id follows the name, so a script that names the parameter after adding the component
    // tweens that parameter rather than the one named when it was created.
    void SetModifyName(std::string name);

protected:
    void Awake() override;
    void OnUpdate(float factor, bool isFinished) override;

private:
    std::string m_ModifyName;
    int m_ModifyID = 0;
};

} // namespace game
