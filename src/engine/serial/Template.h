// An asset holding a read and checked template file; instantiating it builds a fresh copy of its
// object tree without touching JSON again.
#pragma once

#include "engine/scene/Object.h"
#include "engine/serial/ScenePlan.h"

#include <memory>
#include <string>

namespace engine
{

class Template : public Object
{
public:
    Template() = default;
    Template(std::string name, std::shared_ptr<const serial::ScenePlan> plan);

    const serial::ScenePlan* Plan() const { return m_Plan.get(); }
    bool IsEmpty() const { return m_Plan == nullptr; }
    // Objects and components one instance makes.
    size_t ObjectCount() const { return m_Plan ? m_Plan->objects.size() : 0; }
    size_t ComponentCount() const { return m_Plan ? m_Plan->components.size() : 0; }

private:
    std::shared_ptr<const serial::ScenePlan> m_Plan;
};

} // namespace engine
