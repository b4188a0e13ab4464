/*
 * Publishes the connection event codes to the reflection registry as named constants with the
 * header's values.
 */
#include "framework/Protocal.h"

#include "engine/reflect/Registry.h"

TESSARY_REFLECT(Protocal)
{
    using namespace engine::reflect;
    using Tessary::Protocal;
    Register<Protocal>("Protocal")
        .Constant("Connect", Protocal::Connect)
        .Constant("Exception", Protocal::Exception)
        .Constant("Disconnect", Protocal::Disconnect);
}
