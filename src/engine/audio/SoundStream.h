// A sound decoded a chunk at a time on the stream worker's thread, so a long track (music) never
// costs a frame a decode: the worker keeps a few chunks ready ahead of the player, which takes them
// on the main thread. Looping rewinds on the worker, so a loop joins without a gap.
#pragma once

#include "engine/audio/SoundDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

class SoundStream
{
public:
    static constexpr int CHUNK_FRAMES = 8192;
    static constexpr size_t READY_AHEAD = 4;

    // Hands the decoder to the worker, which starts decoding at once.
    SoundStream(std::unique_ptr<SoundDecoder> decoder, bool loop);
    // Stops the decoding; a chunk being decoded finishes on the worker and is dropped.
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    const SoundFormat& Format() const { return m_Format; }
    void SetLoop(bool loop);

    enum class Take
    {
        Chunk,    // `out` holds the next chunk
        NotReady, // the worker is behind (only without `wait`)
        End,      // nothing more: the sound ended (or failed, see Error())
    };
    // The next chunk. With `wait` the caller blocks until the worker has it (a deterministic run,
    // whose clock does not follow the wall).
    Take Next(std::vector<int16_t>& out, bool wait);
    std::string Error() const;

    // Decoded samples the worker produced so far (benchmarks).
    int64_t DecodedFrames() const;

    struct State;

private:
    std::shared_ptr<State> m_State;
    SoundFormat m_Format;
};

} // namespace engine
