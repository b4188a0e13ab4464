/*
 * Turns the JSON description of an animation state machine into a controller object and finds its
 * parameters and states again by name hash. FromJson reads clips, then parameters, states, the
 * default state and transitions, because a section may refer to names read before it. Names become
 * hashes or indices while loading, so a running state machine needs no text comparison. A wrong
 * value throws and the half-built controller is dropped, so callers get a complete one or none.
 * States hold handles to clips, while clips written inside the JSON are owned here.
 */
#include "engine/anim/AnimationController.h"

#include "engine/core/Error.h"
#include "engine/core/StringId.h"
#include "engine/reflect/Registry.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include <algorithm>

namespace engine
{

// Linear search over the ids; null when none matches. The pointer goes into the parameters vector,
// so it must not be kept while parameters are added or removed.
const AnimationController::Parameter* AnimationController::FindParameter(int id) const
{
    for (const Parameter& p : parameters)
        if (p.id == id)
            return &p;
    return nullptr;
}

// Gives the position in states, which is what transitions and the default state store, so
// reordering states later would redirect them. Returns -1 when no state has the hash.
int AnimationController::FindState(int nameHash) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].nameHash == nameHash)
            return static_cast<int>(i);
    return -1;
}

// Builds a new list on each call, in state order and then in the order clips were added. The
// pointers do not own anything. A clip shared by two states appears once, and a state without a
// clip adds nothing.
std::vector<AnimationClip*> AnimationController::clips() const
{
    std::vector<AnimationClip*> out;
    auto add = [&out](AnimationClip* c)
    {
        if (c && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(c);
    };
    for (const State& s : states)
        add(s.clip.Get());
    for (const auto& c : m_OwnedClips)
        add(c.get());
    return out;
}

// Takes ownership. Each clip sits in its own allocation, so the returned pointer stays valid while
// the vector grows.
AnimationClip* AnimationController::AddOwnedClip(std::unique_ptr<AnimationClip> clip)
{
    m_OwnedClips.push_back(std::move(clip));
    return m_OwnedClips.back().get();
}

std::unique_ptr<AnimationController>
AnimationController::FromJson(const nlohmann::json& json,
                              const std::function<AnimationClip*(std::string_view)>& findClip)
{
    if (!json.is_object())
        throw Error("animation controller: the JSON value is not an object");
    auto ctrl = std::make_unique<AnimationController>();
    if (json.contains("name"))
    {
        if (!json["name"].is_string())
            throw Error("animation controller: \"name\" must be a text");
        ctrl->SetName(json["name"].get<std::string>());
    }
    const std::string n = ctrl->GetName();
    // Shared check for required texts: absent, not a string and empty all give the same error, so
    // the code below can use the result as a name directly.
    auto text = [&n](const nlohmann::json& j, const char* key)
    {
        if (!j.contains(key) || !j[key].is_string() || j[key].get<std::string>().empty())
            throw Error("animation controller {}: \"{}\" must be a non-empty text", n, key);
        return j[key].get<std::string>();
    };

    if (json.contains("clips"))
    {
        if (!json["clips"].is_array())
            throw Error("animation controller {}: \"clips\" must be an array", n);
        for (const auto& c : json["clips"])
        {
            if (!c.is_object() || !c.contains("name"))
                throw Error("animation controller {}: a clip written inline needs a \"name\"", n);
            ctrl->AddOwnedClip(AnimationClip::FromJson(c));
        }
    }
    // Inline clips are tried first, so one hides an outside clip of the same name, and the first
    // of two equal names wins. Without a lookup function an unmatched name gives null, which the
    // state loop turns into an error.
    auto resolveClip = [&](const std::string& name) -> AnimationClip*
    {
        for (const auto& c : ctrl->m_OwnedClips)
            if (c->GetName() == name)
                return c.get();
        return findClip ? findClip(name) : nullptr;
    };

    if (json.contains("parameters"))
    {
        if (!json["parameters"].is_array())
            throw Error("animation controller {}: \"parameters\" must be an array", n);
        for (const auto& p : json["parameters"])
        {
            if (!p.is_object())
                throw Error("animation controller {}: a parameter must be an object", n);
            Parameter param;
            param.name = text(p, "name");
            param.id = StringId::Hash(param.name);
            const std::string type = text(p, "type");
            if (type == "int")
                param.type = ParameterType::Int;
            else if (type == "float")
                param.type = ParameterType::Float;
            else if (type == "bool")
                param.type = ParameterType::Bool;
            else if (type == "trigger")
                param.type = ParameterType::Trigger;
            else
                throw Error("animation controller {}: parameter {} has unknown type {}", n, param.name, type);
            if (p.contains("default"))
            {
                // A number fills both numeric forms whatever the declared type: 2.7 is kept as 2.7
                // for float reads and cut to 2 for integer reads. A boolean sets only the flag.
                const auto& d = p["default"];
                if (d.is_boolean())
                    param.defaultBool = d.get<bool>();
                else if (d.is_number())
                {
                    param.defaultFloat = d.get<float>();
                    param.defaultInt = static_cast<int>(d.get<double>());
                }
                else
                    throw Error("animation controller {}: parameter {} has a bad default", n, param.name);
            }
            // Compared by hash, so two different names with an equal hash are refused too; at run
            // time their ids could not be told apart.
            if (ctrl->FindParameter(param.id))
                throw Error("animation controller {}: parameter {} appears twice", n, param.name);
            ctrl->parameters.push_back(param);
        }
    }

    if (!json.contains("states") || !json["states"].is_array() || json["states"].empty())
        throw Error("animation controller {}: \"states\" must be a non-empty array", n);
    for (const auto& s : json["states"])
    {
        if (!s.is_object())
            throw Error("animation controller {}: a state must be an object", n);
        State state;
        state.name = text(s, "name");
        state.nameHash = StringId::Hash(state.name);
        if (ctrl->FindState(state.nameHash) >= 0)
            throw Error("animation controller {}: state {} appears twice", n, state.name);
        // The clip is optional. Its loop flag has to be copied before "loop" is read below, so
        // that the state's own setting overrides it.
        if (s.contains("clip"))
        {
            const std::string clipName = text(s, "clip");
            AnimationClip* clip = resolveClip(clipName);
            if (!clip)
                throw Error("animation controller {}: state {} names the unknown clip {}", n, state.name,
                            clipName);
            state.clip = Handle<AnimationClip>(clip);
            state.loop = clip->loop;
        }
        if (s.contains("speed"))
        {
            if (!s["speed"].is_number())
                throw Error("animation controller {}: state {}: \"speed\" must be a number", n, state.name);
            state.speed = s["speed"].get<float>();
        }
        if (s.contains("loop"))
        {
            if (!s["loop"].is_boolean())
                throw Error("animation controller {}: state {}: \"loop\" must be true or false", n,
                            state.name);
            state.loop = s["loop"].get<bool>();
        }
        ctrl->states.push_back(std::move(state));
    }
    auto stateIndex = [&](const std::string& name)
    {
        const int i = ctrl->FindState(StringId::Hash(name));
        if (i < 0)
            throw Error("animation controller {}: unknown state {}", n, name);
        return i;
    };
    // When the key is absent the index stays 0, the first state, which exists because an empty
    // states array was refused above.
    if (json.contains("defaultState"))
    {
        if (!json["defaultState"].is_string())
            throw Error("animation controller {}: \"defaultState\" must be a text", n);
        ctrl->defaultState = stateIndex(json["defaultState"].get<std::string>());
    }

    if (json.contains("transitions"))
    {
        if (!json["transitions"].is_array())
            throw Error("animation controller {}: \"transitions\" must be an array", n);
        for (const auto& t : json["transitions"])
        {
            if (!t.is_object())
                throw Error("animation controller {}: a transition must be an object", n);
            Transition tr;
            const std::string from = text(t, "from");
            // The star becomes -1, which stands for any source state, so a state that is itself
            // named "*" cannot be given as a source.
            tr.from = from == "*" ? -1 : stateIndex(from);
            tr.to = stateIndex(text(t, "to"));
            if (t.contains("exitTime"))
            {
                if (!t["exitTime"].is_number())
                    throw Error("animation controller {}: \"exitTime\" must be a number", n);
                // The presence of the key switches the exit time on. The value is not limited to
                // 1: for a looping source, 2.5 waits for two and a half cycles, since the state
                // machine does not wrap its time.
                tr.hasExitTime = true;
                tr.exitTime = t["exitTime"].get<float>();
            }
            if (t.contains("duration"))
            {
                // The negated comparison also refuses NaN, for which >= is false. The duration
                // later divides the elapsed fade time, so it has to be finite and not negative; 0
                // means no fade and is never divided by.
                if (!t["duration"].is_number() || !(t["duration"].get<double>() >= 0.0) ||
                    !std::isfinite(t["duration"].get<double>()))
                    throw Error(
                        "animation controller {}: \"duration\" must be a number of seconds, 0 or more", n);
                tr.duration = t["duration"].get<float>();
            }
            if (t.contains("conditions"))
            {
                if (!t["conditions"].is_array())
                    throw Error("animation controller {}: \"conditions\" must be an array", n);
                for (const auto& c : t["conditions"])
                {
                    if (!c.is_object())
                        throw Error("animation controller {}: a condition must be an object", n);
                    Condition cond;
                    const std::string param = text(c, "parameter");
                    // The parameter must already be known, as a condition on a missing one would
                    // never hold at run time.
                    cond.parameterId = StringId::Hash(param);
                    if (!ctrl->FindParameter(cond.parameterId))
                        throw Error("animation controller {}: a condition names the unknown parameter {}", n,
                                    param);
                    const std::string mode = text(c, "mode");
                    static const std::pair<const char*, ConditionMode> MODES[] = {
                        {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
                        {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
                        {"equals", ConditionMode::Equals},   {"notEqual", ConditionMode::NotEqual}};
                    bool known = false;
                    for (const auto& [name, m] : MODES)
                        if (mode == name)
                            cond.mode = m, known = true;
                    if (!known)
                        throw Error("animation controller {}: unknown condition mode {}", n, mode);
                    if (c.contains("threshold"))
                    {
                        if (!c["threshold"].is_number())
                            throw Error("animation controller {}: \"threshold\" must be a number", n);
                        cond.threshold = c["threshold"].get<float>();
                    }
                    tr.conditions.push_back(cond);
                }
            }
            ctrl->transitions.push_back(std::move(tr));
        }
    }
    return ctrl;
}

// Registered with a getter only, because the list is computed on each read and has no storage to
// assign to.
TESSARY_REFLECT(AnimationController)
{
    using namespace engine::reflect;
    Register<AnimationController>("AnimationController").Property("clips", &AnimationController::clips);
}

} // namespace engine
