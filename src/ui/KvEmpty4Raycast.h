// An invisible pointer target: a UI graphic with an empty mesh, so nothing is drawn while its
// rectangle still catches touches (placed over areas that must swallow them).
#pragma once

#include "engine/ui/ClippableGraphic.h"

namespace game
{

class KvEmpty4Raycast : public engine::ClippableGraphic
{
public:
    KvEmpty4Raycast();

protected:
    void OnPopulateMesh(engine::UiMesh& mesh) override { mesh.Clear(); }
};

} // namespace game
