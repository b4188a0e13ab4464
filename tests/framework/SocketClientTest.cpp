/*
 * Exercises a framed TCP client, the manager that turns its events into commands, and the byte
 * buffer both carry, using real loopback sockets. A test starts a LoopbackServer, gives its port
 * to the client and plays the peer by hand, while a Recorder gathers what the client reports. The
 * recorded list only grows, so a wait for n events counts from the start of the connection,
 * connect event included. The manager test steps a world instead, because its events come out as
 * commands during the steps.
 */
#include "framework/SocketClient.h"
#include "framework/AppFacade.h"
#include "framework/NetworkManager.h"
#include "framework/Protocal.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Tessary;
using namespace std::chrono_literals;

namespace
{

// A one-connection TCP server on 127.0.0.1 at an ephemeral port.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so parallel runs do not collide; getsockname
        // below reads the choice back.
        a.sin_port = 0;
        EXPECT_EQ(::bind(m_Listen, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Listening from the constructor on lets a client connect before Accept is called: the
        // kernel holds the connection in the backlog.
        EXPECT_EQ(::listen(m_Listen, 1), 0);
        socklen_t len = sizeof a;
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~LoopbackServer()
    {
        CloseClient();
        ::close(m_Listen);
    }
    bool Accept()
    {
        // Polling first bounds the wait to 5 s, so a client that does not connect fails the test
        // instead of hanging it.
        pollfd p{m_Listen, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        m_Client = ::accept(m_Listen, nullptr, nullptr);
        return m_Client >= 0;
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of killing the
        // process with SIGPIPE. A failed ASSERT here leaves only this helper; the calling test
        // runs on.
        ASSERT_EQ(::send(m_Client, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Collects up to n bytes. It answers fewer when the peer closes or 5 s pass, so the caller's
    // comparison fails instead of blocking.
    std::vector<uint8_t> Receive(size_t n)
    {
        std::vector<uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (out.size() < n && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p{m_Client, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            uint8_t buffer[256];
            // Asks for no more than is still missing, which leaves the bytes of a later frame in
            // the socket.
            const ssize_t got = ::recv(m_Client, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got <= 0)
                break;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }
    void CloseClient()
    {
        if (m_Client >= 0)
            ::close(m_Client);
        // The destructor closes again after a test has closed by hand; -1 keeps that second call
        // from closing a descriptor number that has since been reused.
        m_Client = -1;
    }

    int port = 0;

private:
    int m_Listen = -1;
    int m_Client = -1;
};

struct Recorded
{
    int code;
    std::string body;
    bool operator==(const Recorded&) const = default;
};

class Recorder
{
public:
    // The handler captures this, so the recorder must outlive the client. Tests declare it before
    // the client, which is therefore destroyed first.
    SocketClient::Handler Handler()
    {
        return [this](int code, std::vector<uint8_t> body)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Events.push_back({code, std::string(body.begin(), body.end())});
            m_Changed.notify_all();
        };
    }
    // Waits (bounded) until `n` events have arrived; answers them.
    std::vector<Recorded> WaitFor(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate covers events that came before the wait as well as spurious wakeups. After
        // a timeout the shorter list is returned, so callers have to check its size or content.
        m_Changed.wait_for(lock, 5s, [&] { return m_Events.size() >= n; });
        return m_Events;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<Recorded> m_Events;
};

// Takes ints so that characters and values above 127 mix in one braced list without narrowing
// errors; each is then cut to its low 8 bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

TEST(SocketClient, FramesBothWaysInOrderAndReportsAPeerClose)
{
    LoopbackServer server;
    Recorder events;
    SocketClient client(events.Handler());
    client.Connect("127.0.0.1", server.port);
    ASSERT_TRUE(server.Accept());
    // Seeing the connect event first fixes the indices below: it is entry 0 and the frames are
    // entries 1 to 3.
    ASSERT_EQ(events.WaitFor(1), (std::vector<Recorded>{{Protocal::Connect, ""}}));

    // Two frames in one write, then one frame split across writes (inside the header too).
    std::vector<uint8_t> two = SocketClient::Frame(1001, Bytes({'h', 'i'}));
    const std::vector<uint8_t> second = SocketClient::Frame(7, {});
    two.insert(two.end(), second.begin(), second.end());
    server.Send(two);
    // 65535 is the largest code two bytes can hold, so a signed reading would show up as -1.
    const std::vector<uint8_t> third = SocketClient::Frame(65535, Bytes({1, 2, 3}));
    // The frame has 9 bytes: 4 of length, 2 of code, 3 of body. Cutting after 3 splits the length
    // itself.
    server.Send({third.begin(), third.begin() + 3});
    // Without the pause both parts could reach the client in a single read, and the split would go
    // untested.
    std::this_thread::sleep_for(20ms);
    server.Send({third.begin() + 3, third.end()});
    const auto received = events.WaitFor(4);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[1], (Recorded{1001, "hi"}));
    EXPECT_EQ(received[2], (Recorded{7, ""}));
    EXPECT_EQ(received[3], (Recorded{65535, std::string("\1\2\3", 3)}));

    ASSERT_TRUE(client.Send(258, Bytes({'o', 'k'})));
    // The length counts the code and the body but not itself: 2 + 2 = 4. Code 258 is 1 * 256 + 2,
    // hence the bytes 1, 2.
    EXPECT_EQ(server.Receive(8), Bytes({0, 0, 0, 4, 1, 2, 'o', 'k'}));

    server.CloseClient();
    EXPECT_EQ(events.WaitFor(5).back(), (Recorded{Protocal::Disconnect, ""}));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Send(1, {}));
}

TEST(SocketClient, BadPeersEndWithAnException)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The first length promises 10 bytes and 3 follow; the second is 2147483647; the third, 1,
    // cannot even cover the two-byte code.
    const Case cases[] = {
        {"truncated frame, then close", Bytes({0, 0, 0, 10, 0, 1, 'a'})},
        {"oversized length", Bytes({0x7f, 0xff, 0xff, 0xff, 0, 1})},
        {"length below the code", Bytes({0, 0, 0, 1, 9})},
    };
    for (const Case& c : cases)
    {
        LoopbackServer server;
        Recorder events;
        SocketClient client(events.Handler());
        client.Connect("127.0.0.1", server.port);
        ASSERT_TRUE(server.Accept()) << c.what;
        server.Send(c.bytes);
        // Gives the client time to read the bytes before the close reaches it.
        std::this_thread::sleep_for(20ms);
        server.CloseClient();
        const auto received = events.WaitFor(2);
        ASSERT_EQ(received.size(), 2u) << c.what;
        EXPECT_EQ(received[1].code, Protocal::Exception) << c.what;
    }
}

TEST(SocketClient, RefusedConnectionIsAnException)
{
    int port = 0;
    {
        // The inner scope takes a port and gives it up again, so the connect below finds no
        // listener there.
        LoopbackServer closed;
        port = closed.port;
    }
    Recorder events;
    SocketClient client(events.Handler());
    client.Connect("127.0.0.1", port);
    EXPECT_EQ(events.WaitFor(1), (std::vector<Recorded>{{Protocal::Exception, ""}}));
}

TEST(SocketClient, CloseAskedForByTheHostSendsNoEvent)
{
    LoopbackServer server;
    Recorder events;
    SocketClient client(events.Handler());
    client.Connect("127.0.0.1", server.port);
    ASSERT_TRUE(server.Accept());
    events.WaitFor(1);
    client.Close();
    // An event that must not come cannot be waited for, so a fixed pause gives it the chance to
    // appear. The WaitFor after it returns at once, as the connect event is already recorded.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(events.WaitFor(1).size(), 1u);
}

// The command is registered by type, so the test holds no instance to ask; this static log carries
// the results between them and must be cleared before use.
std::vector<std::string>& Dispatched()
{
    static std::vector<std::string> log;
    return log;
}

class RecordDispatch : public ControllerCommand
{
public:
    void Execute(const Message& message) override
    {
        const auto* e = message.BodyAs<SocketEvent>();
        ASSERT_NE(e, nullptr);
        const auto& data = e->second->Data();
        Dispatched().push_back(std::to_string(e->first) + ":" + std::string(data.begin(), data.end()));
    }
};

TEST(NetworkManager, QueuedEventsGoOutAsDispatchMessageInOrderOnTheMainThread)
{
    // The facade is shared by the whole process; resetting it at both ends keeps commands and
    // managers from leaking between tests.
    AppFacade::Reset();
    Dispatched().clear();
    engine::testing::TestWorld world;
    world.Create("GameManager");
    AppFacade::Instance().RegisterCommand<RecordDispatch>("DispatchMessage");
    auto* network = AppFacade::Instance().AddManager<NetworkManager>("NetworkManager");
    LoopbackServer server;
    network->Connect("127.0.0.1", server.port);
    ASSERT_TRUE(server.Accept());
    std::vector<uint8_t> frames = SocketClient::Frame(5, Bytes({'a'}));
    for (const auto& f : {SocketClient::Frame(6, Bytes({'b'})), SocketClient::Frame(7, Bytes({'c'}))})
        frames.insert(frames.end(), f.begin(), f.end());
    server.Send(frames);

    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Four entries are the connect event and three frames. A timeout leaves a shorter log, which
    // the comparison below rejects.
    while (Dispatched().size() < 4 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(5ms);
        world.Step();
    }
    EXPECT_EQ(Dispatched(), (std::vector<std::string>{"101:", "5:a", "6:b", "7:c"}));

    ByteBuffer* out = ByteBuffer::New();
    out->WriteShort(513);
    EXPECT_TRUE(network->SendMessage(9, out));
    // 513 is 2 * 256 + 1, so the body is 2, 1 after length 4 and code 9.
    EXPECT_EQ(server.Receive(8), Bytes({0, 0, 0, 4, 0, 9, 2, 1}));
    out->Close();
    world.Step();
    AppFacade::Reset();
}

TEST(ByteBuffer, RoundTripsEveryKindBigEndian)
{
    ByteBuffer b;
    b.WriteByte(0xab);
    b.WriteShort(-2);
    b.WriteInt(-70000);
    // Does not fit in 32 bits, just as -70000 does not fit in 16, so a value cut to a narrower
    // type would not survive the trip.
    b.WriteLong(-5000000000LL);
    // 1.5 and -0.125 are exact in binary, which is why plain equality works on reading.
    b.WriteFloat(1.5f);
    b.WriteDouble(-0.125);
    b.WriteString("héllo");
    b.WriteBytes(Bytes({0, 255}));
    // -2 is 0xfffe, high byte first. No type tag stands between the values, so reads must follow
    // the order of the writes.
    EXPECT_EQ(std::vector<uint8_t>(b.Data().begin(), b.Data().begin() + 3), Bytes({0xab, 0xff, 0xfe}));
    ByteBuffer r(b.ToBytes());
    EXPECT_EQ(r.ReadByte(), 0xab);
    EXPECT_EQ(r.ReadShort(), -2);
    EXPECT_EQ(r.ReadInt(), -70000);
    EXPECT_EQ(r.ReadLong(), -5000000000LL);
    EXPECT_EQ(r.ReadFloat(), 1.5f);
    EXPECT_EQ(r.ReadDouble(), -0.125);
    EXPECT_EQ(r.ReadString(), "héllo");
    EXPECT_EQ(r.ReadBytes(), Bytes({0, 255}));
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_THROW(r.ReadByte(), std::out_of_range);

    // The two-byte length claims 9 bytes but one follows. The failed read must leave the position
    // at 0, before the length, not at 2.
    ByteBuffer lying(Bytes({0, 9, 'a'}));
    EXPECT_THROW(lying.ReadString(), std::out_of_range);
    EXPECT_EQ(lying.Position(), 0);
}

} // namespace
