/*
 * Starts the message facade on the first enable; the flag is set before StartUp, so a repeated
 * enable returns at once.
 */
#include "startup/Main.h"

#include "engine/reflect/Registry.h"
#include "framework/AppFacade.h"

namespace Tessary
{

void Main::OnEnable()
{
    if (m_Started)
        return;
    m_Started = true;
    AppFacade::Instance().StartUp();
}

TESSARY_REFLECT(Main)
{
    using namespace engine::reflect;
    Register<Main>("Main").Base<engine::Component>();
}

} // namespace Tessary
