// Feeds arbitrary bytes to the sound decoding a bundle's sound asset goes through: the clip's checks
// and whole decode of a short sound, then the chunked reads (with a rewind, as a loop does) of the
// stream worker. A refused file is an engine::Error; nothing else may escape or crash.
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    try
    {
        auto clip = engine::SoundClip::FromBytes(*bytes, "fuzz", "fuzz.quenta3d:fuzz.ogg");
        if (clip->channels() < 1 || clip->channels() > engine::SoundDecoder::MAX_CHANNELS ||
            clip->frequency() < engine::SoundDecoder::MIN_SAMPLE_RATE ||
            clip->frequency() > engine::SoundDecoder::MAX_SAMPLE_RATE)
            std::abort();
        if (!clip->IsStreamed() && clip->Samples().size() != size_t(clip->frames() * clip->channels()))
            std::abort();
    }
    catch (const engine::Error&)
    {
    }
    std::string error;
    auto decoder = engine::SoundDecoder::Open(bytes, error);
    if (!decoder)
        return 0;
    std::vector<int16_t> chunk(size_t(4096) * decoder->Format().channels);
    // A bounded number of chunks: what a second or two of streaming asks of the decoder.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 16 && decoder->Read(chunk.data(), 4096) > 0; ++i)
        {
        }
        if (!decoder->Rewind())
            break;
    }
    return 0;
}
