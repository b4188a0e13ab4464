/*
 * Exposes an asset's text, raw bytes and name as properties to code that works through the
 * reflection registry.
 */
#include "engine/content/TextAsset.h"

#include "engine/reflect/Registry.h"

namespace engine
{

TESSARY_REFLECT(TextAsset)
{
    using namespace engine::reflect;
    Register<TextAsset>("TextAsset")
        .Base<Object>()
        .Property("text", &TextAsset::text)
        .Property("bytes", &TextAsset::bytes)
        .Property("name", &TextAsset::name);
}

} // namespace engine
