/*
 * Decodes sounds into 16-bit chunks on one worker thread that every stream shares. A stream and
 * the worker hold a common state, and the worker's mutex guards all of it except the decoder,
 * which the worker runs unlocked. `work` signals that a stream was added, was dropped or has room;
 * `ready` signals that a chunk or the end has arrived. Chunks go from the decoder into the state's
 * queue and are moved out by Next.
 */
#include "engine/audio/SoundStream.h"

#include <algorithm>
#include <atomic>

namespace engine
{

struct SoundStream::State
{
    std::unique_ptr<SoundDecoder> decoder; // the worker's alone once handed over
    std::deque<std::vector<int16_t>> ready;
    bool loop = false;
    // Set under the same lock that queues the last chunk, so `ended` with chunks still in `ready`
    // means there is more to take.
    bool ended = false;
    bool cancelled = false;
    bool busy = false;
    // Frames, not single samples; each pass of a loop counts again.
    int64_t decoded = 0;
    std::string error;
};

namespace
{

// One thread serves every stream: a game plays one or two at a time, and a chunk takes a fraction
// of a millisecond to decode.
class StreamWorker
{
public:
    static StreamWorker& Instance()
    {
        static StreamWorker worker;
        return worker;
    }

    std::mutex mutex;
    std::condition_variable work;  // the worker waits here for a stream that wants a chunk
    std::condition_variable ready; // a waiting player waits here for a chunk

    void Add(std::shared_ptr<SoundStream::State> state)
    {
        {
            std::lock_guard lock(mutex);
            m_Streams.push_back(std::move(state));
            // The thread starts with the first stream, so a run that streams nothing has none.
            if (!m_Thread.joinable())
                m_Thread = std::thread([this] { Run(); });
        }
        work.notify_one();
    }

    ~StreamWorker()
    {
        {
            std::lock_guard lock(mutex);
            m_Stop = true;
        }
        work.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    static bool Wants(const SoundStream::State& s)
    {
        // Four chunks ahead at 48000 Hz are 4 * 8192 / 48000, about 0.68 seconds of sound.
        return !s.cancelled && !s.ended && !s.busy && s.ready.size() < SoundStream::READY_AHEAD;
    }

    void Run()
    {
        std::unique_lock lock(mutex);
        std::vector<int16_t> chunk;
        for (;;)
        {
            std::erase_if(m_Streams, [](const auto& s) { return s->cancelled && !s->busy; });
            // The stream with the fewest chunks ready is the one nearest to running dry.
            std::shared_ptr<SoundStream::State> next;
            for (const auto& s : m_Streams)
                if (Wants(*s) && (!next || s->ready.size() < next->ready.size()))
                    next = s;
            if (!next)
            {
                if (m_Stop)
                    return;
                work.wait(lock);
                continue;
            }
            next->busy = true;
            // Copied under the lock: a SetLoop made during the decode counts from the next chunk,
            // and not at all once the stream has ended.
            const bool loop = next->loop;
            // Decoding runs unlocked so that the main thread can take chunks meanwhile; the local
            // pointer keeps the state alive if the stream is destroyed.
            lock.unlock();

            SoundDecoder& decoder = *next->decoder;
            const int channels = decoder.Format().channels;
            chunk.resize(size_t(SoundStream::CHUNK_FRAMES) * channels);
            int64_t filled = 0;
            bool ended = false;
            bool rewound = false; // a loop whose start decodes nothing would spin: it ends instead
            while (filled < SoundStream::CHUNK_FRAMES)
            {
                const int64_t got =
                    decoder.Read(chunk.data() + filled * channels, SoundStream::CHUNK_FRAMES - filled);
                if (got > 0)
                {
                    filled += got;
                    rewound = false;
                    continue;
                }
                // A looped sound of 3000 frames fills one chunk with 3000 + 3000 + 2192 frames, so
                // the seam falls inside the chunk.
                if (loop && !rewound && !decoder.Failed() && decoder.Rewind())
                {
                    rewound = true;
                    continue;
                }
                ended = true;
                break;
            }
            chunk.resize(size_t(filled) * channels);

            lock.lock();
            next->busy = false;
            next->decoded += filled;
            if (!chunk.empty())
                next->ready.push_back(std::move(chunk));
            chunk = {};
            if (ended)
            {
                next->ended = true;
                if (decoder.Failed())
                    next->error = decoder.Error();
            }
            // Players of different streams wait on this one condition variable, so all are woken
            // and each checks its own state.
            ready.notify_all();
        }
    }

    std::vector<std::shared_ptr<SoundStream::State>> m_Streams;
    std::thread m_Thread;
    bool m_Stop = false;
};

} // namespace

// The format is read in the initialiser list, before the decoder is moved away; after Add the
// decoder is the worker's alone.
SoundStream::SoundStream(std::unique_ptr<SoundDecoder> decoder, bool loop)
    : m_State(std::make_shared<State>()), m_Format(decoder->Format())
{
    m_State->decoder = std::move(decoder);
    m_State->loop = loop;
    StreamWorker::Instance().Add(m_State);
}

SoundStream::~SoundStream()
{
    StreamWorker& worker = StreamWorker::Instance();
    {
        std::lock_guard lock(worker.mutex);
        m_State->cancelled = true;
    }
    worker.work.notify_one();
}

void SoundStream::SetLoop(bool loop)
{
    StreamWorker& worker = StreamWorker::Instance();
    std::lock_guard lock(worker.mutex);
    m_State->loop = loop;
}

SoundStream::Take SoundStream::Next(std::vector<int16_t>& out, bool wait)
{
    StreamWorker& worker = StreamWorker::Instance();
    std::unique_lock lock(worker.mutex);
    if (wait)
        worker.ready.wait(lock, [this] { return !m_State->ready.empty() || m_State->ended; });
    // Queued chunks are handed out before the end is reported, also after a decode error.
    if (m_State->ready.empty())
        return m_State->ended ? Take::End : Take::NotReady;
    out = std::move(m_State->ready.front());
    m_State->ready.pop_front();
    lock.unlock();
    worker.work.notify_one();
    return Take::Chunk;
}

std::string SoundStream::Error() const
{
    std::lock_guard lock(StreamWorker::Instance().mutex);
    return m_State->error;
}

int64_t SoundStream::DecodedFrames() const
{
    std::lock_guard lock(StreamWorker::Instance().mutex);
    return m_State->decoded;
}

} // namespace engine
