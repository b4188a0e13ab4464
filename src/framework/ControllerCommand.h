// Base of every command the facade runs: a new instance handles each message sent under the name
// the command was registered with.
#pragma once

#include "framework/Message.h"

namespace Tessary
{

class ControllerCommand
{
public:
    virtual ~ControllerCommand() = default;
    virtual void Execute(const Message& message);
};

} // namespace Tessary
