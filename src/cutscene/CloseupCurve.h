// One named close-up: four keyframed curves over time (heading, pitch, distance, height) that put a
// camera around a point, and the entry of the close-up file that stores them.
#pragma once

#include "engine/anim/KeyframeCurve.h"
#include "engine/core/Math.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace game
{

class CloseupCurve
{
public:
    std::string name;
    engine::KeyframeCurve horizon;  // heading in degrees about the vertical axis
    engine::KeyframeCurve vertical; // pitch in degrees
    engine::KeyframeCurve distance; // from the point, in world units
    engine::KeyframeCurve height;   // along the rotated up axis, in world units
    // Extra heading in degrees, added to horizon (Closeup.Begin sets it).
    float eulerYOffset = 0.0f;

    // The camera's offset from the point and its rotation at `time` seconds: it sits `distance`
    // behind and `height` above the point in the rotated frame, looking along the rotated forward.
    void Evaluate(float time, engine::Vector3& relativePos, engine::Quaternion& rot) const;
    // The largest key time of the four curves, at least 0.
    float GetMaxTime() const;
    static float GetMaxTime(const engine::KeyframeCurve* curve);

    // [name, horizon keys, vertical keys, distance keys, height keys]; a key is
    // [time, value, in-tangent, out-tangent, 0].
    nlohmann::json Encode() const;
    static nlohmann::json EncodeKeys(const std::vector<engine::Keyframe>* keys);
    // Fills the name and the four curves from an entry (nothing for none). A wrong shape is an
    // engine::Error naming what is wrong; the curve may then be half filled.
    void Decode(const nlohmann::json* data);
    static std::vector<engine::Keyframe> DecodeKeys(const nlohmann::json* arr);
};

} // namespace game
