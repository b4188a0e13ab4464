/*
 * Builds sound clips from an encoded file or from samples made in code. FromBytes opens a decoder
 * to check the file, then either decodes it whole or, past the length limit, only tries its start.
 * An empty m_Samples is what marks a clip as streamed. The asset loader for bundles is registered
 * during static initialisation.
 */
#include "engine/audio/SoundClip.h"

#include "engine/audio/SoundService.h"
#include "engine/content/AssetTypes.h"
#include "engine/core/Error.h"
#include "engine/reflect/Registry.h"

#include <cmath>

namespace engine
{

std::unique_ptr<SoundClip> SoundClip::FromBytes(std::vector<uint8_t> bytes, std::string name,
                                                const std::string& source)
{
    std::unique_ptr<SoundClip> clip(new SoundClip());
    clip->SetName(std::move(name));
    // Shared and constant, so a decoder can hold the bytes through its own pointer without a copy.
    clip->m_Bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    std::string error;
    auto decoder = SoundDecoder::Open(clip->m_Bytes, error);
    if (!decoder)
        throw Error("{}: {}", source, error);
    clip->m_Format = decoder->Format();
    // The limit in frames: 30 s at 44100 Hz is 1323000.
    const auto decodedLimit = int64_t(std::ceil(MAX_DECODED_SECONDS * clip->m_Format.sampleRate));
    if (clip->m_Format.frames <= decodedLimit)
    {
        clip->m_Samples = SoundDecoder::DecodeAll(*decoder, decodedLimit, error);
        if (clip->m_Samples.empty())
            throw Error("{}: {}", source, error);
        // The decoded count replaces the declared one, because DecodeAll accepts an Ogg file that
        // falls up to one percent short.
        clip->m_Format.frames = int64_t(clip->m_Samples.size()) / clip->m_Format.channels;
    }
    else
    {
        // Streamed when played: the start must decode now, so a bad file fails at its load.
        std::vector<int16_t> probe(size_t(4096) * clip->m_Format.channels);
        if (decoder->Read(probe.data(), 4096) <= 0)
            throw Error("{}: cannot be decoded ({})", source,
                        decoder->Failed() ? decoder->Error() : std::string("no samples"));
    }
    return clip;
}

std::unique_ptr<SoundClip> SoundClip::FromSamples(std::vector<int16_t> samples, int channels, int sampleRate,
                                                  std::string name)
{
    // At least one whole frame is needed: without samples the clip would count as streamed, and it
    // has no bytes to stream.
    if (channels < 1 || channels > SoundDecoder::MAX_CHANNELS || sampleRate < SoundDecoder::MIN_SAMPLE_RATE ||
        sampleRate > SoundDecoder::MAX_SAMPLE_RATE || samples.size() < size_t(channels))
        throw Error("{}: {} channels at {} Hz cannot be played", name, channels, sampleRate);
    std::unique_ptr<SoundClip> clip(new SoundClip());
    clip->SetName(std::move(name));
    // Drops an incomplete last frame: 7 stereo samples become 6.
    samples.resize(samples.size() / channels * channels);
    clip->m_Format = SoundFormat{channels, sampleRate, int64_t(samples.size()) / channels, "samples"};
    clip->m_Samples = std::move(samples);
    return clip;
}

SoundClip::~SoundClip()
{
    // This runs before the members are destroyed, so the service still gets a whole clip; without
    // a service there is nobody to tell.
    if (SoundService* service = SoundService::Current())
        service->ForgetClip(*this);
}

namespace
{

// Initialising this constant is what registers the loader; its value is not used.
const bool s_AssetType = []
{
    AssetTypes::Register("SoundClip", reflect::ClassOf<SoundClip>(),
                         [](const AssetLoadContext& c) -> std::unique_ptr<Object>
                         { return SoundClip::FromBytes(c.bytes, c.name, c.source); });
    return true;
}();

} // namespace

TESSARY_REFLECT(SoundClip)
{
    using namespace engine::reflect;
    Register<SoundClip>("SoundClip")
        .Base<Object>()
        .Doc("A sound asset (.wav, .flac, .ogg, .opus in a bundle); play it with the SoundManager.")
        .Property("length", &SoundClip::length)
        .Property("channels", &SoundClip::channels)
        .Property("frequency", &SoundClip::frequency);
}

} // namespace engine
