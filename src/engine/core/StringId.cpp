#include "engine/core/StringId.h"

namespace engine
{

// Ids end up in scene files and scripts; a change of the hash would silently break them.
static_assert(StringId::Hash("") == -2128831035);
static_assert(StringId::Hash("a") == -468965076);
static_assert(StringId::Hash("foobar") == -1080231576);

} // namespace engine
