#include "scene/GMPointer.h"

#include "engine/core/Math.h"
#include "engine/reflect/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/Instantiate.h"
#include "scene/CameraLinks.h"

#include <cmath>

namespace game
{

using engine::Vector3;

void GMPointer::PointTo(const Vector3& pos)
{
    if (isEnabled && m_PosList.size() < size_t(MAX_COUNT))
        m_PosList.push_back(pos);
}

void GMPointer::Awake()
{
    // Without its arrow template the panel takes no requests at all.
    if (!pointer.Get())
        SetEnabled(false);
}

void GMPointer::OnEnable()
{
    isEnabled = true;
}

void GMPointer::OnDisable()
{
    isEnabled = false;
}

engine::Transform* GMPointer::Arrow(size_t i) const
{
    return i < m_PointerList.size() ? m_PointerList[i].Get() : nullptr;
}

void GMPointer::ArrowFor(float yaw, float width, float height, Vector3& position, float& angle)
{
    if (yaw <= 180.0f)
    {
        position = Vector3(0.5f * width, (0.5f - yaw / 180.0f) * height, 0.0f);
        angle = yaw + 180.0f;
    }
    else
    {
        position = Vector3(-0.5f * width, ((yaw - 180.0f) / 180.0f - 0.5f) * height, 0.0f);
        angle = yaw - 180.0f;
    }
}

// After every per-frame update, so this frame's requests are drawn in this frame.
void GMPointer::LateUpdate()
{
    const int n = int(m_PosList.size());
    engine::SceneObject* templateObject = pointer.Get();
    while (int(m_PointerList.size()) < n && templateObject)
    {
        engine::SceneObject* arrow = engine::Instantiate(*templateObject, GetTransform());
        if (!arrow)
            break;
        arrow->GetTransform()->SetParent(GetTransform(), false);
        m_PointerList.emplace_back(arrow->GetTransform());
    }
    for (int i = m_LastCount; i < n; ++i)
        if (engine::Transform* t = Arrow(size_t(i)))
            t->GetSceneObject()->SetActive(true);
    for (int i = n; i < m_LastCount; ++i)
        if (engine::Transform* t = Arrow(size_t(i)))
            t->GetSceneObject()->SetActive(false);
    if (n > 0)
    {
        engine::Camera* camera = BattleCamera();
        const Vector3 c = camera ? camera->GetTransform()->GetPosition() : Vector3(0.0f);
        const Vector3 f = camera ? camera->GetTransform()->Forward() : Vector3(0, 0, 1);
        const float width = float(engine::Screen::width()), height = float(engine::Screen::height());
        for (int i = 0; i < n; ++i)
        {
            const Vector3& pos = m_PosList[size_t(i)];
            // The yaw of the shortest horizontal turn from the camera's forward to the target, toward
            // the camera's right, in [0, 360). Taken from the two directions directly rather than
            // through a rotation, so a target straight behind (where the shortest turn has no one
            // axis) is 180 like any other.
            const float dx = pos.x - c.x, dz = pos.z - c.z;
            float yaw =
                float(std::atan2(double(f.z) * dx - double(f.x) * dz, double(f.x) * dx + double(f.z) * dz) *
                      180.0 / 3.14159265358979323846);
            if (yaw < 0.0f)
                yaw += 360.0f;
            if (yaw >= 360.0f)
                yaw -= 360.0f;
            float angle = 0.0f;
            ArrowFor(yaw, width, height, m_Pos, angle);
            if (engine::Transform* t = Arrow(size_t(i)))
            {
                t->SetLocalPosition(m_Pos);
                t->SetLocalRotation(engine::Quat::Euler(0.0f, 0.0f, angle));
            }
        }
        m_PosList.clear();
    }
    m_LastCount = n;
}

void GMPointer::OnDestroy()
{
    GBehaviour::OnDestroy();
    m_PosList.clear();
    m_PointerList.clear();
}

TESSARY_REFLECT(GMPointer)
{
    using namespace engine::reflect;
    Register<GMPointer>("GMPointer").Base<GBehaviour>().Field("pointer", &GMPointer::pointer, Access::Scene);
}

} // namespace game
