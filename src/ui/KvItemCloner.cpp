/*
 * Replaces the numbered children one by one with new copies of the original, then removes the
 * numbers past the wanted count. The original is spared even if it carries such a name.
 */
#include "ui/KvItemCloner.h"

#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serial/Instantiate.h"

#include <string>

namespace game
{

KvItemCloner::KvItemCloner()
{
    SetName("KvItemCloner");
}

void KvItemCloner::refresh()
{
    engine::SceneObject* original = cloneItem.Get();
    if (!original || itemCount < 0)
        return;
    engine::Transform* own = GetTransform();
    engine::World* world = GetWorld();
    // Taken before any copy is added, so it bounds the numbers left from an earlier refresh: with
    // 5 children and itemCount 3, Item3 and Item4 go.
    const int n = own->GetChildCount();
    auto removeItem = [&](int j)
    {
        if (engine::Transform* old = own->Find("Item" + std::to_string(j)))
            if (old->GetSceneObject() != original)
                world->DestroyNow(old->GetSceneObject());
    };
    for (int j = 0; j < itemCount; ++j)
    {
        removeItem(j);
        // The copy may not be made from the item it replaces; the original lives elsewhere.
        engine::SceneObject* copy = engine::Instantiate(*original);
        // A failed copy leaves its number empty, as the old item is already gone.
        if (!copy)
            continue;
        copy->SetActive(true);
        copy->SetName("Item" + std::to_string(j));
        // The false keeps the copy's local placement under the new parent.
        copy->GetTransform()->SetParent(own, false);
    }
    for (int i = itemCount; i < n; ++i)
        removeItem(i);
}

} // namespace game

TESSARY_REFLECT(KvItemCloner)
{
    using namespace engine::reflect;
    using game::KvItemCloner;
    Register<KvItemCloner>("KvItemCloner")
        .Base<engine::Component>()
        .Field("cloneItem", &KvItemCloner::cloneItem, Access::Scene)
        .Field("itemCount", &KvItemCloner::itemCount, Access::Scene)
        .Method("refresh", &KvItemCloner::refresh);
}
