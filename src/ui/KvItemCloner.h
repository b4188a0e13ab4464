// Fills its object with fresh copies of an item ("Item0", "Item1", ...) for layouts: refresh makes
// exactly itemCount of them, removing the extra ones of an earlier refresh.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine
{
class SceneObject;
}

namespace game
{

class KvItemCloner : public engine::Component
{
public:
    KvItemCloner();

    engine::Handle<engine::SceneObject> cloneItem;
    int itemCount = 0;

    void refresh();
};

} // namespace game
