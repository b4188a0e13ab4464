/*
 * Registers Manager with the reflection registry, with Base as its base type.
 */
#include "framework/Manager.h"

namespace Tessary
{

TESSARY_REFLECT(Manager)
{
    using namespace engine::reflect;
    Register<Manager>("Manager").Base<Base>();
}

} // namespace Tessary
