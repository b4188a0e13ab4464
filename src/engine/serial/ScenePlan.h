// A scene or template file read once into objects, component classes and field values converted to
// their C++ types, so that building it again (instantiating a template) never touches JSON.
#pragma once

#include "engine/core/Math.h"
#include "engine/reflect/ClassInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::serial
{

// One step from a field's value down to a reference inside it: an element of a list, or a field of
// a record.
struct PlanStep
{
    int listIndex = -1;                              // >= 0: element of a list
    const reflect::FieldInfo* recordField = nullptr; // else: field of a record
};

// A reference to an object of the same file, filled in when the objects exist.
struct PlanRef
{
    enum class Target : uint8_t
    {
        Object,
        Transform,
        Component
    };
    std::vector<PlanStep> path; // from the field's value to the reference
    Target target = Target::Object;
    int index = -1; // object index (Object, Transform) or component index (Component)
};

struct PlanField
{
    const reflect::FieldInfo* field = nullptr;
    std::shared_ptr<reflect::Value> value; // converted, with in-file references still empty
    std::vector<PlanRef> refs;
};

struct PlanComponent
{
    const reflect::ClassInfo* cls = nullptr;
    int object = -1;
    bool enabled = true;
    std::vector<PlanField> fields;
};

struct PlanObject
{
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    std::vector<int> children;
    std::vector<int> components;
};

struct ScenePlan
{
    std::string source; // the file's name, for messages
    std::string sceneName;
    std::vector<PlanObject> objects; // parents before their children
    std::vector<PlanComponent> components;
    std::vector<int> roots;
};

} // namespace engine::serial
