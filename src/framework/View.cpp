/*
 * Gives views a do-nothing message handler, so overriding OnMessage is optional.
 */
#include "framework/View.h"

namespace Tessary
{

void View::OnMessage(const Message&) {}

TESSARY_REFLECT(View)
{
    using namespace engine::reflect;
    Register<View>("View").Base<Base>();
}

} // namespace Tessary
