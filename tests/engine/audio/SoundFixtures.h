// Sounds for the audio tests: tones made in code, encoded to files with libsndfile, and measures of
// a captured stereo mix (levels per channel and per tone over a window of frames).
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace engine::testing
{

inline std::vector<int16_t> Tone(double hz, double seconds, int rate, double amplitude = 0.5,
                                 int channels = 1)
{
    const auto frames = size_t(seconds * rate);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = int16_t(
                std::lrint(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate)));
    return s;
}

struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
};

// Encodes samples as `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS, ...).
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels, int rate, int format)
{
    SF_VIRTUAL_IO io{};
    io.get_filelen = [](void* u) { return sf_count_t(static_cast<MemoryFile*>(u)->bytes.size()); };
    io.seek = [](sf_count_t offset, int whence, void* u)
    {
        auto* m = static_cast<MemoryFile*>(u);
        m->position = whence == SEEK_SET   ? offset
                      : whence == SEEK_CUR ? m->position + offset
                                           : sf_count_t(m->bytes.size()) + offset;
        return m->position;
    };
    io.read = [](void* out, sf_count_t n, void* u)
    {
        auto* m = static_cast<MemoryFile*>(u);
        const sf_count_t left = std::max<sf_count_t>(0, sf_count_t(m->bytes.size()) - m->position);
        n = std::min(n, left);
        std::memcpy(out, m->bytes.data() + m->position, size_t(n));
        m->position += n;
        return n;
    };
    io.write = [](const void* in, sf_count_t n, void* u)
    {
        auto* m = static_cast<MemoryFile*>(u);
        if (size_t(m->position + n) > m->bytes.size())
            m->bytes.resize(size_t(m->position + n));
        std::memcpy(m->bytes.data() + m->position, in, size_t(n));
        m->position += n;
        return n;
    };
    io.tell = [](void* u) { return static_cast<MemoryFile*>(u)->position; };
    MemoryFile file;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf)
        return {};
    sf_writef_short(sf, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(sf);
    return file.bytes;
}

// Root mean square of one channel (0 left, 1 right) of a stereo capture over frames [from, to).
inline double Rms(const std::vector<int16_t>& capture, int channel, int64_t from, int64_t to)
{
    double sum = 0;
    int64_t n = 0;
    for (int64_t i = from; i < to && size_t(i * 2 + 1) < capture.size(); ++i, ++n)
    {
        const double v = capture[size_t(i * 2 + channel)] / 32768.0;
        sum += v * v;
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// The amplitude of the `hz` tone in both channels summed, over frames [from, to) (Goertzel).
inline double ToneLevel(const std::vector<int16_t>& capture, double hz, int rate, int64_t from, int64_t to)
{
    double re = 0, im = 0;
    int64_t n = 0;
    for (int64_t i = from; i < to && size_t(i * 2 + 1) < capture.size(); ++i, ++n)
    {
        const double v = (capture[size_t(i * 2)] + capture[size_t(i * 2 + 1)]) / 65536.0;
        const double a = 2.0 * std::numbers::pi * hz * double(i) / rate;
        re += v * std::cos(a);
        im += v * std::sin(a);
    }
    return n ? 2.0 * std::hypot(re, im) / double(n) : 0.0;
}

// The first frame whose left or right sample is not zero; -1 for silence.
inline int64_t FirstSound(const std::vector<int16_t>& capture, int64_t from = 0)
{
    for (size_t i = size_t(from) * 2; i < capture.size(); ++i)
        if (capture[i] != 0)
            return int64_t(i / 2);
    return -1;
}

} // namespace engine::testing
