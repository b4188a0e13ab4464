/*
 * Samples four keyframe curves into a camera offset and rotation, and converts them to and from
 * the JSON array that stores them. Encode and Decode rely on one element order, the name and then
 * horizon, vertical, distance and height, so a change to one needs the same change in the other.
 * Decoding goes from the entry down to single numbers, and an error gains the key index and then
 * the curve name on its way out.
 */
#include "cutscene/CloseupCurve.h"

#include "engine/core/Error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

using nlohmann::json;

namespace
{
const char* KindOf(const json& value)
{
    return value.type_name();
}

// Key numbers become 32-bit floats; one that does not fit could not be written back as a number.
float KeyNumber(const json& value, size_t index)
{
    if (!value.is_number())
        throw engine::Error("key element {} is {}, not a number", index, KindOf(value));
    const double d = value.get<double>();
    // Written as a negated "<=" so that NaN is refused too, along with numbers such as 1e39.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
        throw engine::Error("key element {} ({}) does not fit a 32-bit float", index, d);
    return float(d);
}
} // namespace

void CloseupCurve::Evaluate(float time, engine::Vector3& relativePos, engine::Quaternion& rot) const
{
    const float pitch = vertical.Evaluate(time);
    const float heading = horizon.Evaluate(time) + eulerYOffset;
    rot = engine::Quat::Euler(pitch, heading, 0.0f);
    // The offset is built in the camera's own frame and then turned by rot, so rot has to be set
    // first. With no rotation, distance 5 and height 1 give (0, 1, -5).
    relativePos = rot * engine::Vector3(0.0f, height.Evaluate(time), -distance.Evaluate(time));
}

float CloseupCurve::GetMaxTime(const engine::KeyframeCurve* curve)
{
    // Starting from 0 makes a null curve, a curve without keys and one with negative key times
    // alike answer 0.
    float max = 0.0f;
    if (curve)
        for (const engine::Keyframe& key : curve->Keys())
            max = std::max(max, key.time);
    return max;
}

float CloseupCurve::GetMaxTime() const
{
    float max = 0.0f;
    for (const engine::KeyframeCurve* curve : {&horizon, &vertical, &distance, &height})
        max = std::max(max, GetMaxTime(curve));
    return max;
}

json CloseupCurve::EncodeKeys(const std::vector<engine::Keyframe>* keys)
{
    json list = json::array();
    if (!keys)
        return list;
    list.get_ref<json::array_t&>().reserve(keys->size());
    for (const engine::Keyframe& k : *keys)
        list.push_back(
            json::array({double(k.time), double(k.value), double(k.inTangent), double(k.outTangent), 0}));
    return list;
}

json CloseupCurve::Encode() const
{
    // eulerYOffset is not part of the entry, so a turn given to the curve during play is not
    // saved.
    return json::array({name, EncodeKeys(&horizon.Keys()), EncodeKeys(&vertical.Keys()),
                        EncodeKeys(&distance.Keys()), EncodeKeys(&height.Keys())});
}

std::vector<engine::Keyframe> CloseupCurve::DecodeKeys(const json* arr)
{
    std::vector<engine::Keyframe> keys;
    if (!arr)
        return keys;
    if (!arr->is_array())
        throw engine::Error("a key list is {}, not an array", KindOf(*arr));
    keys.reserve(arr->size());
    for (size_t i = 0; i < arr->size(); ++i)
    {
        const json& key = (*arr)[i];
        // Elements after the fifth are accepted and ignored.
        if (!key.is_array() || key.size() < 5)
            throw engine::Error("key {} is {}, not an array of 5 numbers", i,
                                key.is_array() ? "an array of " + std::to_string(key.size()) : KindOf(key));
        // Puts the key's index before the message, as in "key 2: key element 1 is string, not a
        // number"; Decode then adds the curve's name in front.
        try
        {
            engine::Keyframe k;
            k.time = KeyNumber(key[0], 0);
            k.value = KeyNumber(key[1], 1);
            k.inTangent = KeyNumber(key[2], 2);
            k.outTangent = KeyNumber(key[3], 3);
            // The tangent mode is not kept, but it must be there as a number.
            if (!key[4].is_number())
                throw engine::Error("key element 4 is {}, not a number", KindOf(key[4]));
            keys.push_back(k);
        }
        catch (const engine::Error& e)
        {
            throw engine::Error("key {}: {}", i, e.what());
        }
    }
    return keys;
}

void CloseupCurve::Decode(const json* data)
{
    if (!data)
        return;
    if (!data->is_array())
        throw engine::Error("the entry is {}, not an array", KindOf(*data));
    if (data->empty() || !(*data)[0].is_string())
        throw engine::Error("the entry has no name");
    if (data->size() < 5)
        throw engine::Error("the entry has {} elements, not 5", data->size());
    name = (*data)[0].get<std::string>();
    engine::KeyframeCurve* curves[] = {&horizon, &vertical, &distance, &height};
    static const char* const NAMES[] = {"horizon", "vertical", "distance", "height"};
    for (size_t k = 1; k <= 4; ++k)
    {
        const json& element = (*data)[k];
        try
        {
            // An element that is not an array, such as null, empties its curve instead of failing.
            // The list is decoded before SetKeys runs, so a bad key leaves this curve's old keys
            // while the curves before it are already replaced.
            curves[k - 1]->SetKeys(DecodeKeys(element.is_array() ? &element : nullptr));
        }
        catch (const engine::Error& e)
        {
            throw engine::Error("{}: {}", NAMES[k - 1], e.what());
        }
    }
}

} // namespace game
