// The asset behind an animation state machine: parameters with defaults, states (name, clip,
// speed, looping), transitions on parameter conditions, and the clips it uses. Read from a bundle's
// JSON; clips are found by name among the controller's own clips, then through a lookup.
#pragma once

#include "engine/anim/AnimationClip.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class AnimationController : public Object
{
public:
    enum class ParameterType
    {
        Float = 1,
        Int = 3,
        Bool = 4,
        Trigger = 9,
    };
    struct Parameter
    {
        std::string name;
        int id = 0;
        ParameterType type = ParameterType::Int;
        float defaultFloat = 0.0f;
        int defaultInt = 0;
        bool defaultBool = false;
    };
    enum class ConditionMode
    {
        If,       // bool or trigger is set
        IfNot,    // bool is not set
        Greater,  // number above threshold
        Less,     // number below threshold
        Equals,   // integer equals threshold
        NotEqual, // integer differs from threshold
    };
    struct Condition
    {
        int parameterId = 0;
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };
    struct State
    {
        std::string name;
        int nameHash = 0;
        Handle<AnimationClip> clip;
        float speed = 1.0f;
        bool loop = false; // from the clip unless the state says otherwise
    };
    struct Transition
    {
        int from = -1; // state index; -1 from any state
        int to = 0;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f; // normalised time of the source state
        // Seconds over which the source state's pose fades into the target's; 0 switches at once.
        float duration = 0.0f;
    };

    AnimationController() : Object("AnimationController") {}

    // Reads the JSON shape of docs/rendering.md. Throws engine::Error with a clear text when the
    // controller is malformed (unknown parameter or state in a transition, bad types).
    static std::unique_ptr<AnimationController>
    FromJson(const nlohmann::json& json,
             const std::function<AnimationClip*(std::string_view)>& findClip = {});

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition> transitions;
    int defaultState = 0;

    const Parameter* FindParameter(int id) const;
    int FindState(int nameHash) const;
    // Every clip the states use, then the controller's own clips not used by a state.
    std::vector<AnimationClip*> clips() const;
    AnimationClip* AddOwnedClip(std::unique_ptr<AnimationClip> clip);

private:
    std::vector<std::unique_ptr<AnimationClip>> m_OwnedClips;
};

} // namespace engine
