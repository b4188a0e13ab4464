/*
 * Moves the object by the key axes on each frame, then turns it by the drag measured from the
 * point where the button went down.
 */
#include "camera/KvCameraController.h"

#include "engine/input/Input.h"
#include "engine/scene/Transform.h"

namespace game
{

void KvCameraController::Update()
{
    using engine::Input;
    engine::Transform* t = GetTransform();
    t->Translate({Input::GetAxis("Horizontal") * speed, 0.0f, Input::GetAxis("Vertical") * speed});
    // The press is handled before the hold because the hold measures from what is stored here.
    // Working from the stored angles instead of adding up steps means that dragging back to the
    // start restores the old heading; a drag from x = 400 to 350 adds 5 degrees.
    if (Input::GetMouseButtonDown(0))
    {
        const engine::Vector2 p = Input::MousePosition();
        m_ClickPos = {p.x, p.y, 0.0f};
        m_Rot = t->GetEulerAngles();
    }
    if (Input::GetMouseButton(0))
    {
        const engine::Vector2 p = Input::MousePosition();
        const engine::Vector3 d = m_ClickPos - engine::Vector3(p.x, p.y, 0.0f);
        // Ten pixels of drag to the left turn the object one degree to the right.
        t->SetRotation(engine::Quat::Euler(m_Rot + engine::Vector3(0.0f, d.x * 0.1f, 0.0f)));
    }
}

TESSARY_REFLECT(KvCameraController)
{
    using namespace engine::reflect;
    Register<KvCameraController>("KvCameraController")
        .Base<engine::Component>()
        .Field("speed", &KvCameraController::speed, Access::Scene);
}

} // namespace game
