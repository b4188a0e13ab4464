// The command "StartUp" runs once: the loading view, the socket command and the managers, in the
// fixed order, on the scene object "GameManager".
#pragma once
#include "framework/ControllerCommand.h"

namespace Tessary
{

class StartUpCommand : public ControllerCommand
{
public:
    void Execute(const Message& message) override;
};

} // namespace Tessary
