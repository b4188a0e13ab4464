// A TCP client on its own thread. Frames are a 4-byte big-endian length (of what follows), a
// 2-byte big-endian message code, then the body. Connection events and received messages go to
// the handler on the socket thread, in order; a frame whose length is below 2 or above
// MAX_FRAME_LENGTH, a connection that fails, or a peer that stops mid-frame ends the connection
// with Exception; a clean close by the peer gives Disconnect.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Tessary
{

class SocketClient
{
public:
    static constexpr uint32_t MAX_FRAME_LENGTH = 1u << 20;
    static constexpr int CONNECT_TIMEOUT_MS = 5000;

    // code is a Protocal code for connection events (body empty) or the message code.
    using Handler = std::function<void(int code, std::vector<uint8_t> body)>;

    explicit SocketClient(Handler handler);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // Starts connecting (any earlier connection is closed first, without an event).
    void Connect(const std::string& host, int port);
    // Sends one framed message; false when not connected or the body is too large.
    bool Send(int code, const std::vector<uint8_t>& body);
    // Closes the connection and joins the thread; no event is sent for a close asked for here.
    void Close();
    bool IsConnected() const { return m_Connected; }

    static std::vector<uint8_t> Frame(int code, const std::vector<uint8_t>& body);

private:
    void Run(std::string host, int port);
    bool OpenSocket(const std::string& host, int port, std::string& error);

    Handler m_Handler;
    std::thread m_Thread;
    std::mutex m_SendMutex;
    std::atomic<int> m_Fd{-1};
    std::atomic<bool> m_Stop{false};
    std::atomic<bool> m_Connected{false};
};

} // namespace Tessary
