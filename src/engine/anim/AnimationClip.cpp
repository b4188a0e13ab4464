/*
 * Builds animation clips from JSON, samples them onto a transform hierarchy and delivers their
 * timed events to component methods found through reflection. FromJson checks the data and feeds
 * AddCurve and AddEvent, the latter keeping events in time order. Sample and FireEvents hold no
 * playback position: the caller supplies the times, and events go out one by one through
 * SendEvent.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace engine
{

namespace
{

// The property names a clip file may use. Each is paired with its channel explicitly, so the order
// of the rows does not matter.
const std::pair<const char*, AnimationClip::Channel> CHANNEL_NAMES[] = {
    {"localPosition.x", AnimationClip::Channel::LocalPositionX},
    {"localPosition.y", AnimationClip::Channel::LocalPositionY},
    {"localPosition.z", AnimationClip::Channel::LocalPositionZ},
    {"localEulerAngles.x", AnimationClip::Channel::LocalEulerX},
    {"localEulerAngles.y", AnimationClip::Channel::LocalEulerY},
    {"localEulerAngles.z", AnimationClip::Channel::LocalEulerZ},
    {"localScale.x", AnimationClip::Channel::LocalScaleX},
    {"localScale.y", AnimationClip::Channel::LocalScaleY},
    {"localScale.z", AnimationClip::Channel::LocalScaleZ},
};

// `what` names the value in the error text. Integers pass as well as decimals.
float Number(const nlohmann::json& j, const char* what)
{
    if (!j.is_number())
        throw Error("animation clip: {} must be a number", what);
    return j.get<float>();
}

} // namespace

// The match is exact, including case. `out` is written only when the name is found.
bool AnimationClip::ChannelFromName(std::string_view name, Channel& out)
{
    for (const auto& [n, c] : CHANNEL_NAMES)
        if (name == n)
        {
            out = c;
            return true;
        }
    return false;
}

float AnimationClip::length() const
{
    // A length that was set wins, even when keys or events lie beyond it. A negative m_Length
    // means none was set, and the latest key or event decides: curves ending at 1.2 and an event
    // at 1.5 give 1.5. A clip with neither has length 0.
    if (m_Length >= 0.0f)
        return m_Length;
    float end = 0.0f;
    for (const Binding& b : bindings)
        end = std::max(end, b.curve.EndTime());
    for (const AnimationEvent& e : events)
        end = std::max(end, e.time);
    return end;
}

void AnimationClip::AddCurve(std::string path, Channel channel, KeyframeCurve curve)
{
    bindings.push_back({std::move(path), channel, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event)
{
    // Inserts behind events of the same time, so simultaneous events fire in the order they were
    // added. The search needs the list to be sorted already, which inserting this way maintains.
    auto it = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(it, std::move(event));
}

void AnimationClip::Sample(Transform& root, float time) const
{
    if (bindings.empty())
        return;
    struct Pose
    {
        Vector3 position, euler, scale;
        bool p = false, r = false, s = false;
    };
    // Bindings of one transform share an entry, so separate x and y curves meet in one vector and
    // each setter runs at most once per transform.
    std::map<Transform*, Pose> poses;
    for (const Binding& b : bindings)
    {
        // An empty path is the root itself. A path that finds nothing is skipped, and the other
        // curves still play.
        Transform* t = b.path.empty() ? &root : root.Find(b.path);
        if (!t)
            continue;
        auto [it, fresh] = poses.try_emplace(t);
        Pose& pose = it->second;
        if (fresh)
        {
            // Starting from the current values lets axes without a curve keep what they have.
            pose.position = t->GetLocalPosition();
            pose.euler = t->GetLocalEulerAngles();
            pose.scale = t->GetLocalScale();
        }
        const float v = b.curve.Evaluate(time);
        // Relies on the channel numbering: 0 to 2 are position, 3 to 5 Euler angles and 6 to 8
        // scale, each as x, y, z. Channel 4 therefore writes euler[1]. Renumbering the enum would
        // send curves to the wrong axes. If two bindings drive the same channel of a transform,
        // the later one wins.
        const int c = static_cast<int>(b.channel);
        if (c <= 2)
            pose.position[c] = v, pose.p = true;
        else if (c <= 5)
            pose.euler[c - 3] = v, pose.r = true;
        else
            pose.scale[c - 6] = v, pose.s = true;
    }
    // The map is ordered by address, not by hierarchy, which is harmless because only local values
    // are written.
    for (auto& [t, pose] : poses)
    {
        // The flags keep the clip from writing a part it has no curve for, so other code can drive
        // that part.
        if (pose.p)
            t->SetLocalPosition(pose.position);
        if (pose.r)
            t->SetLocalEulerAngles(pose.euler);
        if (pose.s)
            t->SetLocalScale(pose.scale);
    }
}

void AnimationClip::FireEvents(SceneObject& target, float from, float to, bool inclusiveFrom) const
{
    for (const AnimationEvent& e : events)
        if ((e.time > from || (inclusiveFrom && e.time == from)) && e.time <= to)
            SendEvent(target, e);
}

// Offers the event to each usable component and calls at most one overload on each, the first that
// takes no argument or one that the event can supply. Several components may receive the same
// event.
void AnimationClip::SendEvent(SceneObject& target, const AnimationEvent& event)
{
    using namespace engine::reflect;
    // Copy the list: a receiver may add or remove components.
    std::vector<Handle<Component>> components;
    for (const auto& c : target.Components())
        components.emplace_back(c.get());
    bool received = false;
    for (const Handle<Component>& h : components)
    {
        Component* c = h.Get();
        // Checked at each component's turn, because an earlier receiver may have disabled or
        // destroyed it.
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroying())
            continue;
        // Looked up by the object's actual class, so methods of derived components are found.
        // Classes without registration are skipped.
        const ClassInfo* cls = FindClassByType(typeid(*c));
        if (!cls)
            continue;
        for (const MethodInfo* m : cls->FindOverloads(event.functionName))
        {
            if (m->isStatic || m->params.size() > 1)
                continue;
            // The method may belong to a base class whose part of the object lies at another
            // address, so the pointer is adjusted to the method's owner.
            void* self = cls->Adjust(cls->Self(c), m->owner);
            // Gives the call a place for its return value, which is then dropped.
            Value result(m->result);
            if (m->params.empty())
            {
                World::Guard(c, [&] { m->invoke(*m, self, nullptr, result.Ptr()); });
                received = true;
                break;
            }
            // The parameter's type decides which event value is passed. For any other type the
            // next overload is tried, so a method taking a vector is passed over for one of the
            // same name taking a float.
            const TypeDesc* type = m->params[0].type;
            Value arg(type);
            if (type->kind == TypeKind::Int || type->kind == TypeKind::Enum)
                WriteInt(*type, arg.Ptr(), event.intParameter);
            else if (type->kind == TypeKind::Float)
                WriteFloat(*type, arg.Ptr(), event.floatParameter);
            else if (type->kind == TypeKind::String)
                *static_cast<std::string*>(arg.Ptr()) = event.stringParameter;
            else
                continue;
            void* args[1] = {arg.Ptr()};
            World::Guard(c, [&] { m->invoke(*m, self, args, result.Ptr()); });
            received = true;
            break;
        }
    }
    if (!received)
        Log::Warning("animation event {} has no receiver on {}", event.functionName, target.GetName());
}

// Throws Error at the first value it rejects; the unfinished clip is then freed by its unique_ptr.
// Absent optional fields keep the clip's defaults, and unknown fields are ignored.
std::unique_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        throw Error("animation clip: the JSON value is not an object");
    auto clip = std::make_unique<AnimationClip>();
    // A clip file in a bundle takes its asset name; the field names clips written inline.
    if (json.contains("name"))
    {
        if (!json["name"].is_string() || json["name"].get<std::string>().empty())
            throw Error("animation clip: \"name\" must be a non-empty text");
        clip->SetName(json["name"].get<std::string>());
    }
    // Taken after the name is set, so the errors below can say which clip they concern.
    const std::string& n = clip->GetName();
    // A negative length in the data becomes 0, because length() would read a negative value as not
    // set.
    if (json.contains("length"))
        clip->SetLength(std::max(0.0f, Number(json["length"], "\"length\"")));
    if (json.contains("loop"))
    {
        if (!json["loop"].is_boolean())
            throw Error("animation clip {}: \"loop\" must be true or false", n);
        clip->loop = json["loop"].get<bool>();
    }
    if (json.contains("frameRate"))
        clip->frameRate = Number(json["frameRate"], "\"frameRate\"");
    if (json.contains("curves"))
    {
        if (!json["curves"].is_array())
            throw Error("animation clip {}: \"curves\" must be an array", n);
        for (const auto& c : json["curves"])
        {
            if (!c.is_object() || !c.contains("property") || !c["property"].is_string())
                throw Error("animation clip {}: each curve needs a \"property\" text", n);
            // Has no value until ChannelFromName succeeds; the throw below keeps it from being
            // used before that.
            Channel channel;
            const std::string property = c["property"].get<std::string>();
            if (!ChannelFromName(property, channel))
                throw Error("animation clip {}: unknown property {}", n, property);
            // Stays empty when the curve has no path, which makes Sample drive the root.
            std::string path;
            if (c.contains("path"))
            {
                if (!c["path"].is_string())
                    throw Error("animation clip {}: \"path\" must be a text", n);
                path = c["path"].get<std::string>();
            }
            if (!c.contains("keys") || !c["keys"].is_array())
                throw Error("animation clip {}: curve {} needs a \"keys\" array", n, property);
            std::vector<Keyframe> keys;
            for (const auto& k : c["keys"])
            {
                // Tangents are optional: [0.5, 2] keeps the key's default tangents, and [0.5, 2,
                // 1] sets only the incoming one.
                if (!k.is_array() || k.size() < 2 || k.size() > 4)
                    throw Error("animation clip {}: a key is [time, value] or [time, value, in, out]", n);
                Keyframe key(Number(k[0], "a key time"), Number(k[1], "a key value"));
                if (k.size() > 2)
                    key.inTangent = Number(k[2], "an in-tangent");
                if (k.size() > 3)
                    key.outTangent = Number(k[3], "an out-tangent");
                keys.push_back(key);
            }
            clip->AddCurve(std::move(path), channel, KeyframeCurve(std::move(keys)));
        }
    }
    if (json.contains("events"))
    {
        if (!json["events"].is_array())
            throw Error("animation clip {}: \"events\" must be an array", n);
        for (const auto& e : json["events"])
        {
            if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty())
                throw Error("animation clip {}: each event needs a \"function\" name", n);
            AnimationEvent ev;
            ev.functionName = e["function"].get<std::string>();
            ev.time = e.contains("time") ? Number(e["time"], "an event time") : 0.0f;
            if (e.contains("int"))
            {
                // A number written with a decimal point, such as 2.0, is refused here.
                if (!e["int"].is_number_integer())
                    throw Error("animation clip {}: event \"int\" must be an integer", n);
                ev.intParameter = e["int"].get<int>();
            }
            if (e.contains("float"))
                ev.floatParameter = Number(e["float"], "an event float");
            if (e.contains("string"))
            {
                if (!e["string"].is_string())
                    throw Error("animation clip {}: event \"string\" must be a text", n);
                ev.stringParameter = e["string"].get<std::string>();
            }
            // AddEvent sorts as it inserts, so the file may list events in any order.
            clip->AddEvent(std::move(ev));
        }
    }
    return clip;
}

TESSARY_REFLECT(AnimationClip)
{
    using namespace engine::reflect;
    // The length is read through length(), so a clip without a set length reports its computed
    // end.
    Register<AnimationClip>("AnimationClip")
        .Property("name", &AnimationClip::name)
        .Property("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("frameRate", &AnimationClip::frameRate);
}

} // namespace engine
