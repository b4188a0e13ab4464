// The command registered under "DispatchMessage": hands a socket event (code, byte buffer) to the
// script function Network.OnSocket.
#pragma once

#include "framework/ControllerCommand.h"

namespace Tessary
{

class SocketCommand : public ControllerCommand
{
public:
    void Execute(const Message& message) override;
};

} // namespace Tessary
