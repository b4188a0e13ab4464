// A clip: keyframed curves that move the local position, rotation (Euler degrees) and scale of
// transforms below the animated object, a length, looping, and events (time, function name,
// arguments) sent by name to the components of the animated object.
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/scene/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine
{

class SceneObject;
class Transform;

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
    std::vector<AnimationEvent> events; // kept sorted by time by AddEvent and FromJson

    void AddCurve(std::string path, Channel channel, KeyframeCurve curve);
    void AddEvent(AnimationEvent event);

    // Poses the transforms below `root` at `time` seconds (missing paths are skipped).
    void Sample(Transform& root, float time) const;
    // Sends the events with time in (from, to] (and at `from` itself when `inclusiveFrom`), in time order.
    void FireEvents(SceneObject& target, float from, float to, bool inclusiveFrom) const;
    // Calls the method named by the event on every active component of `target` that has one (through
    // the type registry): a method without parameters, or with one integer, float or text parameter.
    static void SendEvent(SceneObject& target, const AnimationEvent& event);

private:
    float m_Length = -1.0f;
};

} // namespace engine
