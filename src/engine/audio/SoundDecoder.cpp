/*
 * Decodes sound files held in memory to interleaved 16-bit samples through libsndfile. The library
 * reaches the bytes by the callbacks below, which work on the decoder's Memory: the shared bytes
 * and a read position. Open checks container, rate, channels and length before it hands out a
 * decoder. Read and Rewind then move through the file, and both refuse once the decoder has
 * failed. DecodeAll loops over Read and rejects a file that ends too early.
 */
#include "engine/audio/SoundDecoder.h"

#include "engine/audio/SoundLibraries.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace engine
{

namespace
{

sf_count_t Length(void* user)
{
    return sf_count_t(static_cast<SoundDecoder::Memory*>(user)->bytes->size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user)
{
    auto* m = static_cast<SoundDecoder::Memory*>(user);
    const auto size = int64_t(m->bytes->size());
    // Any other whence counts from the end. The clamp below keeps the position inside the file: in
    // 1000 bytes, 50 past the end gives 1000.
    int64_t target = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->position + offset : size + offset;
    m->position = std::clamp<int64_t>(target, 0, size);
    return m->position;
}

sf_count_t ReadBytes(void* out, sf_count_t count, void* user)
{
    auto* m = static_cast<SoundDecoder::Memory*>(user);
    const auto size = int64_t(m->bytes->size());
    // Near the end fewer bytes are given than asked: at position 90 of 100, a request for 20 gets
    // 10, and the next gets 0. A negative count is taken as 0.
    const int64_t n = std::clamp<int64_t>(size - m->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0)
        std::memcpy(out, m->bytes->data() + m->position, size_t(n));
    m->position += n;
    return n;
}

sf_count_t WriteBytes(const void*, sf_count_t, void*)
{
    // Files are opened for reading only, so this just fills the slot in the table.
    return 0;
}

sf_count_t Tell(void* user)
{
    return static_cast<SoundDecoder::Memory*>(user)->position;
}

// One table serves every decoder, because the read position lives in the Memory passed as user
// data.
SF_VIRTUAL_IO s_Io{Length, Seek, ReadBytes, WriteBytes, Tell};

// The containers bundles may carry; libsndfile reads many more, which a game has no business with.
const char* ContainerName(int format)
{
    // libsndfile packs container and codec into one number. Ogg needs both parts looked at, since
    // it can carry other codecs too.
    const int type = format & SF_FORMAT_TYPEMASK;
    const int sub = format & SF_FORMAT_SUBMASK;
    if (type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX)
        return "wav";
    if (type == SF_FORMAT_FLAC)
        return "flac";
    if (type == SF_FORMAT_OGG && sub == SF_FORMAT_VORBIS)
        return "ogg vorbis";
    if (type == SF_FORMAT_OGG && sub == SF_FORMAT_OPUS)
        return "ogg opus";
    return nullptr;
}

uint32_t Le32(const uint8_t* p)
{
    // Put together byte by byte, so the result depends neither on the machine's byte order nor on
    // alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// libsndfile quietly plays what a cut-off WAV still holds; its "data" chunk says how much it should.
// A size of 0 or all ones is a writer that never went back to fill it in, not a claim.
int64_t WavBytesMissing(const std::vector<uint8_t>& b)
{
    // The first chunk follows the 12-byte RIFF/WAVE header.
    size_t at = 12;
    while (at + 8 <= b.size())
    {
        const uint32_t size = Le32(b.data() + at + 4);
        if (std::memcmp(b.data() + at, "data", 4) == 0)
        {
            if (size == 0 || size == 0xFFFFFFFFu)
                return 0;
            // Compares the declared size with what follows the 8-byte chunk header: 1000 declared
            // at offset 36 of an 844-byte file leaves 800 present and 200 missing.
            return std::max<int64_t>(0, int64_t(size) - int64_t(b.size() - at - 8));
        }
        // Chunks are padded to an even length, so one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size_t(size) + (size & 1);
    }
    return 0;
}

} // namespace

// Answers null with the reason in `error` when the file cannot be played. The decoder shares
// ownership of the bytes, so the caller may let go of its pointer.
std::unique_ptr<SoundDecoder> SoundDecoder::Open(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                 std::string& error)
{
    if (!bytes || bytes->empty())
    {
        error = "the file is empty";
        return nullptr;
    }
    if (!LoadSndfile(error))
        return nullptr;
    std::unique_ptr<SoundDecoder> d(new SoundDecoder());
    d->m_Memory.bytes = std::move(bytes);
    SF_INFO info{};
    // libsndfile keeps the address of m_Memory for later calls. The decoder lives on the heap, so
    // moving the unique_ptr leaves that address valid.
    SNDFILE* file = sf_open_virtual(&s_Io, SFM_READ, &info, &d->m_Memory);
    if (!file)
    {
        // With no handle to ask, a null argument gets the reason for the failed open.
        error = std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    // Stored before the checks, so that the destructor closes the file on each early return below.
    d->m_File = file;
    const char* container = ContainerName(info.format);
    if (!container)
    {
        SF_FORMAT_INFO fi{};
        fi.format = info.format & SF_FORMAT_TYPEMASK;
        sf_command(nullptr, SFC_GET_FORMAT_INFO, &fi, sizeof(fi));
        error = std::string("unsupported format ") + (fi.name ? fi.name : "(unknown)") +
                " (WAV, FLAC, Ogg Vorbis and Ogg Opus are played)";
        return nullptr;
    }
    if (info.samplerate < MIN_SAMPLE_RATE || info.samplerate > MAX_SAMPLE_RATE)
    {
        error = "sample rate " + std::to_string(info.samplerate) + " Hz is outside " +
                std::to_string(MIN_SAMPLE_RATE) + "-" + std::to_string(MAX_SAMPLE_RATE) + " Hz";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > MAX_CHANNELS)
    {
        error = std::to_string(info.channels) + " channels (mono and stereo are played)";
        return nullptr;
    }
    if (info.frames <= 0)
    {
        error = "no samples";
        return nullptr;
    }
    if (container == std::string_view("wav"))
        if (const int64_t missing = WavBytesMissing(*d->m_Memory.bytes); missing > 0)
        {
            error = "truncated or lying: its data chunk declares " + std::to_string(missing) +
                    " bytes more than the file holds";
            return nullptr;
        }
    // Holds the header's frame count, which DecodeAll later compares with what it really gets.
    d->m_Format = SoundFormat{info.channels, info.samplerate, info.frames, container};
    return d;
}

SoundDecoder::~SoundDecoder()
{
    // Closed here, while m_Memory still exists for the callbacks.
    if (m_File)
        sf_close(static_cast<SNDFILE*>(m_File));
}

// Counts frames, not samples: `out` needs room for frames times channels, so 4096 stereo frames
// take 8192 values. 0 means the end or an error, and Failed() tells which.
int64_t SoundDecoder::Read(int16_t* out, int64_t frames)
{
    if (!m_File || Failed() || frames <= 0)
        return 0;
    auto* file = static_cast<SNDFILE*>(m_File);
    const sf_count_t got = sf_readf_short(file, out, frames);
    if (got <= 0)
    {
        if (const int code = sf_error(file); code != SF_ERR_NO_ERROR)
            m_Error = sf_error_number(code);
        return 0;
    }
    return got;
}

bool SoundDecoder::Rewind()
{
    if (!m_File || Failed())
        return false;
    // sf_seek answers the new frame position, or -1 on failure, so only 0 is success.
    return sf_seek(static_cast<SNDFILE*>(m_File), 0, SEEK_SET) == 0;
}

// Decodes up to maxFrames frames from the decoder's current position. An empty result means
// failure, with the reason in `error`, which must be empty on entry because any text in it
// discards the samples.
std::vector<int16_t> SoundDecoder::DecodeAll(SoundDecoder& decoder, int64_t maxFrames, std::string& error)
{
    const int channels = decoder.Format().channels;
    constexpr int64_t BLOCK = 16384;
    std::vector<int16_t> samples;
    // Trust the header only as far as the bytes could hold (no codec packs more than 64 frames a byte).
    const int64_t plausible = int64_t(decoder.m_Memory.bytes->size()) * 64;
    // Only a first allocation, held to the smallest of four limits: a 1000-byte file declaring ten
    // million frames reserves at most 64000. The loop can still grow past it.
    samples.reserve(
        size_t(std::min({decoder.Format().frames, maxFrames, plausible, int64_t(1) << 22}) * channels));
    int64_t total = 0;
    while (total < maxFrames)
    {
        const int64_t want = std::min(BLOCK, maxFrames - total);
        // Read writes straight into the vector, so it is grown by a block first; the unused tail
        // is cut off after the loop.
        samples.resize(size_t((total + want) * channels));
        const int64_t got = decoder.Read(samples.data() + total * channels, want);
        total += got;
        // A short block is the end: 20000 frames come as 16384 and then 3616.
        if (got < want)
            break;
    }
    samples.resize(size_t(total * channels));
    // A file that stops early was cut short: played as it is, it would end on a click mid-sound.
    const bool exact = decoder.Format().container == "wav" || decoder.Format().container == "flac";
    // Capped by maxFrames, so stopping at the caller's limit is not taken for a cut-off file.
    const int64_t declared = std::min(decoder.Format().frames, maxFrames);
    // WAV and FLAC must deliver each declared frame, while Ogg may fall one percent short: of
    // 100000 declared, 99000 pass and 98999 do not.
    if (total == 0)
        error = decoder.Failed() ? "cannot be decoded (" + decoder.Error() + ")" : "no samples";
    else if (decoder.Failed())
        error = "cannot be decoded past frame " + std::to_string(total) + " (" + decoder.Error() + ")";
    else if (total < declared && (exact || total < declared - declared / 100))
        error = "truncated: it holds " + std::to_string(total) + " of the " + std::to_string(declared) +
                " frames it declares";
    if (!error.empty())
        samples.clear();
    samples.shrink_to_fit();
    return samples;
}

} // namespace engine
