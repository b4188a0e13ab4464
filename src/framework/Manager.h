// Base of every manager the facade registers by name on the "GameManager" scene object.
#pragma once

#include "framework/Base.h"

namespace Tessary
{

class Manager : public Base
{
};

} // namespace Tessary
