// A clip: keyframed curves that move the local position, rotation (Euler degrees) and scale of
// transforms below the animated object, transform tracks (translation, rotation as quaternions,
// scale; step, linear or cubic-spline keys, as imported models carry them), a length, looping, and
// events (time, function name, arguments) sent by name to the components of the animated object.
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class SceneObject;
class Transform;

// The local pose a clip gives the transforms it moves; the state machine blends two of them
// during a cross-fade before applying the result.
struct AnimationPose
{
    enum : uint8_t
    {
        POSITION = 1,
        ROTATION = 2,
        SCALE = 4,
    };
    struct Target
    {
        Transform* transform = nullptr;
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f};
        uint8_t set = 0;
    };
    std::vector<Target> targets;

    // Each transform's entry, starting from its current local values.
    Target& For(Transform& t);
    // Moves every entry towards `other`'s by `weight` (0 keeps this pose, 1 gives `other`); an entry
    // only one side has blends against the transform's current values.
    void BlendTowards(const AnimationPose& other, float weight);
    void Apply() const;
    void Clear() { targets.clear(); }
};

// A keyframed track of one transform property with vector or quaternion keys.
struct TransformTrack
{
    enum class Property
    {
        Translation,
        Rotation,
        Scale,
    };
    enum class Interpolation
    {
        Step,
        Linear,
        CubicSpline,
    };
    std::string path;
    Property property = Property::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times; // increasing
    // Per key the property's components (3, rotation 4: x, y, z, w); cubic-spline keys hold the
    // in-tangent, the value and the out-tangent in that order, as the model format stores them.
    std::vector<float> values;

    int Components() const { return property == Property::Rotation ? 4 : 3; }
    // The value at `time` (clamped to the keys); rotations come out normalised, taking the shorter
    // way between keys.
    Vector4 Evaluate(float time) const;
    // Empty when the track is consistent, else what is wrong.
    std::string Check() const;
};

struct AnimationEvent
{
    float time = 0.0f;
    std::string functionName;
    int intParameter = 0;
    float floatParameter = 0.0f;
    std::string stringParameter;
};

class AnimationClip : public Object
{
public:
    enum class Channel
    {
        LocalPositionX,
        LocalPositionY,
        LocalPositionZ,
        LocalEulerX,
        LocalEulerY,
        LocalEulerZ,
        LocalScaleX,
        LocalScaleY,
        LocalScaleZ,
    };
    struct Binding
    {
        std::string path; // transform path below the animated object; empty for the object itself
        Channel channel = Channel::LocalPositionX;
        KeyframeCurve curve;
    };

    AnimationClip() : Object("AnimationClip") {}

    // Reads the JSON shape of docs/rendering.md; throws engine::Error with a clear text when malformed.
    static std::unique_ptr<AnimationClip> FromJson(const nlohmann::json& json);
    // Channel from its name ("localPosition.x", "localEulerAngles.y", "localScale.z"); false if unknown.
    static bool ChannelFromName(std::string_view name, Channel& out);

    const std::string& name() const { return GetName(); }
    // The clip's length: as set, else the last key or event time.
    float length() const;
    void SetLength(float seconds) { m_Length = seconds; }
    bool loop = false;
    float frameRate = 30.0f;

    std::vector<Binding> bindings;
    std::vector<TransformTrack> tracks;
    std::vector<AnimationEvent> events; // kept sorted by time by AddEvent and FromJson

    // The JSON shape FromJson reads (curves, tracks and events).
    nlohmann::json ToJson() const;

    void AddCurve(std::string path, Channel channel, KeyframeCurve curve);
    void AddEvent(AnimationEvent event);

    // Poses the transforms below `root` at `time` seconds (missing paths are skipped).
    void Sample(Transform& root, float time) const;
    // The transform each binding and then each track moves (null where the path finds nothing),
    // looked up once so that sampling every frame does not search the hierarchy.
    std::vector<Handle<Transform>> Bind(Transform& root) const;
    // Adds the pose at `time` to `pose`, with the transforms from Bind (gone ones are skipped).
    void SamplePose(const std::vector<Handle<Transform>>& bound, float time, AnimationPose& pose) const;
    // Sends the events with time in (from, to] (and at `from` itself when `inclusiveFrom`), in time order.
    void FireEvents(SceneObject& target, float from, float to, bool inclusiveFrom) const;
    // Calls the method named by the event on every active component of `target` that has one (through
    // the type registry): a method without parameters, or with one integer, float or text parameter.
    static void SendEvent(SceneObject& target, const AnimationEvent& event);

private:
    float m_Length = -1.0f;
};

} // namespace engine
