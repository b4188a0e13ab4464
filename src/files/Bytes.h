// The byte array of the file helpers: archive entries, file contents and digests in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace Tessary
{

using Bytes = std::vector<std::uint8_t>;

} // namespace Tessary
