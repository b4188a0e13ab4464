// A sound asset: the file's bytes as the bundle carried them, what they hold, and for a short sound
// its samples decoded once at load. Long sounds keep only the bytes and are streamed when played;
// music streams from the bytes whatever its length.
#pragma once

#include "engine/audio/SoundDecoder.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

class SoundClip : public Object
{
public:
    // Sounds up to this long are decoded whole when loaded; longer ones are streamed when played.
    static constexpr double MAX_DECODED_SECONDS = 30.0;

    // Reads and checks the bytes; a short sound is decoded now. Throws engine::Error naming
    // `source` when they are not a sound that can be played.
    static std::unique_ptr<SoundClip> FromBytes(std::vector<uint8_t> bytes, std::string name,
                                                const std::string& source);
    // A clip of samples made in code (tests, tools): 16-bit interleaved.
    static std::unique_ptr<SoundClip> FromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name);
    ~SoundClip() override;

    int channels() const { return m_Format.channels; }
    int frequency() const { return m_Format.sampleRate; }
    int64_t frames() const { return m_Format.frames; }
    // Seconds.
    float length() const
    {
        return m_Format.sampleRate > 0 ? float(double(m_Format.frames) / m_Format.sampleRate) : 0.0f;
    }
    const SoundFormat& Format() const { return m_Format; }
    // Too long to decode whole: every play streams.
    bool IsStreamed() const { return m_Samples.empty(); }
    const std::vector<int16_t>& Samples() const { return m_Samples; }
    // The encoded file (null for a clip made from samples).
    const std::shared_ptr<const std::vector<uint8_t>>& Bytes() const { return m_Bytes; }

    // The service's buffer of the samples (0 until the service made one).
    uint32_t buffer = 0;

private:
    SoundClip() = default;
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
    std::vector<int16_t> m_Samples;
    SoundFormat m_Format;
};

} // namespace engine
