/*
 * Looks up the element's rectangle transform and remembers it in a mutable handle, so const
 * callers can fill the cache too; when the handle comes up empty, the next call asks
 * RectTransform::Ensure again.
 */
#include "engine/ui/UiComponent.h"

#include "engine/ui/RectTransform.h"

namespace engine
{

UiComponent::~UiComponent() = default;

RectTransform* UiComponent::rectTransform() const
{
    if (RectTransform* r = m_Rect.Get())
        return r;
    RectTransform* r = RectTransform::Ensure(GetSceneObject());
    m_Rect = Handle<RectTransform>(r);
    return r;
}

} // namespace engine

TESSARY_REFLECT(UiComponent)
{
    using namespace engine::reflect;
    Register<engine::UiComponent>("UiComponent")
        .Base<engine::Component>()
        .Method("IsActive", &engine::UiComponent::IsActive);
}
