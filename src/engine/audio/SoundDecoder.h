// Reads sound files held in memory (WAV, FLAC, Ogg Vorbis, Ogg Opus) through libsndfile, as 16-bit
// interleaved frames. Used by the clips (short sounds, decoded once) and by the stream worker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

struct SoundFormat
{
    int channels = 0;
    int sampleRate = 0;
    // As the file declares it; a damaged or lying header may claim more than is there.
    int64_t frames = 0;
    std::string container; // "wav", "flac", "ogg vorbis", "ogg opus"
};

class SoundDecoder
{
public:
    static constexpr int MIN_SAMPLE_RATE = 8000;
    static constexpr int MAX_SAMPLE_RATE = 192000;
    static constexpr int MAX_CHANNELS = 2;

    // Opens the bytes (kept alive by the shared pointer) and checks what they claim. Null with a one-
    // line reason when they are not a sound this engine plays.
    static std::unique_ptr<SoundDecoder> Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                              std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    const SoundFormat& Format() const { return m_Format; }
    // Reads up to `frames` frames into `out` (channels samples each); the frames read, 0 at the end
    // or on a decoding error (see Failed()).
    int64_t Read(int16_t* out, int64_t frames);
    bool Rewind();
    bool Failed() const { return !m_Error.empty(); }
    const std::string& Error() const { return m_Error; }

    // Decodes the whole sound, growing the buffer as samples arrive so that a header claiming an
    // absurd length costs nothing; stops at `maxFrames`. Empty with `error` set when nothing decodes.
    static std::vector<int16_t> DecodeAll(SoundDecoder& decoder, int64_t maxFrames, std::string& error);

    struct Memory
    {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        int64_t position = 0;
    };

private:
    SoundDecoder() = default;

    Memory m_Memory;
    void* m_File = nullptr; // SNDFILE*
    SoundFormat m_Format;
    std::string m_Error;
};

} // namespace engine
