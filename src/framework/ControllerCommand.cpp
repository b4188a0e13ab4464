/*
 * Supplies the base command's default action, which ignores its message.
 */
#include "framework/ControllerCommand.h"

namespace Tessary
{

void ControllerCommand::Execute(const Message&) {}

} // namespace Tessary
