// The event codes the network layer uses for connection events.
#pragma once

namespace Tessary
{

struct Protocal
{
    static constexpr int Connect = 101;
    static constexpr int Exception = 102;
    static constexpr int Disconnect = 103;
};

} // namespace Tessary
