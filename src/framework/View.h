// Base of the components that receive facade messages through OnMessage.
#pragma once

#include "framework/Base.h"

namespace Tessary
{

class View : public Base
{
public:
    virtual void OnMessage(const Message& message);
};

} // namespace Tessary
