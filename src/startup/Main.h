// The startup component of the first scene: when first enabled it starts the message facade,
// which runs the startup command once.
#pragma once
#include "engine/scene/Component.h"

namespace Tessary
{

class Main : public engine::Component
{
public:
    void OnEnable() override;

private:
    bool m_Started = false;
};

} // namespace Tessary
