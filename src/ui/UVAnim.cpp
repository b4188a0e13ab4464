/*
 * Start looks up the material once and Update moves its texture offset. If there is no renderer or
 * matIndex is outside its materials, the handle stays empty and Update does nothing.
 */
#include "ui/UVAnim.h"

#include "engine/reflect/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"

namespace game
{

UVAnim::UVAnim()
{
    SetName("UVAnim");
}

void UVAnim::Start()
{
    auto* renderer = GetSceneObject()->GetComponent<engine::Renderer>();
    if (renderer && matIndex >= 0 && matIndex < renderer->materialCount())
        mat = engine::Handle<engine::Material>(renderer->MaterialAt(matIndex));
}

void UVAnim::Update()
{
    engine::Material* m = mat.Get();
    if (!m || (xSpeed == 0.0f && ySpeed == 0.0f))
        return;
    // The running sum lives here and is not read back from the material, so 100 frames at xSpeed
    // 0.01 give about 1.0.
    offset += engine::Vector2(xSpeed, ySpeed);
    m->SetTextureOffset(textureName, offset);
}

} // namespace game

TESSARY_REFLECT(UVAnim)
{
    using namespace engine::reflect;
    using game::UVAnim;
    Register<UVAnim>("UVAnim")
        .Base<engine::Component>()
        .Field("matIndex", &UVAnim::matIndex, Access::Scene)
        .Field("textureName", &UVAnim::textureName, Access::Scene)
        .Field("xSpeed", &UVAnim::xSpeed, Access::Scene)
        .Field("ySpeed", &UVAnim::ySpeed, Access::Scene);
}
