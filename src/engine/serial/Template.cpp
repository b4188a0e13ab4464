/*
 * Builds a template asset from a name and a shared, read-only plan, and registers the type for
 * reflection as an Object.
 */
#include "engine/serial/Template.h"

#include "engine/reflect/Registry.h"

namespace engine
{

Template::Template(std::string name, std::shared_ptr<const serial::ScenePlan> plan)
    : Object(std::move(name)), m_Plan(std::move(plan))
{
}

TESSARY_REFLECT(Template)
{
    using namespace engine::reflect;
    Register<Template>("Template")
        .Base<Object>()
        .Doc("A template asset: instantiate it with Scene.Instantiate.");
}

} // namespace engine
