/*
 * Holds keyframed animation: curves that drive one number of a transform, tracks that drive a
 * whole translation, rotation or scale, and timed events that call methods on components. Bind
 * resolves paths to transforms, SamplePose evaluates everything at a time into an AnimationPose,
 * poses can be blended, and Apply finally writes them to the scene. Sample does this in one step
 * for a single clip. FromJson and ToJson convert clips to and from text, and FromJson rejects
 * malformed data with an Error, so evaluation can rely on well-formed tracks from there.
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
#include <cmath>
#include <map>

namespace engine
{

namespace
{

// The order must match the Channel enum, because ToJson indexes this table by the enum's value.
// Sampling depends on the same order in blocks of three: 0 to 2 position, 3 to 5 angles, 6 to 8
// scale, each as x, y, z.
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

float Number(const nlohmann::json& j, const char* what)
{
    if (!j.is_number())
        throw Error("animation clip: {} must be a number", what);
    return j.get<float>();
}

// This table and the next are also indexed by enum value in ToJson, so a new entry must stand at
// the place its enum value gives.
const std::pair<const char*, TransformTrack::Property> PROPERTY_NAMES[] = {
    {"translation", TransformTrack::Property::Translation},
    {"rotation", TransformTrack::Property::Rotation},
    {"scale", TransformTrack::Property::Scale},
};
const std::pair<const char*, TransformTrack::Interpolation> INTERPOLATION_NAMES[] = {
    {"step", TransformTrack::Interpolation::Step},
    {"linear", TransformTrack::Interpolation::Linear},
    {"cubic", TransformTrack::Interpolation::CubicSpline},
};

// Reads four floats for n = 4 and three otherwise, with w set to 0. The caller must make sure that
// many floats exist at v.
Vector4 Load(const float* v, int n)
{
    return n == 4 ? Vector4(v[0], v[1], v[2], v[3]) : Vector4(v[0], v[1], v[2], 0.0f);
}

// The constructor takes w first, while the tracks store x, y, z, w; FromQuat is the reverse.
Quaternion ToQuat(const Vector4& v)
{
    return Quaternion(v.w, v.x, v.y, v.z);
}

Vector4 FromQuat(const Quaternion& q)
{
    return Vector4(q.x, q.y, q.z, q.w);
}

// A zero-length input gives the identity rotation instead of a division by zero.
Vector4 Normalised(const Vector4& q)
{
    const float len = glm::length(q);
    return len > 0.0f ? q / len : Vector4(0, 0, 0, 1);
}

// q and -q are the same rotation. When the dot product is negative the two lie on opposite sides,
// and flipping b makes the blend take the shorter way round.
Quaternion ShortSlerp(Quaternion a, Quaternion b, float t)
{
    if (glm::dot(a, b) < 0.0f)
        b = -b;
    return glm::normalize(glm::slerp(a, b, t));
}

} // namespace

// Finds the entry for a transform or appends one filled with its current local values. That start
// matters: a curve that sets only x leaves y and z as they are in the scene. The search is linear,
// and each transform gets at most one entry.
AnimationPose::Target& AnimationPose::For(Transform& t)
{
    for (Target& target : targets)
        if (target.transform == &t)
            return target;
    Target& target = targets.emplace_back();
    target.transform = &t;
    target.position = t.GetLocalPosition();
    target.rotation = t.GetLocalRotation();
    target.scale = t.GetLocalScale();
    return target;
}

// Moves this pose towards the other by weight: 0 keeps this one, 1 gives the other. With weight
// 0.25, a position x of 2 against 6 becomes 3. A transform only the other pose has is added by
// For, so it blends from its current scene value.
void AnimationPose::BlendTowards(const AnimationPose& other, float weight)
{
    // Counted before the loop below appends entries, so the second loop visits only the targets
    // this pose had at the start.
    const size_t mine = targets.size();
    for (const Target& theirs : other.targets)
    {
        Target& t = For(*theirs.transform);
        t.position = glm::mix(t.position, theirs.position, weight);
        t.rotation = ShortSlerp(t.rotation, theirs.rotation, weight);
        t.scale = glm::mix(t.scale, theirs.scale, weight);
        // Flags are joined, so a part that either pose sets is written by Apply.
        t.set |= theirs.set;
    }
    // What only this pose moves eases back to where the other clip leaves it (its current value).
    for (size_t i = 0; i < mine; ++i)
    {
        Target& t = targets[i];
        bool inOther = false;
        for (const Target& theirs : other.targets)
            inOther = inOther || theirs.transform == t.transform;
        if (inOther)
            continue;
        // With weight 0.75, a pose x of 10 and a scene x of 2 give 4. The set flags stay as they
        // were, so Apply still writes the parts this pose moved.
        t.position = glm::mix(t.position, t.transform->GetLocalPosition(), weight);
        t.rotation = ShortSlerp(t.rotation, t.transform->GetLocalRotation(), weight);
        t.scale = glm::mix(t.scale, t.transform->GetLocalScale(), weight);
    }
}

// Writes only the parts whose flag is set, so a clip that animates rotation alone does not
// overwrite a position changed elsewhere. Position and rotation go through one call when both are
// set.
void AnimationPose::Apply() const
{
    for (const Target& t : targets)
    {
        if ((t.set & (POSITION | ROTATION)) == (POSITION | ROTATION))
            t.transform->SetLocalPositionAndRotation(t.position, t.rotation);
        else if (t.set & POSITION)
            t.transform->SetLocalPosition(t.position);
        else if (t.set & ROTATION)
            t.transform->SetLocalRotation(t.rotation);
        if (t.set & SCALE)
            t.transform->SetLocalScale(t.scale);
    }
}

// Gives the track's value at a time, held at the first key before the start and at the last key
// after the end. Between keys the interpolation mode decides. Rotations come back as x, y, z, w of
// unit length; the other properties use x, y, z. Key times must increase, as Check demands, for
// the search to work.
Vector4 TransformTrack::Evaluate(float time) const
{
    const int c = Components();
    const size_t n = times.size();
    // A cubic key stores three groups of c floats: in-tangent, value, out-tangent. For key 2 with
    // c = 3 the value starts at float (3 * 2 + 1) * 3 = 21, its in-tangent at 18 and its
    // out-tangent at 24.
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // Key k's value starts at this float.
    auto value = [&](size_t k) { return values.data() + (cubic ? (3 * k + 1) * size_t(c) : k * size_t(c)); };
    // Without keys the result is neutral: scale 1, no translation, or the identity rotation, where
    // the comparison supplies w = 1.
    if (n == 0)
        return property == Property::Scale ? Vector4(1, 1, 1, 0)
                                           : Vector4(0, 0, 0, property == Property::Rotation);
    Vector4 result;
    // Written as a negated comparison so that a time that is not a number also lands on the first
    // key instead of reaching the search.
    if (n == 1 || !(time > times.front()))
        result = Load(value(0), c);
    else if (time >= times.back())
        result = Load(value(n - 1), c);
    else
    {
        // Finds the last key at or before time. With times 0, 0.5, 2 and time 0.8, upper_bound
        // points at index 2, so k is 1, dt is 1.5 and u is 0.2. The checks above guarantee that
        // both k and k + 1 exist.
        const size_t k = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
        const float t0 = times[k], t1 = times[k + 1], dt = t1 - t0;
        const float u = dt > 0.0f ? (time - t0) / dt : 0.0f;
        const Vector4 a = Load(value(k), c), b = Load(value(k + 1), c);
        switch (interpolation)
        {
        case Interpolation::Step:
            result = a;
            break;
        case Interpolation::Linear:
            // Rotations turn along the arc instead of mixing four numbers. The keys are normalised
            // first because stored values need not have unit length.
            if (property == Property::Rotation)
                return FromQuat(ShortSlerp(ToQuat(Normalised(a)), ToQuat(Normalised(b)), u));
            result = glm::mix(a, b, u);
            break;
        case Interpolation::CubicSpline:
        {
            // Hermite with the out-tangent of the key before and the in-tangent of the key after,
            // both per second, so they scale by the segment's length.
            const Vector4 outA = Load(value(k) + c, c), inB = Load(value(k + 1) - c, c);
            const float u2 = u * u, u3 = u2 * u;
            // At u = 0 only a counts and at u = 1 only b, so the curve passes through its keys. At
            // u = 0.5 the weights are 0.5 for each value, and 0.125 and -0.125 times dt for the
            // two tangents.
            result = (2 * u3 - 3 * u2 + 1) * a + (u3 - 2 * u2 + u) * dt * outA + (-2 * u3 + 3 * u2) * b +
                     (u3 - u2) * dt * inB;
            break;
        }
        }
    }
    // The cubic sum generally leaves unit length, and a stored key may not have it either, so
    // rotations are normalised here.
    return property == Property::Rotation ? Normalised(result) : result;
}

// Returns the first problem found, or an empty text when the track can be evaluated. FromJson
// calls it on each track before keeping it.
std::string TransformTrack::Check() const
{
    // A cubic key carries two tangents beside its value: a rotation needs 4 * 3 = 12 floats per
    // key, so two keys need 24.
    const size_t per = size_t(Components()) * (interpolation == Interpolation::CubicSpline ? 3 : 1);
    if (times.empty())
        return "a track has no keys";
    if (values.size() != times.size() * per)
        return fmt::format("a track has {} keys but {} values (expected {})", times.size(), values.size(),
                           times.size() * per);
    // Times must rise strictly. Equal times would give a segment of length zero, and unordered
    // ones would break the binary search in Evaluate.
    for (size_t i = 0; i < times.size(); ++i)
        if (!std::isfinite(times[i]) || (i > 0 && !(times[i] > times[i - 1])))
            return "a track's key times do not increase";
    for (float v : values)
        if (!std::isfinite(v))
            return "a track has a value that is not a finite number";
    return {};
}

// On an unknown name, out is left untouched, so the result must be checked before it is used.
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
    if (m_Length >= 0.0f)
        return m_Length;
    float end = 0.0f;
    for (const Binding& b : bindings)
        end = std::max(end, b.curve.EndTime());
    for (const TransformTrack& t : tracks)
        if (!t.times.empty())
            end = std::max(end, t.times.back());
    for (const AnimationEvent& e : events)
        end = std::max(end, e.time);
    return end;
}

void AnimationClip::AddCurve(std::string path, Channel channel, KeyframeCurve curve)
{
    bindings.push_back({std::move(path), channel, std::move(curve)});
}

// Keeps events sorted by time. upper_bound places a new event after those with the same time, so
// events at one moment fire in the order they were added.
void AnimationClip::AddEvent(AnimationEvent event)
{
    auto it = std::upper_bound(events.begin(), events.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(it, std::move(event));
}

// Gives one handle per curve, then one per track, in list order. A path that finds nothing still
// takes its place, because SamplePose matches by index. Adding a curve shifts where the tracks
// begin, so a list bound earlier no longer fits.
std::vector<Handle<Transform>> AnimationClip::Bind(Transform& root) const
{
    std::vector<Handle<Transform>> bound;
    bound.reserve(bindings.size() + tracks.size());
    for (const Binding& b : bindings)
        bound.emplace_back(b.path.empty() ? &root : root.Find(b.path));
    for (const TransformTrack& t : tracks)
        bound.emplace_back(t.path.empty() ? &root : root.Find(t.path));
    return bound;
}

// Writes the clip's values at a time into the pose without touching the scene. Expects the list
// from Bind; entries whose transform is gone are skipped. Curves are handled first, so a track for
// the same transform and property replaces what a curve gave.
void AnimationClip::SamplePose(const std::vector<Handle<Transform>>& bound, float time,
                               AnimationPose& pose) const
{
    struct Euler
    {
        AnimationPose::Target* target;
        Vector3 angles;
    };
    std::vector<Euler> eulers;
    for (size_t i = 0; i < bindings.size() && i < bound.size(); ++i)
    {
        Transform* t = bound[i].Get();
        if (!t)
            continue;
        AnimationPose::Target& target = pose.For(*t);
        const float v = bindings[i].curve.Evaluate(time);
        const int c = static_cast<int>(bindings[i].channel);
        // The channel number selects both property and axis: LocalEulerY is 4, so it falls in the
        // second block and writes angle 4 - 3 = 1, which is y.
        if (c <= 2)
            target.position[c] = v, target.set |= AnimationPose::POSITION;
        else if (c <= 5)
        {
            Euler* e = nullptr;
            for (Euler& x : eulers)
                if (x.target == &target)
                    e = &x;
            // The first angle curve of a target starts from its present rotation as angles; later
            // ones change the same set, so x and y curves combine.
            if (!e)
                e = &eulers.emplace_back(Euler{&target, Quat::ToEuler(target.rotation)});
            e->angles[c - 3] = v;
            target.set |= AnimationPose::ROTATION;
        }
        else
            target.scale[c - 6] = v, target.set |= AnimationPose::SCALE;
    }
    // Euler curves are applied as a whole set of angles, so a curve on one axis keeps the others.
    for (const Euler& e : eulers)
        e.target->rotation = Quat::Euler(e.angles);
    // Track handles follow the curve handles, hence the offset by bindings.size().
    for (size_t i = 0; i < tracks.size() && bindings.size() + i < bound.size(); ++i)
    {
        Transform* t = bound[bindings.size() + i].Get();
        if (!t)
            continue;
        AnimationPose::Target& target = pose.For(*t);
        const TransformTrack& track = tracks[i];
        const Vector4 v = track.Evaluate(time);
        switch (track.property)
        {
        case TransformTrack::Property::Translation:
            target.position = Vector3(v), target.set |= AnimationPose::POSITION;
            break;
        case TransformTrack::Property::Rotation:
            target.rotation = ToQuat(v), target.set |= AnimationPose::ROTATION;
            break;
        case TransformTrack::Property::Scale:
            target.scale = Vector3(v), target.set |= AnimationPose::SCALE;
            break;
        }
    }
}

// Poses the hierarchy below root at once, resolving paths anew on each call. Clips with tracks go
// through a pose. Clips with curves alone take the path below, which reads and writes Euler angles
// directly instead of converting them through a quaternion.
void AnimationClip::Sample(Transform& root, float time) const
{
    if (!tracks.empty())
    {
        AnimationPose pose;
        SamplePose(Bind(root), time, pose);
        pose.Apply();
        return;
    }
    if (bindings.empty())
        return;
    struct Pose
    {
        Vector3 position, euler, scale;
        bool p = false, r = false, s = false;
    };
    std::map<Transform*, Pose> poses;
    for (const Binding& b : bindings)
    {
        Transform* t = b.path.empty() ? &root : root.Find(b.path);
        if (!t)
            continue;
        // Current values are read only when a transform is first met. Reading them again for its
        // next curve would discard the axes already set, since nothing is written back until the
        // last loop.
        auto [it, fresh] = poses.try_emplace(t);
        Pose& pose = it->second;
        if (fresh)
        {
            pose.position = t->GetLocalPosition();
            pose.euler = t->GetLocalEulerAngles();
            pose.scale = t->GetLocalScale();
        }
        const float v = b.curve.Evaluate(time);
        const int c = static_cast<int>(b.channel);
        if (c <= 2)
            pose.position[c] = v, pose.p = true;
        else if (c <= 5)
            pose.euler[c - 3] = v, pose.r = true;
        else
            pose.scale[c - 6] = v, pose.s = true;
    }
    for (auto& [t, pose] : poses)
    {
        if (pose.p)
            t->SetLocalPosition(pose.position);
        if (pose.r)
            t->SetLocalEulerAngles(pose.euler);
        if (pose.s)
            t->SetLocalScale(pose.scale);
    }
}

// Fires events after from and up to and including to, so consecutive steps do not fire one twice:
// an event at 0.5 fires in the step 0.4 to 0.5 but not in 0.5 to 0.6. inclusiveFrom adds events
// exactly at from, which an event at time 0 needs when playback starts there. A range with from
// greater than to matches nothing.
void AnimationClip::FireEvents(SceneObject& target, float from, float to, bool inclusiveFrom) const
{
    for (const AnimationEvent& e : events)
        if ((e.time > from || (inclusiveFrom && e.time == from)) && e.time <= to)
            SendEvent(target, e);
}

// Calls the named method on each active component of the target that has a fitting overload, not
// just on the first. An overload fits when it is not static and takes no parameter, or one of
// integer, enum, float or string type. The parameter's type decides which of the event's values is
// passed.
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
        // Checked anew for each component, because a receiver called earlier in this loop may have
        // disabled or destroyed this one.
        Component* c = h.Get();
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroying())
            continue;
        const ClassInfo* cls = FindClassByType(typeid(*c));
        if (!cls)
            continue;
        for (const MethodInfo* m : cls->FindOverloads(event.functionName))
        {
            if (m->isStatic || m->params.size() > 1)
                continue;
            // The method may be declared in a base class, so the object pointer is adjusted to the
            // class that owns it.
            void* self = cls->Adjust(cls->Self(c), m->owner);
            Value result(m->result);
            if (m->params.empty())
            {
                World::Guard(c, [&] { m->invoke(*m, self, nullptr, result.Ptr()); });
                received = true;
                // Leaves only the overload loop: one call per component, and the first fitting
                // overload wins.
                break;
            }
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

// Builds a clip from JSON and throws an Error at the first malformed field, in which case the
// partly built clip is freed. Fields that are absent keep the clip's defaults.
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
    // A reference to the clip's own name, taken after the name is set so that the error texts
    // below can show it.
    const std::string& n = clip->GetName();
    // A negative length in the file becomes 0 and does not mean unset. To have the length derived
    // from the content, the field must be left out.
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
            Channel channel;
            const std::string property = c["property"].get<std::string>();
            if (!ChannelFromName(property, channel))
                throw Error("animation clip {}: unknown property {}", n, property);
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
                // A third number sets only the in-tangent; the out-tangent then keeps Keyframe's
                // default.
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
    if (json.contains("tracks"))
    {
        if (!json["tracks"].is_array())
            throw Error("animation clip {}: \"tracks\" must be an array", n);
        for (const auto& t : json["tracks"])
        {
            if (!t.is_object())
                throw Error("animation clip {}: each track is an object", n);
            TransformTrack track;
            // Looks a text up in one of the name tables. A missing or non-text field ends in the
            // same error as an unknown name, so both "property" and "interpolation" are required.
            auto pick = [&](const char* key, const auto& table, auto& out)
            {
                const std::string v = t.contains(key) && t[key].is_string() ? t[key].get<std::string>() : "";
                for (const auto& [name, value] : table)
                    if (v == name)
                    {
                        out = value;
                        return;
                    }
                throw Error("animation clip {}: a track's \"{}\" is unknown: \"{}\"", n, key, v);
            };
            pick("property", PROPERTY_NAMES, track.property);
            pick("interpolation", INTERPOLATION_NAMES, track.interpolation);
            if (t.contains("path"))
            {
                if (!t["path"].is_string())
                    throw Error("animation clip {}: \"path\" must be a text", n);
                track.path = t["path"].get<std::string>();
            }
            for (const char* key : {"times", "values"})
            {
                if (!t.contains(key) || !t[key].is_array())
                    throw Error("animation clip {}: a track needs a \"{}\" array", n, key);
                auto& out = std::string_view(key) == "times" ? track.times : track.values;
                out.reserve(t[key].size());
                for (const auto& v : t[key])
                    out.push_back(Number(v, key));
            }
            // Runs after both arrays are filled, since the expected number of values depends on
            // the property, the interpolation and the number of keys.
            if (std::string problem = track.Check(); !problem.empty())
                throw Error("animation clip {}: {} (path \"{}\")", n, problem, track.path);
            clip->tracks.push_back(std::move(track));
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
            // AddEvent sorts by time, so the events may stand in any order in the file.
            clip->AddEvent(std::move(ev));
        }
    }
    return clip;
}

// Writes the form FromJson reads. Empty lists are left out, as FromJson treats them as optional.
nlohmann::json AnimationClip::ToJson() const
{
    nlohmann::json json = nlohmann::json::object();
    if (!GetName().empty())
        json["name"] = GetName();
    // Only an explicit length is written. Writing a derived one would fix it, and it would no
    // longer follow later changes to keys or events.
    if (m_Length >= 0.0f)
        json["length"] = m_Length;
    json["loop"] = loop;
    json["frameRate"] = frameRate;
    if (!bindings.empty())
    {
        nlohmann::json curves = nlohmann::json::array();
        for (const Binding& b : bindings)
        {
            nlohmann::json keys = nlohmann::json::array();
            // All four numbers are written, so both tangents survive a round trip.
            for (const Keyframe& k : b.curve.Keys())
                keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
            curves.push_back({{"path", b.path},
                              {"property", CHANNEL_NAMES[static_cast<int>(b.channel)].first},
                              {"keys", std::move(keys)}});
        }
        json["curves"] = std::move(curves);
    }
    if (!tracks.empty())
    {
        nlohmann::json list = nlohmann::json::array();
        for (const TransformTrack& t : tracks)
            list.push_back({{"path", t.path},
                            {"property", PROPERTY_NAMES[static_cast<int>(t.property)].first},
                            {"interpolation", INTERPOLATION_NAMES[static_cast<int>(t.interpolation)].first},
                            {"times", t.times},
                            {"values", t.values}});
        json["tracks"] = std::move(list);
    }
    if (!events.empty())
    {
        nlohmann::json list = nlohmann::json::array();
        for (const AnimationEvent& e : events)
        {
            nlohmann::json ev = {{"time", e.time}, {"function", e.functionName}};
            // Zero and empty parameters are left out; when read back, the event keeps its defaults
            // for them.
            if (e.intParameter != 0)
                ev["int"] = e.intParameter;
            if (e.floatParameter != 0.0f)
                ev["float"] = e.floatParameter;
            if (!e.stringParameter.empty())
                ev["string"] = e.stringParameter;
            list.push_back(std::move(ev));
        }
        json["events"] = std::move(list);
    }
    return json;
}

TESSARY_REFLECT(AnimationClip)
{
    using namespace engine::reflect;
    // The length property goes through the accessor, so readers get the derived end when no length
    // is set. Curves, tracks and events are not registered here.
    Register<AnimationClip>("AnimationClip")
        .Property("name", &AnimationClip::name)
        .Property("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("frameRate", &AnimationClip::frameRate);
}

} // namespace engine
